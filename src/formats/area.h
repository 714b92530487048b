// The message-area and file-area files. BASE.DAT is a magic number and then, for each area, its
// record, its overrides and its heap of texts. BASE.IDX has one entry for each, in the same order.
//
// An `o_` field is an offset into the area's own heap; offset 0 is the empty text. The record at
// (offset - `back_link`) is the one before, and the one before the first is the last.
#pragma once

#include <array>
#include <string_view>

#include "support/address.h"
#include "support/record.h"

namespace velmora {

enum class AreaKind : u8 { kFile = 0, kMessage = 1 };

inline constexpr std::string_view kAreaDataExtension = ".dat";
inline constexpr std::string_view kAreaIndexExtension = ".idx";

constexpr u32 area_magic(AreaKind kind) {
  return kind == AreaKind::kMessage ? 0x1A49023F : 0x1A01953A;
}

/// The first record follows the magic number.
inline constexpr i64 kFirstAreaOffset = sizeof(le32);

// A division is a pair of records around its areas, marked in `attr` or `type_bits`.
inline constexpr u16 kAreaDivisionBegin = 0x4000;
inline constexpr u16 kAreaDivisionEnd = 0x8000;

// MsgAreaRecord::attr
inline constexpr u16 kAreaPvt = 0x0001;
inline constexpr u16 kAreaPub = 0x0002;
inline constexpr u16 kAreaHiBit = 0x0004;
inline constexpr u16 kAreaNet = 0x0008;
inline constexpr u16 kAreaEcho = 0x0010;
inline constexpr u16 kAreaConf = 0x0020;
inline constexpr u16 kAreaAnon = 0x0040;
inline constexpr u16 kAreaNoNameKludge = 0x0080;
inline constexpr u16 kAreaRealName = 0x0100;
inline constexpr u16 kAreaAlias = 0x0200;
inline constexpr u16 kAreaAudit = 0x0400;
inline constexpr u16 kAreaReadOnly = 0x0800;
inline constexpr u16 kAreaHidden = 0x1000;
inline constexpr u16 kAreaAttach = 0x2000;

// MsgAreaRecord::attr2
inline constexpr u16 kAreaNoMailCheck = 0x0001;

// MsgAreaRecord::base_type: the format numbers of the message-base interface.
inline constexpr u16 kAreaBaseSdm = 1;  ///< a directory of *.msg files
inline constexpr u16 kAreaBaseVortel = 2;

// FileAreaRecord::type_bits
inline constexpr u16 kFileAreaSlow = 0x0001;
inline constexpr u16 kFileAreaStaged = 0x0002;
inline constexpr u16 kFileAreaNoNew = 0x0004;
inline constexpr u16 kFileAreaHidden = 0x0008;
inline constexpr u16 kFileAreaDateAuto = 0x0010;
inline constexpr u16 kFileAreaDateManual = 0x0020;
inline constexpr u16 kFileAreaDateList = 0x0040;
inline constexpr u16 kFileAreaFreeTime = 0x0100;
inline constexpr u16 kFileAreaFreeSize = 0x0200;
inline constexpr u16 kFileAreaNoIndex = 0x0400;

struct MsgAreaRecord {
  static constexpr AreaKind kKind = AreaKind::kMessage;

  le16 rec_len;
  le16 override_count;
  le16 heap_len;
  le16 division_level;  ///< how many divisions enclose the area
  le16 o_name;          ///< with the names of those divisions in front: "Net.Mail"
  le16 o_acs;
  le16 o_path;
  le16 o_tag;
  le16 o_desc;
  le16 o_origin;
  le16 o_menuname_second;
  le16 o_menuname_first;
  le16 attr;
  NodeAddr addr_primary;
  NodeAddr addr_second;
  le16 attr2;
  le16 base_type;
  le16 renum_days;
  le16 renum_limit;
  le16 renum_kept;
  le16 o_barricade_second;
  le16 o_barricade_first;
  lei32 back_link;
  le16 o_attachpath;
  Reserved<4> reserved;

  bool is_division() const { return (attr & (kAreaDivisionBegin | kAreaDivisionEnd)) != 0; }

  auto text_offsets() const {
    return std::to_array({o_name, o_acs, o_path, o_tag, o_desc, o_origin, o_menuname_first,
                          o_menuname_second, o_barricade_first, o_barricade_second, o_attachpath});
  }
};
static_assert(sizeof(MsgAreaRecord) == 66);

struct FileAreaRecord {
  static constexpr AreaKind kKind = AreaKind::kFile;

  le16 rec_len;
  le16 override_count;
  le16 heap_len;
  le16 division_level;
  le16 o_acs;  ///< before the name here, after it in a message area
  le16 o_name;
  le16 o_download;
  le16 o_upload;
  le16 o_filelist;
  le16 o_desc;
  le16 o_menuname_second;
  le16 o_menuname_first;
  le16 o_barricade_second;
  le16 o_barricade_first;
  lei32 back_link;
  le16 type_bits;
  Reserved<30> reserved;

  bool is_division() const { return (type_bits & (kAreaDivisionBegin | kAreaDivisionEnd)) != 0; }

  auto text_offsets() const {
    return std::to_array({o_name, o_acs, o_download, o_upload, o_filelist, o_desc, o_menuname_first,
                          o_menuname_second, o_barricade_first, o_barricade_second});
  }
};
static_assert(sizeof(FileAreaRecord) == 64);

/// Another access string for one menu command while the caller is in the area.
struct AreaOverride {
  le16 command;
  u8 key = 0;  ///< 0 when none was given
  Reserved<1> reserved;
  le16 o_acs;
  le16 o_menu_name;
};
static_assert(sizeof(AreaOverride) == 8);

struct AreaIndexEntry {
  FixedText<16> name;  ///< the start of the full name
  le32 name_hash;      ///< of all of it
  le32 offset;         ///< of the record in the data file
};
static_assert(sizeof(AreaIndexEntry) == 24);

}  // namespace velmora
