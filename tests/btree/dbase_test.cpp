#include <gmock/gmock.h>

#include "btree/dbase_check.h"
#include "btree/dbasec.h"
#include "btree/tree_fixture.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Records such as "a1pear": a letter and a digit, which are the keys, and four more bytes.
constexpr FieldDesc kFields[] = {
    {"Letter", 0, 1, by_first_byte, by_first_byte},
    {"Digit", 1, 1, by_first_byte, by_first_byte},
    {"Rest", 2, 4},
};

class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(open(true), 0);
    for (const char* record : {"b1pear", "a2plum", "b3lime"}) {
      ASSERT_TRUE(table_.insert(key(record)));
    }
  }

  int open(bool create) { return table_.open("fruit", kFields, create, 4); }

  std::string matches(std::vector<ConstBytes> keys = {}, std::size_t index = 0) {
    std::string found;
    PaList path;
    for (std::string record(6, '?'); db_find_in(table_, keys, &path, bytes_of(record), index);) {
      found += record + " ";
    }
    return found;
  }

  bool remove(std::vector<ConstBytes> keys) { return db_delete(table_, keys); }

  /// Closes the table and overwrites some bytes of one of its files.
  void damage(std::string_view name, std::size_t offset, std::string_view patch) {
    table_.close();
    drive_.write(name, patched(drive_.read(name), offset, patch));
  }

  const TempDrive drive_;
  DBase table_;
};

TEST_F(Table, KeepsRecordsAndKeysInTheseFiles) {
  EXPECT_EQ(open(true), kDbAlreadyOpen);
  ASSERT_TRUE(table_.close());
  EXPECT_FALSE(table_.close());
  EXPECT_THAT(drive_.list(), ElementsAre("fruit.db", "fruit.i00", "fruit.i01"));
  EXPECT_EQ(drive_.read("fruit.db"), zeros(6) + "b1peara2plumb3lime");
  const TreeImage letters{.key_size = 5,
                          .root = 1,
                          .count = 3,
                          .nodes = {{{"a" + dword(2), "b" + dword(3), "b" + dword(1)}}}};
  EXPECT_EQ(drive_.read("fruit.i00"), letters.bytes());
}

TEST_F(Table, FindsAlongTheIndexOfTheFirstKeyGiven) {
  EXPECT_EQ(matches(), "a2plum b3lime b1pear ");
  EXPECT_EQ(matches({}, 1), "b1pear a2plum b3lime ");
  EXPECT_EQ(matches({key("b")}, 1), "b3lime b1pear ");
  EXPECT_EQ(matches({{}, key("2")}), "a2plum ");
  EXPECT_EQ(matches({key("b"), key("1")}), "b1pear ");
  EXPECT_EQ(matches({key("b"), key("2")}), "");
  EXPECT_EQ(table_.status(), BtStatus::kOk);
  EXPECT_EQ(matches({}, 2), "");
}

TEST_F(Table, RemovesJustTheRecordNamedAndReusesTheLastOneFreed) {
  EXPECT_FALSE(db_insert(table_, key("b1kiwi")));
  EXPECT_EQ(table_.status(), BtStatus::kDuplicate);
  EXPECT_FALSE(remove({}));
  EXPECT_FALSE(remove({key("z")}));

  EXPECT_TRUE(remove({{}, key("1")}));
  EXPECT_TRUE(remove({{}, {}}));
  EXPECT_EQ(matches() + matches({}, 1), "b3lime b3lime ");
  EXPECT_EQ(drive_.read("fruit.db"), field(dword(2), 6) + zeros(6) + field(dword(1), 6) + "b3lime");

  for (const char* record : {"c4date", "d5kiwi", "e6sloe"}) EXPECT_TRUE(table_.insert(key(record)));
  EXPECT_EQ(drive_.read("fruit.db"), zeros(6) + "d5kiwic4dateb3limee6sloe");
  EXPECT_EQ(db_count(table_), 4U);
}

