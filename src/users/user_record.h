// The user file on disk: BASE.BBS holds one record for each caller, without a header, and BASE.IDX
// one entry for each record, in the same order.
#pragma once

#include "support/date.h"
#include "support/record.h"

namespace velmora {

/// In `format_mark` of every record of this format.
inline constexpr u8 kUserFormatMark = 23;

/// In `privilege2_flags`: `privilege2` holds a privilege level.
inline constexpr u8 kPrivilege2IsLevel = 0x04;

/// `lastread_slot` has 16 bits, so a lastread file holds at most this many users, slots 0 to 65535.
inline constexpr i64 kLastreadSlots = i64{1} << 16;

/// The fields that are named for their offset, `at_162`, are the board's own business.
struct UserRecord {
  FixedText<36> name;
  FixedText<36> city;
  FixedText<21> alias;
  FixedText<15> phone;
  le16 lastread_slot;  ///< the user's place in the lastread file of every message area
  Reserved<2> at_110;
  FixedText<16> password;
  le16 call_count;
  u8 help_level = 0;
  Reserved<2> at_131;
  u8 display_mode = 0;
  u8 nulls = 0;
  u8 bits1 = 0;
  Reserved<2> at_136;
  le16 bits2;
  lei16 priv_class;  ///< what older versions had in place of `privilege`
  FixedText<19> phone2;
  u8 format_mark = 0;
  le16 at_162;
  le16 bits3;
  Reserved<8> at_166;
  u8 screen_width = 0;
  u8 screen_lines = 0;
  le16 credit;
  le16 debit;
  le16 privilege2;
  Reserved<8> at_182;
  u8 privilege2_flags = 0;
  Reserved<1> at_191;
  DosStamp last_call;
  le32 key_bits;
  Reserved<1> at_200;
  u8 at_201 = 0;
  le32 upload_kb;
  le32 download_kb;
  le32 download_kb_today;
  FixedText<10> legacy_msg_area;  ///< short forms of the two areas, for older readers
  FixedText<10> legacy_file_area;
  Reserved<10> at_234;
  DosStamp stamp_a;
  le32 upload_count;
  le32 download_count;
  Reserved<6> at_256;
  FixedText<64> msg_area;  ///< a name, or a number as text
  FixedText<64> file_area;
  Reserved<10> at_390;
  DosStamp stamp_b;
  le16 privilege;
  Reserved<54> at_406;
};
static_assert(sizeof(UserRecord) == 460);

/// The `vt_name_hash` of a record's two keys.
struct UserIndexEntry {
  le32 name_hash;
  le32 alias_hash;
};
static_assert(sizeof(UserIndexEntry) == 8);

/// Where a record begins in the record file. Records count from 0.
constexpr i64 user_record_offset(i64 number) { return number * i64{sizeof(UserRecord)}; }

}  // namespace velmora
