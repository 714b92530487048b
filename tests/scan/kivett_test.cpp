/*
 * Runs kivett as a program of its own on a board in a temporary drive and compares its output, its
 * exit status and the bytes of scanfile.dat. The board comes from control and user files that
 * gralt and folkshift process before each test; messages are then posted through the message base
 * interface. A scan file holds a message count and the highest number, followed by a record for
 * each listed message to a known user. What one run leaves there decides whether the next extends
 * the file or rebuilds it, so the order of posts, deletions and runs within a test matters.
 */
#include <gmock/gmock.h>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"
#include "msgbase/mapi.h"
#include "scan/control_file.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using Words = std::vector<std::string>;

// The blanks between the two carriage returns wipe the progress note off the line.
const std::string kOpening =
    "\nKIVETT  Mail database update utility, Version 3.01.\n\n"
    "(hashing user file)\r                   \r";

// In the order in which scanned_by reports them, so expected lists follow this table and not the
// arguments. The Vortel area "packed" is left out, as it gets no scan file.
const std::pair<std::string, std::string> kAreaStyles[] = {
    {"chat", "Echo"}, {"club", "Conf"}, {"mail", "Net"}, {"notes", "Local"}, {"wide", "Echo Conf"},
};

std::string scan_header(unsigned count, unsigned highest) { return word(count) + word(highest); }

// Forty bytes: the number, 16 bits of attributes and the name as the message spells it.
std::string scan_record(unsigned number, std::string_view to, unsigned attributes = 0) {
  return word(number) + word(attributes) + field(to, 36);
}

std::string user_record(std::string_view name, std::string_view alias) {
  return field(name, 72) + field(alias, 388);
}

/// A board as the other programs of the suite make it.
class Kivett : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string control = kBoardSections + msg_area_block("packed", "Vortel Echo");
    for (const auto& [name, style] : kAreaStyles) control += msg_area_block(name, "*.MSG " + style);
    drive_.write("vel/vel.ctl", control);
    // Names carry a length byte in front, 8 for Ada Reed and 7 for Bo Lind.
    drive_.write("vel/users.bbs",
                 field(byte(8) + "Ada Reed", 158) + field(byte(7) + "Bo Lind", 158));
    drive_.enter("vel");
    ASSERT_EQ(run("gralt", {"vel", "-u"}).status, 0);
    ASSERT_EQ(run("folkshift", {"-q"}).status, 0);
    // Later runs start outside vel, so a relative argument such as @first.log finds the file that
    // a test wrote to the drive.
    drive_.enter(".");
  }

  static RunResult kivett(const Words& args, RunOptions options = {}) {
    options.environment["VELMORA"] = "C:\\VEL\\VEL.PRM";
    return run("kivett", args, options);
  }

  /// Writes one message to each name into the area `notes`.
  static void post(const Words& names, u32 attributes = 0) {
    const OpenArea area("C:\\Vel\\notes", AreaMode::kOpen, kMapiTypeSdm);
    for (const std::string& name : names) {
      const OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
      MsgHeader header{.attributes = attributes};
      header.to = name;
      ASSERT_EQ(area->ops->write_msg(msg.get(), false, &header, "Hello", 5, {}), 0);
    }
  }

  std::string notes_scan() const { return drive_.read("vel/notes/scanfile.dat"); }

  /// The areas that a run gives a scan file.
  std::string scanned_by(const Words& args) const {
    EXPECT_EQ(kivett(args).status, 0);
    std::string scanned;
    for (const auto& [name, style] : kAreaStyles) {
      if (!drive_.exists("vel/" + name + "/scanfile.dat")) continue;
      // Removed once noted, so that the next call doesn't count a file left by this one.
      drive_.remove("vel/" + name + "/scanfile.dat");
      scanned += (scanned.empty() ? "" : " ") + name;
    }
    return scanned;
  }

  TempDrive drive_;
};

std::string notes_report(const std::string& progress) {
  return kOpening + "Area C:\\Vel\\notes\\                        - Scanning" + progress +
         " - Done\n\nDone!\n";
}

