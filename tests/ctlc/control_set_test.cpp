// A whole board's control files, written as an operator would write them, in one run.

#include <gmock/gmock.h>

#include <map>

#include "ctlc/area_files.h"
#include "ctlc/board.h"
#include "msgbase/mapi.h"

namespace velmora::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The names in this text differ in case from the files that the fixture writes, such as
// `CTL\ACCESS.CTL` for `Ctl/Access.ctl`, so the set compiles only while lookups ignore case.
constexpr std::string_view kMainControl = R"(% The Lantern Room
System Section
        Name            The Lantern Room
        Sysop           Ida Marsh
        Path System     c:\vel
        Path Misc       C:\Vel\Misc
        Path Language   C:\Vel\Lang
        File Password   user
        File Access     access
End System Section

Include CTL\ACCESS.CTL

Equipment Section
        Output          Com2
        Baud Maximum    38400
End Equipment Section

Matrix and EchoMail Section
        Address         21:4/100
        Address         46:20/7
End Matrix and EchoMail Section

Session Section
        ; Callers start out as members.
        Logon Level     Member
        Menu Path       C:\Vel\Menus
        MessageData     marea
        FileData        farea
        ProtocolCTL     protocol.dat
End Session Section

Language Section
        Language        English
End Language Section

Colours Section
        Status Bar      Yellow on Blue
End Colours Section

Protocol Quick
        Type            Batch
        DownloadCmd     quick send %s
End Protocol

Include CTL\MENUS.CTL
Include CTL\AREAS.CTL
)";

constexpr std::string_view kAccessControl = R"(Access Sysop
        Level           100
        Flags           NoLimits
        MailFlags       ShowPvt MsgAttrAny
End Access

Access Member
        Level           30
        OldPriv         2
End Access
)";

constexpr std::string_view kMenuControl = R"(Menu MAIN TOP
        Title           Main
        Display_Menu    MESSAGE Member "Messages"
        Goodbye                 Member "Bye"
End Menu
)";

// Four message areas come of this, as the division's begin and its end are stored as areas too:
// Local, Net, Net.Mail and the end. The tests therefore find Mail at index 2.
constexpr std::string_view kAreaControl = R"(MsgArea Local
        ACS             Member
        Path            C:\Vel\Msg\Local        ; the directory is not there yet
        Renum Max       250
End MsgArea

MsgDivisionBegin Net Member netmenu The networks
        MsgArea Mail
                ACS     Sysop/1
                Path    C:\Vel\Msg\Mail
                Style   Net Pvt *.MSG
                Origin  46:20/7 . Lit since dusk
                Owner   ida
        End MsgArea
MsgDivisionEnd

FileArea Local
        ACS             Member
        Download        C:\Files\Local
End FileArea
)";

class ControlSet : public ::testing::Test {
 protected:
  // `misc` and `menus` must exist before the run, since a missing path prints a warning and
  // `compile()` accepts none. The language file's offsets count two bytes for each string besides
  // its text: the header is 76 bytes, the first heap ends at 76 + 3 * 2 + 40 = 122, and the second
  // at 122 + 3 * 2 + 50 = 178, which is 76 plus the 102 zeros.
  ControlSet() {
    board.write_text("VEL.CTL", kMainControl);
    board.write_text("Ctl/Access.ctl", kAccessControl);
    board.write_text("Ctl/Menus.ctl", kMenuControl);
    board.write_text("Ctl/Areas.ctl", kAreaControl);
    board.make_directory("misc");
    board.make_directory("menus");
    // Two heaps: 3 strings in 40 bytes, and 2 strings and an alternate in 50.
    board.write("lang/english.ltf", field("English", 32) + words({2, 0, 0, 5, 0, 4}) +
                                        terminated("a") + terminated("b") + dword(76) +
                                        words({0, 0, 3, 0, 40}) + dword(122) +
                                        words({2, 256, 2, 1, 50}) + zeros(102));
  }

