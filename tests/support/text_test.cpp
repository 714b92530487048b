// Strings, formats, fields, addresses and dates: everything that needs no disk.

#include <gmock/gmock.h>

#include "support/address.h"
#include "support/date.h"
#include "support/format.h"
#include "support/strings.h"

namespace velmora::test {
namespace {

using namespace std::string_view_literals;

TEST(Strings, WordsAreCountedFrom1AcrossRunsOfDelimiters) {
  const std::string_view line = "  one ,\ttwo  ";
  std::string word = "stale";
  // Two leading spaces, the word one and three delimiters put the second word at offset 8.
  EXPECT_EQ(str_getword(line, word, " \t,", 2), 8U);
  EXPECT_EQ(word, "two");
  EXPECT_EQ(str_wordptr(line, " \t,", 1), "one ,\ttwo  ");
  for (const int n : {0, 3}) {
    EXPECT_EQ(str_getword(line, word, " \t,", n), 0U);
    EXPECT_EQ(word, "");
    EXPECT_EQ(str_wordptr(line, " \t,", n), std::nullopt);
  }
}

TEST(Strings, EditsInPlace) {
  std::string text = "o'NEIL-smith 2ND c:\\vel\\\\";
  // Both final backslashes are stripped before one is put back, so the path ends in just one.
  str_strip_trailing(str_capitalise(text), '\\');
  EXPECT_EQ(str_add_trailing(text, '\\'), "O'Neil-Smith 2nd C:\\Vel\\");

  char field[5];
  str_copy_bounded(field, "abcdefg");
  // The five bytes hold abcd and its terminator; the source and target of this shift overlap.
  str_copy_overlap(field, field + 1);
  EXPECT_STREQ(field, "bcd");
}

TEST(Strings, TheBoundedSearchReusesTailsAndNeverStepsBack) {
  // The zero byte is part of what is sought, and the tail of abc is found at 1, before the copy at
  // 4.
  EXPECT_EQ(str_find_bounded("abc\0bc\0"sv, "bc\0"sv), 1U);
  EXPECT_EQ(str_find_bounded("aab", "ab"), 1U);
  // aab does begin at offset 1, but the failed match from 0 has already used that letter and the
  // search does not go back.
  EXPECT_EQ(str_find_bounded("aaab", "aab"), std::nullopt);
}

TEST(Strings, TheSearchWithoutCaseStepsOverDoubleByteCharacters) {
  EXPECT_EQ(str_find_nocase("aaab", "AAB"), 1U);
  // Here 0x81 takes the a after it as its second byte, so the first match is at 4; 0x80 stands
  // alone and gives 1.
  EXPECT_EQ(str_find_nocase("\x81"
                            "ab ab",
                            "AB"),
            4U);
  EXPECT_EQ(str_find_nocase("\x80"
                            "ab ab",
                            "AB"),
            1U);
  EXPECT_EQ(str_find_nocase("\x81z", "\x81z"), std::nullopt);
}

TEST(Strings, DecimalNumbersStopAtTheFirstOtherCharacter) {
  const std::pair<const char*, i64> cases[] = {
      {" \t+12x3", 12}, {"-70000", -70000},
      {"x1", 0},        {"- 1", 0},
      {"", 0},          {"99999999999999999999", INT64_MAX}};
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_decimal(text), value) << text;
}

TEST(Format, FollowsPrintf) {
  // An i16 of -1 prints as FFFF, at its own width of 16 bits.
  EXPECT_EQ(format_text("%05d|%-3d|%3u|%02x|%X|%c|%%", -42, 7, le16(9), 10, i16{-1}, 'q'),
            "-0042|7  |  9|0a|FFFF|q|%");
  EXPECT_EQ(format_text("%-*s|%4.2s|%s", 4, "ab", std::string("xyz"), "a\0b"sv),
            "ab  |  xy|a\0b"sv);
  static_assert(!format_detail::fits("%s", "d") && !format_detail::fits("%d %d", "d"));
}

TEST(Records, AreTheirBytesOnDisk) {
  struct Record {
    lei16 small;
    le32 large;
    FixedText<4> name;
  };
  Record record{.small = -2, .large = 0x01020304};
  record.name = "too long";
  // The first assignment kept too and a terminator; this view points into the field that is being
  // overwritten.
  record.name = record.name.view().substr(1);
  EXPECT_EQ(text_of(bytes_of(record)), "\xFE\xFF\4\3\2\1oo\0\0"sv);
  // A name read from disk may fill all 4 bytes without a terminator.
  EXPECT_EQ(record_from<Record>(bytes_of("......full!"sv)).name.view(), "full");
}

TEST(Addresses, KeepThePartsThatTheTextLacks) {
  const std::pair<const char*, NodeAddr> cases[] = {
      {"1:249/106.3", {1, 249, 106, 3}},  {"249/106", {9, 249, 106, 9}}, {"106", {9, 9, 106, 9}},
      {"106.2", {9, 9, 106, 2}},          {".5", {9, 9, 9, 5}},          {"2:", {2, 9, 9, 9}},
      {"1::249//106.", {1, 249, 106, 0}}, {"1:abc/3", {1, 0, 3, 9}},     {"", {9, 9, 9, 9}},
  };
  for (const auto& [text, expected] : cases) {
    // The nines mark the parts that a text leaves alone.
    NodeAddr address{9, 9, 9, 9};
    addr_parse(text, address);
    EXPECT_EQ(address, expected) << text;
  }
}

// Packs a date and time the DOS way, with seconds in steps of two: 10:20:31 and 10:20:30 both give
// 0x528F.
DosStamp stamp(int year, int month, int day, int hour, int minute, int second) {
  return {static_cast<u16>((year - 1980) << 9 | month << 5 | day),
          static_cast<u16>(hour << 11 | minute << 5 | second / 2)};
}

TEST(Dates, AreReadInFourForms) {
  // An unknown month counts as January, and 32 has zeros in its low five bits, which leaves day 0.
  // Without a time the stamp is 1 January 1980.
  const std::pair<std::string, DosStamp> cases[] = {
      {" 1 Jan 95 10:20:31", stamp(1995, 1, 1, 10, 20, 30)},
      {"24 dEC 05 23:59", stamp(2005, 12, 24, 23, 59, 0)},
      {"Sun  3 Mar 1996 04:05", stamp(1996, 3, 3, 4, 5, 0)},
      {"7/31/101 1:2:4", stamp(2001, 7, 31, 1, 2, 4)},
      {"32 March 99 0:0:0", stamp(1999, 1, 0, 0, 0, 0)},
      {"2 " + std::string(5000, 'x') + " 90 1:1", stamp(1990, 1, 2, 1, 1, 0)},
      {"1 Jan 95", DosStamp{0x0021, 0}},
  };
  // The row is copied because the parser may write to the text it is given, as it does with the
  // empty one below.
  for (auto [text, expected] : cases) {
    DosStamp parsed;
    date_parse_text(text, parsed);
    EXPECT_EQ(parsed, expected) << text;
  }

  std::string empty;
  DosStamp parsed;
  date_parse_text(empty, parsed);
  EXPECT_EQ(parsed, date_empty_stamp());
  EXPECT_THAT(empty, ::testing::MatchesRegex("[0-9]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8}"));
}

TEST(Dates, AreShownExceptIn1980) {
  EXPECT_EQ(date_stamp_text(stamp(1995, 1, 1, 10, 20, 30)), " 1 Jan 95 10:20:30");
  EXPECT_EQ(date_stamp_text(stamp(2000, 12, 31, 0, 0, 0)), "31 Dec 00 00:00:00");
  EXPECT_EQ(date_stamp_text(stamp(1990, 0, 5, 0, 0, 0)), " 5 ??? 90 00:00:00");
  EXPECT_EQ(date_stamp_text(stamp(1980, 6, 6, 6, 6, 6)), "");

  DosStamp early;
  // A year before 1980 becomes 1980, with the day and month kept.
  EXPECT_EQ(date_tm_to_stamp({.tm_mday = 9, .tm_mon = 2, .tm_year = 75}, early),
            stamp(1980, 3, 9, 0, 0, 0));
}

}  // namespace
}  // namespace velmora::test