TEST_F(Kivett, BuildsExtendsAndAfterADeletionRebuilds) {
  post({"ADA REED", "Nobody"}, 0x00020101);
  post(Words(7, "All"));
  post({"bo lind"});
  // Of the attributes 0x00020101 the record keeps the low 16 bits, 0x0101. Names are compared
  // without regard to case.
  const std::string ada = scan_record(1, "ADA REED", 0x0101);
  const std::string bo = scan_record(10, "bo lind");
  EXPECT_EQ(kivett({"notes"}).out, notes_report(" - Building 0001\b\b\b\b0010\b\b\b\b0010"));
  EXPECT_EQ(notes_scan(), scan_header(10, 10) + ada + bo);

  EXPECT_EQ(kivett({"notes"}).out, notes_report(" - Updating 0010\b\b\b\b0010"));
  EXPECT_EQ(notes_scan(), scan_header(10, 10) + ada + bo);

  post({"All", "Ada Reed", "All"});
  EXPECT_EQ(kivett({"notes"}).out, notes_report(" - Updating 0010\b\b\b\b0013"));
  EXPECT_EQ(notes_scan(), scan_header(13, 13) + ada + bo + scan_record(12, "Ada Reed"));

  drive_.remove("vel/notes/1.msg");
  drive_.remove("vel/notes/12.msg");
  post({"All"});
  EXPECT_THAT(kivett({"notes"}).out, HasSubstr(" - Building 0001"));
  // Thirteen messages less two plus one are 12, while the highest number is 14. The count no
  // longer fits the old header, so the file is built anew and the record of message 1 disappears.
  EXPECT_EQ(notes_scan(), scan_header(12, 14) + bo);
}

TEST_F(Kivett, KeepsOldRecordsOnlyWhenTheAreaHasJustGrown) {
  post({"All", "All", "Bo Lind"});
  // "Gone" is no user, so this record survives just where the old file is extended. That takes a
  // header that agrees with the area: of three messages, two are numbered up to 2, so (2, 2) is
  // accepted and (1, 2) is not. An empty count, a number beyond the area, a header cut to three
  // bytes and the option /C lead to a rebuild.
  const std::string old = scan_record(1, "Gone");
  const struct {
    std::string file;
    std::string option;
    std::string kept;
  } cases[] = {
      {scan_header(2, 2) + old, "-q", old}, {scan_header(2, 2) + old, "/C", ""},
      {scan_header(0, 0) + old, "-q", ""},  {scan_header(1, 2) + old, "-q", ""},
      {scan_header(4, 4) + old, "-q", ""},  {scan_header(3, 3).substr(0, 3), "-q", ""},
  };
  for (const auto& [file, option, kept] : cases) {
    drive_.write("vel/notes/scanfile.dat", file);
    EXPECT_EQ(kivett({option}).status, 0);
    EXPECT_EQ(notes_scan(), scan_header(3, 3) + kept + scan_record(3, "Bo Lind"));
  }
}

TEST_F(Kivett, RebuildsEveryTimeOnceTheNumbersReach32768) {
  drive_.write("vel/notes/32768.MSG", zeros(36) + field("Bo Lind", 154));
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(kivett({"notes"}).out, notes_report(" - Building 0001\b\b\b\b32768"));
    EXPECT_EQ(notes_scan(), scan_header(1, 32768) + scan_record(32768, "Bo Lind"));
  }
}

TEST_F(Kivett, SelectsByNameExclusionTypeAndTag) {
  // An area of style Echo Conf answers to conf and not to echo. Between a name and its exclusion
  // the first given wins: chat stays in spite of a later !chat, and mail stays out after !mail. An
  // exclusion takes a name, not a tag, so !T_club has no effect. Exclusions alone select nothing.
  const std::pair<Words, std::string> cases[] = {
      {{"ALL"}, "chat club mail notes wide"},
      {{"-c"}, "chat club mail notes wide"},
      {{"echo"}, "chat"},
      {{"conf", "Echo"}, "chat club wide"},
      {{"net", "local"}, "mail notes"},
      {{"matrix", "WIDE", "#t_CLUB"}, "club mail wide"},
      {{"all", "!CHAT", "!T_club"}, "club mail notes wide"},
      {{"chat", "!chat", "!mail", "mail"}, "chat"},
      {{"!chat"}, ""},
      {{"@missing.log"}, ""},
  };
  for (const auto& [args, areas] : cases) EXPECT_EQ(scanned_by(args), areas) << args.front();
}

