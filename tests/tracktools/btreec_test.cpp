/*
 * Drives one tree through the BtHandle functions, from creation over inserts, a removal and an
 * ordered walk to the file left behind.
 */
#include "tracktools/btreec.h"

#include <gtest/gtest.h>

#include "btree/tree_fixture.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

TEST(BtHandle, ServesATreeFromCreationToDeletion) {
  const TempDrive drive;
  BtHandle tree = bt_new();
  EXPECT_EQ(bt_status(*tree), BtStatus::kClosedOrEmpty);
  EXPECT_FALSE(bt_close(*tree));
  ASSERT_TRUE(bt_open(*tree, "tree.idx", by_first_byte, by_first_byte, 2, true, 4));
  for (const char* letter : {"b", "a", "c"}) EXPECT_EQ(bt_insert(*tree, key(letter), 0), kKeyAdded);
  EXPECT_TRUE(bt_remove(*tree, key("b")) && bt_validate(*tree));
  EXPECT_EQ(bt_count(*tree), 2U);

  BtPathHandle path = bt_path_new();
  for (const char* letter : {"a", "c", ""}) {
    // An empty key asks for the next entry and `path` keeps the place, so the walk gives a, c and
    // then nothing.
    EXPECT_EQ(until_nul(text_of(bt_lookup(*tree, {}, path.get()))), letter);
  }
  bt_path_delete(path);

  // Deletion comes first, so that the file is compared as the handle leaves it.
  bt_delete(tree);
  const TreeImage expected{.root = 1, .count = 2, .nodes = {{{"a", "c"}}}};
  EXPECT_EQ(drive.read("tree.idx"), expected.bytes());
}

}  // namespace
}  // namespace velmora::test
