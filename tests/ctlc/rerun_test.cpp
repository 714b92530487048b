// A run of GRALT cut short, by a kill or a full disk, and the run after it, which must finish the
// work: the sets of files that it creates, and the owners that it records in the tracking database.

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "board.h"
#include "btree/trackc.h"
#include "ctlc/l_attach.h"
#include "msgbase/mapi.h"

namespace velmora::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

/// The content of every file below C:\VEL, by its path from there.
using Files = std::map<std::string, std::string>;

const std::string kAttachBase = "Session\nAttach Base attach\nEnd\n";

std::string owned_area(std::string_view name, std::string_view owner) {
  return format_text("MsgArea %s\nPath msg\\%s\nOwner %s\nEnd\n", name, name, owner);
}

/// That many areas, all with the one owner.
std::string owned_areas(int count, std::string_view owner) {
  std::string text;
  for (int i = 0; i < count; ++i) text += owned_area(format_text("Area%02d", i), owner);
  return text;
}

class Rerun : public ::testing::Test {
 protected:
  Rerun() { board.make_directory("msg"); }

  Files files() const {
    Files all;
    const std::filesystem::path vel = board.drive.path("vel");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vel)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().lexically_relative(vel).string();
      all[name] = board.read(name);
    }
    return all;
  }

  void restore(const Files& before) const {
    for (const auto& [name, bytes] : files()) {
      if (!before.contains(name)) board.drive.remove("vel/" + name);
    }
    for (const auto& [name, bytes] : before) board.write(name, bytes);
  }

  void kill_at_every_write(const std::string& control);

  /// The files of the tracking database, and GRALT's copy of its area tree.
  Files database() const {
    Files all = files();
    std::erase_if(all, [](const auto& file) {
      return !file.first.starts_with("trk") || file.first.ends_with(".dbf") ||
             file.first.ends_with(".bts");
    });
    return all;
  }

  /// `ledgout -`, which must pass; then what it exported of the owners and areas.
  std::string exported() const {
    const RunResult checked = run("ledgout", {"-"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    return board.read("trkown.dbf") + board.read("trkarea.dbf");
  }

  Board board;
};

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool vortel_base_opens(std::string_view name) {
  return static_cast<bool>(OpenArea(name, AreaMode::kOpen, kMapiTypeVortel));
}

TEST_F(Rerun, MakesAfreshEverySetWhoseCreationWasCutShort) {
  const std::string control = kAttachBase + owned_area("Puz", "BOB");
  const std::string tree_without_header = zeros(2348);
  // A creation makes a set's files in its order, and is cut short at one of them: those after it
  // are missing.
  const struct {
    const char* what;
    const char* missing;
    Files left;
  } cases[] = {
      {"an empty base", "", {{"msg/puz.vtd", ""}, {"msg/puz.vti", ""}}},
      {"a base short of its header", "msg/puz.vti", {{"msg/puz.vtd", zeros(100)}}},
      // A power loss can keep the length of a file, and lose what was written into it.
      {"a base whose header is zeros", "", {{"msg/puz.vtd", zeros(256)}, {"msg/puz.vti", ""}}},
      {"an empty attach table", "attach.i00 attach.i01 attach.i02", {{"attach.db", ""}}},
      {"an attach index short of its header", "attach.i01 attach.i02", {{"attach.i00", zeros(10)}}},
      {"an attach index without its header", "", {{"attach.i02", tree_without_header}}},
      {"an attach table without an index", "attach.i01", {}},
      {"an empty tracking table",
       "trkmsg.i00 trkmsg.i01 trkmsg.i02 trkown.i00 trkarea.i00",
       {{"trkmsg.db", ""}}},
      {"an owner tree without its header", "trkarea.i00", {{"trkown.i00", tree_without_header}}},
      // Root, free list, order 32, keys of 69 bytes, none counted.
      {"an area tree short of its block 0",
       "",
       {{"trkarea.i00", dword(0) + dword(0) + word(32) + word(69) + dword(0) + zeros(100)}}},
  };
  ASSERT_EQ(board.compile(control).status, 0);
  const Files whole = files();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    restore(whole);
    for (const std::string& name : words_of(test.missing)) board.drive.remove("vel/" + name);
    for (const auto& [name, bytes] : test.left) board.write(name, bytes);

    const RunResult again = board.compile(control);
    EXPECT_EQ(again.status, 0);
    EXPECT_THAT(again.out,
                AllOf(HasSubstr("Done!"), Not(HasSubstr("Error")), Not(HasSubstr("Warning"))));
    EXPECT_EQ(board.read("msg/puz.vtd").size(), 256U);
    EXPECT_TRUE(vortel_base_opens("msg/puz"));
    EXPECT_TRUE(attach_close(attach_open("attach")));
    EXPECT_THAT(exported(), HasSubstr("\"Puz\",\"BOB\""));
  }
}