TEST_F(Table, AnUpdateThatIsRefusedPutsTheStoredRecordBack) {
  EXPECT_TRUE(db_update(table_, key("a2????"), key("a2sloe")));
  EXPECT_FALSE(db_update(table_, key("z9????"), key("z9sloe")));
  EXPECT_FALSE(db_update(table_, key("a2????"), key("b3sloe")));
  EXPECT_EQ(table_.status(), BtStatus::kDuplicate);
  EXPECT_EQ(matches({}, 1), "b1pear a2sloe b3lime ");
  EXPECT_EQ(drive_.read("fruit.db"), zeros(6) + "b1peara2sloeb3lime");
}

TEST_F(Table, TheLockNestsShutsOthersOutAndBringsInTheirChanges) {
  DBase other;
  ASSERT_EQ(other.open("fruit", kFields, false, 4), 0);
  ASSERT_TRUE(db_lock(table_) && db_lock(table_) && remove({key("a")}) && db_unlock(table_));
  EXPECT_FALSE(other.lock());
  EXPECT_FALSE(other.insert(key("z9sloe")));
  EXPECT_EQ(dword_at(drive_.read("fruit.db"), 0), 0U);

  EXPECT_TRUE(db_unlock(table_));
  EXPECT_FALSE(db_unlock(table_));
  ASSERT_TRUE(other.lock());
  EXPECT_EQ(other.new_record(), 2U);
}

TEST_F(Table, MakesAMissingFileOnlyWhileThatHidesNothing) {
  ASSERT_TRUE(table_.close());
  for (const auto& [name, code] :
       {std::pair{"fruit.i01", -4}, {"fruit.i00", -3}, {"fruit.db", -2}}) {
    const std::string content = drive_.read(name);
    drive_.remove(name);
    EXPECT_EQ(open(true), code);
    EXPECT_FALSE(drive_.exists(name));
    drive_.write(name, content);

    const File rival(name, kOpenReadOnly, kShareDenyReadWrite);
    EXPECT_TRUE(rival) << "the failed open has left it open";
    EXPECT_EQ(open(true), code);
    EXPECT_EQ(drive_.read(name), content);
  }

  ASSERT_EQ(open(false), 0);
  while (remove({{}, {}})) {
  }
  ASSERT_TRUE(table_.close());
  drive_.remove("fruit.i01");
  EXPECT_EQ(open(false), -4);
  EXPECT_EQ(open(true), 0);
}

TEST_F(Table, RefusesAnIndexWithKeysOfAnotherSize) {
  damage("fruit.i01", 10, word(4));
  EXPECT_EQ(open(true), -4);
}

TEST_F(Table, AFreeListThatLoopsHandsOutNothing) {
  ASSERT_TRUE(remove({key("a")}));
  damage("fruit.db", 12, dword(2));
  ASSERT_EQ(open(false), 0);
  EXPECT_FALSE(table_.insert(key("c4date")));
  EXPECT_EQ(table_.status(), BtStatus::kReadFailed);
}

TEST_F(Table, AChangeThatASecondIndexFailsIsTakenBack) {
  damage("fruit.i01", 0, dword(99));
  ASSERT_EQ(open(false), 0);
  EXPECT_FALSE(table_.insert(key("c4date")));
  EXPECT_FALSE(remove({key("a")}));
  EXPECT_EQ(table_.status(), BtStatus::kReadFailed);
  EXPECT_EQ(matches(), "a2plum b3lime b1pear ");
  EXPECT_EQ(table_.count(), 3U);
}

TEST_F(Table, AWalkTellsARecordThatCannotBeReadFromItsEnd) {
  ASSERT_TRUE(table_.close());
  drive_.write("fruit.db", drive_.read("fruit.db").substr(0, 23));
  ASSERT_EQ(open(false), 0);
  EXPECT_EQ(matches(), "a2plum ");
  EXPECT_EQ(table_.status(), BtStatus::kReadFailed);
}

