/*
 * Appends areas to a data file with an index entry for each, then joins the records into a ring
 * and closes both files. The AreaSet of a kind carries the state between calls: where the next
 * record goes and how long the last one was, from which offsets and back links are made. The files
 * are opened at the first need, areas follow in the order of the calls, and a final call patches
 * the first record.
 */
#include "ctlc/area_writer.h"

#include "ctlc/prm_file.h"
#include "ctlc/s_farea.h"
#include "ctlc/s_marea.h"
#include "msgbase/name_hash.h"

namespace velmora::ctlc {
namespace {

/// The board finds an area through the index, so neither file may change unless both can.
void create_files(AreaSet& set, std::string_view base, le32 magic, const AreaMessages& messages) {
  if (base.empty()) fatal("%s", messages.no_base_name);
  set.data_name = std::string(base).append(kAreaDataExtension);
  set.index_name = std::string(base).append(kAreaIndexExtension);

  constexpr unsigned kShare = kShareDenyNone;
  ctl_open_fresh({
      file_fresh(set.data, set.data_name, kOpenReadWrite | kOpenBinary, kShare,
                 messages.cannot_open_data),
      file_fresh(set.index, set.index_name, kOpenWriteOnly | kOpenBinary, kShare,
                 messages.cannot_open_index),
  });
  if (!set.data.write_all(bytes_of(magic))) fatal(messages.cannot_write_magic, set.data_name);
  set.end = kFirstAreaOffset;
}

// The index entry takes set.end before it moves, as that is where the record will start. If the
// record at 1000 is 150 bytes long, the next one starts at 1150 and carries a back link of 150.
void append(AreaSet& set, std::string_view name, std::initializer_list<ConstBytes> pieces) {
  AreaIndexEntry entry{.name_hash = vt_name_hash(name), .offset = static_cast<u32>(set.end)};
  entry.name = name;
  if (!set.index.write_all(bytes_of(entry))) fatal_area_write(set.index_name);

  std::string stored;
  for (const ConstBytes piece : pieces) stored += text_of(piece);
  if (!set.data.write_all(bytes_of(stored))) fatal_area_write(set.data_name);
  set.last_length = static_cast<i32>(stored.size());
  set.end += set.last_length;
}

/// Links the first record back to the last and closes the files, if they are open.
template <class Record>
void finish(Compiler& c, const AreaDescription<Record>& kind) {
  AreaSet& set = c.areas.*kind.set;
  if (!set.data) return;

  // Files that were opened but got no area have no first record to read, so the run ends here with
  // cannot_read_first.
  Record first;
  if (!set.data.read_at(kFirstAreaOffset, bytes_of(first))) {
    fatal("%s", kind.messages.cannot_read_first);
  }
  const i64 last_offset = set.end - set.last_length;
  // The link is zero or negative, which leads a backward walk from the first record to the last:
  // if the last one starts 250 bytes after the first, it is -250. A single area links to itself
  // with 0.
  first.back_link = static_cast<i32>(kFirstAreaOffset - last_offset);
  if (!set.data.write_at(kFirstAreaOffset, bytes_of(first))) {
    fatal("%s", kind.messages.cannot_write_first);
  }
  if (!set.data.close()) fatal_area_write(set.data_name);
  if (!set.index.close()) fatal_area_write(set.index_name);
}

template <class Record>
void write_or_finish(Compiler& c, const AreaDescription<Record>& kind, AreaBuild<Record>* area,
                     bool final) {
  if (!(c.flags.*kind.wanted)) return;
  // A final call without an area opens nothing, so a run that never opened the kind leaves its
  // existing files alone.
  if (area != nullptr || !final) area_write_open(c, kind);
  if (area != nullptr) area_write(c, kind, *area);
  if (final) finish(c, kind);
}

}  // namespace

template <class Record>
void area_write_open(Compiler& c, const AreaDescription<Record>& kind) {
  AreaSet& set = c.areas.*kind.set;
  if (set.data) return;
  create_files(set, prm_text(c, c.prm.*kind.base_name), area_magic(Record::kKind), kind.messages);
}
template void area_write_open(Compiler&, const AreaDescription<MsgAreaRecord>&);
template void area_write_open(Compiler&, const AreaDescription<FileAreaRecord>&);

template <class Record>
void area_write(Compiler& c, const AreaDescription<Record>& kind, AreaBuild<Record>& area) {
  AreaSet& set = c.areas.*kind.set;
  area.record.rec_len = sizeof(Record);
  area.record.override_count = static_cast<u16>(area.overrides.size());
  area.record.heap_len = area.heap.size();
  area.record.back_link = set.last_length;

  // The counts are set by now, so before_write has to leave the number of overrides and the size
  // of the heap as they are.
  if (kind.before_write) kind.before_write(c, area);
  append(set, area.name(), {bytes_of(area.record), bytes_of(area.overrides), area.heap.bytes()});
  if (kind.after_write) kind.after_write(c, area);
}
template void area_write(Compiler&, const AreaDescription<MsgAreaRecord>&,
                         AreaBuild<MsgAreaRecord>&);
template void area_write(Compiler&, const AreaDescription<FileAreaRecord>&,
                         AreaBuild<FileAreaRecord>&);

void area_write_msg(Compiler& c, AreaBuild<MsgAreaRecord>* area, bool final) {
  write_or_finish(c, kMsgAreas, area, final);
}

void area_write_file(Compiler& c, AreaBuild<FileAreaRecord>* area, bool final) {
  write_or_finish(c, kFileAreas, area, final);
}

}  // namespace velmora::ctlc
