// What the message-base tests share: a scratch drive, whole messages, and a check of a Vortel base
// that works on its bytes alone.
#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"
#include "msgbase/mapi.h"

/// Expects a call to give its result for a failure, and to leave the reason.
#define EXPECT_MAPI_FAILURE(call, result, error) \
  do {                                           \
    mapi_error = kMapiOk;                        \
    EXPECT_EQ(call, result);                     \
    EXPECT_EQ(mapi_error, error) << #call;       \
  } while (false)

namespace velmora::test {

/// A drive and an open interface, which is put back as it was.
class MsgBaseTest : public ::testing::Test {
 protected:
  MsgBaseTest();
  ~MsgBaseTest() override;

  const TempDrive drive;

 private:
  const MapiHooks hooks_ = mapi_hooks;
};

struct Message {
  std::string to = "All";
  std::string text;
  std::string ctrl;  ///< without its terminator

  bool operator==(const Message&) const = default;
};
void PrintTo(const Message& message, std::ostream* out);

MsgHeader header_to(std::string_view name);

/// The base "base" or the directory of that name, made if it is missing.
OpenArea open_base(u16 type = kMapiTypeVortel);

bool write(const OpenMsg& msg, const Message& message);
bool store(const OpenArea& area, const Message& message, u32 number = kMsgNew);

/// Stores messages whose texts are "1", "2" and so on.
void store_numbered(const OpenArea& area, int count);

std::optional<Message> load(const OpenArea& area, u32 number);

/// The texts of all messages, with a blank between them; "?" for one that does not open.
std::string texts(const OpenArea& area);

/// Expects the chains, the index and the counts of "base" to agree, and the frames to fill its data
/// file exactly.
void expect_sound(const TempDrive& drive);

}  // namespace velmora::test
