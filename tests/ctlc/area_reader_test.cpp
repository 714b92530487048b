/*
 * Builds message and file area data files byte by byte on a temporary drive and checks what the
 * area reader makes of them. Records are made one at a time and joined into a ring by back links;
 * the fixture then opens the file, starts a search on it and collects the names that repeated
 * steps give. Damage is done by overwriting single fields of a sound file, so the expected results
 * depend on the byte offsets used here.
 */
#include "ctlc/area_reader.h"

#include <gmock/gmock.h>

#include "dos/ascii.h"
#include "harness/bytes.h"
#include "harness/temp_drive.h"
#include "msgbase/name_hash.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::size_t kBackLinkAt = 56;

/// A message area that has only a name, with `extra` more bytes in its record.
std::string msg_area(std::string_view name, u16 attr = 0, std::size_t extra = 0) {
  const std::string heap = heap_of({name});
  // The record's length is at offset 0, the override count at 2, the heap's size at 4 and the
  // name's offset at 8. That offset is 1 because the heap begins with an empty string. The name
  // "B" gives 66 + 3 = 69 bytes.
  const std::string start = words({66 + extra, 0, heap.size(), 0, 1});
  return patched(field(start, 66), 24, word(attr)) + std::string(extra, 'x') + heap;
}

/// A data file of message areas, linked into a ring.
std::string ring(const std::vector<std::string>& areas) {
  std::string file = dword(0x1A49023F);
  std::size_t previous = 0;
  for (const std::string& area : areas) {
    file += patched(area, kBackLinkAt, dword(previous));
    previous = area.size();
  }
  // A back link is the distance back to the record before. The first area has none before it, so
  // its link is negative and leads forwards to the last: with areas at 4, 73 and 142 it is 4 - 142
  // = -138.
  return patched(file, 4 + kBackLinkAt, dword(4 - (file.size() - previous)));
}

std::string index_entry(std::string_view name, std::size_t offset) {
  // Only 15 characters of the name fit, so the hash of the whole name has to tell longer names
  // apart.
  return field(name.substr(0, 15), 16) + dword(vt_name_hash(name)) + dword(offset);
}

class AreaReader : public ::testing::Test {
 protected:
  using Step = int (*)(AreaSearch&, MsgArea&, bool);
  static constexpr Step kNext = area_find_next;
  static constexpr Step kPrior = area_find_prior;

  void open(std::string_view data, std::string_view name = "", unsigned flags = 0) {
    // The search was made from the old file, so it is closed before that file is replaced.
    area_find_close(search);
    drive.write("marea.dat", data);
    file = area_open("C:\\MAREA", AreaKind::kMessage);
    ASSERT_TRUE(file);
    search = area_find_open(*file, name, flags);
    area_free_msg(area);
  }

  /// The names that the steps give until one fails, or `most` of them.
  std::vector<std::string> walk(Step step, bool wrap, std::size_t most = 20) {
    std::vector<std::string> names;
    while (names.size() < most && step(*search, area, wrap) == 0) names.emplace_back(area.name());
    return names;
  }

  const std::string board = ring({msg_area("Local"), msg_area("Net", 0x4000),
                                  msg_area("Net.Mail", 0, 7), msg_area("", 0x8000), msg_area("Z")});
  TempDrive drive;
  std::unique_ptr<AreaFile> file;
  std::unique_ptr<AreaSearch> search;
  MsgArea area;
};

TEST_F(AreaReader, WalksForwardsAndWrapsOnce) {
  open(board);
  EXPECT_THAT(walk(kNext, false), ElementsAre("Local", "Net.Mail", "Z"));
  EXPECT_FALSE(search->damaged);
  EXPECT_THAT(area.heap, IsEmpty());

  area_find_rewind(*search);
  EXPECT_THAT(walk(kNext, true), ElementsAre("Local", "Net.Mail", "Z", "Local", "Net.Mail", "Z"));

  area_find_rewind(*search);
  area_find_set(search.get(), "", kAreaFindDivisions);
  EXPECT_THAT(walk(kNext, false), ElementsAre("Local", "Net", "Net.Mail", "", "Z"));
}

TEST_F(AreaReader, WalksBackwardsThroughTheRing) {
  open(board);
  EXPECT_THAT(walk(kPrior, false), IsEmpty());
  EXPECT_THAT(walk(kPrior, true), ElementsAre("Local"));

  area_find_rewind(*search);
  walk(kNext, false, 2);
  // Going back from Net.Mail, the walk may wrap once: it passes Local, comes round by Z, and ends
  // when it reaches Local again.
  EXPECT_THAT(walk(kPrior, true), ElementsAre("Local", "Z", "Net.Mail", "Local"));
  EXPECT_FALSE(search->damaged);
}

