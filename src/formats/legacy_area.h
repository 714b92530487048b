// The area files of version 2.x: AREA.DAT is an array of records, and AREA.NDX and AREA.IDX each
// have one entry for every record.
#pragma once

#include <array>

#include "formats/area.h"
#include "support/record.h"

namespace velmora {

inline constexpr u16 kLegacyAreaRecordSize = 1120;

/// The level that shuts everybody out.
inline constexpr u16 kLegacyAreaHidden = 11;

/// As `msg_addr_index`: the record holds no message area.
inline constexpr u16 kLegacyNoAddress = 0xFFFF;

// LegacyAreaRecord::msg_attrs
inline constexpr u16 kLegacyNet = 0x0001;
inline constexpr u16 kLegacyNoPublic = 0x0004;
inline constexpr u16 kLegacyNoPrivate = 0x0008;
inline constexpr u16 kLegacyAnon = 0x0010;
inline constexpr u16 kLegacyEcho = 0x0020;
inline constexpr u16 kLegacyNoNameKludge = 0x0200;
inline constexpr u16 kLegacyRealName = 0x0400;
inline constexpr u16 kLegacyConf = 0x0800;
inline constexpr u16 kLegacyAlias = 0x1000;

/// The first two characters of a name, in upper case.
using LegacyNameKey = std::array<char, 2>;

/// A message area, a file area, or one of each.
struct LegacyAreaRecord {
  static constexpr std::size_t kMaxNameLength = 38;

  std::array<char, 4> record_id{'A', 'D', 'A', 'T'};
  le16 struct_len = kLegacyAreaRecordSize;
  LegacyNameKey name_key{};
  FixedText<40> area_name;

  le16 msg_type = kAreaBaseSdm;
  FixedText<80> msg_path;
  FixedText<40> msg_tag;
  FixedText<80> msg_desc;
  FixedText<80> msg_barricade;
  FixedText<62> msg_origin;
  le16 msg_priv = kLegacyAreaHidden;
  Reserved<2> after_msg_priv;
  le16 msg_addr_index = kLegacyNoAddress;  ///< into the system's addresses

  FixedText<80> file_download;
  FixedText<80> file_upload;
  FixedText<80> file_barricade;
  FixedText<80> file_list;
  FixedText<80> file_desc;
  le16 file_priv = kLegacyAreaHidden;
  Reserved<2> after_file_priv;

  FixedText<13> msg_menuname;
  FixedText<13> file_menuname;
  std::array<le16, 12> msg_attrs;  ///< all alike
  Reserved<256> after_msg_attrs;
  le32 msg_lock;
  le32 file_lock;
  le16 msg_renum_days;
  le16 msg_renum_limit;
};
static_assert(sizeof(LegacyAreaRecord) == kLegacyAreaRecordSize);

struct LegacyNdxEntry {
  le32 offset;
  std::array<char, 10> name{};  ///< not terminated when it is full
};
static_assert(sizeof(LegacyNdxEntry) == 14);

struct LegacyIdxEntry {
  LegacyNameKey name_key{};
  le32 offset;
  Reserved<4> reserved;
};
static_assert(sizeof(LegacyIdxEntry) == 10);

}  // namespace velmora
