// The command line, files that fail, and the update of the parameter file.

#include <chrono>
#include <list>
#include <map>
#include <thread>

#include "fixture.h"
#include "formats/prm.h"
#include "langc/timer.h"
#include "support/file.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

/// Tables of 2, 4 and 6 bytes; texts of 3, 5 and 7.
constexpr std::string_view kThreeHeaps =
    ":a\ns=\"aa\";\n:b\ns=\"b\";\ns=\"bb\";\n:c\ns=\"c\";\ns=\"c\";\ns=\"cc\";\n";

/// The file with the table and text sizes set for heap 0, for heap 1 and for the other heaps.
std::string with_sizes(const std::string& prm, const std::array<u16, 6>& sizes) {
  auto record = record_from<PrmRecord>(bytes_of(prm));
  // The array is turned into a tuple of six and assigned through the references, so its order is
  // table size, then text size, for each of the three groups.
  std::tie(record.lang_ptr0_size, record.lang_heap0_size, record.lang_ptr1_size,
           record.lang_heap1_size, record.lang_ptr_size, record.lang_heap_size) =
      std::tuple_cat(sizes);
  // The record alone is overwritten; the heap behind it stays as it was.
  return patched(prm, 0, text_of(bytes_of(record)));
}

/// A parameter file that has the given heap, and its first language's name at the offset.
std::string board_with(std::string_view heap, u16 first_language) {
  return patched(parameter_file(heap), offsetof(PrmRecord, lang_names), word(first_language));
}

// The name field holds 31 characters and a terminator, while file names are not cut. Of two file
// arguments the last one counts. A name taken from the file stops at the first dot, but the
// language file replaces just the last extension: B.v2.src gives the name B and the file b.v2.ltf.
// A dot in a directory's name is no extension, and a host path is not taken for a switch because
// of its leading slash.
TEST(Zando, NamesTheLanguageAndItsFiles) {
  const TempDrive drive;
  const std::string forty = repeated("0123456789", 4);
  const struct {
    std::string source;
    Texts args;
    std::string ltf;
    std::string name;
  } cases[] = {
      {"a.zdo", {"other", "a", "-n" + forty}, "a.ltf", forty.substr(0, 31)},
      {forty + ".zdo", {forty}, forty + ".ltf", forty.substr(0, 31)},
      {"b.v2.src", {"C:B.v2.src", "/pignored"}, "b.v2.ltf", "B"},
      {"v1.0/c.zdo", {drive.path("v1.0/c")}, "v1.0/c.ltf", "c"},
  };
  for (auto [source, args, ltf, name] : cases) {
    drive.write(source, "");
    args.emplace_back("-p");
    ASSERT_EQ(run("zando", args).status, 0) << source;
    EXPECT_EQ(drive.read(ltf).substr(0, 32), field(name, 32));
  }
}

TEST(Zando, RefusesWithStatus1BeforeItChangesAnything) {
  const TempDrive drive;
  const Texts files = {"x.h", "x.ltf", "x.lth", "x.vh", "x.zdo"};
  // The content is itself a valid source that opens a heap, so the runs that name an output as
  // their source are not refused for a syntax error.
  for (const std::string& name : files) drive.write(name, ":kept\n");
  drive.make_read_only("x.h");
  drive.write("x.src", "#include <parts/a>\n");
  // The include of an output is hidden one file down, behind a tag, with a space after the # and
  // in other letter case. The check must still find it before an output is opened.
  drive.write("parts/a.zi", "#include <a>\n @ZUL # Include \"X.LTH\"\n");
  drive.write("x.joined", "@ZUL  #include\n<x.vh>;\n");  // one statement over two lines
  const struct {
    Texts args;
    const char* message;
  } cases[] = {
      {{"-p"}, "Version 3.01\n\nFormat:\n\n  zando <filename[.zdo]> [-n<name>]"},
      {{"-p", "x", "/S"}, "Unknown argument: '/S'!\nFormat:\n"},
      {{"-p", "x", "-"}, "Unknown argument: '-'!\n"},
      {{"-p", "gone"}, "Fatal error opening 'gone.zdo'!  Aborting...\n"},
      {{"-p", "x", "-s"}, "Fatal error opening 'x.h'!  Aborting...\n"},
      {{"-p", "X.LTF"}, "Will not write over 'X.ltf': it is a source file.\n"},
      {{"-p", "x.h", "-s"}, "Will not write over 'x.h'"},
      {{"-p", "x.lth", "-d"}, "Will not write over 'x.lth'"},
      {{"-p", "x.vh"}, "Will not write over 'x.vh'"},
      {{"-p", "x.src", "-d"}, "Will not write over 'x.lth'"},
      {{"-p", "x.joined"}, "Will not write over 'x.vh'"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult result = run("zando", args);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr(message));
    // An assertion, since a file changed by one run would mislead the cases after it.
    for (const std::string& name : files) ASSERT_EQ(drive.read(name), ":kept\n") << message;
  }
}

