/*
 * Checks the functions that move kludge lines between message text and control information, where
 * each kludge starts with \1 and has no line end. Further tests cover finding and removing kludges
 * by name, and applying those that complete an address.
 */
#include "msgbase/ctrl_info.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace std::string_view_literals;

TEST(CtrlInfo, SplitsKludgeLinesFromTheBodyAndMakesLinesAgain) {
  // Only kludges at the start are split off; after "Hello" they are body. Line feeds and \x8D are
  // dropped, and AREA: gains a \1 that it loses again on the way back. A zero byte ends the
  // kludges and stays in the body, so those literals need `sv` to keep what follows it.
  const struct {
    std::string_view text, ctrl, body, lines;
  } cases[] = {
      {"Hello\r\1PID: x\r", "", "Hello\r\1PID: x\r", ""},
      {"\1MSGID: 1\r\n\1PID: x\x8D\rHi", "\1MSGID: 1\1PID: x", "Hi", "\1MSGID: 1\r\1PID: x\r"},
      {"\rAREA:CHAT\r\1PID: x", "\1AREA:CHAT\1PID: x", "", "AREA:CHAT\r\1PID: x\r"},
      {"\1PID: x\0\1B"sv, "\1PID: x", "\0\1B"sv, "\1PID: x\r"},
      {"\1\rAREA", "\1", "AREA", ""},
  };
  // Bound by value, because the call cuts the kludges off the front of `text`.
  for (auto [text, ctrl, body, lines] : cases) {
    EXPECT_EQ(mapi_text_to_ctrl(text), ctrl);
    EXPECT_EQ(text, body);
    EXPECT_EQ(mapi_ctrl_to_text(ctrl), lines);
  }
}

TEST(CtrlInfo, FindsByTheFirstOccurrenceAndRemovesByPrefix) {
  CtrlInfo ctrl = "\1INTL a\1PID: no FMPT\1FMPT 7\1INTLX b";
  EXPECT_EQ(mapi_count_kludges(ctrl), 4);
  EXPECT_EQ(mapi_get_kludge(ctrl, "INTL"), "INTL a");
  // The first "FMPT" is inside the PID text, not after a \1, and the search does not go on to the
  // real one.
  EXPECT_EQ(mapi_get_kludge(ctrl, "FMPT"), std::nullopt);
  EXPECT_EQ(mapi_get_kludge("INTL a", "INTL"), std::nullopt);
  // "INTLX b" goes too, as it begins with the name.
  mapi_remove_kludge(ctrl, "INTL");
  EXPECT_EQ(ctrl, "\1PID: no FMPT\1FMPT 7");
}

TEST(CtrlInfo, AppliesAddressKludgesThatAgreeWithTheHeader) {
  // INTL names the destination first. Its zones are used only if both net/node pairs match the
  // header: 2:250/11 against node 10 leaves the kludge and both addresses alone. FMPT and TOPT
  // give the points of origin and destination.
  const struct {
    const char* ctrl;
    const char* left;
    NodeAddr origin, destination;
  } cases[] = {
      {"\1INTL 3:100/20 2:250/10\1PID\1FMPT 7\1TOPT 9", "\1PID", {2, 250, 10, 7}, {3, 100, 20, 9}},
      {"\1INTL 3:100/20 2:250/11", "\1INTL 3:100/20 2:250/11", {1, 250, 10}, {1, 100, 20}},
      {"\1INTL\1TOPT", "", {1, 250, 10}, {1, 100, 20}},
  };
  for (const auto& expected : cases) {
    CtrlInfo ctrl = expected.ctrl;
    NodeAddr origin{1, 250, 10};
    NodeAddr destination{1, 100, 20};
    mapi_apply_addr_kludges(ctrl, origin, destination);
    EXPECT_EQ(ctrl, expected.left);
    EXPECT_EQ(origin, expected.origin);
    EXPECT_EQ(destination, expected.destination);
  }
}

}  // namespace
}  // namespace velmora::test
