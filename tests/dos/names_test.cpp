/*
 * Checks how DOS names are led to files of a case-sensitive host, and how searches, creation,
 * renaming and removal behave on top of that. The tests lay out files through a temporary drive,
 * behind the DOS layer's back, then reach them by DOS names through the helpers below. Several
 * tests repeat a lookup after the host's files have changed, so that anything remembered from an
 * earlier lookup or search would show as a wrong result.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "dos/directory.h"
#include "dos/drive.h"
#include "dos/file.h"
#include "dos/name.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Names = std::vector<std::string>;

/// What the file of that name holds, or the error that opening it gives.
std::string content_of(std::string_view name) {
  // An error becomes text such as "error 2", so that one table can expect contents and failures
  // alike. At most 64 bytes are read, which is enough for the short texts used here.
  const dos::Result<int> handle = dos::open(name, {.access = dos::Access::kRead});
  if (!handle) return "error " + std::to_string(handle.error());
  std::string text(64, '\0');
  text.resize(*dos::read(*handle, std::as_writable_bytes(std::span(text))));
  dos::close(*handle);
  return text;
}

dos::Error create(std::string_view name) {
  const dos::Result<int> handle = dos::open(name, {}, dos::Creation{});
  return handle ? dos::close(*handle) : handle.error();
}

Names found(std::string_view pattern, unsigned mask = 0) {
  Names names;
  dos::TransferArea area;
  // Any error ends the loop, so a directory that does not exist gives an empty list, just as a
  // search without matches does.
  for (dos::Error error = dos::find_first(area, mask, pattern); error == dos::kOk;
       error = dos::find_next(area)) {
    names.push_back(area.entry().name);
  }
  return names;
}

TEST(DosNames, LeadToTheFileWhateverTheirCaseAndForm) {
  const TempDrive drive;
  drive.write("vel/MISC/Logo.bbs", "logo");
  drive.write("vel/readme", "plain");
  drive.write("vel/twin", "lower");
  drive.write("vel/TWIN", "upper");
  drive.enter("vel");
  // The working directory is `vel`, so `misc\logo.bbs` starts there and `\vel\misc` at the root of
  // the drive. A `..` at the root stays at the root, and `nowhere\..` cancels out although there
  // is no such directory. Drive Z: is the host's own root. A missing last part is error 2, a
  // missing or unusable directory before it error 3, and a directory opened as a file error 5. The
  // explicit length 11 keeps the zero byte and what follows it in the name.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Vel\\Misc\\LOGO.BBS", "logo"},
      {"c:/VEL//misc\\\\logo.bbs", "logo"},
      {"\\vel\\misc\\logo.bbs", "logo"},
      {"misc\\logo.bbs", "logo"},
      {"C:misc\\logo.bbs", "logo"},
      {"../VEL/./misc/logo.bbs", "logo"},
      {"C:\\..\\..\\nowhere\\..\\vel\\misc\\logo.bbs", "logo"},
      {drive.path("VEL/misc/logo.BBS"), "logo"},
      {"Z:" + drive.path("vel/misc/logo.bbs").string(), "logo"},
      {"README.", "plain"},
      {"twin", "lower"},
      {"TWIN", "upper"},
      {"missing", "error 2"},
      {"missing\\logo.bbs", "error 3"},
      {"readme\\", "error 3"},
      {"\\\\server\\share\\file", "error 3"},
      {std::string("readme\0.bak", 11), "error 3"},
      {"", "error 3"},
      {"misc", "error 5"},
  };
  for (const auto& [name, content] : cases) EXPECT_EQ(content_of(name), content) << name;
}

TEST(DosNames, OfSeveralSpellingsTheSameOneIsFoundBeforeAndAfterAScan) {
  const TempDrive drive;
  drive.write("twin", "lower");
  drive.write("TWIN", "upper");
  EXPECT_EQ(content_of("Twin"), "lower");
  // The scan lists TWIN first, yet "Twin", which matches neither spelling exactly, must go on
  // leading to the lower-case file.
  EXPECT_THAT(found("*.*"), ElementsAre("TWIN", "twin"));
  EXPECT_EQ(content_of("Twin"), "lower");
}

TEST(DosNames, ARelativeOneNeedsNoAccessAboveTheWorkingDirectory) {
  constexpr uid_t kNobody = 65534;
  const TempDrive drive;
  drive.write("board/Data", "reached");
  drive.enter("board");
  ::chmod(".", 0755);
  ::chmod("Data", 0644);
  ::chmod(drive.root().c_str(), 0);
  // With mode 0 on the drive's root, no path that passes through it can be resolved; only one
  // taken from the working directory still works. The user is changed in a child because the test
  // process could not change back.
  ChildProcess child([] {
    std::ignore = ::setuid(kNobody);  // permissions do not bind the superuser
    return content_of("DATA") == "reached" ? 0 : 1;
  });
  EXPECT_EQ(child.wait(), 0);
  ::chmod(drive.root().c_str(), 0700);
}

TEST(DosNames, AnUnmappedDriveIsHintedAtOnce) {
  const TempDrive drive;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(content_of("y:\\file"), "error 3");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("VELMORA_DRIVE_Y"));
  ::testing::internal::CaptureStderr();
  // The hint is given once for a drive, whichever case its letter has, so an earlier use of Y: in
  // this process would make the first expectation fail.
  EXPECT_EQ(content_of("Y:file"), "error 3");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DosNames, TheCurrentDriveIsTheOneThatHoldsTheWorkingDirectoryMostClosely) {
  const TempDrive drive;
  drive.write("disk/Files/new/list", "on D");
  drive.write("diskette/list", "on C");
  ::setenv("VELMORA_DRIVE_D", drive.path("disk").c_str(), 1);

  // This directory lies within C:, D: and Z: at once, and D: has the deepest root of them. C: then
  // counts as being at its own root, which is why `C:diskette\list` is found.
  drive.enter("disk/Files/new");
  EXPECT_EQ(dos::current_drive(), 'D');
  EXPECT_EQ(*dos::current_directory('d'), "Files\\new");
  EXPECT_EQ(*dos::current_directory('C'), "");
  EXPECT_EQ(content_of("\\files\\new\\list"), "on D");
  EXPECT_EQ(content_of("C:diskette\\list"), "on C");

  // "diskette" begins with the letters of "disk" but is not inside it, so comparing paths as mere
  // text would wrongly give D:.
  drive.enter("diskette");
  EXPECT_EQ(dos::current_drive(), 'C');
  // Above the root of C: only Z: is left to hold the working directory.
  drive.enter("..");
  EXPECT_EQ(dos::current_drive(), 'Z');
}

TEST(DosNames, NewOnesAreLowerCaseAndNeverASecondSpelling) {
  const TempDrive drive;
  drive.write("Menu.Bbs", "old");
  // Creating a file whose name exists in another case must reuse that file: the listing below
  // still has `Menu.Bbs`, and no `menu.bbs` beside it.
  EXPECT_EQ(create("MENU.BBS"), dos::kOk);
  EXPECT_EQ(create("NEW.BBS"), dos::kOk);
  EXPECT_EQ(dos::make_directory("C:\\Misc\\"), dos::kOk);
  EXPECT_EQ(dos::make_directory("MISC"), dos::kAccessDenied);
  EXPECT_EQ(create("*.BBS"), dos::kPathNotFound);
  EXPECT_EQ(dos::make_directory("$C:"), dos::kPathNotFound);
  EXPECT_THAT(drive.list(), ElementsAre("Menu.Bbs", "misc", "new.bbs"));
}

TEST(DosNames, FollowWhatOthersDoToADirectory) {
  const TempDrive drive;
  drive.make_directory("Area");
  EXPECT_EQ(create("area\\first"), dos::kOk);
  // This miss must not be remembered, since the file appears next without the DOS layer's
  // knowledge, and in yet another spelling.
  EXPECT_EQ(content_of("area\\late"), "error 2");
  drive.write("Area/LaTe", "made");
  EXPECT_EQ(content_of("area\\late"), "made");

  drive.remove("Area");
  EXPECT_EQ(content_of("area\\late"), "error 3");
  // The directory itself comes back spelt differently, so the spelling found earlier for `area` is
  // of no use any more.
  drive.write("AREA/lAtE", "again");
  EXPECT_EQ(content_of("area\\late"), "again");
}

TEST(DosNames, AFileThatASearchFoundIsStillLookedForOnceItIsRespelt) {
  const TempDrive drive;
  drive.write("area/1.MSG", "old");
  EXPECT_THAT(found("area\\*.msg"), ElementsAre("1.MSG"));
  EXPECT_EQ(content_of("area\\1.MSG"), "old");
  drive.remove("area/1.MSG");
  // The search has seen `1.MSG`, which the host no longer has. The open must fall back to looking
  // for other spellings instead of reporting a missing file.
  drive.write("area/1.msg", "new");
  EXPECT_EQ(content_of("area\\1.MSG"), "new");
}

TEST(DosNames, AFileThatASearchFoundIsOpenedWhereItsDriveNowLeads) {
  // Both drives are given the same DOS path, so a host path kept from the first search would show
  // up as the content "first".
  const auto search_and_open = [] {
    EXPECT_THAT(found("C:\\AREA\\*.msg"), ElementsAre("1.msg"));
    return content_of("C:\\AREA\\1.msg");
  };
  const TempDrive first;
  first.write("area/1.msg", "first");
  EXPECT_EQ(search_and_open(), "first");
  const TempDrive second;  // drive C: now leads here
  second.write("area/1.msg", "second");
  EXPECT_EQ(search_and_open(), "second");
}

TEST(DosSearch, MatchesNameAndExtensionApartAsFindFirstDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  constexpr Case kCases[] = {
      // `*.*` is every name; `*` and a trailing `.` are names without an extension.
      {"*.*", "README", true},
      {"*.*", "logo.bbs", true},
      {"*", "README", true},
      {"*", "LOGO.BBS", false},
      {"*.", "README", true},
      {"*.", "LOGO.BBS", false},
      {"README.", "readme", true},
      // `?` is one character, or nothing at the end of the name or of the extension.
      {"FOO?.QSF", "FOO.QSF", true},
      {"FOO?.QSF", "food.qsf", true},
      {"FOO?.QSF", "FOODS.QSF", false},
      {"??.MSG", "1.MSG", true},
      {"??.MSG", "12.msg", true},
      {"??.MSG", "123.MSG", false},
      {"F?O", "FAO", true},
      {"F?O", "FO", false},
      {"*.Q?", "MENU.Q", true},
      {"*.Q?", "MENU.QSF", false},
      {"A.???", "A", true},
      // After a `*` the rest of its part is ignored, never the other part.
      {"A*Z.QSF", "ABC.QSF", true},
      {"A*Z.QSF", "BZ.QSF", false},
      {"*n*e.q*", "c.qsr", true},
      {"*X.MSG", "1.TXT", false},
      {"M*.*X", "MENU.BBS", true},
      // Several full stops: the extension follows the last one, in a pattern as in a name.
      {"*.GZ", "LOG.TAR.GZ", true},
      {"*.TAR", "LOG.TAR.GZ", false},
      {"LOG.TAR.*", "LOG.TAR.GZ", true},
      {"?????.*", "A.B.C", true},
      // Long names are kept whole, and so are long patterns.
      {"*.MSG", "1.MSGX", false},
      {"*.MS?", "1.MS", true},
      {"ABCDEFGHI.*", "ABCDEFGHI.X", true},
      {"ABCDEFGHI.*", "ABCDEFGH.X", false},
      {"*.qsf", "a long name.qsf", true},
      // Full stops that begin a name belong to the name.
      {"*", ".hidden", true},
      {"*.hidden", ".hidden", false},
      {".h*", ".hidden", true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(dos::matches_pattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosSearch, MatchesWildcardsInSortedOrder) {
  const TempDrive drive;
  for (const char* name : {"b.QSF", "A.qsf", "a long name.qsf", "c.qsr", "readme", ".hidden"}) {
    drive.write(std::string("Src/") + name, "");
  }
  drive.make_directory("Src/sub");
  // Order disregards case, and a space sorts before a full stop, hence "a long name.qsf" before
  // "A.qsf". Without a mask, `sub` and `.hidden` are left out even of `*.*`.
  const std::pair<const char*, Names> cases[] = {
      {"src\\*.qsf", {"a long name.qsf", "A.qsf", "b.QSF"}},
      {"C:\\SRC/?.QS?", {"A.qsf", "b.QSF", "c.qsr"}},
      {"src\\*.*", {"a long name.qsf", "A.qsf", "b.QSF", "c.qsr", "readme"}},
      {"src\\*.", {"readme"}},
      {"src\\A?.QSF", {"A.qsf"}},
      {"src\\A*Z.QSF", {"a long name.qsf", "A.qsf"}},
      {"src\\??.Q*", {"A.qsf", "b.QSF", "c.qsr"}},
      {"src\\r*Z", {"readme"}},
      {"src\\B.qsf", {"b.QSF"}},
      {"src\\sub", {}},
      {"nowhere\\*.*", {}},
  };
  for (const auto& [pattern, names] : cases) EXPECT_EQ(found(pattern), names) << pattern;
  EXPECT_THAT(found("src\\s*", dos::kAttrDirectory), ElementsAre("sub"));
  // The mask adds hidden files to the plain ones. As the letters after `*` are ignored, `*den`
  // means every name without an extension, and so finds `readme` too.
  EXPECT_THAT(found("src\\*den", dos::kAttrHidden), ElementsAre(".hidden", "readme"));

  // Names alike in their first eight letters, or in all but case; bytes above 127 come last.
  for (const char* name :
       {"Messages.10", "messages.1", "MESSAGES.1", "message", "messages", "m\xE9l", "n"}) {
    drive.write(std::string("Long/") + name, "");
  }
  // Names equal but for case are ordered by their bytes, capitals first. The byte E9 must count as
  // 233: as a signed char it would be -23 and sort before the "e" of "message".
  EXPECT_THAT(found("long\\*.*"), ElementsAre("message", "messages", "MESSAGES.1", "messages.1",
                                              "Messages.10", "m\xE9l", "n"));
}

TEST(DosDirectory, NeverReplacesAFileNorRemovesAReadOnlyOne) {
  const TempDrive drive;
  drive.write("USER.BBS", "users");
  drive.write("User.Bak", "backup");
  drive.write("kept", "");
  drive.make_read_only("kept");

  // The host's own unlink goes by the permissions of the directory, not of the file, so this
  // refusal has to come from the DOS layer.
  EXPECT_EQ(dos::remove_file("kept"), dos::kAccessDenied);
  // A plain host rename would silently replace the target; here it succeeds only once the target
  // is gone.
  EXPECT_EQ(dos::rename_file("user.bbs", "user.bak"), dos::kAccessDenied);
  EXPECT_EQ(dos::remove_file("user.bak"), dos::kOk);
  EXPECT_EQ(dos::remove_file("user.bak"), dos::kFileNotFound);
  EXPECT_EQ(dos::rename_file("user.bbs", "USER.BAK"), dos::kOk);
  EXPECT_THAT(drive.list(), ElementsAre("kept", "user.bak"));
  EXPECT_EQ(drive.read("user.bak"), "users");
}

}  // namespace
}  // namespace velmora::test