TEST_F(Rerun, LeavesAFileCutShortBesideDataAndSaysWhatToDo) {
  const std::string control = kAttachBase + owned_area("Puz", "BOB");
  ASSERT_EQ(board.compile(control).status, 0);
  AttachRecord attachment;
  attach_fill(attachment, "Ann", "Puz", 1, "Bo", "a.txt");
  DbHandle table = attach_open("attach");
  ASSERT_TRUE(table && db_insert(*table, bytes_of(attachment)) && attach_close(std::move(table)));
  TrackRecord message;
  message.TrackID = "ID1";
  message.Location.area = "Puz";
  TrackHandle track = trk_open("trk", false);
  ASSERT_TRUE(track && trk_add_message(*track, message) && trk_close(track));
  {
    OpenArea base("msg\\puz", AreaMode::kOpen, kMapiTypeVortel);
    OpenMsg post(base, MsgMode::kCreate, kMsgNew);
    MsgHeader header;
    ASSERT_EQ(base->ops->write_msg(post.get(), false, &header, "Hi", 2, ""), 0);
    ASSERT_TRUE(post.close() && base.close());
  }
  const Files whole = files();

  const struct {
    const char* what;
    Files left;
    int status;
    const char* says;
    const char* missing = "";
  } cases[] = {
      {"an index of the messages",
       {{"msg/puz.vtd", zeros(10)}, {"msg/puz.vti", zeros(12)}},
       0,
       "Error!  msg\\Puz.vtd is cut short, but msg\\Puz.vti holds messages.\n"
       "Put back the copy of the base that you kept.\n"},
      {"an attach index",
       {{"attach.i01", ""}},
       0,
       "Error!  `attach.i01' of file attach database `attach' is missing or cut short, but the "
       "database holds attachments.\nPut back the copy of the database that you kept.\n"},
      {"an owner tree",
       {{"trkown.i00", zeros(2348)}},
       1,
       "Error!  TRKOWN.I00 of the tracking database is cut short, but the database holds data.\n"
       "Put back the copy of the tracking database that you kept"},
      {"the data file of a base",
       {},
       0,
       "Error!  msg\\Puz.vti is missing, but msg\\Puz.vtd holds messages.\n"
       "Put back the copy of the base that you kept.\n",
       "msg/puz.vti"},
      {"the table of tracked messages",
       {},
       1,
       "Error!  TRKMSG.I01 of the tracking database is missing, but the database holds data.\n"
       "Put back the copy of the tracking database that you kept",
       "trkmsg.i01"},
      {"the area tree",
       {},
       1,
       "Error!  TRKOWN.I00 of the tracking database is missing",
       "trkown.i00"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    restore(whole);
    for (const auto& [name, bytes] : test.left) board.write(name, bytes);
    for (const std::string& name : words_of(test.missing)) board.drive.remove("vel/" + name);
    const Files before = files();
    const RunResult again = board.compile(control);
    EXPECT_EQ(again.status, test.status);
    EXPECT_THAT(again.out, HasSubstr(test.says));
    EXPECT_EQ(files(), before);
  }
}

/// Stops GRALT at each of its writes in turn, with SIGKILL, and runs it again as the manual says.
/// The files must then be as a whole run leaves them, and `ledgout -` must pass.
void Rerun::kill_at_every_write(const std::string& control) {
  const Files before = files();
  ASSERT_EQ(board.compile(control).status, 0);
  const Files whole = files();
  for (int at = 1;; ++at) {
    restore(before);
    const RunResult killed = board.compile(control, {"-u"}, {.trap = WriteTrap{at, SIGKILL}});
    if (killed.writes >= 0) break;  // it ended by itself before the write
    const RunResult again = board.compile(control);
    SCOPED_TRACE("killed at write " + std::to_string(at) + ", then run again:\n" + again.out);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(files(), whole);
    exported();
    if (::testing::Test::HasFailure()) return;
  }
  // And where a full disk cuts it short: in the header of a file, in its first block, after it.
  for (const rlim_t limit : {0, 10, 100, 200, 300, 1000, 2000, 2500, 4000, 5000, 8000}) {
    restore(before);
    board.compile(control, {"-u"}, {.file_size_limit = limit});
    const RunResult again = board.compile(control);
    SCOPED_TRACE("a disk full at " + std::to_string(limit) + " bytes, then run again:\n" +
                 again.out);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(files(), whole);
    exported();
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_F(Rerun, FinishesWhatACreationKilledAtAnyWriteBegan) {
  kill_at_every_write(kAttachBase + owned_area("Puz", "BOB"));
}

/// A board whose tracking database has an owner, and areas enough that one more splits the root
/// of the area tree.
class Owners : public Rerun {
 protected:
  Owners() {
    EXPECT_EQ(board.compile(kOldAreas).status, 0);
    TrackHandle track = trk_open("trk", false);
    EXPECT_TRUE(track && trk_set_owner(*track, "SYS", "Ann Lee") && trk_close(track));
  }

  const std::string kOldAreas = owned_areas(31, "SYS");
  /// Two areas more, and another owner for one of the old ones.
  const std::string kNewAreas = kOldAreas + owned_area("Puz", "BOB") + owned_area("Quiz", "BOB") +
                                owned_area("Area05", "BOB");
};

TEST_F(Owners, KilledAtAnyWriteAreRecordedByTheNextRun) { kill_at_every_write(kNewAreas); }

TEST_F(Owners, ThatADiskTooFullForTheTreeTakesBackAreRecordedByTheNextRun) {
  const std::string old_owners = exported();
  const Files before = files();
  ASSERT_EQ(board.compile(kNewAreas).status, 0);
  const Files whole = files();
  restore(before);

  // The area tree is the only file that needs to grow beyond this.
  const RunResult full = board.compile(kNewAreas, {"-u"}, {.file_size_limit = 5000});
  EXPECT_EQ(full.status, 1);
  EXPECT_THAT(full.out,
              AllOf(HasSubstr("\n\aError!  TRKAREA.I00 is put back as it was before this run.\n"
                              "Run GRALT again once the cause is put right.\n"),
                    Not(HasSubstr("Done!"))));
  EXPECT_EQ(exported(), old_owners);

  EXPECT_EQ(board.compile(kNewAreas).status, 0);
  EXPECT_EQ(files(), whole);
}

TEST_F(Owners, AndWhatAnImportAddsAfterAKilledRunAreAllKept) {
  const auto import = [&] {
    board.write("trkown.dbf", "");
    board.write("trkarea.dbf", "\"Extra\",\"SYS\"\r\n");
    board.write("trkmsg.dbf", "");
    return run("ledgin");
  };
  const Files before = files();
  ASSERT_EQ(board.compile(kNewAreas).status, 0);
  ASSERT_EQ(import().status, 0);
  const std::string everything = exported();

  int copies_left = 0;
  for (int at = 1;; ++at) {
    restore(before);
    const RunResult killed = board.compile(kNewAreas, {"-u"}, {.trap = WriteTrap{at, SIGKILL}});
    if (killed.writes >= 0) break;
    SCOPED_TRACE("GRALT killed at write " + std::to_string(at));
    // Until GRALT has run again, its copy of the area tree would take back what the import adds.
    const Files left = database();
    const bool copy_left = left.contains("trkarea.i$$");
    copies_left += copy_left ? 1 : 0;
    const RunResult imported = import();
    if (copy_left) {
      EXPECT_EQ(imported.status, 1);
      EXPECT_THAT(imported.out, HasSubstr("Error!  A run of GRALT was stopped, and left "
                                          "TRKAREA.I$$. Run GRALT again first.\n"));
      EXPECT_THAT(run("ledgout", {"-"}).out, HasSubstr("left TRKAREA.I$$. Run GRALT again"));
      EXPECT_TRUE(database() == left) << "the import that was refused changed the database";
    }
    EXPECT_EQ(board.compile(kNewAreas).status, 0);
    if (copy_left) {
      EXPECT_EQ(import().status, 0);
    }
    EXPECT_EQ(exported(), everything);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(copies_left, 0);
}

TEST_F(Owners, AreRecordedOnceTheTreeThatANodeHeldIsPutBack) {
  const Files before = files();
  ASSERT_EQ(board.compile(kNewAreas).status, 0);
  const std::string everything = exported();
  for (int at = 1; !board.exists("trkarea.i$$"); ++at) {
    restore(before);
    ASSERT_LT(board.compile(kNewAreas, {"-u"}, {.trap = WriteTrap{at, SIGKILL}}).writes, 0);
  }
  const Files killed = database();
  {
    const HeldFile node("trkarea.i00");
    const RunResult held = board.compile(kNewAreas);
    EXPECT_EQ(held.status, 1);
    EXPECT_THAT(held.out,
                AllOf(HasSubstr("\n\aError!  Can't put back TRKAREA.I00 from TRKAREA.I$$!\n"
                                "Run GRALT again once the cause is put right.\n"),
                      Not(HasSubstr("Done!"))));
    EXPECT_TRUE(database() == killed) << "a run that could not put the tree back changed it";
  }
  EXPECT_EQ(board.compile(kNewAreas).status, 0);
  EXPECT_EQ(exported(), everything);
}

TEST_F(Owners, InATreeThatHoldsOtherThanItCountsAreNotRecorded) {
  // As a program that keeps no copy leaves it when it is killed before the tree's header is
  // written: the count is at offset 12.
  const std::string tree = board.read("trkarea.i00");
  board.write("trkarea.i00", patched(tree, 12, dword(30)));
  const Files before = files();
  const RunResult result = board.compile(kNewAreas);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out,
              AllOf(HasSubstr("Error!  The tree of areas in TRKAREA.I00 counts 30, but holds 31.\n"
                              "Put back the copy of the tracking database that you kept"),
                    Not(HasSubstr("Done!"))));
  EXPECT_EQ(board.read("trkarea.i00"), before.at("trkarea.i00"));
}

}  // namespace
}  // namespace velmora::test
