#include "tracktools/ledgin.h"

#include <new>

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

template <class Key, class Text>
void import_keys(Import& run, Source source, BTree& tree, std::string_view kind, Text Key::*name) {
  for (Key key; source.next(key);) {
    if (tree.insert(bytes_of(key), kInsertUnique) != 0) continue;
    report_refusal(run, kind, key.*name, tree.status());
  }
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

/// False when a failed check stopped it.
bool import_messages(Import& run, Source source) {
  DBase& table = *run.track.message_db();
  // A change that was cut short leaves a message in some indexes and not in others. Adding to such
  // a table would refuse that message as a double of itself, and hide it from the export.
  if (!table.counts_agree()) {
    if (table.status() == BtStatus::kNoMemory) throw std::bad_alloc();
    print(
        "Error!  The message indexes and records disagree; the tracking database needs the check "
        "of LEDGOUT -.\n");
    return false;
  }
  table.widen_cache(kTransferCacheBytes);
  for (BTree& index : table.indexes()) index.widen_cache(kTransferCacheBytes);

  // One lock for the whole file saves a flush per message. If it is refused, each insert tries for
  // itself; what its release cannot write is tried again, and reported, when the table is closed.
  const bool locked = table.lock();
  TrackRecord message;
  const bool sound = insert_messages(run, source, message);
  if (locked) table.unlock();
  if (sound) return true;

  print("Error in validate after inserting %s!\n", message.TrackID);
  console_read_key();
  return false;
}

int import_all() {
  if (area_tree_copy_left()) return 1;
  // The files of the database are read together: a stop signal waits until they are closed.
  SignalHold hold;
  Import run;
  open_database(run.track, true);
  import_keys(run, Source("owners", kOwnerFile), *run.track.owner_tree(), "owner",
              &OwnerRecord::name);
  import_keys(run, Source("areas", kAreaFile), *run.track.area_tree(), "area",
              &AreaOwnerRecord::area);
  const bool finished = import_messages(run, Source("messages", kMessageFile));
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
