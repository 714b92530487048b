/*
 * Turns the finished file and message area files into the single AREA.DAT of version 2.x and its
 * two indexes. legacy_export opens both sources and then the three outputs, and passes every area
 * through legacy_write_file or legacy_write_msg. File areas go first: each is appended and its
 * offset noted under its lower-case name. A message area that finds its name there is merged into
 * that record in place, and any other is appended. Appending relies on the data file standing at
 * its end, so whoever seeks away must seek back. class_legacy_level and acs_lock_bits translate
 * access strings into old levels and lock bits.
 */
#include "ctlc/legacy_export.h"

#include <deque>

#include "ctlc/area_reader.h"
#include "ctlc/compiler.h"
#include "ctlc/prm_file.h"
#include "formats/legacy_area.h"
#include "support/path.h"
#include "support/skiplist.h"
#include "support/strings.h"

namespace velmora::ctlc {
namespace {

// Access strings.

constexpr u16 kLegacySysop = 10;
constexpr u16 kLegacyAssistantSysop = 8;

/// For a class that nothing but its position tells apart.
constexpr u16 kLegacyLevels[] = {0xFFFE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
// One more than the table has entries, so the last position is clamped to the last entry in
// class_legacy_level.
constexpr std::size_t kLegacyPositions = 12;

/// In the order of their bits.
constexpr std::string_view kLockKeys = "12345678ABCDEFGHIJKLMNOPQRSTUVWX";

struct LegacyPriv {
  u16 level;
  u32 locks;
};

/// A string that names no class at all is open to the lowest.
u16 acs_level(const Compiler& c, std::string_view acs) {
  // An access string may hold locks alone, such as "/1A". The classes are kept in ascending order
  // of level, so the front one is the lowest. With no classes at all the text goes on to
  // priv_text_level, which is fatal for a text that it can't resolve.
  const bool names_no_class = acs.empty() || acs.starts_with('/');
  if (names_no_class && !c.access.classes.empty()) {
    return priv_text_find(c, acs).value_or(c.access.classes.front().class_level);
  }
  return priv_text_level(c, acs);
}

// The part before the '/' gives the level and the part after it gives the locks. Both are worked
// out from the same string, so a bad class name or a bad key stops the export here.
LegacyPriv legacy_priv(const Compiler& c, std::string_view acs) {
  return {class_legacy_level(c, acs_level(c, acs)), acs_lock_bits(c, acs)};
}

// Fields.

constexpr struct {
  u16 style;
  u16 legacy;
} kAttributes[] = {
    {kAreaReadOnly, kLegacyNoPublic | kLegacyNoPrivate},
    {kAreaNet, kLegacyNet},
    {kAreaEcho, kLegacyEcho},
    {kAreaConf, kLegacyConf},
    {kAreaAnon, kLegacyAnon},
    {kAreaNoNameKludge, kLegacyNoNameKludge},
    {kAreaRealName, kLegacyRealName},
    {kAreaAlias, kLegacyAlias},
};

// Most bits map one to one through the table, but a read-only area sets two old bits, as it takes
// neither public nor private messages. Privacy is handled apart because the old bits say what is
// forbidden, not what is allowed.
u16 legacy_attributes(u16 attr) {
  u16 bits = 0;
  for (const auto& [style, legacy] : kAttributes) {
    if ((attr & style) != 0) bits |= legacy;
  }
  // Just one of the two bits has to be set for a restriction. An area with both, or with neither,
  // allows both kinds and gets no bit from here.
  const int privacy = attr & (kAreaPvt | kAreaPub);
  if (privacy == kAreaPvt) bits |= kLegacyNoPublic;
  if (privacy == kAreaPub) bits |= kLegacyNoPrivate;
  return bits;
}

/// 0, the main address, for one that the system does not have.
u16 address_index(const Compiler& c, const NodeAddr& address) {
  // The list ends at the first address with zone 0 or after kMaxAddresses entries, whichever comes
  // first.
  for (u16 i = 0; i < kMaxAddresses && c.prm.addresses[i].zone != 0; ++i) {
    if (c.prm.addresses[i] == address) return i;
  }
  return 0;
}

// Underscores win when both flags are set. For "prog.lang.c" they give "prog_lang_c", short names
// give "c", and with neither flag the name stays whole. File and message areas both pass through
// here before they are matched, so under short names the message area "msg.c" joins the file area
// "file.c".
std::string legacy_name(const RunFlags& flags, std::string_view full_name) {
  std::string name(full_name);
  if (flags.legacy_underscores) {
    std::ranges::replace(name, '.', '_');
  } else if (const std::optional<std::size_t> stop = str_last_of(name, ".");
             stop && flags.legacy_short_names) {
    name.erase(0, *stop + 1);
  }
  return name;
}

// The key is in upper case and is cut to its array without a terminator, while area_name keeps the
// spelling. In a merged record the spelling of the message area replaces that of the file area.
void set_name(LegacyAreaRecord& record, std::string_view name) {
  to_upper(name).copy(record.name_key.data(), record.name_key.size());
  record.area_name = name.substr(0, LegacyAreaRecord::kMaxNameLength);
}

/// The full form of the path, with a closing backslash only at a drive's root.
template <std::size_t N>
void legacy_copy_path(std::string_view text, FixedText<N>& field) {
  // The text is cut to the field before the backslashes are looked at. "C:\VEL\" becomes "C:\VEL",
  // but "C:\" stays, since without its backslash it would mean the current directory of the drive.
  // An empty path skips path_canon and stays empty.
  std::string path(text.substr(0, field.kMaxLength));
  const bool is_drive_root = path.size() == 3 && path[1] == ':';
  if (!is_drive_root) str_strip_trailing(path, '\\');
  field = path.empty() ? path : path_canon(path);
}

// The path goes through the field first, so that it is cut and resolved in the same way as any
// other, and then gets its closing backslash back.
template <std::size_t N>
void legacy_copy_directory(std::string_view text, FixedText<N>& field) {
  legacy_copy_path(text, field);
  std::string directory(field);
  field = str_add_trailing(directory, '\\');
}

// Sets file_ fields only; the message half keeps the defaults of the record until a message area
// joins it.
void fill_file_fields(const Compiler& c, const FileArea& area, LegacyAreaRecord& legacy) {
  const FileAreaRecord& record = area.record;
  legacy_copy_directory(area.text(record.o_download), legacy.file_download);
  legacy_copy_directory(area.text(record.o_upload), legacy.file_upload);
  legacy_copy_path(area.text(record.o_barricade_second), legacy.file_barricade);
  legacy_copy_path(area.text(record.o_filelist), legacy.file_list);
  legacy.file_desc = area.text(record.o_desc);
  legacy.file_menuname = area.text(record.o_menuname_second);

  const LegacyPriv priv = legacy_priv(c, area.text(record.o_acs));
  // The start of a division is exported as a record too, but hidden. Its access string is still
  // translated above, so an error in it is still fatal.
  legacy.file_priv = (record.type_bits & kAreaDivisionBegin) != 0 ? kLegacyAreaHidden : priv.level;
  legacy.file_lock = priv.locks;
}

// Sets msg_ fields only, which is what lets a message area be laid over a record read back from
// the data file without losing the file half.
void fill_msg_fields(const Compiler& c, const MsgArea& area, LegacyAreaRecord& legacy) {
  const MsgAreaRecord& record = area.record;
  legacy.msg_type = record.base_type;
  // For this base type the path is a directory and ends in a backslash. For the others it is
  // stored without one.
  if ((record.base_type & kAreaBaseSdm) != 0) {
    legacy_copy_directory(area.text(record.o_path), legacy.msg_path);
  } else {
    legacy_copy_path(area.text(record.o_path), legacy.msg_path);
  }
  legacy_copy_path(area.text(record.o_barricade_second), legacy.msg_barricade);
  legacy.msg_tag = area.text(record.o_tag);
  legacy.msg_desc = area.text(record.o_desc);
  legacy.msg_origin = area.text(record.o_origin);
  legacy.msg_menuname = area.text(record.o_menuname_second);
  legacy.msg_addr_index = address_index(c, record.addr_primary);
  legacy.msg_renum_days = record.renum_days;
  legacy.msg_renum_limit = record.renum_limit;
  // The same bits go into every element of msg_attrs, and are added to what the record already
  // holds.
  for (le16& attrs : legacy.msg_attrs) attrs |= legacy_attributes(record.attr);

  const LegacyPriv priv = legacy_priv(c, area.text(record.o_acs));
  legacy.msg_priv = (record.attr & kAreaDivisionBegin) != 0 ? kLegacyAreaHidden : priv.level;
  legacy.msg_lock = priv.locks;
}

// The files.

constexpr std::size_t kDatBufferSize = 4096;
constexpr std::size_t kNdxBufferSize = 16384;
constexpr std::size_t kIdxBufferSize = 1024;
constexpr unsigned kSkipThreshold = 8;

// What could not be written, in the words of the message.
constexpr std::string_view kDataFile = "data file";
constexpr std::string_view kIndexFile = "index file";
constexpr std::string_view kIndexFiles = "index files";

/// One of the three files. Every failure is fatal.
class Output {
 public:
  // Opens nothing. The file exists only once the callback of fresh() has run, and the other
  // methods use it without a test.
  Output(std::string_view name, std::size_t buffer_size) : name_(name), buffer_size_(buffer_size) {}

  /// The file, to be opened and emptied along with the other two.
  FreshFile fresh() {
    // Reading is needed as well as writing, because a message area reads back the record of its
    // file area. With create, the exclusive flag makes the open fail if the file already exists.
    // The callbacks hold `this`, so the object must stay where it is while they are in use.
    constexpr unsigned kMode = kBFileRead | kBFileWrite;
    constexpr unsigned kMade = kMode | kBFileCreate | kBFileExclusive;
    return {.name = name_,
            .open_error = "\nError opening '%s' for write!\n",
            .open =
                [this](bool create) {
                  file_ = bfile_open(name_, create ? kMade : kMode, kBFileDenyNone, buffer_size_);
                  return file_ ? bfile_fd(*file_) : -1;
                },
            .close = [this] { file_.reset(); }};
  }

  i64 position() const { return bfile_tell(*file_); }
  // A short read is left to the caller, which can name the offset and the area in its message.
  [[nodiscard]] bool read(MutableBytes bytes) {
    return bfile_read(*file_, bytes) == std::ssize(bytes);
  }
  void write(ConstBytes bytes, std::string_view what) {
    check(bfile_write(*file_, bytes) == std::ssize(bytes), what);
  }
  void seek(i64 offset, std::string_view what) {
    check(bfile_seek(*file_, offset, kBFileFromStart) == offset, what);
  }
  // Checked like a write, since a buffered file may still have bytes to put out when it is closed.
  void close(std::string_view what) { check(bfile_close(*file_) == 0, what); }

 private:
  void check(bool written, std::string_view what) const {
    if (written) return;
    print("Error writing to Vel 2.x-compatible area %s!\n", what);
    fatal_write(name_);
  }

  std::string name_;
  std::size_t buffer_size_;
  std::unique_ptr<BFile> file_;
};

/// Where the record of a file area is, for a message area of the same name to join it.
struct Placement {
  std::string name;  ///< in lower case
  i64 offset = 0;
};

// Compares names alone, so a search needs a Placement with just a name. Both sides must already be
// in lower case.
int compare_placements(const Placement& a, const Placement& b) { return a.name.compare(b.name); }

// The skip list points into `placements`. A deque leaves its elements where they are when more are
// pushed at the end; a vector would move them and leave the list with dangling pointers.
struct Export {
  const Compiler& c;
  std::unique_ptr<SkipList<Placement>> by_name;
  Output dat;
  Output ndx;
  Output idx;
  std::deque<Placement> placements;  ///< what `by_name` points to
};

// The second index has no setting of its own. "C:\VEL\AREA.IDX" gives "C:\VEL\AREA.ndx", and a
// name without ".idx" simply gets ".ndx" added.
std::string ndx_name(std::string_view idx_name) {
  return std::string(
             idx_name.substr(0, str_find_nocase(idx_name, ".idx").value_or(idx_name.size())))
      .append(".ndx");
}

// The data file must stand at its end. The offset is taken before the record is written, and goes
// into both indexes, so their entries keep the order of the data records. The .ndx entry holds the
// name as spelled and the .idx entry the upper-case key.
void append_record(Export& out, const LegacyAreaRecord& record, std::string_view index_words) {
  const auto offset = static_cast<u32>(out.dat.position());
  LegacyNdxEntry ndx_entry{.offset = offset};
  record.area_name.view().copy(ndx_entry.name.data(), ndx_entry.name.size());
  const LegacyIdxEntry idx_entry{.name_key = record.name_key, .offset = offset};

  out.dat.write(bytes_of(record), kDataFile);
  out.ndx.write(bytes_of(ndx_entry), index_words);
  out.idx.write(bytes_of(idx_entry), index_words);
}

void legacy_write_file(Export& out, const FileArea& area) {
  const std::string name = legacy_name(out.c.flags, area.name());
  LegacyAreaRecord record;
  set_name(record, name);
  fill_file_fields(out.c, area, record);

  // The position is noted before append_record moves it, so it is where this record will start: 0
  // for the first area, the size of one record for the second. The entry must be in the deque
  // before the list takes its address.
  out.placements.push_back({to_lower(name), out.dat.position()});
  if (skip_insert(*out.by_name, out.placements.back()) == nullptr) {
    fatal("Error adding area %s to skip list\n", name);
  }
  append_record(out, record, kIndexFile);
}

// Records of message areas are not noted in the list, so a message area can only join a file area.
void legacy_write_msg(Export& out, const MsgArea& area) {
  const std::string name = legacy_name(out.c.flags, area.name());
  const Placement* file_area = skip_find(*out.by_name, {to_lower(name)});
  // Taken before any seek, as this is where the next area without a partner must be appended.
  const i64 end = out.dat.position();
  LegacyAreaRecord record;
  if (file_area != nullptr) {
    out.dat.seek(file_area->offset, kDataFile);
    if (!out.dat.read(bytes_of(record))) {
      fatal("Error reading existing file area from offset %ld (area %s)\n", file_area->offset,
            name);
    }
  }
  set_name(record, name);
  fill_msg_fields(out.c, area, record);

  if (file_area == nullptr) {
    append_record(out, record, kIndexFiles);
    return;
  }
  // Reading moved the position past the record, so it has to be set again before the rewrite. No
  // index entry is written: those of the file area already hold this offset. Without the last seek
  // the next append would overwrite the record that follows.
  out.dat.seek(file_area->offset, kDataFile);
  out.dat.write(bytes_of(record), kDataFile);
  out.dat.seek(end, kDataFile);
}

/// The areas of one kind, to be read back.
template <class Record>
struct Source {
  std::string_view base;
  std::string_view noun;
  std::unique_ptr<AreaFile> file;
};

// The base is a view into the parameter heap, whose texts don't move, so it can still be used in a
// later message.
template <class Record>
Source<Record> open_source(const Compiler& c, u16 base_name, std::string_view noun) {
  const std::string_view base = prm_text(c, base_name);
  std::unique_ptr<AreaFile> file = area_open(base, Record::kKind);
  if (!file) fatal("Error opening %s data file %s for read!\n", noun, base);
  return {base, noun, std::move(file)};
}

/// Converts every record of one kind, the divisions too.
template <class Record>
void export_areas(Export& out, Source<Record>& source,
                  void (*write)(Export&, const Area<Record>&)) {
  // The loop also stops at damage, so `damaged` must be tested afterwards to tell that from a
  // normal end. One Area object is reused for all records.
  AreaSearch search{.file = *source.file, .flags = kAreaFindDivisions};
  for (Area<Record> area; area_find_next(search, area, false) == 0;) write(out, area);
  if (search.damaged) fatal("Error reading %s data file %s!\n", source.noun, source.base);
  source.file.reset();
}

}  // namespace

void legacy_export(Compiler& c) {
  print("\nWriting Vel 2.x-compatible AREA.DAT/NDX/IDX files...");
  c.line_number = 0;  // the areas no longer know which line they came from

  auto by_name = skip_create<Placement>(kSkipMaxLevels, kSkipThreshold, compare_placements);
  if (!by_name) fatal("Can't allocate memory for skip list!\n");
  // The old files stay as they are unless everything that the export needs can be opened.
  Source<FileAreaRecord> file_areas = open_source<FileAreaRecord>(c, c.prm.file_area_data, "file");
  Source<MsgAreaRecord> msg_areas = open_source<MsgAreaRecord>(c, c.prm.msg_area_data, "message");
  const std::string_view idx_name = prm_text(c, c.prm.legacy_area_idx);
  Export out{.c = c,
             .by_name = std::move(by_name),
             .dat = {prm_text(c, c.prm.legacy_area_dat), kDatBufferSize},
             .ndx = {ndx_name(idx_name), kNdxBufferSize},
             .idx = {idx_name, kIdxBufferSize}};
  ctl_open_fresh({out.dat.fresh(), out.ndx.fresh(), out.idx.fresh()});

  // Must come before the message areas, which look for their partners among the placements made
  // here.
  export_areas(out, file_areas, legacy_write_file);
  export_areas(out, msg_areas, legacy_write_msg);

  out.idx.close(kIndexFile);
  out.ndx.close(kIndexFile);
  out.dat.close(kDataFile);
}

// Settles the level by the first rule that fits: no access, an old level set for the class,
// hangup, the rights of a sysop, those of an assistant, and last the position among the classes.
// The explicit level comes before the flags so that a control file can overrule the guess.
u16 class_legacy_level(const Compiler& c, u16 level) {
  constexpr u32 kSysopMail = kMailShowPrivate | kMailAnyAttribute;
  constexpr u32 kAssistantMail = kMailLocalEditor | kMailWriteReadOnly | kMailNoRealName;
  constexpr u32 kAssistantFlags = kClassUploadAny | kClassDownloadHidden | kClassShowHidden;

  // Tested before the lookup, which is fatal for a level above that of the highest class.
  if (level == kPrivNoAccess) return kLegacyAreaHidden;
  const int index = priv_level_index(c, level);
  const AccessClass& found = access_class_at(c, index);
  const u32 flags = found.class_flags;
  const u32 mail = found.mail_flags;

  if (found.old_priv != kNoOldPriv) return found.old_priv;
  if ((flags & kClassHangup) != 0) return kLegacyAreaHidden;
  // A sysop needs the file limit lifted and both mail bits. For an assistant, any single bit of
  // either mask is enough.
  if ((flags & kClassNoFileLimit) != 0 && (mail & kSysopMail) == kSysopMail) return kLegacySysop;
  if ((mail & kAssistantMail) != 0 || (flags & kAssistantFlags) != 0) return kLegacyAssistantSysop;

  // Spreads the classes over the old levels. With 5 classes, index 0 gives position 0 and level
  // 0xFFFE, index 1 gives 12 / 5 = 2 and level 1, and index 4 gives 48 / 5 = 9 and level 8. From
  // 12 classes on, the last one reaches position 11, which is past the table and is clamped to
  // level 10.
  const std::size_t position =
      static_cast<std::size_t>(index) * kLegacyPositions / c.access.classes.size();
  return kLegacyLevels[std::min(position, std::size(kLegacyLevels) - 1)];
}

u32 acs_lock_bits(const Compiler& c, std::string_view acs) {
  const std::size_t slash = acs.find('/');
  if (slash == std::string_view::npos) return 0;

  u32 bits = 0;
  for (std::size_t at = slash + 1; at < acs.size(); ++at) {
    const char key = acs[at];
    // The place in kLockKeys is the bit number: '1' is bit 0, '8' bit 7, 'A' bit 8 and 'X' bit 31.
    // "/1a" gives 0x101, as case doesn't matter.
    if (const std::size_t bit = kLockKeys.find(to_upper(key)); bit != std::string_view::npos) {
      bits |= 1U << bit;
    } else if (key == '!') {
      print(
          "\nWarning for ACS '%s' - the 'not key' flag, '!', is not supported\n"
          "when writing Vel 2.x-compatible privilege level information.\n",
          acs);
      // Skips the key after the '!', which would otherwise be taken as required. "/1!2" gives only
      // bit 0.
      ++at;
    } else if (key != ' ' && key != '\t') {
      fatal("\n\aInvalid lock `%c' in \"%s\" on line %d of CTL file!\n", key, acs, c.line_number);
    }
  }
  return bits;
}

}  // namespace velmora::ctlc
