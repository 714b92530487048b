#include <gmock/gmock.h>

#include "harness/bytes.h"
#include "suite/example_board.h"

namespace velmora::test {
namespace {

using ::testing::ContainsRegex;
using ::testing::Not;

// GRALT and the others report some mistakes without failing, so the statuses alone prove too
// little.
TEST(Example, SetsUpABoardWithoutComplaintAndEachProgramHasItsEffect) {
  const ExampleBoard board;
  // The directories of a new board are missing, of course.
  EXPECT_THAT(board.setup_output(), Not(ContainsRegex("Error|Unknown|Invalid|Warning[^!]|\a")));

  const auto scanned = [](int number, const char* to) {
    return word(static_cast<std::uint64_t>(number)) + word(0x0100) + field(to, 36);
  };
  EXPECT_EQ(board.read("vel/msg/lobby/scanfile.dat"),
            word(3) + word(3) + scanned(2, "Ida Marsh") + scanned(3, "Una Teal"));
  EXPECT_EQ(board.read("vel/msg/birds/scanfile.dat"), word(1) + word(2) + scanned(2, "Tom Plover"));
  EXPECT_EQ(word_at(board.read("vel/user.bbs"), 2 * 460 + 108), 4U);
  EXPECT_EQ(board.read("vel/trkown.dbf"), "\"IDA\",\"Marsh, Ida\"\r\n");
  EXPECT_EQ(board.read("copy/trkmsg.db").size(), (1 + 40) * 101U);
  EXPECT_EQ(dword_at(board.read("vel/msg/help.vtl"), 4 * 4), 2U);
  EXPECT_EQ(dword_at(board.read("vel/bbstat01.bbs"), 1), 1000U);
}

}  // namespace
}  // namespace velmora::test
