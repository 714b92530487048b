#include "tracktools/ledgin.h"

#include "btree/dbase_check.h"
#include "ctlc/cut_short.h"
#include "support/stream.h"
#include "tracktools/transfer.h"

namespace velmora {
namespace tracktools {
namespace {

constexpr std::size_t kLongestLine = 254;

struct Import {
  Track track;
  bool lost_records = false;  ///< to a fault of the database, and not as doubles
};

/// The records of one transfer file. A file that cannot be opened or read ends the run.
class Source {
 public:
  Source(std::string_view contents, std::string_view name) : name_(name), stream_(name) {
    print("Importing %s from %s...\n", contents, to_upper(name));
    if (!stream_.is_open()) fatal("Error opening %s for read!\n", name);
  }

  template <class Record>
  bool next(Record& record) {
    while (stream_.read_line(line_, kLongestLine) && !stream_.failed()) {
      if (!is_record_line(line_)) continue;
      parse_line(line_, record);
      return true;
    }
    if (stream_.failed()) fatal("Error reading %s!\n", name_);
    return false;
  }

 private:
  std::string_view name_;
  InStream stream_;
  std::string line_;
};

void report_refusal(Import& run, std::string_view kind, std::string_view name, BtStatus status) {
  print("Couldn't insert %s \"%s\"!\n", kind, name);
  if (is_fault(status)) run.lost_records = true;
}

/// The database needs the check of LEDGOUT - before anything more is added to it.
bool refuse_import(std::string_view why) {
  print("Error!  %s; the tracking database needs the check of LEDGOUT -.\n", why);
  return false;
}

/// False when the tree was in no state to take keys: it has said so. A run cut short, or a power
/// loss that took some of its writes, can leave a tree that holds another number of keys than its
/// header counts, and that LEDGOUT - calls damaged.
template <class Key, class Text>
bool import_keys(Import& run, BTree& tree, std::string_view contents, std::string_view file,
                 std::string_view kind, Text Key::*name) {
  Source source(contents, file);
  if (tree.keys_held() != tree.count()) {
    return refuse_import(
        format_text("The index of %s does not hold the keys that it counts", contents));
  }
  for (Key key; source.next(key);) {
    if (tree.insert(bytes_of(key), kInsertUnique) != 0) continue;
    report_refusal(run, kind, key.*name, tree.status());
  }
  return true;
}

/// False when the location index failed its check after `message` was read. Insertion keeps a sound
/// tree sound, so a check after the first message and one after the last are enough.
bool insert_messages(Import& run, Source& source, TrackRecord& message) {
  DBase& table = *run.track.message_db();
  BTree& locations = table.indexes()[kTrackLocationIndex];
  std::size_t messages = 0;
  while (source.next(message)) {
    if (!table.insert(bytes_of(message))) {
      report_refusal(run, "message", message.TrackID, table.status());
    }
    if (++messages == 1 && !locations.validate()) return false;
  }
  return messages <= 1 || locations.validate();
}

/// False when the table is in no state to take messages: it says so.
bool may_take_messages(DBase& table) {
  // A change that was cut short, or a power loss that took some of the writes of one, leaves a
  // message in some indexes and not in others, or a key that names no message. Adding to such a
  // table would refuse that message as a double of itself, or store it twice, and hide it from
  // the export.
  table.read_ahead();
  return check_table(table, Findings::kFirstOnly) ||
         refuse_import("The message indexes and records disagree");
}

/// False when a failed check stopped it.
bool import_messages(Import& run, Source source) {
  DBase& table = *run.track.message_db();
  table.widen_cache(kTransferCacheBytes);
  for (BTree& index : table.indexes()) index.widen_cache(kTransferCacheBytes);

  // One lock for the whole file saves a flush per message, and lets no other process in between
  // the check and the import. If it is refused, each insert tries for itself; what its release
  // cannot write is tried again, and reported, when the table is closed.
  const bool locked = table.lock();
  TrackRecord message;
  const bool may_take = may_take_messages(table);
  const bool sound = may_take && insert_messages(run, source, message);
  if (locked) table.unlock();
  if (!may_take || sound) return sound;

  print("Error in validate after inserting %s!\n", message.TrackID);
  console_read_key();
  return false;
}

/// A run stopped while it created the database can leave a file of it without its header, which no
/// later run could open. Such a file goes, to be made afresh, while the database holds nothing.
void clear_cut_short_creation() {
  const ctlc::CutShortSet left = ctlc::clear_cut_short(ctlc::tracking_files(kTrackingBase));
  if (left.beside_data) {
    fatal(
        "Error!  %s of the tracking database is cut short, but the database holds data; put back "
        "the copy of its six files.\n",
        to_upper(left.left));
  }
}

int import_all() {
  if (area_tree_copy_left()) return 1;
  // The files of the database are read together: a stop signal waits until they are closed.
  SignalHold hold;
  Import run;
  clear_cut_short_creation();
  open_database(run.track, true);
  const bool finished = import_keys(run, *run.track.owner_tree(), "owners", kOwnerFile, "owner",
                                    &OwnerRecord::name) &&
                        import_keys(run, *run.track.area_tree(), "areas", kAreaFile, "area",
                                    &AreaOwnerRecord::area) &&
                        import_messages(run, Source("messages", kMessageFile));
  close_database(run.track);
  if (!finished) return 1;
  if (run.lost_records) {
    fatal("Error!  The tracking database is damaged or could not be written.\n");
  }
  hold.end();  // a run that failed has said so, and ends with 1
  print("Done!\n");
  return 0;
}

}  // namespace
}  // namespace tracktools

int ledgin_main(Args /*args*/) {
  print("\nLEDGIN  Tracking Database Importer, Version 3.0\n\n");
  return tracktools::import_all();
}

}  // namespace velmora
