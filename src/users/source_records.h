// The records of the four kinds of user file that FOLKSHIFT converts, and what each becomes.
#pragma once

#include "users/user_record.h"

namespace velmora::users {

/// A text field of N bytes whose first byte is the length.
template <std::size_t N>
struct CountedText {
  u8 length = 0;
  std::array<char, N - 1> chars{};

  /// Stops at the field's end, whatever the length says.
  std::string_view view() const { return {chars.data(), std::min<std::size_t>(length, N - 1)}; }
};

/// USERS.BBS of QBBS, SBBS and RA.
struct QbbsRecord {
  CountedText<36> name;
  CountedText<26> city;
  CountedText<16> password;
  CountedText<13> phone2;
  CountedText<13> phone;
  Reserved<20> at_104;
  le16 credit;
  Reserved<6> at_126;
  le16 privilege;
  le16 call_count;
  lei16 upload_count;
  lei16 download_count;
  lei16 upload_kb;
  lei16 download_kb;
  lei16 download_kb_today;
  Reserved<2> at_146;
  u8 screen_lines = 0;
  Reserved<9> at_149;
};
static_assert(sizeof(QbbsRecord) == 158);

/// USER.DAT of Opus.
struct OpusRecord {
  FixedText<36> name;
  FixedText<36> city;
  FixedText<16> password;
  FixedText<16> phone;
  FixedText<32> alias;
  le16 call_count;
  u8 privilege = 0;
  u8 help_level = 0;
  u8 bits1_option = 0;
  Reserved<1> at_141;
  u8 nulls = 0;
  Reserved<1> at_143;
  le16 msg_area;
  le16 flags;
  le32 key_bits;
  Reserved<4> at_152;
  le16 at_156;
  Reserved<2> at_158;
  le32 upload_kb;
  le32 download_kb;
  lei16 download_kb_today;
  le16 file_area;
  Reserved<2> at_172;
  le16 credit;
  le16 debit;
  Reserved<846> at_178;
};
static_assert(sizeof(OpusRecord) == 1024);

/// An area's name in version 1.0x: two characters in a word, the first in its high byte.
struct AreaCode {
  char second = '\0';
  char first = '\0';
};

/// USER.BBS of version 1.0x.
struct Vel1Record {
  FixedText<36> name;
  FixedText<36> city;
  FixedText<21> alias;
  FixedText<15> phone;
  Reserved<4> at_108;
  FixedText<16> password;
  le16 call_count;
  u8 help_level = 0;
  Reserved<1> at_131;
  u8 bits1_option = 0;
  Reserved<1> at_133;
  u8 nulls = 0;
  u8 bits1 = 0;
  AreaCode msg_area;
  le16 flags;  ///< the high byte holds the keys
  lei16 priv_class;
  FixedText<19> last_call;
  u8 format_mark = 0;  ///< only in a record of the current format
  le16 at_162;
  le16 bits3;
  le16 upload_kb;
  le16 download_kb;
  le16 download_kb_today;
  AreaCode file_area;
  u8 screen_width = 0;
  u8 screen_lines = 0;
  le16 credit;
  le16 debit;
};
static_assert(sizeof(Vel1Record) == 180);

/// USER.BBS of version 2.0x, which is laid out as the start of a `UserRecord`.
struct Vel2Record {
  Reserved<161> at_0;
  u8 format_mark = 0;  ///< only in a record of the current format
  Reserved<78> at_162;
};
static_assert(sizeof(Vel2Record) == 240);

/// What a conversion adds to a record of its own accord.
struct Arrival {
  u16 ordinal = 0;  ///< of the record in its file, from 0
  DosStamp now;
};

UserRecord to_user(const QbbsRecord& source, const Arrival& arrival);
UserRecord to_user(const OpusRecord& source, const Arrival& arrival);
UserRecord to_user(const Vel1Record& source, const Arrival& arrival);
UserRecord to_user(const Vel2Record& source, const Arrival& arrival);

}  // namespace velmora::users
