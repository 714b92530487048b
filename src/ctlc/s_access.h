// Access classes: the `access` block, the access file, and privilege levels by name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ctlc/string_heap.h"
#include "support/stream.h"

namespace velmora::ctlc {

struct Compiler;

enum ClassFlags : u32 {
  kClassUploadAny = 0x0001,
  kClassDownloadHidden = 0x0002,
  kClassShowAllFiles = 0x0004,
  kClassShowHidden = 0x0008,
  kClassHide = 0x0010,
  kClassHangup = 0x0020,
  kClassNoFileLimit = 0x0040,
  kClassNoTimeLimit = 0x0080,
};

enum MailFlags : u32 {
  kMailShowPrivate = 0x01000000,
  kMailEditor = 0x02000000,
  kMailLocalEditor = 0x04000000,
  kMailNetFree = 0x08000000,
  kMailAnyAttribute = 0x10000000,
  kMailWriteReadOnly = 0x40000000,
  kMailNoRealName = 0x80000000,
};

/// As `old_priv`: the class was given no level of version 2.x.
inline constexpr u16 kNoOldPriv = 0xFFFF;

/// The `o_` fields are offsets into the access heap.
struct AccessClass {
  le16 class_level = 10;
  le16 class_key;
  le16 o_class_name;
  le16 o_class_desc;
  le16 o_alias;
  le16 cume = 60;  ///< minutes a day
  le16 call_time = 45;
  le16 calls = 0xFFFF;
  le16 logon_baud = 3;  ///< in hundreds
  le16 xfer_baud = 3;
  le16 file_ratio;
  le16 ratio_free;
  le32 file_limit = 1000;
  le16 upload_reward;
  le16 o_login_file;
  le32 class_flags;  ///< ClassFlags
  le32 mail_flags;   ///< MailFlags
  le32 user_flags;
  le16 old_priv = kNoOldPriv;
};
static_assert(sizeof(AccessClass) == 46);

inline constexpr u16 kAccessHeapCapacity = 2048;

/// The classes of a run.
struct AccessTable {
  std::vector<AccessClass> classes;  ///< by level; equal levels in the order of their blocks
  StringHeap heap{kAccessHeapCapacity};
  std::size_t legacy_count = 0;  ///< the parameter file's `legacy_privs` that have been filled
};

/// Compiles one block and adds its class.
void access_parse(Compiler& c, InStream& in, std::string_view name);

/// Warns of a level or key that is taken. A class whose name is taken is reported and dropped.
void access_add_class(Compiler& c, const AccessClass& added);

/// The offset of the stored text. A full heap is fatal.
u16 access_heap_add(Compiler& c, std::string_view text);

void access_write(const Compiler& c);

/// The level meant by a number, by the class name or alias that an access string begins with, or by
/// "noaccess". An empty name is that of the first class without an alias.
std::optional<u16> priv_text_find(const Compiler& c, std::string_view text);

/// The same, but a text that means no level is fatal.
u16 priv_text_level(const Compiler& c, std::string_view text);

/// The index of the class with that level, or else of the last one below it (-1 when there is
/// none). A level above every class is fatal.
int priv_level_index(const Compiler& c, u16 level);

/// An index outside the table is fatal.
const AccessClass& access_class_at(const Compiler& c, int index);

}  // namespace velmora::ctlc
