/*
 * Checks the skip list against std::set over 5000 pseudo-random steps, then the rise and fall of
 * its levels. The list hands back the addresses of the elements given to it, so `keys` must stay
 * in place while the list uses them.
 */
#include "support/skiplist.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace velmora::test {
namespace {

int compare(const int& a, const int& b) { return a - b; }

TEST(SkipList, AgreesWithASet) {
  std::vector<int> keys(200);
  std::iota(keys.begin(), keys.end(), 0);
  const auto list = skip_create<int>(16, 8, compare);
  std::set<int> model;
  std::mt19937 random(1);
  for (int step = 0; step < 5000; ++step) {
    int& key = keys[random() % keys.size()];
    // An equal key at another address: a lookup must match by value yet return the stored element.
    int twin = key;
    ASSERT_EQ(skip_find(*list, twin), model.contains(key) ? &key : nullptr);
    if (random() % 3 == 0) {
      ASSERT_EQ(skip_remove(*list, twin), model.erase(key) == 1 ? 0 : -3);
    } else {
      bool duplicate = false;
      ASSERT_EQ(skip_insert(*list, model.contains(key) ? twin : key, &duplicate), &key);
      ASSERT_EQ(duplicate, !model.insert(key).second);
    }
  }
  std::vector<int> walked;
  for (const int* key = skip_first(*list); key != nullptr; key = skip_next(*list)) {
    walked.push_back(*key);
  }
  EXPECT_EQ(walked, std::vector<int>(model.begin(), model.end()));
  EXPECT_EQ(skip_next(*list), nullptr);
}

TEST(SkipList, RisesOneLevelAtATimeUpToItsCapAndFallsBack) {
  const auto list = skip_create<int>(3, 3, compare);
  int keys[] = {1, 2, 3};
  for (int& key : keys) {
    skip_insert(*list, key);
    // Keys 1, 2 and 3 give the top levels 1, 2 and 2.
    EXPECT_EQ(list->top_level, std::min(key, 2));
  }
  for (const int key : {2, 3}) skip_remove(*list, key);
  EXPECT_EQ(list->top_level, 1U);
}

}  // namespace
}  // namespace velmora::test
