#include "users/user_file.h"

#include <gmock/gmock.h>

#include "harness/process.h"
#include "users/user_bytes.h"

namespace velmora::test {
namespace {

UserRecord record_of(const std::string& bytes) { return record_from<UserRecord>(bytes_of(bytes)); }

class UserFileTest : public ::testing::Test {
 protected:
  void open(std::string_view records) {
    write_pair(drive, records);
    db = usr_open("user", 0);
    ASSERT_TRUE(db);
  }

  const TempDrive drive;
  std::unique_ptr<UserDb> db;
  UserRecord found;
};

TEST_F(UserFileTest, OpensAsTheFlagsSayAndMakesAMissingIndex) {
  EXPECT_FALSE(usr_open("user", 0));
  EXPECT_THAT(drive.list(), ::testing::IsEmpty());

  drive.write("user.bbs", user("Ab", "") + user("c", "AB"));
  EXPECT_TRUE(usr_open("C:\\USER", 0));
  EXPECT_EQ(drive.read("user.idx"), dword(0x672) + dword(0) + dword(0x63) + dword(0x672));

  EXPECT_EQ(usr_count(usr_open("user", kOpenCreate).get()), 2);
  EXPECT_TRUE(usr_open("user", kOpenCreate | kOpenTruncate));
  expect_pair(drive, "");

  drive.make_read_only("user.idx");
  EXPECT_FALSE(usr_open("user", 0));
}

TEST_F(UserFileTest, RefusesNullAndForeignHandles) {
  open(user("Ann", ""));
  std::unique_ptr<UserDbFind> walk = usr_find_open(db.get(), kAnyUser, kAnyUser);
  EXPECT_TRUE(usr_find_close(walk));
  EXPECT_FALSE(usr_find_close(walk));
  EXPECT_FALSE(usr_find_next(walk.get(), kAnyUser, kAnyUser));

  db->id = 0;
  for (UserDb* bad : {db.get(), static_cast<UserDb*>(nullptr)}) {
    EXPECT_EQ(usr_count(bad), -1);
    EXPECT_FALSE(usr_find(bad, "Ann", kAnyUser, found));
    EXPECT_FALSE(usr_find_open(bad, kAnyUser, kAnyUser));
  }
  EXPECT_FALSE(usr_close(db));
}

TEST_F(UserFileTest, FindsTheFirstRecordThatMatchesEveryKeyGiven) {
  ASSERT_EQ(vt_name_hash("aq"), vt_name_hash("ba"));
  open(user("aq", "Fox", '0') + user("ba", "Owl", '1') + user("BA", "fox", '2') +
       user("", "Elk", '3') + user("Dee", "", '4'));
  const struct {
    UserKey name;
    UserKey alias;
    char filler;
  } cases[] = {
      {"Ba", kAnyUser, '1'}, {kAnyUser, "FOX", '0'},    {"ba", "Fox", '2'}, {"", kAnyUser, '3'},
      {kAnyUser, "", '4'},   {kAnyUser, kAnyUser, '0'}, {"aq", "Owl", '-'}, {"Fox", kAnyUser, '-'},
  };
  for (const auto& [name, alias, filler] : cases) {
    EXPECT_EQ(usr_find(db.get(), name, alias, found) ? found.city.view()[0] : '-', filler);
    EXPECT_FALSE(db->failed);
  }
}

TEST_F(UserFileTest, WalksEveryRecordInOrder) {
  open("");
  EXPECT_FALSE(usr_find_open(db.get(), kAnyUser, kAnyUser));

  open(numbered_users(20) + "part");
  const std::unique_ptr<UserDbFind> walk = usr_find_open(db.get(), kAnyUser, kAnyUser);
  std::string seen;
  do {
    seen += text_of(bytes_of(walk->record));
  } while (usr_find_next(walk.get(), kAnyUser, kAnyUser));
  EXPECT_EQ(seen, numbered_users(20));
  EXPECT_EQ(walk->current, 20);
  EXPECT_FALSE(db->failed);
}

TEST_F(UserFileTest, WalksTheMatchesAcrossChunksOfTheIndex) {
  open(numbered_users(511) + user("ba", "") + user("Ba", "") + user("aq", "") +
       numbered_users(600) + user("BA", ""));
  const std::unique_ptr<UserDbFind> walk = usr_find_open(db.get(), "ba", kAnyUser);
  std::vector<i32> numbers;
  do {
    numbers.push_back(walk->current);
  } while (usr_find_next(walk.get(), walk->record.name.view(), kAnyUser));
  EXPECT_THAT(numbers, ::testing::ElementsAre(511, 512, 1114));
  EXPECT_EQ(walk->current, 1114);
}

TEST_F(UserFileTest, RebuildsTheIndexOnlyWhenItsCountIsWrong) {
  const std::string records = numbered_users(3);
  const std::string good = index_of(records);
  open(records);
  for (const auto& [before, after] :
       {std::pair{good.substr(0, 8), good}, {zeros(32), good}, {good + "odd", good + "odd"}}) {
    drive.write("user.idx", before);
    EXPECT_TRUE(usr_find(db.get(), "user2", kAnyUser, found));
    EXPECT_EQ(drive.read("user.idx"), after);
  }
}

TEST_F(UserFileTest, UpdatesTheFirstMatchOrTheRecordOfANumber) {
  open(user("Ann", "A", '0') + user("Ann", "A", '1') + user("Ann", "A", '2'));
  EXPECT_TRUE(usr_update(*db, "ann", "a", record_of(user("Bob", "B"))));
  EXPECT_TRUE(usr_update_at(*db, 2, record_of(user("Cy", "C"))));
  EXPECT_FALSE(usr_update(*db, "Ann", "B", found));
  EXPECT_FALSE(usr_update_at(*db, 3, found));
  EXPECT_FALSE(usr_update_at(*db, -1, found));
  EXPECT_TRUE(usr_close(db));
  expect_pair(drive, user("Bob", "B") + user("Ann", "A", '1') + user("Cy", "C"));
}

TEST_F(UserFileTest, AppendsOverAPartRecordAndAfterAShortIndex) {
  open(numbered_users(3) + "p");
  drive.write("user.idx", index_of(numbered_users(1)));
  EXPECT_TRUE(usr_create(*db, record_of(user("USER1", "")), false));
  EXPECT_FALSE(usr_create(*db, record_of(user("USER2", "Other")), true));
  EXPECT_TRUE(usr_create(*db, record_of(user("Ann", "user0")), true));
  expect_pair(drive, numbered_users(3) + user("USER1", "") + user("Ann", "user0"));
}

TEST_F(UserFileTest, AFullDiskFailsEveryWriteAndSpoilsNoRecord) {
  const std::string records = numbered_users(3);
  open(records);
  const UserRecord ann = record_of(user("Ann", "A", 'a'));
  {
    const FileSizeLimit inside_the_last_record(2 * kUserSize + 50);
    EXPECT_FALSE(usr_update_at(*db, 2, ann));
    EXPECT_FALSE(usr_create(*db, ann, false));
  }
  expect_pair(drive, records);

  drive.write("user.idx", "");
  {
    const FileSizeLimit inside_the_index(12);
    EXPECT_FALSE(usr_find(db.get(), "user2", kAnyUser, found));
    EXPECT_TRUE(db->failed);
  }
  EXPECT_TRUE(usr_create(*db, ann, true));
  expect_pair(drive, records + user("Ann", "A", 'a'));
}

TEST_F(UserFileTest, ARecordThatCannotBeReadIsNotTakenForAbsent) {
  open(numbered_users(2));
  File other("user.bbs", kOpenReadWrite);
  ASSERT_TRUE(other.lock(kUserSize, 1));

  EXPECT_FALSE(usr_find_open(db.get(), kAnyUser, kAnyUser));
  EXPECT_TRUE(db->failed);
  EXPECT_FALSE(usr_create(*db, record_of(user("user1", "")), true));
  expect_pair(drive, numbered_users(2));
}

}  // namespace
}  // namespace velmora::test
