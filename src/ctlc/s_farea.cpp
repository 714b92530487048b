/*
 * Describes file areas to the code that compiles both kinds of area. The table kKeywords ties each
 * statement to a handler, a field of the record or both, and kFileAreas joins it with the
 * messages, the fields that a division uses and a step to run before a record is written. That
 * step needs both the download path and the type bits, which is why it waits for the whole block
 * instead of acting on the download statement.
 */
#include "ctlc/s_farea.h"

namespace velmora::ctlc {
namespace {

using Record = FileAreaRecord;
using Statement = AreaStatement<Record>;

// Some names stand for several bits: "CD" sets the same three as "Slow", "Staged" and "NoNew"
// together, and "Free" covers both time and size.
constexpr Keyword<u16> kTypes[] = {
    {"Slow", kFileAreaSlow},
    {"Staged", kFileAreaStaged},
    {"NoNew", kFileAreaNoNew},
    {"CD", kFileAreaSlow | kFileAreaStaged | kFileAreaNoNew},
    {"Hidden", kFileAreaHidden},
    {"DateAuto", kFileAreaDateAuto},
    {"DateManual", kFileAreaDateManual},
    {"DateList", kFileAreaDateList},
    {"FreeTime", kFileAreaFreeTime},
    {"FreeSize|FreeBytes", kFileAreaFreeSize},
    {"Free", kFileAreaFreeTime | kFileAreaFreeSize},
    {"NoIndex", kFileAreaNoIndex},
};

void area_file_type(Statement& s) {
  for (const std::string_view word : area_arguments(s.words)) {
    if (const std::optional<u16> bits = keyword_value(kTypes, word)) {
      // Bits are only added, so types pile up over the words of a line and over repeated
      // statements, and none can be taken back. An unknown word is reported and the words after it
      // still count.
      s.area.record.type_bits |= *bits;
    } else {
      ctl_unknown_statement(s.c, word);
    }
  }
}

void area_file_barricade(Statement& s) {
  area_barricade(s, "\n\aError!  Two args needed for Barricade keyword on line %d!\n");
}

// A row without a handler has its text stored as it stands; one without a target leaves any
// storing to its handler.
constexpr AreaKeyword<Record> kKeywords[] = {
    {"acs", nullptr, &Record::o_acs},
    {"download", area_path_value, &Record::o_download},
    {"upload", area_path_value, &Record::o_upload},
    {"barricade", area_file_barricade},
    {"filelist", nullptr, &Record::o_filelist},
    {"desc|description", nullptr, &Record::o_desc},
    {"type", area_file_type},
    {"menuname", area_menuname},
    {"override", area_override},
    {"app|application"},
};

/// A slow medium is left alone: it may not be in its drive.
void ensure_download_directory(const Compiler& c, AreaBuild<Record>& area) {
  const Record& record = area.record;
  // An offset of 0 means that the block gave no download path. "CD" includes the slow bit, so such
  // areas are passed over as well.
  if (record.o_download != 0 && (record.type_bits & kFileAreaSlow) == 0) {
    ctl_ensure_dir(c, area.heap.text(record.o_download));
  }
}

constexpr AreaMessages kMessages = {
    .no_base_name =
        "Error!  FILEAREA.CTL cannot be GRALTed separately.  Use\n"
        "\"GRALT VEL\" and ensure that you have a \"Files farea\"\n"
        "keyword in the Session Section.\n",
    .cannot_open_data = "Can't open file area data file %s!\n",
    .cannot_write_magic = "\aError writing key to file data file %s\n",
    .cannot_open_index = "Can't open file area index file %s!\n",
    .cannot_read_first = "Error reading final file area data!\n",
    .cannot_write_first = "Error writing final file area data!\n",
    .unmatched_division_end =
        "\n\aError!  FileDivisionEnd on line %d has no correspondig FileDivisionBegin!\n",
};

}  // namespace

// The `extern` declaration in the header gives this constant external linkage, which a constexpr
// variable would otherwise not have. A division record marks its begin or end in the same field
// that holds an area's types, and keeps its file in the field for the file list.
constexpr AreaDescription<Record> kFileAreas = {
    .wanted = &RunFlags::file_areas,
    .set = &AreaState::file,
    .base_name = &PrmRecord::file_area_data,
    .messages = kMessages,
    .keywords = kKeywords,
    .division_bits = &Record::type_bits,
    .division_file = &Record::o_filelist,
    .before_write = ensure_download_directory,
};

}  // namespace velmora::ctlc
