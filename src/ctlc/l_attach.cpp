/*
 * Describes the attachment table to the database layer, and creates, opens and fills it. One field
 * table serves both creating and opening, so the two agree on the layout of a record.
 * attach_ensure looks at what is on the disk before it creates anything and clears away what a
 * creation cut short has left; if its own creation fails, it removes the files that were not there
 * before.
 */
#include "ctlc/l_attach.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <span>
#include <vector>

#include "dos/ascii.h"
#include "support/dsearch.h"
#include "support/files.h"

namespace velmora {
namespace {

constexpr u16 kAttachOrder = 32;
constexpr u32 kIdsPerSecond = 8;

#define VELMORA_ATTACH_FIELD(name) #name, offsetof(AttachRecord, name), sizeof(AttachRecord::name)

// The fields with compare routines have to stay in front: attach_keys counts up to the first one
// without, and that count decides how many index files attach_ensure looks at.
constexpr FieldDesc kAttachFields[] = {
    {VELMORA_ATTACH_FIELD(AttachID), attach_compare_id, attach_compare_id},
    {VELMORA_ATTACH_FIELD(UserTo), attach_compare_name, attach_compare_name},
    {VELMORA_ATTACH_FIELD(AreaName), attach_compare_name, attach_compare_name},
    {VELMORA_ATTACH_FIELD(Msgid)},
    {VELMORA_ATTACH_FIELD(UserFrom)},
    {VELMORA_ATTACH_FIELD(FileName)},
    {VELMORA_ATTACH_FIELD(Attributes)},
    {VELMORA_ATTACH_FIELD(DateAttached)},
    {VELMORA_ATTACH_FIELD(DateReceived)},
};

#undef VELMORA_ATTACH_FIELD

/// The keys, each with an index: the leading fields that have a compare routine, as the record
/// table counts them. AttachID, UserTo and AreaName.
std::size_t attach_keys() {
  return static_cast<std::size_t>(std::ranges::find(kAttachFields, nullptr, &FieldDesc::compare) -
                                  std::begin(kAttachFields));
}

/// The table's files that are known to be missing. A search that fails proves nothing.
std::vector<std::string> missing_files(std::span<const ctlc::SetFile> files) {
  std::vector<std::string> missing;
  for (const ctlc::SetFile& file : files) {
    // Only kNoMoreFiles proves that a file is absent. attach_ensure deletes the files on this list
    // when a creation fails, so one that merely could not be looked up must stay off it.
    if (!dsearch_first(file.name, dos::kAttrHidden) && errno == dos::kNoMoreFiles) {
      missing.push_back(file.name);
    }
  }
  return missing;
}

}  // namespace

DbHandle attach_create(std::string_view base) {
  return db_open(base, kAttachFields, /*create=*/true, kAttachOrder);
}

DbHandle attach_open(std::string_view base) {
  return db_open(base, kAttachFields, /*create=*/false, kAttachOrder);
}

bool attach_close(DbHandle table) { return table && db_close(table); }

AttachSetup attach_ensure(std::string_view base) {
  const std::vector<ctlc::SetFile> files =
      ctlc::table_files(base, sizeof(AttachRecord), attach_keys());
  if (std::ranges::none_of(files, [](const ctlc::SetFile& file) {
        return file.state == ctlc::FileState::kMissing || file.state == ctlc::FileState::kCutShort;
      })) {
    return {};
  }
  // A file lacking beside attachments is left: a new index would hide them.
  if (const ctlc::CutShortSet left = ctlc::clear_cut_short(files); !left) {
    // A file that could not be removed also ends here, but then damaged stays empty.
    return {.made = false, .damaged = left.beside_data ? left.left : ""};
  }
  // Taken after the clearing, so that files just removed count as new, and before the creation,
  // while their absence can still be seen.
  const std::vector<std::string> new_files = missing_files(files);
  if (attach_close(attach_create(base))) return {};
  for (const std::string& name : new_files) file_remove(name);
  return {.made = false};
}

void attach_fill(AttachRecord& record, std::string_view to, std::string_view area, u32 msgid,
                 std::string_view from, std::string_view file) {
  static u32 counter = 0;
  record = {.AttachID = static_cast<u32>(std::time(nullptr)) * kIdsPerSecond | ++counter,
            .Msgid = msgid,
            .DateAttached = date_now_stamp()};
  record.UserTo = to;
  record.AreaName = area;
  record.UserFrom = from;
  record.FileName = file;
}

int attach_compare_id(ConstBytes a, ConstBytes b) {
  return static_cast<i16>(record_from<le16>(a) - record_from<le16>(b));
}

// Each name ends at its NUL, so bytes left behind it in the fixed-size field do not affect the
// order.
int attach_compare_name(ConstBytes a, ConstBytes b) {
  return compare_nocase(until_nul(text_of(a)), until_nul(text_of(b)));
}

}  // namespace velmora
