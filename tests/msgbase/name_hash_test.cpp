#include "msgbase/name_hash.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(NameHash, GivesTheValuesThatTheBoardStores) {
  const std::pair<const char*, u32> cases[] = {
      {"", 0},
      {"All", 0x682C},
      {"ALL", 0x682C},
      {"\xE9", 0x7FFFFFF9},  // -23, with 0xF0 folded in
      {"\xC9", 0x7FFFFFF9},  // -55: the fold covers the difference
      {"A\xE9", 0x5F9},
      {"A\xC9", 0x5D9},  // no case above ASCII
      {"abcdefghij", 0x1ABEFEFA},
  };
  for (const auto& [name, hash] : cases) EXPECT_EQ(vt_name_hash(name), hash) << name;
}

}  // namespace
}  // namespace velmora::test
