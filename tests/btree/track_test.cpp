#include <gmock/gmock.h>

#include "btree/trackc.h"
#include "btree/tree_fixture.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

using std::nullopt;

TrackRecord message(std::string_view id, std::string_view owner, std::string_view area) {
  TrackRecord record;
  record.TrackID = id;
  record.Owner = owner;
  record.Location.area = area;
  return record;
}

class Tracking : public ::testing::Test {
 protected:
  bool add(TrackRecord record) { return trk_add_message(*track_, record); }

  std::string matches(Track::OptionalText id, Track::OptionalText owner, Track::OptionalText area,
                      std::size_t index = kTrackIdIndex) {
    std::string found;
    PaList position;
    for (TrackRecord next; trk_find_message_in(*track_, id, owner, area, &position, next, index);) {
      found += format_text("%s/%s ", next.TrackID, next.Owner);
    }
    return found;
  }

  const TempDrive drive_;
  TrackHandle track_ = trk_open("TRK", true);
};

TEST_F(Tracking, KeepsTheseBytesInSixFiles) {
  TrackRecord record = message("Id1", "ab", "Local");
  record.Location.message_number = 70000;
  record.status = 2;
  record.priority = 4;
  record.stamp = {0x1E67, 0x5296};
  ASSERT_TRUE(add(record) && trk_set_owner(*track_, "ab", "Ann Best") &&
              trk_set_area_owner(*track_, "Local", "ab") && trk_close(track_));
  EXPECT_TRUE(trk_close(track_));

  const std::string location = field("Local", 64) + dword(70000);
  EXPECT_EQ(drive_.read("trkmsg.db"), zeros(101) + field("Id1", 20) + field("AB", 5) + location +
                                          word(2) + word(4) + word(0x1E67) + word(0x5296));
  const std::tuple<const char*, u16, std::string> trees[] = {
      {"trkmsg.i00", 8, field("Id1", 20) + dword(1)},
      {"trkmsg.i01", 8, field("AB", 5) + dword(1)},
      {"trkmsg.i02", 8, location + dword(1)},
      {"trkown.i00", 8, field("AB", 5) + field("Ann Best", 36)},
      {"trkarea.i00", 32, field("Local", 64) + field("AB", 5)},
  };
  for (const auto& [name, order, only_key] : trees) {
    const TreeImage image{.order = order,
                          .key_size = static_cast<u16>(only_key.size()),
                          .root = 1,
                          .count = 1,
                          .nodes = {{{only_key}}}};
    EXPECT_EQ(drive_.read(name), image.bytes()) << name;
  }
}

TEST_F(Tracking, OwnersAndAreasAreReplacedAndRemovedWhateverTheirCase) {
  std::string text;
  ASSERT_TRUE(trk_set_owner(*track_, "ab", "Ann") && trk_set_owner(*track_, "AB", "Anne"));
  EXPECT_TRUE(trk_get_owner(*track_, "Ab", text));
  EXPECT_EQ(text, "Anne");
  EXPECT_TRUE(trk_set_owner(*track_, "aB", nullopt));
  EXPECT_FALSE(trk_set_owner(*track_, "aB", nullopt));
  EXPECT_FALSE(trk_get_owner(*track_, "Ab", text));

  ASSERT_TRUE(trk_set_area_owner(*track_, "local", "ab") &&
              trk_set_area_owner(*track_, "LOCAL", "cd") &&
              trk_set_area_owner(*track_, "*", "sys"));
  EXPECT_EQ(trk_area_tree(*track_)->count(), 2U);
  EXPECT_TRUE(trk_get_area_owner(*track_, "Local", text));
  EXPECT_EQ(text, "CD");
  EXPECT_EQ(trk_find_area_owner(*track_, "Local"), "CD");
  EXPECT_TRUE(trk_set_area_owner(*track_, "Local", nullopt));
  EXPECT_FALSE(trk_get_area_owner(*track_, "Local", text));
  EXPECT_EQ(trk_find_area_owner(*track_, "Local"), "SYS");
}

TEST_F(Tracking, MessagesAreAddedFoundUpdatedAndDeleted) {
  EXPECT_FALSE(add(message("3", "", "Sales")));
  ASSERT_TRUE(trk_set_area_owner(*track_, "*", "sys"));
  ASSERT_TRUE(add(message("3", "", "Sales")) && add(message("1", "zed", "sales")) &&
              add(message("2", "ab", "_Help")));
  TrackRecord twin = message("1", "Zed", "SALES");
  twin.Location.message_number = 9;
  EXPECT_FALSE(add(twin));

  EXPECT_EQ(matches(nullopt, nullopt, nullopt), "1/ZED 2/AB 3/SYS ");
  // An underscore sorts between the capitals and the small letters.
  EXPECT_EQ(matches(nullopt, nullopt, nullopt, kTrackLocationIndex), "2/AB 1/ZED 3/SYS ");
  EXPECT_EQ(matches(nullopt, nullopt, "SALES"), "1/ZED 3/SYS ");
  EXPECT_EQ(matches(nullopt, "sys", "sales"), "3/SYS ");
  EXPECT_EQ(matches("", nullopt, nullopt), "");

  TrackRecord changed = message("1", "cd", "Sales");
  EXPECT_TRUE(trk_update_message(*track_, twin, changed));
  EXPECT_TRUE(trk_delete_message(*track_, message("3", "sys", "Sales")));
  EXPECT_EQ(matches(nullopt, nullopt, nullopt, kTrackOwnerIndex), "2/AB 1/CD ");
}

TEST_F(Tracking, AFailedOpenLeavesEverythingClosed) {
  EXPECT_EQ(trk_open("other", false), nullptr);
  ASSERT_TRUE(trk_close(track_));
  drive_.write("trkarea.i00", TreeImage{.key_size = 68}.bytes());

  Track track;
  EXPECT_FALSE(track.open("trk", true));
  for (const std::string& name : drive_.list()) {
    EXPECT_TRUE(File(name, kOpenReadOnly, kShareDenyReadWrite)) << name;
  }
  TrackRecord record = message("1", "AB", "Sales");
  EXPECT_EQ(track.message_db(), nullptr);
  EXPECT_FALSE(track.set_owner("AB", "Ann") || track.find_area_owner("Sales") ||
               track.add_message(record) || track.delete_message(record) ||
               track.find_message("1", nullopt, nullopt, nullptr, record, 0) || track.close());
}

TEST_F(Tracking, CloseReportsAFullDisk) {
  ASSERT_TRUE(trk_set_area_owner(*track_, "Local", "ab"));
  const FileSizeLimit full_disk(100);
  EXPECT_FALSE(trk_close(track_));
}

TEST_F(Tracking, ATextWithoutItsTerminatorIsNeverStored) {
  TrackRecord record = message("", "AB", "Sales");
  std::ranges::fill(record.TrackID.raw(), 'x');
  EXPECT_FALSE(add(record));
  EXPECT_EQ(trk_message_db(*track_)->count(), 0U);
}

TEST_F(Tracking, NamesEveryStatusAndPriority) {
  std::string names;
  for (const u16 value : std::initializer_list<u16>{0, 1, 2, 3, 4, 5, 0xFFFF}) {
    const TrackRecord record{.status = value, .priority = value};
    names +=
        format_text("%s/%s ", trk_status_name(*track_, record), trk_priority_name(*track_, record));
  }
  EXPECT_EQ(names,
            "New/Notification Open/Low Working/Normal Closed/Urgent Open/Critical "
            "Open/Notification Open/Notification ");
}

}  // namespace
}  // namespace velmora::test
