// The message-base interface: one set of operations over `*.msg` directories and Vortel bases.
// Programs hold an `OpenArea` and `OpenMsg`s, at the end of this file. After a failure,
// `mapi_error` has the reason.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "msgbase/hooks.h"
#include "support/address.h"
#include "support/date.h"
#include "support/record.h"

namespace velmora {

enum MapiError : u16 {
  kMapiOk = 0,
  kMapiBadHandle = 1,
  kMapiBadFile = 2,  ///< a read error, or a damaged base
  kMapiNoMemory = 3,
  kMapiWriteError = 4,
  kMapiNotFound = 5,
  kMapiBadArgument = 6,
  kMapiStillOpen = 7,  ///< messages are still open, or one could not be closed
  kMapiNotLocked = 8,
  kMapiLocked = 9,  ///< by another process; or the message is being replaced
  kMapiWrongMode = 10,
  kMapiFreeFrame = 11,
  kMapiTooLarge = 12,  ///< a rewrite in place does not fit
};

extern MapiError mapi_error;

struct MapiParams {
  u16 version = 0;            ///< from 1 on, the hooks that are not null are installed
  u16 default_zone = 1;       ///< for the addresses of a `*.msg` file that carry none
  bool share_loaded = false;  ///< filled in by `mapi_open`
  MapiHooks hooks;
};

extern MapiParams mapi_params;

// The bits of an area's type word. Without `kMapiTypeVortel` it is a `*.msg` directory.
inline constexpr u16 kMapiTypeSdm = 0x01;
inline constexpr u16 kMapiTypeVortel = 0x02;
inline constexpr u16 kMapiTypeEcho = 0x80;

enum class AreaMode : u16 {
  kOpen = 0,
  kCreate = 1,  ///< empties a Vortel base; a `*.msg` directory keeps its messages
  kOpenOrCreate = 2,
};

enum class MsgMode : u16 {
  kCreate = 0,  ///< a new message for `kMsgNew`, else a replacement
  kRead = 1,
  kWrite = 2,  ///< in place
  kReadWrite = 3,
};

enum class UidMatch : u16 {
  kExact = 0,
  kNext = 1,   ///< the first message at or after the UID
  kPrior = 2,  ///< the last message at or before it
};

// Message numbers count from 1. These have a meaning of their own.
inline constexpr u32 kMsgNew = 0;
inline constexpr u32 kMsgCurrent = 0xFFFFFFFF;
inline constexpr u32 kMsgPrevious = 0xFFFFFFFE;
inline constexpr u32 kMsgNext = 0xFFFFFFFD;

/// How the operations that give a length or a position fail.
inline constexpr u32 kMapiFailed = 0xFFFFFFFF;

inline constexpr u32 kMsgAttrPrivate = 0x00000001;
inline constexpr u32 kMsgAttrRead = 0x00000004;
inline constexpr u32 kMsgAttrSent = 0x00000008;
inline constexpr u32 kMsgAttrLocal = 0x00000100;
inline constexpr u32 kMsgAttrHasUid = 0x00020000;  ///< only inside a Vortel frame

/// A message's header, as callers see it and as a Vortel frame stores it.
struct MsgHeader {
  le32 attributes;  ///< a `*.msg` file keeps the low 16 bits
  FixedText<36> from;
  FixedText<36> to;
  FixedText<72> subject;
  NodeAddr origin;
  NodeAddr destination;
  DosStamp date_written;
  DosStamp date_arrived;
  Reserved<2> reserved;
  le32 reply_to;
  std::array<le32, 9> replies;
  le32 uid;  ///< only inside a Vortel frame
  FixedText<20> date_text;
};
static_assert(sizeof(MsgHeader) == 238);

struct AreaHandle;
struct MsgHandle;

/// The operations of a driver. An `int` is 0 or -1. A handle that is not open gives error 1.
struct AreaOps {
  /// A Vortel base closes its open messages first; a `*.msg` area refuses while it has any.
  int (*close_area)(AreaHandle* area);
  /// Null on failure. An existing message becomes the current one.
  MsgHandle* (*open_msg)(AreaHandle* area, MsgMode mode, u32 number);
  int (*close_msg)(MsgHandle* msg);
  /// Fills the parts that are not null or empty, and gives the count of text bytes. The control
  /// information is terminated; the text is not.
  u32 (*read_msg)(MsgHandle* msg, MsgHeader* header, u32 offset, std::span<char> text,
                  std::span<char> ctrl);
  /// The first write needs a header, and fixes the message's size from `total_length` and the
  /// control information, whose terminator is part of `ctrl`.
  int (*write_msg)(MsgHandle* msg, bool append, const MsgHeader* header, std::string_view text,
                   u32 total_length, std::string_view ctrl);
  int (*kill_msg)(AreaHandle* area, u32 number);
  /// Brackets a batch of operations, and nests.
  int (*lock_area)(AreaHandle* area);
  int (*unlock_area)(AreaHandle* area);
  int (*set_pos)(MsgHandle* msg, u32 position);
  u32 (*get_pos)(MsgHandle* msg);
  /// A UID stays with a message for life. Both give 0 when there is no such message; but a `*.msg`
  /// area takes any number for its own UID.
  u32 (*number_to_uid)(AreaHandle* area, u32 number);
  u32 (*uid_to_number)(AreaHandle* area, u32 uid, UidMatch match);
  /// The high-water mark, as a message number.
  u32 (*get_hwm)(AreaHandle* area);
  int (*set_hwm)(AreaHandle* area, u32 number);
  u32 (*text_len)(MsgHandle* msg);
  u32 (*ctrl_len)(MsgHandle* msg);
  /// The UID that the next new message will get. A `*.msg` area must be locked.
  u32 (*next_uid)(AreaHandle* area);
};

inline constexpr u32 kAreaHandleId = 0x0201414D;
inline constexpr u32 kMsgHandleId = 0x0302484D;

/// What every open area begins with; its driver's data follows. Callers only read it.
struct AreaHandle {
  u32 id = kAreaHandleId;
  u16 type = 0;  ///< without `kMapiTypeEcho`
  u32 count = 0;
  u32 current = 0;  ///< 0: before the first message
  u32 highest = 0;
  u32 high_water = 0;  ///< in the driver's own terms: ask `get_hwm`
  u16 header_size = sizeof(MsgHeader);
  bool locked = false;  ///< only ever set in a `*.msg` area
  bool echo = false;
  const AreaOps* ops = nullptr;  ///< outlives the handle
};

/// What every open message begins with.
struct MsgHandle {
  AreaHandle* area = nullptr;
  u32 id = kMsgHandleId;
};

/// Optional, and before any area is opened. Without it no Vortel base is ever locked. Always 0.
int mapi_open(MapiParams& params);

/// Closes the Vortel bases that are still open. Always 0.
int mapi_close();

/// The name is a directory, or a Vortel base's path without extension. Null on failure.
AreaHandle* mapi_open_area(std::string_view name, AreaMode mode, u16 type);

bool mapi_area_exists(std::string_view name, u16 type);

/// 0 for a handle that is open; else 1, with error 1. A closed handle is never looked into.
int mapi_check_area(const AreaHandle* area);
int mapi_check_msg(const MsgHandle* msg);

/// Owns an area, and closes it when it goes. `area->count` reads the handle.
class OpenArea {
 public:
  OpenArea() = default;
  OpenArea(std::string_view name, AreaMode mode, u16 type)
      : handle_(mapi_open_area(name, mode, type)) {}

  explicit operator bool() const { return handle_ != nullptr; }
  AreaHandle* get() const { return handle_.get(); }
  const AreaHandle* operator->() const { return get(); }

  /// For code that has written, to learn the result.
  bool close();

  u32 number_to_uid(u32 number) const;

 private:
  struct Closer {
    void operator()(AreaHandle* area) const;
  };
  std::unique_ptr<AreaHandle, Closer> handle_;
};

/// Owns a message, and closes it when it goes. It must go before its area does.
class OpenMsg {
 public:
  OpenMsg() = default;
  OpenMsg(const OpenArea& area, MsgMode mode, u32 number);

  explicit operator bool() const { return handle_ != nullptr; }
  MsgHandle* get() const { return handle_.get(); }

  /// For code that has written, to learn the result.
  bool close();

  [[nodiscard]] bool read_header(MsgHeader& header) const;

 private:
  struct Closer {
    void operator()(MsgHandle* msg) const;
  };
  std::unique_ptr<MsgHandle, Closer> handle_;
};

}  // namespace velmora