  // Needs no board of its own to be passed, because the fixture's board has already made C:\VEL
  // the working directory. `-x` is there to keep the parameter file and the menus in the run, as a
  // `-2` switch alone selects just the area outputs.
  static void compile() {
    const RunResult result = run("gralt", {"VEL", "-x", "-2a", "-u"});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out,
                AllOf(EndsWith("\nDone!\n"), Not(HasSubstr("\a")), Not(HasSubstr("Warning"))));
  }

  // Maps each regular file's path below the drive's root to its bytes, so names begin with `vel/`
  // here, unlike those given to `board.read`. Turning the path into a string without a call works
  // only where paths are made of `char`, as on POSIX.
  std::map<std::string, std::string> every_file() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(board.drive.root())) {
      const std::string name = entry.path().lexically_relative(board.drive.root());
      if (entry.is_regular_file()) files[name] = board.drive.read(name);
    }
    return files;
  }

  Board board;
};

TEST_F(ControlSet, GivesTheParameterFileAndItsCompanions) {
  compile();

  const std::string prm = board.read("vel.prm");
  // A text field holds an offset, not the text. The strings begin at 829, right after the fixed
  // part, and that same number is stored in the header checked below.
  const auto text = [&](std::size_t field) { return text_at(prm, 829 + word_at(prm, field)); };
  EXPECT_EQ(prm.substr(0, 7), "J" + byte(9) + word(829) + byte(0) + word(1));
  EXPECT_EQ(word_at(prm, 10), 38400U);
  EXPECT_EQ(word_at(prm, 26), 30U);
  // An address takes four words, with 0 for a point that is not given. The eight zero bytes show
  // that the slot after the second address is empty.
  EXPECT_EQ(prm.substr(137, 24), words({21, 4, 100, 0, 46, 20, 7, 0}) + zeros(8));
  EXPECT_EQ(prm.substr(317, 14), words({2, 60, 45, 1000, 0, 300, 300}));
  EXPECT_EQ(byte_at(prm, 487), 0x80U);
  // These are the sizes from the language file: 6 bytes of table for three entries and 40 of text,
  // then 6 and 50 for the other heap.
  EXPECT_EQ(prm.substr(521, 10), words({1, 6, 40, 6, 50}));
  EXPECT_THAT((std::vector{text(549), text(555), text(563), text(695), text(747), text(823)}),
              ElementsAre("The Lantern Room", "C:\\Vel\\Misc\\", "C:\\Vel\\user", "Quick",
                          "English", "C:\\Vel\\marea"));

  const std::string limits = words({0, 60, 45, 0xFFFF, 3, 3, 0, 0}) + dword(1000) + words({0, 0});
  // Records are sorted by level, so Member (30) precedes Sysop (100), while the heap keeps the
  // order of the control file. The heap opens with an empty string, which puts Sysop at 1 and
  // Member at 1 + 6 = 7, and makes 15 bytes in all. Sysop has no OldPriv and ends in 0xFFFF.
  EXPECT_EQ(board.read("access.dat"),
            dword(0x8F7C9321) + words({12, 2, 46, 15}) +                              // header
                words({30, 'M', 7, 7}) + limits + zeros(12) + word(2) +               // Member
                words({100, 'S', 1, 1}) + limits + dword(0xC0) + dword(0x11000000) +  // Sysop
                dword(0) + word(0xFFFF) + heap_of({"Sysop", "Member", ""}));
  EXPECT_EQ(board.read("colours.dat"),
            "\x1E\xF0\x70\x1F\x1E\x1E\x70\x47\x1F\x1E\x17\x1A\x1E\x1F\x1F\x1B\x0E\x0F");
  EXPECT_EQ(board.read("protocol.dat"),
            word(3) + field("Quick", 280) + field("quick send %s", 404));

  // The options point into the heap by offset: Main is at 1, MESSAGE at 6, Member at 14, Messages
  // at 21, the second Member at 30 and Bye at 37. A repeated string is stored again, not shared.
  const std::string menu = words({0, 2, 0, 20, 0xFFFF, 1, 0, 0, 0}) +
                           field(words({101, 14, 0, 0, 0, 21, 0, 6, 0x0F}), 26) +
                           field(words({301, 30, 0, 0, 0, 37, 0, 0, 0x0F}), 26) +
                           heap_of({"Main", "MESSAGE", "Member", "Messages", "Member", "Bye"});
  EXPECT_EQ(board.read("menus/main.mnu"), menu);
  EXPECT_EQ(board.read("menus/top.mnu"), menu);
}