TEST(Zando, AnOutputThatANodeHoldsLeavesEveryOutputAsItWas) {
  const TempDrive drive;
  const Texts outputs = {"x.h", "x.ltf", "x.lth", "x.vh"};
  // One text for all four outputs, in which a missing file differs from an empty one.
  const auto state = [&] {
    std::string files;
    for (const std::string& name : outputs) {
      files += name + "=" + (drive.exists(name) ? drive.read(name) : "(none)") + "|";
    }
    return files;
  };
  drive.write("x.zdo", ":main\nhello = \"Hi\";\n");
  // The language file and x.vh are made by every run, x.h with -s and x.lth with -d. The held file
  // is in turn an early or a late one, so a run that opened and emptied its outputs one by one
  // would be caught. The last column checks that no new file is left behind either.
  const struct {
    std::string held;
    Texts switches;
    Texts missing;  ///< before the run
  } cases[] = {
      {"x.vh", {"-s", "-d"}, {}},  {"x.vh", {}, {}},
      {"x.lth", {"-s", "-d"}, {}}, {"x.ltf", {"-s"}, {}},
      {"x.h", {"-s", "-d"}, {}},   {"x.vh", {"-s", "-d"}, {"x.ltf", "x.h"}},
      {"x.lth", {"-d"}, {"x.vh"}},
  };
  for (const Hold& hold : {kDenyingWrites, kDenyingAll}) {
    for (const auto& [held, switches, missing] : cases) {
      for (const std::string& name : outputs) drive.write(name, "old " + name);
      for (const std::string& name : missing) drive.remove(name);
      // Taken after the removals, so that a file missing before the run must be missing after it.
      const std::string before = state();

      // Lives to the end of the loop's body, so the files are compared while it is still held.
      // Reading them works because TempDrive goes around the DOS layer.
      HeldFile node(held, hold);
      Texts args = switches;
      args.insert(args.begin(), {"x", "-p"});
      const RunResult result = run("zando", args);
      EXPECT_EQ(result.status, 1) << held;
      EXPECT_THAT(result.out, EndsWith("\nFatal error opening '" + held + "'!  Aborting...\n"));
      EXPECT_EQ(state(), before) << held
                                 << (hold.mode.deny == dos::Access::kWrite ? " held, denying writes"
                                                                           : " held, denying all");
    }
  }
}

// Each case pushes one output past the limit of 600 bytes with a filler of 800 characters: as a
// string for the language file, as a symbol's name for the headers. A heap opened with = puts its
// names into x.vh. The parameter file needs no filler, as its record alone is 829 bytes.
TEST(Zando, ReportsEachFileThatCannotBeWritten) {
  const TempDrive drive;
  drive.write("vel.prm", parameter_file(""));
  const std::string filler = repeated("ab", 400);
  const struct {
    std::string source;
    std::string option;
    std::string file;
  } cases[] = {
      {":h\ns=\"" + filler + "\";", "-p", "x.ltf"},
      {":h\n" + filler + "=;", "-s", "x.h"},
      {":h\n" + filler + "=;", "-d", "x.lth"},
      {"=h\n" + filler + "=;", "-p", "x.vh"},
      {":h\n", "-pvel.prm", "vel.prm"},
  };
  for (const auto& [source, option, file] : cases) {
    drive.write("x.zdo", source);
    // The closing -p keeps the environment from being asked. In the last case it changes nothing,
    // because the first -p counts.
    const RunResult result = run("zando", {"x", option, "-p"}, {.file_size_limit = 600});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith("\nFatal error writing '" + file + "'!  Aborting...\n"));
  }
}

TEST(PrmUpdate, LeavesOtherFilesAloneAndNeedsACleanCompile) {
  const TempDrive drive;
  const std::string good = parameter_file("");
  const std::string note =
      "\nNote: PRM file 'vel.prm' has not been updated.\n"
      "(This is normal for an upgrade install.)\n\nDone.\n";
  // A record one byte short and one with version 8 instead of 9 are passed over with a note. The
  // third file is good, but the source has an error, and that alone must keep it from being
  // updated.
  const struct {
    std::string prm;
    std::string source_end;
    std::string out_end;
  } cases[] = {
      {good.substr(0, 828), "", note},
      {patched(good, 1, byte(8)), "", note},
      {good, "#oops", "'oops'\n"},
  };
  for (const auto& [prm, source_end, out_end] : cases) {
    drive.write("vel.prm", prm);
    drive.write("x.zdo", std::string(kThreeHeaps) + source_end);
    EXPECT_THAT(run("zando", {"x", "-pvel.prm"}).out, EndsWith(out_end));
    EXPECT_EQ(drive.read("vel.prm"), prm);
  }

  // An absent parameter file is no error: the run ends without the note and does not create the
  // file.
  drive.write("x.zdo", "");
  EXPECT_THAT(run("zando", {"x", "-pgone.prm"}).out, EndsWith("max_ptr_size=0b\n\nDone.\n"));
  EXPECT_FALSE(drive.exists("gone.prm"));
}