TEST_F(Kivett, DeletesOnlyTheTossLogReadLastAndNoneWhenToldToKeepIt) {
  drive_.write("first.log", "t_chat\r\nunknown\r\nT_CHAT\r\n");
  drive_.write("second.log", "T_Mail");

  // The option -nd keeps the log, which the next run needs again. Its one line has no line end and
  // still counts.
  EXPECT_EQ(scanned_by({"@second.log", "-nd", "notes"}), "mail notes");
  // The missing log was not read, so second.log is the last one read and is deleted.
  EXPECT_EQ(scanned_by({"@first.log", "@C:\\SECOND.LOG", "@missing.log"}), "chat mail");

  EXPECT_TRUE(drive_.exists("first.log"));
  EXPECT_THAT(kivett({"@second.log"}).out,
              HasSubstr("\n\nWarning:  Can't read echotoss log `second.log'.\n\n(hashing"));
}

TEST_F(Kivett, LeavesATossLogThatIsADevice) {
  std::filesystem::create_symlink("/dev/null", drive_.path("null"));
  EXPECT_THAT(kivett({"@null"}).out, HasSubstr("Warning:  Can't delete echotoss log `null'.\n\n"));
  EXPECT_TRUE(drive_.exists("null"));
}

TEST_F(Kivett, KeepsATossLogThatATosserHoldsOpen) {
  drive_.write("echotoss.log", "T_Mail\r\n");
  {
    // The tosser denies others nothing, so the log can be read and mail is scanned, but a file
    // held open can't be deleted.
    const HeldFile tosser("echotoss.log", {{dos::Access::kWrite, dos::Access::kNone}});
    const RunResult held = kivett({"@echotoss.log"});
    EXPECT_EQ(held.status, 0);
    EXPECT_THAT(held.out, HasSubstr("\n\nWarning:  Can't delete echotoss log `echotoss.log'.\n\n"));
    EXPECT_EQ(drive_.read("echotoss.log"), "T_Mail\r\n");
    EXPECT_TRUE(drive_.exists("vel/mail/scanfile.dat"));
  }
  EXPECT_EQ(kivett({"@echotoss.log"}).status, 0);
  EXPECT_FALSE(drive_.exists("echotoss.log"));
}

TEST_F(Kivett, GoesOnPastAMissingAreaAndIsSilentAboutVortelBases) {
  drive_.remove("vel/club");
  const RunResult result = kivett({"-Q"});
  EXPECT_EQ(result.status, 0);
  // One mark per *.MSG area: chat and club, the message, then mail, notes and wide. The Vortel
  // area adds none.
  EXPECT_EQ(result.out,
            kOpening + "##\nCan't open area 'C:\\Vel\\club\\'.  Skipping!\n###\nDone!\n");
}

TEST_F(Kivett, KnowsTheNamesAndAliasesOfAnyNumberOfUsers) {
  std::string users;
  // More users than a signed 16-bit number can count, with the sought name and alias in the very
  // last record. The empty name of message 3 must match nobody.
  for (int i = 0; i < 33000; ++i) users += user_record("User " + std::to_string(i), "Anon");
  drive_.write("many.bbs", users + user_record("Last One", "Omega"));
  post({"Ada Reed", "last one", "", "OMEGA", "Anon"});

  EXPECT_EQ(kivett({"notes", "-umany"}).status, 0);

  EXPECT_EQ(notes_scan(), scan_header(5, 5) + scan_record(2, "last one") + scan_record(4, "OMEGA") +
                              scan_record(5, "Anon"));
}

TEST_F(Kivett, ListsAMessageThatANodeHeldOnceItLetsGoAndNoMessageTwice) {
  using enum dos::Access;
  const struct {
    Hold hold;
    bool readable;
  } holds[] = {
      {{{kReadWrite, kReadWrite}}, false},   // cannot be opened
      {{{kReadWrite, kWrite}, 190}, false},  // its header cannot be read
      {{{kReadWrite, kWrite}}, true},        // is read at once
  };
  const std::string listed = scan_record(1, "Ada Reed") + scan_record(3, "Bo Lind");
  const std::string fourth = scan_record(4, "Ada Reed");
  const std::string fifth = scan_record(5, "Bo Lind");
  for (const auto& [hold, readable] : holds) {
    drive_.remove("vel/notes");
    drive_.make_directory("vel/notes");
    post({"Ada Reed", "All", "Bo Lind", "Ada Reed", "Bo Lind"});
    // Below the held message there are then fewer messages than numbers.
    drive_.remove("vel/notes/2.msg");
    {
      const HeldFile node("vel/notes/4.msg", hold);
      EXPECT_EQ(kivett({"notes"}).status, 0);
      // When message 4 can't be read, the header stops at 3 with the two messages 1 and 3, so that
      // the next run comes back to 4. Message 5 is listed already and must not be listed again
      // then.
      EXPECT_EQ(notes_scan(), readable ? scan_header(4, 5) + listed + fourth + fifth
                                       : scan_header(2, 3) + listed + fifth);
    }
    post({"Ada Reed"});
    EXPECT_EQ(kivett({"notes"}).status, 0);
    EXPECT_EQ(notes_scan(),
              scan_header(5, 6) + listed + fourth + fifth + scan_record(6, "Ada Reed"));
  }
}