TEST_F(ControlSet, GivesTheAreasWithTheirBasesAndOwners) {
  compile();

  const std::vector<StoredArea> areas = areas_in(board.read("marea.dat"));
  ASSERT_EQ(areas.size(), 4U);
  // A path to a base of files keeps its last part bare, while the `*.MSG` area below is a
  // directory and gains a closing backslash.
  EXPECT_EQ(areas[0].heap, heap_of({"Local", "Member", terminated("C:\\Vel\\Msg\\Local")}));
  EXPECT_EQ(areas[2].heap,
            heap_of({"Net.Mail", "Sysop/1", "C:\\Vel\\Msg\\Mail\\", "Lit since dusk"}));
  EXPECT_EQ(areas[2].record.substr(24, 22), words({0x0009, 46, 20, 7, 0, 21, 4, 100, 0, 0, 1}));
  const std::string index = board.read("marea.idx");
  EXPECT_EQ(index.substr(48, 16), field("Net.Mail", 16));
  // The index gives where the area's record starts: 4 bytes of file header, then Local with 66
  // fixed bytes and a heap of 32, then the division with 66 and 33, which makes 201. Index entries
  // are 24 bytes, so the third begins at 48.
  EXPECT_EQ(dword_at(index, 68), 4U + (66 + 32) + (66 + 33));
  EXPECT_EQ(areas_in(board.read("farea.dat")).at(0).text(12), "C:\\Files\\Local\\");
  EXPECT_EQ(board.read("farea.idx").size(), 24U);

  EXPECT_THAT(board.drive.list("vel/msg"), ElementsAre("local.vtd", "local.vti", "mail"));
  // The new base is one header of 256 bytes, the size it also states twice. The 250 is the area's
  // `Renum Max`.
  EXPECT_EQ(board.read("msg/local.vtd"), field(word(256), 20) + dword(1) +
                                             field("C:\\Vel\\Msg\\Local", 96) + dword(256) +
                                             dword(250) + words({0, 28}) + zeros(124));
  EXPECT_TRUE(board.drive.exists("files/local"));
  EXPECT_THAT(board.read("trkarea.i00"), HasSubstr(field("Net.Mail", 64) + field("IDA", 5)));

  const std::vector<std::string> legacy = legacy_records_in(board.read("area.dat"));
  ASSERT_EQ(legacy.size(), 4U);
  EXPECT_EQ(text_at(legacy[0], 50), "C:\\Vel\\Msg\\Local");
  EXPECT_EQ(text_at(legacy[0], 398), "C:\\Files\\Local\\");
  // The second of the board's addresses is the area's origin, hence the 1, which counts from 0.
  EXPECT_EQ(legacy[2].substr(392, 6), words({10, 0, 1}));
  EXPECT_EQ(dword_at(legacy[2], 1108), 1U);
  // Both indexes point to the third record, at 2 * 1120 = 2240. Entries are 14 bytes in `area.ndx`
  // and 10 in `area.idx`, which keeps just two letters of the name, in capitals.
  EXPECT_EQ(board.read("area.ndx").substr(28, 14), dword(2240) + field("Net.Mail", 10));
  EXPECT_EQ(board.read("area.idx").substr(20, 10), "NE" + dword(2240) + zeros(4));
}

// Runs after a compile, which has made the base. A failed assertion leaves only this function, so
// the caller must check for the text itself. The message is closed before its area.
void post_message(std::string_view base, u16 type) {
  OpenArea area(base, AreaMode::kOpen, type);
  ASSERT_TRUE(area);
  OpenMsg message(area, MsgMode::kCreate, kMsgNew);
  MsgHeader header;
  header.to = "Ida Marsh";
  ASSERT_EQ(area->ops->write_msg(message.get(), false, &header, "Keep me", 7, ""), 0);
  ASSERT_TRUE(message.close() && area.close());
}

TEST_F(ControlSet, ASecondRunChangesNoFileAndNoMessage) {
  compile();
  post_message("C:\\Vel\\Msg\\Local", kMapiTypeVortel);
  post_message("C:\\Vel\\Msg\\Mail", kMapiTypeSdm);
  const std::map<std::string, std::string> before = every_file();
  ASSERT_THAT(before.at("vel/msg/local.vtd"), HasSubstr("Keep me"));
  ASSERT_THAT(before.at("vel/msg/mail/1.msg"), HasSubstr("Keep me"));

  compile();

  const std::map<std::string, std::string> after = every_file();
  EXPECT_EQ(after.size(), before.size());
  // `at` throws for a file that has gone, and the equal sizes rule out a new one, so together they
  // prove the same set of names.
  for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name;
}

}  // namespace
}  // namespace velmora::test