TEST(PrmUpdate, AFileThatCannotBeWrittenIsNamedAndFailsTheRun) {
  const TempDrive drive;
  const std::string blank = parameter_file("");
  drive.write("x.zdo", kThreeHeaps);
  // A run without a parameter file gives the outputs to compare with.
  ASSERT_EQ(run("zando", {"x", "-s", "-d", "-p"}).status, 0);
  const Texts outputs = {"x.h", "x.ltf", "x.lth", "x.vh"};
  std::map<std::string, std::string> written;
  for (const std::string& name : outputs) written[name] = drive.read(name);

  const std::string message =
      "\nError opening 'vel.prm' for write!  The PRM file has not been updated.\n";
  // The refusal concerns the parameter file alone. The outputs are deleted first, so finding them
  // again with the same content proves that the run wrote them in full before it failed.
  const auto expect_refused = [&](const std::string& how) {
    for (const std::string& name : outputs) drive.remove(name);
    const RunResult result = run("zando", {"x", "-s", "-d", "-pvel.prm"});
    EXPECT_EQ(result.status, 1) << how;
    EXPECT_THAT(result.out, EndsWith(message)) << how;
    EXPECT_EQ(drive.read("vel.prm"), blank) << how;
    for (const std::string& name : outputs) EXPECT_EQ(drive.read(name), written[name]) << how;
  };
  drive.write("vel.prm", blank);
  {
    // The block ends the hold, so the read-only case is tried on a file that nobody holds.
    HeldFile node("vel.prm");
    expect_refused("held");
  }
  drive.make_read_only("vel.prm");
  expect_refused("read-only");
}

TEST(PrmUpdate, GoesToTheFileThatWasRead) {
  const TempDrive drive;
  const std::string blank = parameter_file("");
  drive.write("x.zdo", kThreeHeaps);
  drive.write("vel", blank);
  drive.write("vel.prm", blank);
  // The name is tried as given before the extension is added. Since vel exists, the run must fail
  // on it and not turn to the writable vel.prm.
  drive.make_read_only("vel");
  EXPECT_EQ(run("zando", {"x", "-pvel"}).status, 1);
  EXPECT_EQ(drive.read("vel") + drive.read("vel.prm"), blank + blank);

  drive.remove("vel");
  EXPECT_THAT(run("zando", {"x", "-pvel"}).out, EndsWith("\n'vel.prm' updated.\n\nDone.\n"));
  // Heap 0 gives 2 and 3. The other heaps give the larger of 4 and 6 and of 5 and 7. The sizes for
  // heap 1 stay 0 because the blank record names no first language.
  EXPECT_EQ(drive.read("vel.prm"), with_sizes(blank, {2, 3, 0, 0, 6, 7}));
}

// All files start from 9, 1, 9, 1, 1, 9. For heap 0 and the other heaps the larger value stays: a
// table of 2 leaves 9, a text of 3 replaces 1. Heap 1 is set outright, even downwards, as the 0, 0
// of a source with a single heap shows. All runs get -nFirst and yet differ, so the source file's
// name is what is compared, without regard to case.
TEST(PrmUpdate, RaisesTheMaximaAndSetsHeap1ForTheFirstLanguageOnly) {
  const struct {
    std::string name;
    std::string_view source;
    u16 first_language;
    std::array<u16, 6> after;
  } cases[] = {
      {"first", kThreeHeaps, 1, {9, 3, 4, 5, 6, 9}},
      {"second", kThreeHeaps, 1, {9, 3, 9, 1, 6, 9}},
      {"st", ":only\n", 4, {9, 1, 0, 0, 1, 9}},
      {"astray", kThreeHeaps, 60000, {9, 3, 9, 1, 6, 9}},
  };
  const TempDrive drive;
  // With the NUL in front, FIRST begins at offset 1 and its tail ST at offset 4, which is why the
  // source st counts as the first language. Offset 60000 lies outside the heap and matches
  // nothing.
  const auto board = [](u16 first) { return board_with(zeros(1) + "FIRST", first); };
  std::list<ChildProcess> runs;  // side by side, since each of them waits
  for (const auto& [name, source, first, after] : cases) {
    drive.write(name + ".zdo", source);
    drive.write(name + ".prm", with_sizes(board(first), {9, 1, 9, 1, 1, 9}));
    const Texts args = {name, "-nFirst", "-p" + name + ".prm"};
    runs.emplace_back([&] { return run("zando", args).status; });
  }
  for (ChildProcess& zando : runs) EXPECT_EQ(zando.wait(), 0);

  for (const auto& [name, source, first, after] : cases) {
    EXPECT_EQ(drive.read(name + ".prm"), with_sizes(board(first), after)) << name;
  }
}