TEST_F(Kivett, PassesOverADamagedMessageForGood) {
  post({"Ada Reed", "Bo Lind", "Bo Lind"});
  // The file has 36 + 36 + 100 = 172 bytes, too few for a message header. Unlike a held message it
  // doesn't stop the highest number at 1, so later runs don't return to it.
  drive_.write("vel/notes/2.msg", field("Sender", 36) + field("Bo Lind", 36) + zeros(100));

  EXPECT_EQ(kivett({"notes"}).status, 0);

  EXPECT_EQ(notes_scan(),
            scan_header(2, 3) + scan_record(1, "Ada Reed") + scan_record(3, "Bo Lind"));
}

TEST_F(Kivett, EndsWithStatus1AfterAHeaderThatCouldNotBeWritten) {
  // Two bytes are less than the four of the scan file header. The second area is tried even so,
  // and the status is given at the end.
  const RunResult result = kivett({"-q", "chat", "mail"}, {.file_size_limit = 2});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kOpening +
                            "#\nError writing to scanfile C:\\Vel\\chat\\scanfile.dat!\n"
                            "#\nError writing to scanfile C:\\Vel\\mail\\scanfile.dat!\n\nDone!\n");
}

TEST_F(Kivett, ListsEachMessageOnceAfterARunThatFilledTheDisk) {
  post({"Ada Reed"});
  kivett({"notes"});
  post({"Bo Lind", "Bo Lind"});

  // The file has 4 + 40 = 44 bytes. Record 2 would bring it to 84 and still fits, record 3 would
  // need 124. The next run must not repeat a record 2 that was already written.
  const RunResult full = kivett({"notes"}, {.file_size_limit = 100});
  EXPECT_EQ(full.status, 1);
  EXPECT_THAT(full.out, EndsWith("\nError!  Cannot write to SCANFILE.DAT!\n"));

  kivett({"notes"});
  EXPECT_EQ(notes_scan(), scan_header(3, 3) + scan_record(1, "Ada Reed") +
                              scan_record(2, "Bo Lind") + scan_record(3, "Bo Lind"));
}

TEST_F(Kivett, ReportsEachFatalErrorWithStatus1) {
  const std::string areas = drive_.read("vel/marea.dat");
  // One byte short, so the areas before the cut are still scanned, as the "Done" in the expected
  // text shows, and the error comes afterwards.
  drive_.write("cut.dat", areas.substr(0, areas.size() - 1));
  drive_.make_directory("vel/mail/scanfile.dat");
  const std::pair<Words, std::string> cases[] = {
      {{}, "instead of the default from the PRM file.\n"},
      {{"-x1"}, "\n\nUnknown switch -x1\n"},
      {{"-"}, "\n\nUnknown switch -\n"},
      {Words(513, "chat"), "Error!  Too many areas specified on command line!\n"},
      {{"-pnone"}, "'none', cannot be accessed\nbecause the file cannot be opened.\n"},
      {{"-unone"}, "(hashing user file)\nError opening user file none for read!\n"},
      {{"-mnone"}, "\nError opening area data file none!\n"},
      {{"-mcut", "chat"}, " - Done\n\nError reading area data file cut!\n"},
      {{"mail"}, "\nError!  Cannot open scanfile C:\\Vel\\mail\\scanfile.dat for write!\n"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult result = kivett(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
  // The limit counts arguments, not different areas: 512 repeats of one name are accepted, 513 are
  // not.
  EXPECT_EQ(kivett(Words(512, "chat")).status, 0);
}

}  // namespace
}  // namespace velmora::test
