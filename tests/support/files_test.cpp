/*
 * Exercises the file, path and directory-search helpers with DOS-style names on a temporary drive,
 * whose host files show the real outcome. Names match without regard to case, and both kinds of
 * slash separate directories. The fresh-file tests describe a set of files first and then open
 * them in one call, which either opens and empties them all or closes them again and removes those
 * it made. FileSizeLimit and HeldFile act for as long as they are in scope, so blocks and loop
 * bodies decide which calls meet the obstacle.
 */
#include "support/files.h"

#include <gmock/gmock.h>

#include "harness/process.h"
#include "harness/temp_drive.h"
#include "support/dsearch.h"
#include "support/file.h"
#include "support/path.h"

namespace velmora::test {
namespace {

TEST(Files, AreToldFromDirectoriesAndFromNothing) {
  const TempDrive drive;
  drive.write("Vel/user.bbs", "12345");
  drive.make_directory(".board");
  EXPECT_EQ(file_size("vel\\*.BBS"), 5U);
  EXPECT_EQ(file_size("vel"), kNoSuchFile);
  EXPECT_FALSE(file_exists("vel\\user"));
  // Roots, bare drives, trailing or doubled separators and names that begin with a dot all count
  // as directories.
  for (const char* path : {"", "\\", "q:", "Q:/", "VEL\\", "vel/\\", ".board", ".", "vel\\.."}) {
    EXPECT_TRUE(dir_exists(path)) << path;
  }
  for (const char* path : {"vel\\user.bbs", "C:\\none\\"}) EXPECT_FALSE(dir_exists(path)) << path;
}

TEST(Files, APathIsMadeOnce) {
  const TempDrive drive;
  EXPECT_EQ(dir_make_path("C:\\Vel\\Msg/Local\\"), 0);
  EXPECT_TRUE(drive.exists("vel/msg/local"));
  // A path that already exists is a failure, with or without the trailing separator; a plain file
  // in the way, as below, is one too.
  EXPECT_EQ(dir_make_path("C:\\Vel\\Msg\\Local"), -1);
  drive.write("file", "");
  EXPECT_EQ(dir_make_path("file\\below\\it"), -1);
}

TEST(Files, ACopyHasTheContentAndTimeOfItsSource) {
  const TempDrive drive;
  // DOS packs the year as an offset from 1980 and the seconds in steps of two, so the last 15
  // means 30 seconds.
  const DosStamp summer_1995{15 << 9 | 7 << 5 | 4, 10 << 11 | 20 << 5 | 15};
  drive.write("source", std::string(40000, 'x'));
  // The old target is 10000 bytes longer than the source, so a copy that did not shorten it would
  // leave a tail of y's.
  drive.write("target", std::string(50000, 'y'));
  ASSERT_EQ(file_set_stamp(File("source", kOpenReadWrite).handle(), summer_1995), 0);

  EXPECT_EQ(file_copy("source", "TARGET"), 0);
  EXPECT_TRUE(drive.read("target") == drive.read("source"));
  EXPECT_EQ(dsearch_first_files("target")->written, summer_1995);
}

TEST(Files, ACopyOntoItselfOrOntoAFullDiskFails) {
  const TempDrive drive;
  drive.write("source", "content");
  std::filesystem::create_hard_link("source", "link");
  // The same file under another spelling, and then under a second hard link that no comparison of
  // names would reveal. Emptying the target before noticing would destroy the source.
  EXPECT_EQ(file_copy("source", "C:\\SOURCE"), -1);
  EXPECT_EQ(file_copy("source", "link"), -1);
  EXPECT_EQ(drive.read("source"), "content");

  const FileSizeLimit full(3);
  EXPECT_EQ(file_copy("source", "target"), -1);
}

TEST(Files, SettingTheLengthKeepsThePositionAndReportsFailure) {
  const TempDrive drive;
  drive.write("file", "content");
  File file("file", kOpenReadWrite);
  ASSERT_TRUE(file.seek(2));
  EXPECT_EQ(file_set_length(file.handle(), 4), 0);
  // The position is still 2 and the file now ends at 4, so "nt" is what remains of "cont".
  EXPECT_EQ(file.read_rest(), "nt");
  EXPECT_EQ(file_set_length(file.handle(), -1), -1);
  EXPECT_EQ(file_set_length(File("file", kOpenReadOnly).handle(), 0), -1);
  EXPECT_EQ(drive.read("file"), "cont");
}

/// What the files of a set hold afterwards, or that they are gone.
std::string contents(const TempDrive& drive, const std::vector<std::string>& names) {
  std::string found;
  for (const std::string& name : names) {
    found += name + "=" + (drive.exists(name) ? drive.read(name) : "(none)") + "|";
  }
  return found;
}

TEST(FreshFiles, AreEmptiedOnlyOnceEveryOneIsOpen) {
  const TempDrive drive;
  drive.write("a", "old a");
  drive.write("c", "old c");
  File a;
  File b;
  File c;
  const FreshFile files[] = {
      file_fresh(a, "a", kOpenWriteOnly, kShareDenyNone, "%s"),
      file_fresh(b, "b", kOpenWriteOnly, kShareDenyNone, "%s"),
      file_fresh(c, "c", kOpenReadWrite, kShareDenyNone, "%s"),
  };
  // With "c" held, the set fails at its last member, after "a" and "b" had their turn: "a" must
  // keep its content and "b", which was not there before, must be gone.
  for (const Hold& hold : {kDenyingWrites, kDenyingAll}) {
    HeldFile node("c", hold);
    const FreshFailure failure = file_open_fresh(files);
    EXPECT_EQ(failure.file, &files[2]);
    EXPECT_FALSE(failure.emptying);
    EXPECT_FALSE(a || b || c);
    EXPECT_EQ(contents(drive, {"a", "b", "c"}), "a=old a|b=(none)|c=old c|");
  }

  // The hold ended with the loop body and the failed attempts left the File objects closed, so the
  // same descriptions serve again.
  const FreshFailure none = file_open_fresh(files);
  EXPECT_EQ(none.file, nullptr);
  EXPECT_TRUE(a && b && c);
  EXPECT_EQ(contents(drive, {"a", "b", "c"}), "a=|b=|c=|");
}

TEST(FreshFiles, ThatCannotAllBeOpenedLeaveNoneThatTheyMade) {
  const TempDrive drive;
  drive.write("kept", "old");
  File kept;
  File made;
  File theirs;
  File unmakeable;
  FreshFile another_is_quicker = file_fresh(theirs, "theirs", kOpenWriteOnly, kShareDenyNone, "%s");
  // Another writer makes the file just before the set tries to create it. The lambda keeps its own
  // copy of the first open function, since calling through the member it replaces would recurse
  // without end.
  another_is_quicker.open = [&drive, open = another_is_quicker.open](bool create) {
    if (create) drive.write("theirs", "written meanwhile");
    return open(create);
  };
  const FreshFile files[] = {
      file_fresh(kept, "kept", kOpenWriteOnly, kShareDenyNone, "%s"),
      file_fresh(made, "made", kOpenWriteOnly, kShareDenyNone, "%s"),
      another_is_quicker,
      // Not there, and no such file can be made.
      file_fresh(unmakeable, "un?", kOpenWriteOnly, kShareDenyNone, "%s"),
  };
  const FreshFailure failure = file_open_fresh(files);
  // Failing only at the fourth file shows that "theirs" was opened although someone else had made
  // it; it must therefore survive the clean-up that removes "made".
  EXPECT_EQ(failure.file, &files[3]);
  EXPECT_FALSE(kept || made || theirs);
  EXPECT_EQ(contents(drive, {"kept", "made", "theirs"}),
            "kept=old|made=(none)|theirs=written meanwhile|");
}

TEST(Paths, HaveOneFullForm) {
  const TempDrive drive;
  drive.make_directory("vel/msg");
  drive.enter("vel");
  // Relative cases start from C:\vel. A leading $ is dropped, a trailing separator and the case of
  // the drive letter are kept, and server paths pass through unchanged. Host paths inside the
  // temporary drive come out under C:, others under Z:.
  const std::pair<std::string, std::string> cases[] = {
      {"$msg\\local", "C:\\vel\\msg\\local"},
      {"c:msg/", "c:\\vel\\msg\\"},
      {"Z:name", "Z:\\name"},
      {"\\a\\.\\b\\..\\c.", "C:\\a\\c"},
      {"..", "C:\\"},
      {"C:\\..", "C:"},
      {".board\\a..b\\.x", "C:\\vel\\.board\\a..b\\.x"},
      {"\\\\server\\a\\..\\b", "\\\\server\\a\\..\\b"},
      {drive.path("vel/msg/new/"), "C:\\vel\\msg\\new\\"},
      {"/no such place/file", "Z:\\no such place\\file"},
  };
  for (const auto& [path, full] : cases) EXPECT_EQ(path_canon(path), full) << path;

  std::string directory;
  // Drives count from 0 here, making C 2, but from 1 in path_cur_dir, where C is 3 and 27 lies
  // beyond Z.
  EXPECT_EQ(path_cur_drive(), 2);
  EXPECT_EQ(path_cur_dir(3, directory), 0);
  EXPECT_EQ(directory, "vel");
  EXPECT_EQ(path_cur_dir(27, directory), -1);
}

TEST(Paths, HaveAnExtensionInTheLastComponentOnly) {
  // The dot in "art.d" belongs to a directory, so the name still counts as having no extension.
  EXPECT_EQ(path_default_extension("../art.d/logo", ".ans"), "../art.d/logo.ans");
  EXPECT_EQ(path_replace_extension("..\\art\\logo.1.bbs", ".qsf"), "..\\art\\logo.1.qsf");
  // A separator is added only after "out": "C:" must stay relative to its drive, and "a/" already
  // has one.
  EXPECT_EQ(path_join("C:", "x") + path_join(" out", "y") + path_join(" a/", "z"),
            "C:x out\\y a/z");
}

TEST(DirSearch, SearchesInterleaveAndKeepTheirLastEntry) {
  const TempDrive drive;
  for (const char* name : {"1.msg", "2.Msg", "a.ctl", "b.ctl"}) drive.write(name, name);
  const auto messages = dsearch_first_files("*.msg");
  const auto controls = dsearch_first_files("*.ctl");
  EXPECT_EQ(dsearch_next(messages.get()), 0);
  EXPECT_EQ(controls->name, "A.CTL");
  // A search that has run out returns 18 and leaves its last entry readable, with the name in
  // capitals and the spelling as on disk.
  EXPECT_EQ(dsearch_next(messages.get()), 18);
  EXPECT_EQ(messages->name, "2.MSG");
  EXPECT_EQ(messages->spelling(), "2.Msg");
  EXPECT_EQ(dsearch_first_files("*.none"), nullptr);
  EXPECT_EQ(dsearch_next(nullptr), -1);
}

}  // namespace
}  // namespace velmora::test