TEST(PrmUpdate, KeepsWhatAnotherRunWroteDuringTheWait) {
  using namespace std::chrono_literals;
  const TempDrive drive;
  drive.write("x.zdo", kThreeHeaps);
  // Made empty beforehand, so that the polling below can read it at once and sees when the run has
  // filled it.
  drive.write("x.ltf", "");
  drive.write("vel.prm", board_with(zeros(1) + terminated("other"), 1));
  // The first language moves to offset 7, behind the NUL and the six bytes of "added", and is now
  // x, the language being compiled.
  const std::string newer = board_with(zeros(1) + terminated("added") + terminated("x"), 7);

  ChildProcess zando([] { return run("zando", {"x", "-pvel.prm"}).status; });
  // The wait begins as soon as the language file has been written.
  for (int i = 0; i < 3000 && drive.read("x.ltf").empty(); ++i) std::this_thread::sleep_for(10ms);
  // Gives the run time to be well into its wait before the file is replaced.
  std::this_thread::sleep_for(200ms);
  drive.write("vel.prm", with_sizes(newer, {50, 0, 0, 0, 0, 0}));

  EXPECT_EQ(zando.wait(), 0);
  // The 50 survives because it is larger than 2, and heap 1 is set because the new file names x
  // first. A run that used the record from before the wait would miss both and bring back "other".
  EXPECT_EQ(drive.read("vel.prm"), with_sizes(newer, {50, 3, 4, 5, 6, 7}));
}

TEST(PrmUpdate, TheDeadlineHoldsAcrossTheHour) {
  // 200 hundredths from 9:59:59.50 lead to 10:00:01.50. The deadline counts as passed at that very
  // hundredth, not one before it.
  const i32 deadline = langc::timer_set(200, {9, 59, 59, 50});
  EXPECT_FALSE(langc::timer_expired(deadline, {9, 59, 59, 99}));
  EXPECT_FALSE(langc::timer_expired(deadline, {10, 0, 1, 49}));
  EXPECT_TRUE(langc::timer_expired(deadline, {10, 0, 1, 50}));
}

TEST(PrmUpdate, AFreshBoardGoesRoundTheCircle) {
  const TempDrive drive;
  drive.write("vel/lang/english.zdo", ":a\n:b\ns=\"\";\n");
  drive.write(
      "vel/vel.ctl",
      "System\n Path System C:\\vel\n Path Language lang\nEnd\nEquipment\nEnd\nMatrix\nEnd\n"
      "Session\n MessageData marea\n FileData farea\nEnd\n"
      "Language\n Language English\nEnd\nColours\nEnd\n");
  drive.enter("vel");
  ASSERT_EQ(run("zando", {"lang\\english", "-p"}).status, 0);
  ASSERT_EQ(run("gralt", {"vel", "-u"}).status, 0);
  const std::string prm = drive.read("vel/vel.prm");
  // The file is compared with itself after setting the sizes, so nothing but the six sizes is
  // tested. Heap 0 is empty, and the one empty string in heap 1 needs 2 bytes of table and 1 of
  // text.
  EXPECT_EQ(prm, with_sizes(prm, {0, 0, 2, 1, 0, 0}));

  drive.write("vel/lang/english.zdo", kThreeHeaps);
  // Paths count from the root of the drive, not from the working directory, so this leaves vel
  // again. The name english now leads nowhere by itself.
  drive.enter(".");
  const RunOptions board{.environment = {{"VELMORA", "C:\\VEL\\VEL.PRM"}}};
  // With a bare -p the run knows of no board and cannot find the source. Without it, the board
  // named by VELMORA leads to the language directory.
  EXPECT_EQ(run("zando", {"english", "-p"}, board).status, 1);
  EXPECT_THAT(run("zando", {"english"}, board).out,
              EndsWith("\n'C:\\VEL\\VEL.PRM' updated.\n\nDone.\n"));

  // English is the board's first language, so heap 1 goes from 2 and 1 to 4 and 5 while the other
  // sizes rise from 0.
  EXPECT_EQ(drive.read("vel/vel.prm"), with_sizes(prm, {2, 3, 4, 5, 6, 7}));
  EXPECT_THAT(first_heap(drive.read("vel/lang/english.ltf")), ElementsAre("aa"));
  // The outputs went beside the source, and none were left in the working directory.
  EXPECT_THAT(drive.list(), ElementsAre("vel"));
}

}  // namespace
}  // namespace velmora::test
