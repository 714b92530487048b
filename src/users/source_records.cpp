#include "users/source_records.h"

#include <string>

#include "dos/ascii.h"
#include "support/format.h"
#include "users/privilege.h"

namespace velmora::users {
namespace {

// A new user's settings.
constexpr u8 kNewHelpLevel = 6;
constexpr u16 kNewBits2 = 0x009A;
constexpr u8 kNewScreenWidth = 80;
constexpr u8 kNewScreenLines = 24;
constexpr u8 kNewAt201 = 0xFF;
constexpr u16 kNewPrivilege = 65534;

/// The bit of `bits1` for which Opus and version 1.0x have a byte of their own.
constexpr u8 kBits1Option = 0x20;

/// A help level of the older versions that is no more.
constexpr u8 kRetiredHelpLevel = 0x20;

// The flags word of Opus.
constexpr u16 kOpusDisplayMode1 = 0x0020;
constexpr u16 kOpusDisplayMode2 = 0x0100;
constexpr u16 kOpusBits2 = 0x00D8;  ///< these mean the same in `bits2`

// The flags word of version 1.0x, and the bits of its other fields that keep their meaning.
constexpr u16 kVel1DisplayMode1 = 0x0020;
constexpr u16 kVel1DisplayMode2 = 0x0004;
constexpr u8 kVel1Bits1 = 0x01;
constexpr u16 kVel1Bits2 = 0x00DB;
constexpr u16 kVel1Bits3 = 0x0003;

/// Of the short file-area name, the bytes that a conversion from version 2.0x clears.
constexpr std::size_t kVel2ClearedFileAreaBytes = 8;

struct OpusPrivilege {
  u8 code;
  i16 priv_class;
};

constexpr OpusPrivilege kOpusPrivileges[] = {
    {0x10, kLowestClass},
    {0x30, 0},
    {0x40, 1},
    {0x50, 2},
    {0x60, 3},
    {0x70, 4},
    {0x80, 5},
    {0x90, 6},
    {0xA0, 7},
    {0xB0, 8},
    {0xD0, kOperatorClass},
};

UserRecord new_user(const Arrival& arrival) {
  UserRecord user;
  user.lastread_slot = arrival.ordinal;
  user.help_level = kNewHelpLevel;
  user.bits1 = kBits1Option;
  user.bits2 = kNewBits2;
  user.format_mark = kUserFormatMark;
  user.screen_width = kNewScreenWidth;
  user.screen_lines = kNewScreenLines;
  user.at_201 = kNewAt201;
  user.msg_area = "1";
  user.file_area = "1";
  user.privilege = kNewPrivilege;
  return user;
}

/// A new user with the fields that Opus and version 1.0x keep alike.
template <class Source>
UserRecord new_user_from(const Source& source, const Arrival& arrival) {
  UserRecord user = new_user(arrival);
  user.name = source.name.view();
  user.city = source.city.view();
  user.alias = source.alias.view();
  user.phone = source.phone.view();
  user.password = source.password.view();
  user.call_count = source.call_count;
  user.nulls = source.nulls;
  user.bits1 = source.bits1_option != 0 ? kBits1Option : 0;
  user.credit = source.credit;
  user.debit = source.debit;
  user.upload_kb = u32{source.upload_kb};
  user.download_kb = u32{source.download_kb};
  return user;
}

u32 sign_extended(i16 value) { return static_cast<u32>(i32{value}); }

/// Fills an empty field with the characters of a counted text, among which a NUL is like any other.
template <std::size_t N>
void copy_counted(FixedText<N>& field, std::string_view text) {
  std::ranges::copy(text.substr(0, field.kMaxLength), field.raw().begin());
}

i16 class_of_opus_privilege(u8 code) {
  const auto* known = std::ranges::find(kOpusPrivileges, code, &OpusPrivilege::code);
  return known != std::end(kOpusPrivileges) ? known->priv_class : kHighestClass;
}

u8 opus_display_mode(u16 flags) {
  if ((flags & kOpusDisplayMode2) != 0) return 2;
  return (flags & kOpusDisplayMode1) != 0 ? 1 : 0;
}

u8 vel1_display_mode(u16 flags) {
  if ((flags & kVel1DisplayMode1) != 0) return 1;
  return (flags & kVel1DisplayMode2) != 0 ? 2 : 0;
}

u8 current_help_level(u8 level) { return level == kRetiredHelpLevel ? kNewHelpLevel : level; }

std::string area_name(AreaCode code) {
  const bool padded = code.first == '0' && code.second != '\0';
  return to_upper(padded ? std::string{code.second} : std::string{code.first, code.second});
}

/// A full stop in an area's name now separates it from its division.
std::string without_full_stops(std::string_view area) {
  std::string name(area);
  std::ranges::replace(name, '.', '_');
  return name;
}

}  // namespace

UserRecord to_user(const QbbsRecord& source, const Arrival& arrival) {
  UserRecord user = new_user(arrival);
  const std::string_view password = source.password.view();
  copy_counted(user.name, source.name.view());
  copy_counted(user.city, source.city.view());
  copy_counted(user.password, password.substr(0, password.find(' ')));
  copy_counted(user.phone, source.phone.view());
  copy_counted(user.phone2, source.phone2.view());
  user.credit = source.credit;
  user.priv_class = kLowestClass;
  user.privilege = source.privilege;
  user.call_count = source.call_count;
  user.upload_count = sign_extended(source.upload_count);
  user.download_count = sign_extended(source.download_count);
  user.upload_kb = sign_extended(source.upload_kb);
  user.download_kb = sign_extended(source.download_kb);
  user.download_kb_today = sign_extended(source.download_kb_today);
  user.screen_lines = source.screen_lines;
  return user;
}

UserRecord to_user(const OpusRecord& source, const Arrival& arrival) {
  UserRecord user = new_user_from(source, arrival);
  user.priv_class = class_of_opus_privilege(source.privilege);
  derive_levels(user);
  if (source.help_level != 0) user.help_level = source.help_level;
  user.display_mode = opus_display_mode(source.flags);
  user.bits2 = static_cast<u16>((user.bits2 & ~kOpusBits2) | (source.flags & kOpusBits2));
  user.key_bits = source.key_bits;
  user.at_162 = source.at_156;
  user.download_kb_today = sign_extended(source.download_kb_today);
  user.msg_area = format_text("%u", source.msg_area);
  user.file_area = format_text("%u", source.file_area);
  user.last_call = arrival.now;
  return user;
}

UserRecord to_user(const Vel1Record& source, const Arrival& arrival) {
  UserRecord user = new_user_from(source, arrival);
  user.priv_class = source.priv_class;
  derive_levels(user);
  user.help_level = current_help_level(source.help_level);
  user.display_mode = vel1_display_mode(source.flags);
  user.bits1 |= source.bits1 & kVel1Bits1;
  user.bits2 = source.flags & kVel1Bits2;
  user.bits3 = source.bits3 & kVel1Bits3;
  user.key_bits = u32{source.flags} >> 8U;
  user.at_162 = source.at_162;
  user.download_kb_today = u32{source.download_kb_today};
  user.screen_width = source.screen_width;
  user.screen_lines = source.screen_lines;
  user.msg_area = area_name(source.msg_area);
  user.file_area = area_name(source.file_area);
  user.legacy_msg_area = user.msg_area.view();
  user.legacy_file_area = user.file_area.view();
  std::string last_call(source.last_call.view());
  date_parse_text(last_call, user.last_call);
  user.stamp_a = user.stamp_b = arrival.now;
  return user;
}

UserRecord to_user(const Vel2Record& source, const Arrival& arrival) {
  auto user = record_from<UserRecord>(bytes_of(source));
  derive_levels(user);
  user.help_level = current_help_level(user.help_level);
  user.msg_area = without_full_stops(user.legacy_msg_area);
  user.file_area = without_full_stops(user.legacy_file_area);
  user.format_mark = kUserFormatMark;
  user.stamp_a = user.stamp_b = arrival.now;

  // What version 2.0x kept in these fields is not carried over.
  user.at_131 = {};
  user.at_136 = {};
  user.phone2 = "";
  user.at_166 = {};
  user.at_191 = {};
  user.legacy_msg_area = "";
  std::ranges::fill(user.legacy_file_area.raw().first<kVel2ClearedFileAreaBytes>(), '\0');
  return user;
}

}  // namespace velmora::users