TEST_F(Table, TheCheckNamesEachKeyAndRecordThatDisagree) {
  const auto letters = [](std::vector<std::string> keys, u32 count = 3) {
    return TreeImage{.key_size = 5, .root = 1, .count = count, .nodes = {{std::move(keys)}}}
        .bytes();
  };
  const std::string a2 = "a" + dword(2);
  const std::string b3 = "b" + dword(3);
  const std::string records = zeros(6) + "b1peara2plumb3lime";
  const struct {
    std::string name;
    std::string content;
    std::string findings;
  } cases[] = {
      {"fruit.i00", letters({a2, b3, "b" + dword(9)}),
       "Error!  The index of Letter names record 9, which is not in use!\n"
       "Error!  Record 1 (\"b\") is not in the index of Letter!\n"},
      {"fruit.i00", letters({a2, b3, b3}),
       "Error!  The index of Letter names record 3 twice!\n"
       "Error!  Record 1 (\"b\") is not in the index of Letter!\n"},
      {"fruit.i00", letters({a2, b3, "c" + dword(1)}),
       "Error!  The index of Letter holds \"c\" for record 1, which holds \"b\"!\n"},
      {"fruit.i00", letters({a2, b3, "b" + dword(1)}, 2),
       "Error!  The index of Letter counts 2 keys, but holds 3!\n"},
      {"fruit.i00", letters({a2, b3}, 2),
       "Error!  Record 1 (\"b\") is not in the index of Letter!\n"},
      // Record 1 is freed, but both indexes still name it.
      {"fruit.db", patched(patched(records, 0, dword(1)), 6, dword(0)),
       "Error!  The index of Letter names record 1, which is not in use!\n"
       "Error!  The index of Digit names record 1, which is not in use!\n"},
      // The write of record 1 never reached the disk.
      {"fruit.db", patched(records, 6, zeros(6)),
       "Error!  The index of Letter names record 1, which is not in use!\n"
       "Error!  The index of Digit names record 1, which is not in use!\n"},
      {"fruit.db", patched(records, 0, dword(7)), "Error!  The list of free records is broken!\n"},
  };
  ASSERT_TRUE(table_.close());
  for (const auto& [name, content, findings] : cases) {
    SCOPED_TRACE(findings);
    const std::string sound = drive_.read(name);
    drive_.write(name, content);
    ASSERT_EQ(open(false), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(check_table(table_, Findings::kPrinted));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), findings);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(check_table(table_, Findings::kFirstOnly));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(table_.close());
    drive_.write(name, sound);
  }
  ASSERT_EQ(open(false), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(check_table(table_, Findings::kPrinted) && check_table(table_, Findings::kFirstOnly));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(Table, ARecordOfZerosIsFreeRoomAndNeverARecord) {
  // What a run killed before it wrote its first record leaves: room that it took for two.
  ASSERT_TRUE(table_.close());
  drive_.write("fruit.db", drive_.read("fruit.db") + zeros(12));
  ASSERT_EQ(open(false), 0);
  EXPECT_EQ(table_.records_in_use(), std::vector<bool>({false, true, true, true, false, false}));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(check_table(table_, Findings::kPrinted));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  EXPECT_FALSE(table_.insert(key(zeros(6))));
  EXPECT_EQ(table_.status(), BtStatus::kOk);
  ASSERT_TRUE(table_.insert(key("c4date")));
  EXPECT_EQ(matches(), "a2plum b3lime b1pear c4date ");
  ASSERT_TRUE(table_.close());
  EXPECT_EQ(drive_.read("fruit.db"), zeros(6) + "b1peara2plumb3lime" + zeros(12) + "c4date");
}

TEST(DbHandle, ComesFromAGoodOpenAndOutlivesAFailedClose) {
  const TempDrive drive;
  EXPECT_EQ(DBase().open("fruit", std::span(kFields).subspan(2), true, 4), kDbNoKeyField);
  EXPECT_EQ(db_open("fruit", kFields, false, 4), nullptr);
  EXPECT_THAT(drive.list(), IsEmpty());

  DbHandle table = db_open("fruit", kFields, true, 4);
  EXPECT_TRUE(table && db_close(table) && !table);

  table = db_open("fruit", kFields, false, 4);
  ASSERT_TRUE(db_insert(*table, key("a2plum")));
  const FileSizeLimit full_disk(12);
  EXPECT_FALSE(db_insert(*table, key("b1pear")));
  EXPECT_EQ(table->status(), BtStatus::kWriteFailed);
  EXPECT_FALSE(db_close(table));
  EXPECT_NE(table, nullptr);
  EXPECT_TRUE(File("fruit.db", kOpenReadOnly, kShareDenyReadWrite));
}

}  // namespace
}  // namespace velmora::test
