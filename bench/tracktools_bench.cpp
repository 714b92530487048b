// LEDGIN and LEDGOUT on 100,000 messages, beside the sqlite3 shell doing the same work.

#include <fstream>
#include <random>

#include "harness/temp_drive.h"
#include "measure.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

constexpr int kMessages = 100000;
constexpr unsigned kOwners = 50;
constexpr unsigned kAreas = 200;
constexpr long kMemoryTargetMib = 64;

// The table is created first because .import then takes every line as data, and trkmsg.dbf has no
// heading line. The indexes also exist before the rows arrive, so keeping them up to date is part
// of the time.
const std::vector<std::string> kSqliteImport{
    "yardstick.db",
    "CREATE TABLE msg(id TEXT COLLATE NOCASE, owner TEXT COLLATE NOCASE, area TEXT COLLATE NOCASE,"
    " number INT, status INT, priority INT, date TEXT, time TEXT);"
    "CREATE INDEX by_id ON msg(id);"
    "CREATE INDEX by_owner ON msg(owner);"
    "CREATE INDEX by_area ON msg(area);",
    ".import --csv trkmsg.dbf msg"};

const std::vector<std::string> kSqliteExport{"-csv", "yardstick.db", ".output yardstick.csv",
                                             "SELECT * FROM msg ORDER BY area;"};

std::string owner_id(unsigned n) { return format_text("O%03u", n); }
std::string area_name(unsigned n) { return format_text("Support.Area%03u", n); }

// Files are streamed, since what this process holds would count towards the programs' memory.
void write_transfer_files() {
  // The streams flush and close when this function returns, which must be before any program reads
  // the files.
  std::ofstream owners("trkown.dbf");
  for (unsigned n = 0; n < kOwners; ++n) {
    owners << format_text("\"%s\",\"Owner number %u\"\r\n", owner_id(n), n);
  }
  std::ofstream areas("trkarea.dbf");
  for (unsigned n = 0; n < kAreas; ++n) {
    // Areas are dealt out to the owners in turn, four to each: Support.Area073 goes to O023. Each
    // owner named here is therefore in trkown.dbf.
    areas << format_text("\"%s\",\"%s\"\r\n", area_name(n), owner_id(n % kOwners));
  }
  // The fixed seed gives every benchmark run the same messages.
  std::mt19937_64 random(1);
  const auto below = [&](unsigned limit) { return static_cast<unsigned>(random() % limit); };
  std::ofstream messages("trkmsg.dbf");
  for (int n = 1; n <= kMessages; ++n) {
    // The id is a whole 64-bit draw as 16 hex digits. Days stop at 28, so that the date exists in
    // whichever month is drawn.
    messages << format_text(
        "\"%016x\",\"%s\",\"%s\",\"%d\",\"%u\",\"%u\",\"%02u/%02u/1995\",\"%02u:%02u:00\"\r\n",
        random(), owner_id(below(kOwners)), area_name(below(kAreas)), n, below(4), below(5),
        1 + below(12), 1 + below(28), below(24), below(60));
  }
}

// Counts line ends, which works because no field holds one and neither export has a heading line.
// The file is read through an iterator and never held in memory as a whole.
void require_every_message(const char* name) {
  std::ifstream file(name);
  require(std::count(std::istreambuf_iterator<char>(file), {}, '\n') == kMessages, name);
}

void measure() {
  const test::TempDrive drive;
  write_transfer_files();
  // Removing a file that isn't there is no error, so the first run may find nothing to clear.
  const auto remove_all_of = [&](std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) std::filesystem::remove(drive.path(name));
  };

  long peak_kib = 0;
  // Both programs must build their databases from nothing in every run, so the results of the last
  // run are removed first. Each run overwrites the peak, which leaves that of the last one to
  // report.
  const BestTimes import_times =
      best_times_in_turn({[&] { peak_kib = require_success(test::run("ledgin")).peak_kib; },
                          [&] {
                            remove_all_of({"trkmsg.db", "trkmsg.i00", "trkmsg.i01", "trkmsg.i02",
                                           "trkown.i00", "trkarea.i00"});
                          }},
                         {[] { require_success(test::run_host("sqlite3", kSqliteImport)); },
                          [&] { remove_all_of({"yardstick.db"}); }});
  report_ratio("LEDGIN: 100,000 messages / sqlite3 .import", import_times.seconds,
               import_times.yardstick_seconds, 1);
  report_memory("LEDGIN: memory", peak_kib, kMemoryTargetMib);

  // Has to follow the import, whose last runs left the databases that are exported here. It also
  // deletes trkmsg.dbf, the import's input, so no import can be timed after it unless the file is
  // written anew.
  const BestTimes export_times =
      best_times_in_turn({[&] { peak_kib = require_success(test::run("ledgout")).peak_kib; },
                          [&] { remove_all_of({"trkmsg.dbf"}); }},
                         {[] { require_success(test::run_host("sqlite3", kSqliteExport)); },
                          [&] { remove_all_of({"yardstick.csv"}); }});
  // Checked after the timing, on what the last run of each side wrote.
  require_every_message("yardstick.csv");
  require_every_message("trkmsg.dbf");
  report_ratio("LEDGOUT: 100,000 messages / sqlite3 CSV export", export_times.seconds,
               export_times.yardstick_seconds, 1.5);
  report_memory("LEDGOUT: memory", peak_kib, kMemoryTargetMib);
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