TEST_F(AreaReader, FindsEveryAreaOfANameWithOrWithoutTheIndex) {
  const std::string name = "Twenty.Characters.Up";
  const std::string first = msg_area("A");
  const std::string data = ring({first, msg_area(name, 0x0010), msg_area(name, 0x0020)});
  open(data, to_lower(name));
  EXPECT_THAT(walk(kNext, false), ElementsAre(name, name));

  // With the first record ruined, only the index can lead there.
  drive.write("marea.idx", index_entry("A", 4) + index_entry(name, 4 + first.size()));
  // The index has an entry for just the first of the two areas; the second is found by going on
  // from there.
  open(patched(data, 4, word(1)), to_upper(name));
  EXPECT_THAT(walk(kNext, false), ElementsAre(name, name));
  ASSERT_TRUE(area_read_msg_by_name(*file, name, area));
  EXPECT_EQ(area.record.attr, 0x0010);
  // These 15 characters equal the shortened text in the index, but their hash differs.
  EXPECT_FALSE(area_read_msg_by_name(*file, name.substr(0, 15), area));
}

TEST_F(AreaReader, ReadsAFileAreaWithItsOverridesAndRefusesTheOtherKind) {
  const std::string heap = heap_of({"Games", "file", "10"});
  // The record gives its own length as 0 and is still read as 64 bytes. In the heap "file" is at 7
  // and "10" at 12, the last two words of the override.
  const std::string unsized = words({0, 1, heap.size(), 0, 0, 1});
  drive.write("farea.dat", dword(0x1A01953A) + field(unsized, 64) + word(505) + "D" + byte(0) +
                               word(12) + word(7) + heap);
  EXPECT_FALSE(area_open("farea", AreaKind::kMessage));
  EXPECT_FALSE(area_open("missing", AreaKind::kFile));

  file = area_open("farea", AreaKind::kFile);
  FileArea games;
  ASSERT_TRUE(file && area_read_file_by_name(*file, "GAMES", games));
  ASSERT_EQ(games.overrides.size(), 1U);
  EXPECT_EQ(games.overrides[0].command, 505);
  EXPECT_EQ(games.text(games.overrides[0].o_acs), "10");
  EXPECT_EQ(games.text(games.overrides[0].o_menu_name), "file");
}

TEST_F(AreaReader, StopsAtADamagedAreaAndSaysSo) {
  const std::string sound = msg_area("B");
  // One override is announced, but only 4 of its 8 bytes are put in. The case that uses this adds
  // the rest, with a menu name at 900 in a 3-byte heap.
  const std::string with_override = patched(sound, 2, word(1)).insert(66, word(405) + word(0));
  const std::pair<const char*, std::string> cases[] = {
      {"offset just past the heap", patched(sound, 60, word(3))},
      {"no terminator", patched(sound, 68, "x")},
      {"no heap", patched(sound, 4, word(0))},
      {"override outside the heap", std::string(with_override).insert(70, word(0) + word(900))},
      {"record too short", patched(sound, 0, word(65))},
      {"record past the end", patched(sound, 0, word(60000))},
      {"cut in the record", sound.substr(0, 65)},
      {"cut in the heap", sound.substr(0, 68)},
  };
  for (const auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    open(ring({msg_area("A"), damaged}));
    EXPECT_THAT(walk(kNext, false), ElementsAre("A"));
    EXPECT_TRUE(search->damaged);
  }
}

TEST_F(AreaReader, BackLinksThatLoopEndTheWalk) {
  const std::string data = ring({msg_area("A"), msg_area("B"), msg_area("C")});  // 69 bytes each
  // B starts at 73. A link of 0 leads to B itself, -69 leads on to C at 142, whose own link
  // returns to B, 70 leads to offset 3, ahead of the first area, and the last leads far past the
  // end.
  for (const i64 link : {0, -69, 70, -0x7FFFFFFF}) {
    SCOPED_TRACE(link);
    open(patched(data, 4 + 69 + kBackLinkAt, dword(static_cast<u64>(link))));
    walk(kNext, false, 3);
    area_find_set(search.get(), "nowhere", 0);
    EXPECT_THAT(walk(kPrior, true), IsEmpty());
    EXPECT_TRUE(search->damaged);
  }
}

}  // namespace
}  // namespace velmora::test
