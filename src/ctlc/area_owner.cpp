#include "ctlc/area_owner.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "btree/trackc.h"
#include "ctlc/compiler.h"
#include "ctlc/cut_short.h"
#include "dos/error.h"
#include "support/memory.h"

namespace velmora::ctlc {
namespace {

std::string tracking_file(std::string_view suffix) {
  return std::string(kTrackingBase).append(suffix);
}

const std::string kAreaTree = tracking_file(kAreaTreeSuffix);
const std::string kAreaTreeCopy = tracking_file(kAreaTreeCopySuffix);
const std::string kCopyBeingMade = tracking_file("area.$$$");

void report_damage(Compiler& c, std::string_view finding) {
  ctl_report(c,
             "\n\aError!  %s\nPut back the copy of the tracking database that you kept (the files "
             "TRK*.DB and TRK*.I0?), then run GRALT again.\n",
             finding);
  c.tracking.failed = true;
}

/// The database gives memory that ran out as an open that failed. The owners would then be left
/// out as if a node held the database, so the run ends as when memory runs out anywhere else.
TrackHandle open_database() {
  errno = 0;
  TrackHandle track = trk_open(kTrackingBase, true);
  // The host's allocator says ENOMEM, and the DOS layer error 8, which no DOS error is numbered as
  // the other.
  if (!track && (errno == ENOMEM || errno == dos::kOutOfMemory)) fatal_no_memory();
  return track;
}

/// A tree that holds another number of keys than it counts has lost some, or has been written in
/// part by a program that keeps no copy.
bool holds_its_count(Compiler& c, BTree& tree, std::string_view contents, std::string_view name) {
  const std::optional<u32> held = tree.keys_held();
  if (held == tree.count()) return true;
  report_damage(c, held ? format_text("The tree of %s in %s counts %lu, but holds %lu.", contents,
                                      to_upper(name), tree.count(), *held)
                        : format_text("The tree of %s in %s cannot be read to its end.", contents,
                                      to_upper(name)));
  return false;
}

/// Mends a creation of the database that was cut short, and makes sure that its owner and area
/// trees are whole before the run writes to them.
void check_database(Compiler& c) {
  c.tracking.checked = true;
  if (const CutShortSet left = clear_cut_short(tracking_files(kTrackingBase)); !left) {
    if (!left.beside_data) return;  // each area's owner is then reported as not recorded
    return report_damage(c,
                         format_text("%s of the tracking database is %s, but the database "
                                     "holds data.",
                                     to_upper(left.left), left.missing ? "missing" : "cut short"));
  }
  TrackHandle track = open_database();
  c.tracking.writable = !track || (holds_its_count(c, *trk_owner_tree(*track), "owners",
                                                   tracking_file(kOwnerTreeSuffix)) &&
                                   holds_its_count(c, *trk_area_tree(*track), "areas", kAreaTree));
}

/// Copies the tree under a name of its own, so that a copy is never found half made.
bool keep_copy() {
  File tree(kAreaTree, kOpenReadOnly | kOpenBinary);
  const std::optional<std::string> bytes = tree ? tree.read_rest() : std::nullopt;
  if (!bytes) return false;
  File copy(kCopyBeingMade, kOpenWriteOnly | kOpenBinary | kOpenCreate | kOpenTruncate);
  const bool made = copy && copy.write_all(bytes_of(*bytes)) && copy.commit();
  if (copy.close() && made && file_rename(kCopyBeingMade, kAreaTreeCopy) == 0) return true;
  file_remove(kCopyBeingMade);
  return false;
}

/// Writes the copy over the tree, in place, as the board has the file open.
bool put_back() {
  File copy(kAreaTreeCopy, kOpenReadOnly | kOpenBinary);
  const std::optional<std::string> bytes = copy ? copy.read_rest() : std::nullopt;
  copy.close();
  if (!bytes) return false;
  File tree(kAreaTree, kOpenReadWrite | kOpenBinary | kOpenCreate);
  const bool written = tree && tree.write_at(0, bytes_of(*bytes)) &&
                       file_set_length(tree.handle(), std::ssize(*bytes)) == 0 && tree.commit();
  return tree.close() && written && file_remove(kAreaTreeCopy) == 0;
}

/// The area's key as the database stores it.
AreaOwnerRecord area_key(std::string_view area, std::string_view owner) {
  AreaOwnerRecord key;
  key.area = area;
  key.id = to_upper(owner);
  return key;
}

}  // namespace

void owners_put_back(Compiler& c) {
  // A copy that was being made was never used: the tree was still as it had been.
  if (file_exists(kCopyBeingMade)) file_remove(kCopyBeingMade);
  if (!file_exists(kAreaTreeCopy)) return;
  print("Putting back %s as it was before a run that was stopped.\n", to_upper(kAreaTree));
  const BtStatus copy = check_area_tree(kAreaTreeCopy);
  if (copy == BtStatus::kNoMemory) fatal_no_memory();
  // A damaged copy would leave the tree worse than the stopped run did, and hide that it is.
  if (copy != BtStatus::kReadFailed && put_back()) return;
  c.tracking.checked = true;
  c.tracking.failed = true;
  if (copy == BtStatus::kReadFailed) {
    print(
        "\n\aError!  %s is damaged, so %s is not put back from it.\nPut back the copy of the "
        "tracking database that you kept (the files TRK*.DB and TRK*.I0?), delete %s, then run "
        "GRALT again.\n",
        to_upper(kAreaTreeCopy), to_upper(kAreaTree), to_upper(kAreaTreeCopy));
    return;
  }
  print("\n\aError!  Can't put back %s from %s!\nRun GRALT again once the cause is put right.\n",
        to_upper(kAreaTree), to_upper(kAreaTreeCopy));
}

void owner_record(Compiler& c, std::string_view area, std::string_view owner) {
  if (!c.tracking.checked) check_database(c);
  TrackHandle track = c.tracking.writable ? open_database() : nullptr;
  bool recorded = false;
  if (track) {
    const AreaOwnerRecord key = area_key(area, owner);
    const ConstBytes stored = trk_area_tree(*track)->lookup(bytes_of(key));
    if (std::ranges::equal(stored, bytes_of(key))) {
      trk_close(track);
      return;
    }
    if (!c.tracking.copy_kept) c.tracking.copy_kept = keep_copy();
    recorded = c.tracking.copy_kept && trk_set_area_owner(*track, area, owner);
    recorded = trk_close(track) && recorded;
  }
  if (recorded) return;
  ctl_report(c, "\nWarning!  Can't record the owner of area %s in the tracking database!\n", area);
  if (!c.tracking.copy_kept) return;
  // What the run has written of the tree may be torn. The owners that it recorded before go back
  // with the rest.
  c.tracking.copy_kept = c.tracking.writable = false;
  c.tracking.failed = true;
  const std::string outcome =
      put_back()
          ? std::string("is put back as it was before this run.")
          : format_text("may be torn. The next run puts it back from %s.", to_upper(kAreaTreeCopy));
  ctl_report(c, "\n\aError!  %s %s\nRun GRALT again once the cause is put right.\n",
             to_upper(kAreaTree), outcome);
}

void owners_finish(Compiler& c) {
  if (!c.tracking.copy_kept) return;
  File tree(kAreaTree, kOpenReadOnly | kOpenBinary);
  // Until the changes are on the disk, a power loss could still tear the tree.
  if (tree && tree.commit()) file_remove(kAreaTreeCopy);
}

}  // namespace velmora::ctlc
