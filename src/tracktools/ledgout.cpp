#include "tracktools/ledgout.h"

#include <vector>

#include "btree/dbase_check.h"
#include "support/stream.h"
#include "tracktools/transfer.h"

namespace velmora {
namespace tracktools {
namespace {

/// Creates a file and has it filled; anything short of the whole of it on disk ends the run.
template <class Fill>
void write_file(std::string_view name, std::string_view shown_name, Fill fill) {
  OutStream stream(name);
  if (!stream.is_open()) fatal("Error opening %s for write!\n", shown_name);
  fill(stream);
  if (!stream.close()) fatal("Error writing %s!\n", shown_name);
}

/// Says so when a walk did not reach its end.
bool reached_end(BtStatus status, std::string_view name) {
  if (!is_fault(status)) return true;
  print("Error!  The tracking database is damaged; %s is incomplete.\n", to_upper(name));
  return false;
}

template <class Key>
bool export_keys(BTree& tree, std::string_view contents, std::string_view name) {
  print("Exporting %s to %s...\n", contents, to_upper(name));
  write_file(name, name, [&](OutStream& stream) {
    PaList position;
    for (ConstBytes key; !(key = tree.lookup({}, &position)).empty();) {
      stream.write(line_of(record_from<Key>(key)));
    }
  });
  return reached_end(tree.status(), name);
}

/// Writes the records in use that the walk along the area index did not export, and counts them.
/// They are still the board's messages, and an export is how a damaged database is rebuilt.
u32 export_unindexed(DBase& table, const std::vector<bool>& in_use,
                     const std::vector<bool>& exported, OutStream& stream) {
  u32 written = 0;
  TrackRecord message;
  for (u32 number = 1; number < in_use.size(); ++number) {
    if (!in_use[number] || exported[number] || !table.read_record(number, bytes_of(message))) {
      continue;
    }
    stream.write(line_of(message));
    ++written;
  }
  return written;
}

/// Says what an export could not do over the damage that it met, and makes the run fail.
void report_damage(bool& whole, std::string_view finding) {
  print("Error!  The tracking database is damaged; %s.\n", finding);
  whole = false;
}

bool export_messages(DBase& table) {
  const std::string shown_name = to_upper(kMessageFile);
  print("Exporting messages to %s...\n", shown_name);
  // The index jumps about in the data file.
  table.widen_cache(kTransferCacheBytes);
  table.read_ahead();
  // Without a list of free records, the records cannot be held against the keys that name them.
  const std::optional<std::vector<bool>> in_use = table.records_in_use();
  BtStatus walk_status = BtStatus::kOk;
  u32 unindexed = 0;
  u32 no_message = 0;
  write_file(kMessageFile, shown_name, [&](OutStream& stream) {
    std::vector<bool> exported(table.block_count());
    PaList position;
    TrackRecord message;
    for (u32 number = 0;
         table.scan({}, &position, bytes_of(message), number, kTrackLocationIndex);) {
      // A key that names a free record, or one that was never written, leads to no message.
      if (in_use ? number >= in_use->size() || !(*in_use)[number] : is_blank(bytes_of(message))) {
        ++no_message;
        continue;
      }
      if (number < exported.size()) exported[number] = true;
      stream.write(line_of(message));
    }
    walk_status = table.status();
    if (in_use) unindexed = export_unindexed(table, *in_use, exported, stream);
  });
  bool whole = reached_end(walk_status, kMessageFile);
  // A freed record holds what it held before, so it cannot be told from a message.
  if (!in_use) {
    report_damage(whole, format_text("%s holds only the messages of its area index, as the list "
                                     "of free records is broken",
                                     shown_name));
  }
  if (no_message != 0) {
    report_damage(whole, format_text("%s leaves out the keys of its area index that name no "
                                     "message (%lu)",
                                     shown_name, no_message));
  }
  if (unindexed != 0) {
    report_damage(whole, format_text("%s ends with the messages that its area index lacks (%lu)",
                                     shown_name, unindexed));
  }
  return whole;
}

/// False when the message table's indexes and records disagree, or when the owner or area tree
/// holds another number of keys than it counts; what the trees' own checks find is only reported.
/// A tree whose nodes a killed run wrote, but not its header, passes its own check.
bool dump_and_check(BTree& owners, BTree& areas, DBase& messages) {
  const std::span<BTree> indexes = messages.indexes();
  const struct {
    BTree& tree;
    std::string_view dump_name;
    std::string_view title;
    std::string_view counted_as;  ///< empty for the message indexes, which the records check
  } trees[] = {
      {owners, "trkown.bts", "owners:", "owners"},
      {areas, "trkarea.bts", "areas:", "areas"},
      {indexes[kTrackIdIndex], "trkmid.bts", "message index IDs", ""},
      {indexes[kTrackOwnerIndex], "trkmown.bts", "message index owners", ""},
      {indexes[kTrackLocationIndex], "trkmloc.bts", "message index location", ""},
  };
  std::vector<u32> held;
  for (const auto& row : trees) {
    print("Exporting structure to %s...\n", row.dump_name);
    write_file(row.dump_name, format_text("'%s'", row.dump_name),
               [&](OutStream& stream) { held.push_back(row.tree.print(stream)); });
  }
  bool counts_agree = true;
  for (std::size_t i = 0; i < std::size(trees); ++i) {
    const auto& row = trees[i];
    print("Validating %s\n", row.title);
    row.tree.validate();
    if (row.counted_as.empty() || held[i] == row.tree.count()) continue;
    print("Error!  The index of %s counts %lu keys, but holds %lu!\n", row.counted_as,
          row.tree.count(), held[i]);
    counts_agree = false;
  }
  print("Validating message records\n");
  return check_table(messages, Findings::kPrinted) && counts_agree;
}

int export_all(bool with_checks) {
  // The export is read back as one: a stop signal waits until every file of it is whole.
  SignalHold hold;
  const bool copy_left = with_checks && area_tree_copy_left();
  Track track;
  open_database(track, false);
  BTree& owners = *track.owner_tree();
  BTree& areas = *track.area_tree();
  DBase& messages = *track.message_db();
  // Damage stops only its own export: that is when the rest, and the checks, are needed most.
  bool whole = export_keys<OwnerRecord>(owners, "owners", kOwnerFile);
  whole = export_keys<AreaOwnerRecord>(areas, "areas", kAreaFile) && whole;
  whole = export_messages(messages) && whole;
  if (with_checks) whole = dump_and_check(owners, areas, messages) && whole;
  close_database(track);
  if (!whole || copy_left) return 1;
  hold.end();  // a run that failed has said so, and ends with 1
  print("Done!\n");
  return 0;
}

}  // namespace
}  // namespace tracktools

int ledgout_main(Args args) {
  print("\nLEDGOUT  Tracking Database Exporter, Version 3.0\n\n");
  return tracktools::export_all(!args.empty());
}

}  // namespace velmora
