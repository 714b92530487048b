#include "maint/pinlast.h"

#include <utility>
#include <vector>

#include "dos/name.h"
#include "msgbase/mapi.h"
#include "support/file.h"
#include "support/strings.h"

namespace velmora {
namespace {

struct Request {
  std::string_view area_argument;
  bool vortel = false;
  std::string_view path;  ///< of the area, without the '$' that marks a Vortel base
  u16 users = 0;
  std::optional<i64> message;
};

Request parse_command_line(Args args) {
  if (args.size() < 2) {
    fatal(
        "Usage:\n\n"
        "PINLAST <areaname> <num_users> [message_num]\n\n"
        "If <areaname> is a Vortel-format area, add a '$' to the beginning of the path.\n");
  }
  Request request{.area_argument = args[0], .vortel = args[0].starts_with('$')};
  request.path = request.area_argument.substr(request.vortel ? 1 : 0);
  // A count that a slot number cannot reach would wrap round, and empty the file of every user.
  const i64 users = parse_decimal(args[1]);
  if (!std::in_range<u16>(users)) fatal("Error!  The number of users must be from 0 to 65535!\n");
  request.users = static_cast<u16>(users);
  if (args.size() > 2) request.message = parse_decimal(args[2]);
  return request;
}

/// The UID of the message that is asked for. In a `*.msg` area that is its number.
u32 find_message(const Request& request) {
  const OpenArea area(request.path, AreaMode::kOpen,
                      request.vortel ? kMapiTypeVortel : kMapiTypeSdm);
  if (!area) {
    fatal(
        "Error!  Can't open message area %s!\n"
        "(use \"$d:path\\areaname\" for Vortel-format areas!)\n",
        request.area_argument);
  }
  print("Highest message number is %ld.\n", area->highest);
  const i64 number = request.message.value_or(area->highest);
  print("Setting message number for all %d users to %ld.\n", request.users, number);

  // Cut down to the width of a slot, a larger number would name some other message.
  const bool possible = request.vortel ? std::in_range<u32>(number) : std::in_range<u16>(number);
  const u32 uid = possible ? area.number_to_uid(static_cast<u32>(number)) : 0;
  if (uid == 0) fatal("Error!  Message not found!\n");
  return uid;
}

std::string lastread_name(const Request& request) {
  std::string name(request.path);
  if (request.vortel) return name + ".vtl";
  // As the driver takes it: "D:" is the root of that drive.
  if (name.empty() || !dos::is_separator(name.back())) name += '\\';
  return name + "lastread.bbs";
}

/// A lastread file has no header: it is one slot for each `lastread_slot` of the user file.
template <class Slot>
void write_lastread_file(std::string_view name, u16 users, Slot slot) {
  File file(name, kOpenWriteOnly | kOpenCreate | kOpenTruncate | kOpenBinary);
  if (!file) fatal("Error opening %s for write!\n", name);
  const std::vector<Slot> slots(users, slot);
  if (!file.write_all(bytes_of(slots)) || !file.close()) fatal("Error writing to lastread file!\n");
}

}  // namespace

int pinlast_main(Args args) {
  const Request request = parse_command_line(args);

  // A stop signal waits until the lastread file is whole.
  SignalHold hold;
  MapiParams params;
  mapi_open(params);
  const u32 uid = find_message(request);
  mapi_close();

  print("Creating lastread file...\n");
  if (request.vortel) {
    write_lastread_file<le32>(lastread_name(request), request.users, uid);
  } else {
    write_lastread_file<le16>(lastread_name(request), request.users, static_cast<u16>(uid));
  }
  hold.end();
  print("Done!\n");
  return 0;
}

}  // namespace velmora
