/*
 * Runs the ledgin importer and the ledgout exporter as programs and judges them by their status,
 * printed text and the files they leave. The fixture gives each test a directory for the three
 * transfer files and the six database files. Many tests fill the database, save it with
 * database(), damage it or cut an import short, then run an export with the check and a second
 * import. Both programs use the same transfer files, so an export overwrites the input of the
 * import before it, and a test must read or save those files before the next run.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <random>
#include <set>
#include <sstream>

#include "btree/track.h"
#include "btree/tree_fixture.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// One message on disk: 20 bytes of id, 5 of owner, 64 of area, a 4-byte number and four 2-byte
// values, so 89 + 12 = 101.
constexpr std::size_t kRecordSize = 101;
constexpr std::size_t kSector = 512;

const std::string kImportStart =
    "\nLEDGIN  Tracking Database Importer, Version 3.0\n\n"
    "Importing owners from TRKOWN.DBF...\n";
const std::string kExportStart =
    "\nLEDGOUT  Tracking Database Exporter, Version 3.0\n\n"
    "Exporting owners to TRKOWN.DBF...\n"
    "Exporting areas to TRKAREA.DBF...\n"
    "Exporting messages to TRKMSG.DBF...\n";

/// Lines are written here with ' for ".
std::string quoted_text(std::string text) {
  // Apostrophes inside values become quotes too, which is how the tests put quotes into the data.
  std::ranges::replace(text, '\'', '"');
  return crlf(text);
}

std::string message_line(std::string_view id, std::string_view area) {
  return format_text("'%s','ab','%s','1','0','0','01/01/1995','00:00:00'\n", id, area);
}

/// Lines for messages with the ids prefix0, prefix1 and so on, in the areas that `area` names.
template <class AreaOf>
std::string message_lines(std::string_view prefix, unsigned count, AreaOf area) {
  std::string lines;
  for (unsigned n = 0; n < count; ++n)
    lines += message_line(format_text("%s%u", prefix, n), area(n));
  return lines;
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  while (times-- > 0) all += text;
  return all;
}

// Exports come in index order, not input order, and may repeat a line. A multiset drops the order
// but still counts the copies. Each line keeps the carriage return before its end.
std::multiset<std::string> lines_of(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.insert(line);
  return lines;
}

class Transfer : public ::testing::Test {
 protected:
  // All three transfer files are written on each call, so an empty argument means a file with no
  // lines, not a missing file. Whatever an export left in them is replaced.
  RunResult ledgin(const std::string& owners, const std::string& areas, const std::string& messages,
                   const RunOptions& options = {}) {
    drive_.write("trkown.dbf", quoted_text(owners));
    drive_.write("trkarea.dbf", quoted_text(areas));
    drive_.write("trkmsg.dbf", quoted_text(messages));
    return run("ledgin", {}, options);
  }

  // Message 1 becomes record 1 in area b and message 2 becomes record 2 in area A; later tests
  // count on these numbers. When ASSERT_EQ fails it ends only this helper, and the calling test
  // runs on.
  void fill_database() {
    ASSERT_EQ(
        ledgin("'ab','Ann'\n", "'Local','ab'\n", message_line("1", "b") + message_line("2", "A"))
            .status,
        0);
  }

  /// A location index of three nodes whose first key, "z", is out of order. All name record 1.
  void disorder_location_index() {
    // A key is the area padded to 68 bytes and a record number of 4, which makes the key size of
    // 72. Nodes 1 and 2 are leaves under the root, node 3, whose m should lie between them; z in
    // node 1 is larger.
    const auto keys = [](std::string_view areas) {
      std::vector<std::string> all;
      for (const char area : areas) all.push_back(field({&area, 1}, 68) + dword(1));
      return all;
    };
    const TreeImage image{.order = 8,
                          .key_size = 72,
                          .root = 3,
                          .count = 7,
                          .nodes = {{keys("zbc")}, {keys("nop")}, {keys("m"), {1, 2}}}};
    drive_.write("trkmsg.i02", image.bytes());
  }

  /// The same shape, but each key names the record of its own area: 1 of b, 2 of A and 3 to 7 of c.
  /// Only the place of c3 is wrong, before the b of the root.
  void misorder_location_index() {
    const auto key = [](std::string_view area, u32 record) {
      return field(area, 68) + dword(record);
    };
    // In tree order the areas run A, c, b, c, c, c, c: the second key of node 1 is larger than the
    // root key that follows it.
    const TreeImage image{.order = 8,
                          .key_size = 72,
                          .root = 3,
                          .count = 7,
                          .nodes = {{{key("A", 2), key("c", 3)}},
                                    {{key("c", 4), key("c", 5), key("c", 6), key("c", 7)}},
                                    {{key("b", 1)}, {1, 2}}}};
    drive_.write("trkmsg.i02", image.bytes());
  }

  std::map<std::string, std::string> database() const {
    std::map<std::string, std::string> files;
    for (const char* name :
         {"trkmsg.db", "trkmsg.i00", "trkmsg.i01", "trkmsg.i02", "trkown.i00", "trkarea.i00"}) {
      files[name] = drive_.read(name);
    }
    return files;
  }

  void restore(const std::map<std::string, std::string>& files) const {
    for (const auto& [name, content] : files) drive_.write(name, content);
  }

  /// Judged from the files alone, and so apart from the programs' own check: each index of the
  /// message table holds, and counts, one key for each message of trkmsg.db, made of the record's
  /// own field and number. A message is a record that is neither on the list of free records nor
  /// all zeros.
  bool messages_indexed_whole() const {
    const std::string data = drive_.read("trkmsg.db");
    const std::size_t records = data.size() / kRecordSize;
    std::vector<bool> free(records);
    // The first 4 bytes of record 0 name the first free record, and the first 4 bytes of each free
    // record name the next; 0 ends the list. A number past the last record, or one met twice,
    // means a broken list. The second test also keeps a ring from looping for ever.
    for (u32 n = dword_at(data, 0); n != 0; n = dword_at(data, n * kRecordSize)) {
      if (n >= records || free[n]) return false;
      free[n] = true;
    }
    // Offset and size cut the key's field out of the record. The 68 bytes of the location start at
    // 25 and take in the 64 of the area and the 4-byte number after it; the record number adds 4
    // more, giving keys of 72.
    const struct {
      const char* name;
      std::size_t offset;
      std::size_t size;
    } indexes[] = {{"trkmsg.i00", 0, 20}, {"trkmsg.i01", 20, 5}, {"trkmsg.i02", 25, 68}};
    for (const auto& [name, offset, size] : indexes) {
      std::multiset<std::string> wanted;
      for (std::size_t n = 1; n < records; ++n) {
        const std::string record = data.substr(n * kRecordSize, kRecordSize);
        if (!free[n] && record != zeros(kRecordSize)) {
          wanted.insert(record.substr(offset, size) + dword(static_cast<u32>(n)));
        }
      }
      BTree tree;
      if (!tree.open(name, compare_message_key, compare_message_key, static_cast<u16>(size + 4),
                     false, 8, true)) {
        return false;
      }
      std::multiset<std::string> held;
      PaList path;
      // An empty key asks for the next one after the place held in `path`, and an empty answer
      // ends the walk. That end alone does not show that the walk was complete, so the status, the
      // keys and the count are compared as well.
      for (ConstBytes key; !(key = tree.lookup({}, &path)).empty();) {
        held.insert(std::string(text_of(key)));
      }
      if (is_fault(tree.status()) || held != wanted || tree.count() != wanted.size()) return false;
    }
    return true;
  }

  /// The messages that an export, `ledgout -` with it, finds in the database; what else it
  /// prints goes to `check`.
  std::multiset<std::string> exported_messages(RunResult& check) {
    check = run("ledgout", {"-"});
    return lines_of(drive_.read("trkmsg.dbf"));
  }

  /// Runs the import of these messages again after one that was cut short. Over a database that is
  /// whole it must finish the work, so that the database holds `after`; over any other it must
  /// refuse before it adds a message. True when it refused.
  bool import_again_is_refused(const std::string& messages, bool whole,
                               const std::multiset<std::string>& after) {
    // This call also puts `messages` back into trkmsg.dbf, over any export made since, and the
    // rebuild relies on finding them there. EXPECT is used throughout because ASSERT cannot stand
    // in a function that returns a value.
    const RunResult again = ledgin("", "", messages);
    if (!whole) {
      EXPECT_EQ(again.status, 1);
      EXPECT_THAT(again.out, EndsWith("the tracking database needs the check of LEDGOUT -.\n"));
      return true;
    }
    EXPECT_EQ(again.status, 0);
    EXPECT_THAT(again.out, EndsWith("Done!\n"));
    RunResult check;
    EXPECT_EQ(exported_messages(check), after);
    EXPECT_EQ(check.status, 0) << check.out;
    return false;
  }

  /// The rebuild that the manual gives, step by step, after an import of the transfer files in the
  /// database's directory was stopped. The messages that the rebuilt database exports, once its
  /// check has found nothing wrong.
  std::multiset<std::string> rebuilt_after_stopped_import() {
    const std::vector<std::string> transfer_files = {"trkown.dbf", "trkarea.dbf", "trkmsg.dbf"};
    std::map<std::string, std::string> kept;
    for (const std::string& name : transfer_files) kept[name] = drive_.read(name);
    run("ledgout", {"-"});
    for (const std::string& name : transfer_files) drive_.write("copy/" + name, drive_.read(name));
    // The programs now run in copy, which holds just the transfer files, so the import builds a
    // new database there. The drive's own paths still start at the top, hence the copy/ prefix in
    // later reads.
    drive_.enter("copy");
    EXPECT_EQ(run("ledgin").status, 0);
    const RunResult rebuilt_check = run("ledgout", {"-"});
    EXPECT_EQ(rebuilt_check.status, 0) << rebuilt_check.out;
    drive_.enter(".");
    // database() is called only for the six names; the content comes from the new copy and
    // replaces the damaged files.
    for (const auto& [name, content] : database()) drive_.write(name, drive_.read("copy/" + name));
    std::filesystem::remove_all(drive_.path("copy"));
    // The export wrote over the transfer files of the import that was stopped.
    restore(kept);
    // Messages that the stopped import had already stored are refused as doubles, which leaves the
    // status 0.
    EXPECT_EQ(run("ledgin").status, 0);
    RunResult check;
    const std::multiset<std::string> exported = exported_messages(check);
    EXPECT_EQ(check.status, 0) << check.out;
    return exported;
  }

  const TempDrive drive_;
};

TEST_F(Transfer, ImportsAMessageAsItStandsAndExportsItAgain) {
  const std::string line = "'Id1','ab','Local','4000000000','2','65535','03/07/1995','10:20:45'\n";
  const RunResult in = ledgin("", "", line);
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out, kImportStart +
                        "Importing areas from TRKAREA.DBF...\n"
                        "Importing messages from TRKMSG.DBF...\nDone!\n");
  EXPECT_EQ(drive_.read("trkmsg.db"), zeros(101) + field("Id1", 20) + field("ab", 5) +
                                          field("Local", 64) + dword(4000000000) + word(2) +
                                          word(65535) + word(15 << 9 | 3 << 5 | 7) +
                                          word(10 << 11 | 20 << 5 | 22));

  const RunResult out = run("ledgout");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, kExportStart + "Done!\n");
  // The stored time counts steps of two seconds, so 45 seconds become 22 steps and come back as
  // 44. The third byte from the end of the line is that last digit.
  EXPECT_EQ(drive_.read("trkmsg.dbf"), quoted_text(patched(line, line.size() - 3, "4")));
  EXPECT_FALSE(drive_.exists("trkown.bts"));
}

TEST_F(Transfer, TakesValuesApartByTheseRules) {
  // A quote closes a value only before a comma or the line's end, so inner quotes and commas stay;
  // with no closing quote the value ends at the comma. Unquoted empty values are skipped, surplus
  // ones ignored, and a line must begin with a quote. The two values are cut to 4 and 35
  // characters. A line is cut after 254: the 12 characters up to the comma after first and 242
  // dots fill it, so the rest, from i on, is read as a new line.
  const std::pair<std::string, std::string> owners[] = {
      {"'a','Lee, Ann'\n", "'a','Lee, Ann'\n"},
      {"'b',''Bo', ''\n", "'b',''Bo'\n"},
      {"'c',',say 'hi''\n", "'c',',say 'hi''\n"},
      {"'d',,,plain,more\n", "'d','plain'\n"},
      {"'e','unclosed,more\n", "'e','unclosed'\n"},
      {"'f'\n", "'f',''\n"},
      {"\n 'x','indented'\nheading\n", ""},
      {"'ghijk','" + std::string(40, 'n') + "'\n", "'ghij','" + std::string(35, 'n') + "'\n"},
      {"'h','first'," + std::string(242, '.') + "'i','second'\n", "'h','first'\n'i','second'\n"},
      {"'j','no line end'", "'j','no line end'\n"},
  };
  std::string given;
  std::string expected;
  for (const auto& [input, output] : owners) {
    given += input;
    expected += output;
  }
  // Values that are too large keep their low bits. The number -1 becomes 4294967295 and 65537
  // becomes 1. Month 17, day 33 and year 1979 keep 4, 5 and 7 bits, giving 1, 1 and 127, which is
  // 2107; the time comes out as 01:01:00 in the same way. In the short line the missing year
  // counts as 0, and 0 - 1980 in 7 bits is 68, hence 2048.
  ASSERT_EQ(ledgin(given, "",
                   "'1234567890123456789012345','','a',' -1x','65537','x','17-33-1979','33.65.64'\n"
                   "'short','ab','b'\n")
                .status,
            0);
  ASSERT_EQ(run("ledgout").status, 0);
  EXPECT_EQ(drive_.read("trkown.dbf"), quoted_text(expected));
  EXPECT_EQ(
      drive_.read("trkmsg.dbf"),
      quoted_text("'1234567890123456789','','a','4294967295','1','0','01/01/2107','01:01:00'\n"
                  "'short','ab','b','0','0','0','00/00/2048','00:00:00'\n"));
}

TEST_F(Transfer, RefusedDoublesAreNamedAndLeaveTheStatus0) {
  // AB and LOCAL are doubles of the stored ab and Local, since these keys are compared without
  // regard to case. A double is reported and skipped while the lines after it still go in, as
  // message 3 shows.
  fill_database();
  // The last line would make a record of zeros, which is free room.
  const RunResult result = ledgin("'AB','Again'\n", "'LOCAL','cd'\n",
                                  message_line("1", "B") + message_line("3", "b") +
                                      "'','','','0','0','0','00/00/1980','00:00:00'\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kImportStart +
                            "Couldn't insert owner \"Again\"!\n"
                            "Importing areas from TRKAREA.DBF...\n"
                            "Couldn't insert area \"LOCAL\"!\n"
                            "Importing messages from TRKMSG.DBF...\n"
                            "Couldn't insert message \"1\"!\n"
                            "Couldn't insert message \"\"!\nDone!\n");
  ASSERT_EQ(run("ledgout").status, 0);
  EXPECT_EQ(drive_.read("trkmsg.dbf"),
            quoted_text(message_line("2", "A") + message_line("3", "b") + message_line("1", "b")));
}

TEST_F(Transfer, AnExportImportsBackIntoAnEmptyDirectory) {
  // The fixed seed repeats the same input. The endings put commas, quotes and spaces inside values
  // to try the quoting both ways, and the hexadecimal number in front keeps the 3000 ids
  // different.
  std::mt19937 random(1);
  const std::string endings[] = {"", ", a", "'", " 'q' ", ",'"};
  const auto text = [&](unsigned n) { return format_text("%x%s", n, endings[n % 5]); };
  std::string owners;
  std::string areas;
  std::string messages;
  for (unsigned n = 0; n < 3000; ++n) {
    owners += format_text("'%x','%s'\n", n, text(n));
    areas += format_text("'%s','%x'\n", text(n), n);
    messages += message_line(text(n), text(static_cast<unsigned>(random() % 40)));
  }
  ASSERT_EQ(ledgin(owners, areas, messages).status, 0);
  const std::pair<std::string, std::string> files[] = {
      {"trkown.dbf", owners}, {"trkarea.dbf", areas}, {"trkmsg.dbf", messages}};
  ASSERT_EQ(run("ledgout").status, 0);
  for (const auto& file : files) drive_.write("copy/" + file.first, drive_.read(file.first));

  drive_.enter("copy");
  ASSERT_THAT(run("ledgin").out, Not(HasSubstr("Couldn't")));
  ASSERT_EQ(run("ledgout").status, 0);
  for (const auto& [name, content] : files) {
    EXPECT_EQ(lines_of(drive_.read("copy/" + name)), lines_of(quoted_text(content))) << name;
  }
}

TEST_F(Transfer, AMissingTransferFileEndsTheImportButKeepsWhatCameBefore) {
  drive_.write("trkown.dbf", quoted_text("'ab','Ann'\n"));
  const RunResult result = run("ledgin");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith("TRKAREA.DBF...\nError opening trkarea.dbf for read!\n"));
  ASSERT_EQ(run("ledgout").status, 0);
  EXPECT_EQ(drive_.read("trkown.dbf"), quoted_text("'ab','Ann'\n"));
}

TEST_F(Transfer, AFailedIndexCheckStopsTheImportAfterOneMessage) {
  fill_database();
  std::string more;
  for (const char* id : {"3", "4", "5", "6", "7"}) more += message_line(id, "c");
  ASSERT_EQ(ledgin("", "", more).status, 0);
  // The records and their keys agree, so that only the check of the tree can tell.
  misorder_location_index();
  const RunResult result = ledgin("", "", message_line("8", "q") + message_line("9", "r"));
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith("Error!  Key #1 in node 0x01 (\"c\") is larger than key \"b\"!\n"
                                   "Error in validate after inserting 8!\n"));
  // Record 0 and eight messages: message 8 was stored before the check failed, and 9 was not.
  EXPECT_EQ(drive_.read("trkmsg.db").size(), 9 * 101U);
}

TEST_F(Transfer, AnImportThatTheDatabaseCannotTakeIsStatus1) {
  fill_database();
  // In the index header the root is at byte 0 and the count at byte 12. The tree holds one owner,
  // so a count of 2 is one too many.
  const std::string owners = drive_.read("trkown.i00");
  // A root beyond the file, and a count that a power loss left behind.
  for (const auto& [offset, patch] : {std::pair{0, dword(9)}, {12, dword(2)}}) {
    const std::string damaged = patched(owners, offset, patch);
    drive_.write("trkown.i00", damaged);
    const RunResult result = ledgin("'cd','Cy'\n", "", "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kImportStart +
                              "Error!  The index of owners does not hold the keys that it counts; "
                              "the tracking database needs the check of LEDGOUT -.\n");
    EXPECT_EQ(drive_.read("trkown.i00"), damaged);
  }

  drive_.write("trkown.i00", owners);
  // Under a limit of 700 bytes four records of 101 fit, but node 1 of the location index covers
  // bytes 620 to 1239.
  RunResult result;
  // The record finds room, but the location index's node cannot be rewritten.
  result = ledgin("", "", message_line("3", "c"), {.file_size_limit = 700});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith("Error writing tracking database!\n"));
}

TEST_F(Transfer, AFullDiskLosesNothingAndTheImportCanBeRepeated) {
  const std::string messages =
      message_lines("", 400, [](unsigned n) { return format_text("%u", n * 7 % 31); });
  fill_database();
  // The location index is the largest file, and so the first to meet the limit.
  const RunResult cut_short = ledgin("", "", messages, {.file_size_limit = 20000});
  EXPECT_EQ(cut_short.status, 1);
  EXPECT_THAT(cut_short.out, Not(HasSubstr("Done!")));
  const RunResult check = run("ledgout", {"-"});
  EXPECT_EQ(check.status, 0);
  EXPECT_THAT(check.out, Not(HasSubstr("Error")));

  ASSERT_EQ(ledgin("", "", messages).status, 0);
  ASSERT_EQ(run("ledgout").status, 0);
  EXPECT_EQ(lines_of(drive_.read("trkmsg.dbf")),
            lines_of(quoted_text(messages + message_line("1", "b") + message_line("2", "A"))));
  // Record 0, the 2 earlier messages and the 400 new ones: the repeated import took no extra room.
  EXPECT_EQ(drive_.read("trkmsg.db").size(), 403 * 101U);
}

TEST_F(Transfer, AnImportThatTheDiskFillsUpAtAnyPointIsFinishedByTheNextOne) {
  const std::string added =
      message_lines("full", 700, [](unsigned n) { return format_text("area%u", n * 7 % 31); });
  fill_database();
  const std::string earlier = message_line("1", "b") + message_line("2", "A");
  const std::multiset<std::string> before = lines_of(quoted_text(earlier));
  const std::multiset<std::string> after = lines_of(quoted_text(earlier + added));
  const auto sound = database();

  int failed = 0;
  // From the first write of the smallest file to beyond the end of the largest.
  for (rlim_t limit = 1000; limit < 100000; limit += 2500) {
    SCOPED_TRACE(format_text("no file beyond %u bytes", static_cast<unsigned>(limit)));
    restore(sound);
    const RunResult cut_short = ledgin("", "", added, {.file_size_limit = limit});
    if (cut_short.status == 0) break;
    ++failed;
    EXPECT_EQ(cut_short.status, 1);
    EXPECT_THAT(cut_short.out, Not(HasSubstr("Done!")));
    // This verdict is taken now because the second import below changes the files; the export in
    // between only reads them.
    const bool whole = messages_indexed_whole();
    RunResult check;
    EXPECT_THAT(exported_messages(check), IsSupersetOf(before));
    EXPECT_EQ(check.status, whole ? 0 : 1) << check.out;
    // Where the second import was accepted it has already completed the database; the rebuild is
    // for the refused ones.
    if (!import_again_is_refused(added, whole, after)) continue;
    EXPECT_EQ(rebuilt_after_stopped_import(), after);
  }
  EXPECT_GT(failed, 10);
}

TEST_F(Transfer, ARecordOfZerosIsFreeRoomButAKeyThatNamesOneIsDamage) {
  fill_database();
  // The room that an import killed before its first message takes: a run of records.
  drive_.write("trkmsg.db", drive_.read("trkmsg.db") + zeros(648 * kRecordSize));
  RunResult check = run("ledgout", {"-"});
  EXPECT_EQ(check.status, 0);
  EXPECT_THAT(check.out, Not(HasSubstr("Error")));
  EXPECT_EQ(drive_.read("trkmsg.dbf"),
            quoted_text(message_line("2", "A") + message_line("1", "b")));
  ASSERT_EQ(ledgin("", "", message_line("3", "A")).status, 0);

  // A power loss took the write of the record of message 2, but not its keys.
  drive_.write("trkmsg.db", patched(drive_.read("trkmsg.db"), 2 * kRecordSize, zeros(kRecordSize)));
  // All three keys of message 2 still name record 2, which is now zeros. The plain export meets
  // this only through the area index and counts one key; the check goes through each index and
  // reports all three.
  check = run("ledgout");
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.out, EndsWith("TRKMSG.DBF leaves out the keys of its area index that name no "
                                  "message (1).\n"));
  EXPECT_EQ(drive_.read("trkmsg.dbf"),
            quoted_text(message_line("3", "A") + message_line("1", "b")));
  check = run("ledgout", {"-"});
  EXPECT_EQ(check.status, 1);
  for (const char* index : {"TrackID", "Owner", "Location"}) {
    EXPECT_THAT(check.out,
                HasSubstr(format_text(
                    "Error!  The index of %s names record 2, which is not in use!\n", index)));
  }
  const RunResult refused = ledgin("", "", message_line("4", "A"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, EndsWith("the tracking database needs the check of LEDGOUT -.\n"));
}

TEST_F(Transfer, ADatabaseWhoseCreationWasCutShortIsMadeAfreshWhileItHoldsNothing) {
  const std::string owners = "'SYS','Lee, Ann'\n";
  const std::string areas = "'*','SYS'\n";
  const std::string messages = message_line("1", "b") + message_line("2", "A");
  int kills = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(format_text("killed at write %d", at));
    for (const std::string& name : drive_.list()) drive_.remove(name);
    // The trap kills the process at its write number `at`, and `writes` is 0 or more only when the
    // run reached its end first. Raising `at` by one each time therefore tries each write of the
    // creation and stops after the last one.
    const RunResult killed = ledgin("", "", "", {.trap = WriteTrap{at, SIGKILL}});
    if (killed.writes >= 0) break;
    ++kills;
    const RunResult again = ledgin(owners, areas, messages);
    EXPECT_EQ(again.status, 0);
    EXPECT_THAT(again.out, EndsWith("Done!\n"));
    RunResult check;
    EXPECT_EQ(exported_messages(check), lines_of(quoted_text(messages)));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(drive_.read("trkown.dbf"), quoted_text(owners));
  }
  EXPECT_GT(kills, 5);

  // Beside messages, a tree of zeros is damage, and only the copy of the database puts it right.
  ASSERT_EQ(ledgin(owners, areas, messages).status, 0);
  // The length stays the same and the message table still holds data, so making the tree afresh
  // here would drop the stored owner.
  const std::string zeroed = zeros(drive_.read("trkown.i00").size());
  drive_.write("trkown.i00", zeroed);
  const auto damaged = database();
  const RunResult refused = ledgin(owners, areas, messages);
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, EndsWith("Error!  TRKOWN.I00 of the tracking database is cut short, but "
                                    "the database holds data; put back the copy of its six "
                                    "files.\n"));
  EXPECT_TRUE(database() == damaged);
}

TEST_F(Transfer, AnExportThatCannotTellFreedRecordsFromMessagesSaysSo) {
  fill_database();
  // The list of free records begins beyond the end of the file.
  drive_.write("trkmsg.db", patched(drive_.read("trkmsg.db"), 0, dword(9)));
  // The file has records 0 to 2, so a list that starts at 9 cannot be followed. The exporter falls
  // back on the area index, which here still gives both messages.
  RunResult check = run("ledgout");
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.out, EndsWith("Exporting messages to TRKMSG.DBF...\n"
                                  "Error!  The tracking database is damaged; TRKMSG.DBF holds only "
                                  "the messages of its area index, as the list of free records is "
                                  "broken.\n"));
  EXPECT_EQ(drive_.read("trkmsg.dbf"),
            quoted_text(message_line("2", "A") + message_line("1", "b")));
  check = run("ledgout", {"-"});
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.out, HasSubstr("Validating message records\n"
                                   "Error!  The list of free records is broken!\n"));
  const RunResult refused = ledgin("", "", message_line("3", "A"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, EndsWith("the tracking database needs the check of LEDGOUT -.\n"));
}

TEST_F(Transfer, AnImportKilledAtAnyWriteIsRefusedOnlyOverDamageAndLosesNothing) {
  // More messages than the data file grows by at a time, so that a kill can leave a whole run of
  // room that no record took yet.
  const std::string added =
      message_lines("new", 700, [](unsigned n) { return format_text("area%u", n * 7 % 31); });
  const std::string earlier =
      message_lines("m", 60, [](unsigned n) { return format_text("area%u", n % 7); });
  // Both outcomes are counted, because the test proves something about each only if it occurs
  // among the kills.
  int refused = 0;
  int accepted = 0;
  for (const std::string& messages : {std::string(), earlier}) {
    SCOPED_TRACE(
        format_text("%u messages before", static_cast<unsigned>(lines_of(messages).size())));
    for (const std::string& name : drive_.list()) drive_.remove(name);
    ASSERT_EQ(ledgin("'ab','Ann'\n", "'area3','ab'\n", messages).status, 0);
    const std::multiset<std::string> before = lines_of(quoted_text(messages));
    const std::multiset<std::string> after = lines_of(quoted_text(messages + added));
    const auto sound = database();

    // Ctrl-C and the like wait until the import is whole: the table of stop signals shows that.
    for (int at = 1;; ++at) {
      SCOPED_TRACE(format_text("killed at write %d", at));
      restore(sound);
      const RunResult killed = ledgin("", "", added, {.trap = WriteTrap{at, SIGKILL}});
      if (killed.writes >= 0) break;
      ASSERT_EQ(killed.status, kStatusSignalled + SIGKILL);
      const bool whole = messages_indexed_whole();

      RunResult check;
      const std::multiset<std::string> left = exported_messages(check);
      EXPECT_EQ(check.status, whole ? 0 : 1) << check.out;
      // Together these two bounds say that no earlier message is lost and that nothing appears
      // which neither import supplied.
      EXPECT_THAT(left, IsSupersetOf(before));
      EXPECT_THAT(after, IsSupersetOf(left));

      if (!import_again_is_refused(added, whole, after)) {
        ++accepted;
        continue;
      }
      ++refused;
      EXPECT_EQ(rebuilt_after_stopped_import(), after);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

TEST_F(Transfer, AnImportThatAPowerLossTookWritesOfIsRefusedBeforeItAddsAMessage) {
  fill_database();
  const auto old_files = database();
  const std::string added =
      message_lines("p", 30, [](unsigned n) { return format_text("a%u", n); });
  const std::string earlier = message_line("1", "b") + message_line("2", "A");
  const std::multiset<std::string> before = lines_of(quoted_text(earlier));
  const std::multiset<std::string> after = lines_of(quoted_text(earlier + added));
  ASSERT_EQ(ledgin("", "", added).status, 0);
  const auto new_files = database();

  // Each sector that the import wrote may have stayed as it was, or as zeros beyond the old end.
  const auto lost = [&](const std::string& name, std::size_t first_sector, std::size_t end_sector) {
    const std::string& old_file = old_files.at(name);
    std::string file = new_files.at(name);
    for (std::size_t at = first_sector * kSector; at < std::min(end_sector * kSector, file.size());
         ++at) {
      file[at] = at < old_file.size() ? old_file[at] : '\0';
    }
    return file;
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (const char* name : {"trkmsg.db", "trkmsg.i00", "trkmsg.i01", "trkmsg.i02"}) {
    // Rounded up so that a partly filled last sector counts: 1240 bytes make (1240 + 511) / 512 =
    // 3 sectors.
    const std::size_t sectors = (new_files.at(name).size() + kSector - 1) / kSector;
    for (std::size_t sector = 0; sector < sectors; ++sector) {
      cases.emplace_back(name, lost(name, sector, sector + 1));
    }
    // Everything but the header, and everything beyond the old end.
    cases.emplace_back(name, lost(name, 1, sectors));
    // The division gives the sector in which the old file ends, and adding 1 moves to the next,
    // wholly beyond it: an old size of 1240 gives 2 + 1 = 3.
    cases.emplace_back(name, lost(name, old_files.at(name).size() / kSector + 1, sectors));
  }

  int refused = 0;
  for (const auto& [name, content] : cases) {
    if (content == new_files.at(name)) continue;
    SCOPED_TRACE(name);
    restore(new_files);
    drive_.write(name, content);
    // The verdict on the files is an argument, and so it is formed before the second import
    // changes them.
    if (!import_again_is_refused(added, messages_indexed_whole(), after)) continue;
    ++refused;
    // A record that the power loss tore may keep the message's keys, and then only the copy from
    // before the import can tell it from the message. A rebuild keeps what was there before.
    EXPECT_THAT(rebuilt_after_stopped_import(), IsSupersetOf(before));
    restore(old_files);
    EXPECT_EQ(ledgin("", "", added).status, 0);
    RunResult check;
    EXPECT_EQ(exported_messages(check), after);
    EXPECT_EQ(check.status, 0) << check.out;
  }
  EXPECT_GT(refused, 0);
}

TEST_F(Transfer, OwnersAndAreasThatAKilledImportLostAreNeverPassedOffAsWhole) {
  const std::string owners = "'SYS','Lee, Ann'\n'BOB','Bob Marsh'\n";
  const std::string areas = "'*','SYS'\n'Support','BOB'\n";
  ASSERT_EQ(ledgin(owners, areas, "").status, 0);
  const auto sound = database();
  // Enough new keys to split the root of each tree, which the old header still names.
  std::string more_owners;
  std::string more_areas;
  for (int i = 0; i < 80; ++i) {
    more_owners += format_text("'O%03d','Owner %d'\n", i, i);
    more_areas += format_text("'Area%03d','O%03d'\n", i, i);
  }

  int kills = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(format_text("killed at write %d", at));
    restore(sound);
    const RunResult killed = ledgin(more_owners, more_areas, "", {.trap = WriteTrap{at, SIGKILL}});
    if (killed.writes >= 0) break;
    ASSERT_EQ(killed.status, kStatusSignalled + SIGKILL);
    ++kills;
    const RunResult check = run("ledgout", {"-"});
    // Either answer is allowed after a kill, but a status of 0 binds the exporter: then all the
    // earlier owners and areas must be in its files.
    if (check.status != 0) {
      EXPECT_EQ(check.status, 1);
      EXPECT_THAT(check.out, HasSubstr("Error!  "));
    } else {
      // These exports must be read now, as the next import writes its input over them.
      EXPECT_THAT(lines_of(drive_.read("trkown.dbf")), IsSupersetOf(lines_of(quoted_text(owners))));
      EXPECT_THAT(lines_of(drive_.read("trkarea.dbf")), IsSupersetOf(lines_of(quoted_text(areas))));
    }
    // Run again, it finishes the import only where the check found nothing wrong.
    const RunResult again = ledgin(more_owners, more_areas, "");
    EXPECT_EQ(again.status, check.status == 0 ? 0 : 1) << again.out;
    EXPECT_EQ(again.status == 0, again.out.ends_with("Done!\n")) << again.out;
  }
  EXPECT_GT(kills, 0);
}

TEST_F(Transfer, AnyArgumentDumpsAndChecksTheTreesAndChangesNothing) {
  fill_database();
  disorder_location_index();
  const auto written = std::filesystem::last_write_time(drive_.path("trkmsg.i02"));
  // Seven keys name record 1. The walk meets z first and reports that it does not fit area b; the
  // other six are then reported only as repeats, though five of them name other areas too.
  const RunResult result = run("ledgout", {"-"});
  EXPECT_EQ(result.status, 1);
  // Every key names record 1, of the area b; record 2 is left to the end of the export.
  EXPECT_EQ(result.out, kExportStart +
                            "Error!  The tracking database is damaged; TRKMSG.DBF ends with the "
                            "messages that its area index lacks (1).\n"
                            "Exporting structure to trkown.bts...\n"
                            "Exporting structure to trkarea.bts...\n"
                            "Exporting structure to trkmid.bts...\n"
                            "Exporting structure to trkmown.bts...\n"
                            "Exporting structure to trkmloc.bts...\n"
                            "Validating owners:\nValidating areas:\n"
                            "Validating message index IDs\nValidating message index owners\n"
                            "Validating message index location\n"
                            "Error!  Key #0 in node 0x01 (\"z\") is larger than key \"m\"!\n"
                            "Validating message records\n"
                            "Error!  The index of Location holds \"z\" for record 1, which holds "
                            "\"b\"!\n" +
                            repeated("Error!  The index of Location names record 1 twice!\n", 6) +
                            "Error!  Record 2 (\"2\") is not in the index of Location!\n");
  // The export follows the area index key by key, so message 1 comes out seven times, and message
  // 2, which no key names, is added at the end.
  EXPECT_EQ(drive_.read("trkmsg.dbf"),
            quoted_text(repeated(message_line("1", "b"), 7) + message_line("2", "A")));
  for (const auto& [name, line] : {std::pair{"trkown.bts", "(1 keys) (parent=0000)\r\n  Key: ab;"},
                                   {"trkarea.bts", "Key: Local;"},
                                   {"trkmid.bts", "Key: 2;"},
                                   {"trkmown.bts", "(2 keys) (parent=0000)\r\n  Key: ab;"},
                                   {"trkmloc.bts", "Key: z;"}}) {
    EXPECT_THAT(drive_.read(name), HasSubstr(line));
  }
  EXPECT_EQ(std::filesystem::last_write_time(drive_.path("trkmsg.i02")), written);
}

TEST_F(Transfer, AnExportCutShortByDamageIsStatus1ButStillChecks) {
  fill_database();
  // The offsets fit nodes of 8 bytes, then order + 1 links of 4 bytes, then the keys. For the
  // location index that is 8 + 9 * 4 = 44 before the first key and 44 + 8 * 72 = 620 in all, so
  // node 1 starts at 620. For the owners it is 44 + 8 * 41 = 372.
  const struct {
    const char* name;
    std::size_t offset;
    std::string patch;
    const char* incomplete;
  } cases[] = {
      {"trkown.i00", 372 + 44 + 5, std::string(36, 'x'), "TRKOWN.DBF"},
      {"trkarea.i00", 2348 + 140, std::string(64, 'x'), "TRKAREA.DBF"},
      {"trkmsg.i02", 620 + 8, dword(1), "TRKMSG.DBF"},
      {"trkmsg.i02", 620 + 44 + 68, dword(0), "TRKMSG.DBF"},
      {"trkmsg.db", 101 + 20, "owner", "TRKMSG.DBF"},
  };
  // The first, second and last rows fill a text field so that no zero byte ends it. The third
  // makes the first link of node 1 point to node 1 itself, and the fourth makes its first key name
  // record 0.
  for (const auto& [name, offset, patch, incomplete] : cases) {
    const std::string sound = drive_.read(name);
    drive_.write(name, patched(sound, offset, patch));
    const RunResult result = run("ledgout", {"check"});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_THAT(result.out, HasSubstr(std::string(incomplete) + " is incomplete.\n"));
    EXPECT_THAT(result.out, HasSubstr("Validating message index location\n"));
    EXPECT_THAT(result.out, Not(HasSubstr("Done!")));
    drive_.write(name, sound);
  }
}

TEST_F(Transfer, AWipedLinkOrNodeIsNotTakenForTheEndOfABranch) {
  fill_database();
  std::string messages;
  for (int i = 0; i < 30; ++i) messages += format_text("\"W%d\",\"SYS\",\"Area%d\"\n", i, i);
  drive_.write("trkmsg.dbf", messages);
  // Calling run directly leaves the owner and area files of fill_database in place; their lines
  // are refused as doubles, which keeps the status 0. With 8 keys to a node, 32 messages force the
  // root to have children, which the offsets below need.
  ASSERT_EQ(run("ledgin").status, 0);

  constexpr std::size_t kNodeSize = 620;
  const std::string sound = drive_.read("trkmsg.i02");
  // The first 4 bytes of the file give the root node. Its links start 8 bytes in, so the second is
  // at 8 + 4, and the node number found there times 620 is where that child begins.
  const std::size_t second_link = dword_at(sound, 0) * kNodeSize + 8 + 4;
  const std::size_t second_child = dword_at(sound, second_link) * kNodeSize;
  for (const std::string& damaged :
       {patched(sound, second_link, zeros(4)), patched(sound, second_child, zeros(kNodeSize))}) {
    // Taken for the end of a branch, either damage would drop messages from the export without a
    // sign; the status and the line below are that sign.
    drive_.write("trkmsg.i02", damaged);
    const RunResult result = run("ledgout");
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr("TRKMSG.DBF is incomplete.\n"));
  }
}

TEST_F(Transfer, AnExportThatCannotBeWrittenIsStatus1) {
  const auto expect_failure = [](const RunOptions& options, const std::string& message) {
    const RunResult result = run("ledgout", {"-"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  };
  // There is no database yet, and the exporter must neither create one nor leave an export behind.
  expect_failure({}, "Can't open tracking database!\n");
  EXPECT_TRUE(drive_.list().empty());

  fill_database();
  expect_failure({.file_size_limit = 20}, "Error writing TRKMSG.DBF!\n");
  expect_failure({.file_size_limit = 150}, "Error writing 'trkmid.bts'!\n");
  // The files stay read-only from one pass to the next, so their order matters: each is written
  // earlier in a run than the one before it, and the newly protected file is the first to fail.
  for (const auto& [name, shown] : {std::pair{"trkown.bts", "'trkown.bts'"},
                                    {"trkmsg.dbf", "TRKMSG.DBF"},
                                    {"trkown.dbf", "trkown.dbf"}}) {
    drive_.make_read_only(name);
    expect_failure({}, format_text("Error opening %s for write!\n", shown));
  }
}

}  // namespace
}  // namespace velmora::test
