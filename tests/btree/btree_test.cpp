/*
 * Tests the B-tree index by the bytes it leaves in its file as much as by its answers. A
 * `TreeImage` spells out a file node by node; tests write its bytes, work on the tree through
 * `BTree`, and compare. Others plant damage, loops or a full disk and expect a reported failure.
 * The random test runs long mixes of inserts and removals beside a `std::set`, then has `Auditor`
 * parse the closed file on its own, so that a fault in the tree's own walking or checking cannot
 * hide.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>

#include "btree/tree_fixture.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

/// (a c) m (p x)
const TreeImage kTwoLeaves{
    .root = 3, .count = 5, .nodes = {{{"a", "c"}}, {{"p", "x"}}, {{"m"}, {1, 2}}}};

/// "+a" inserts a key and "-a" removes it.
void change(BTree& tree, std::string_view steps) {
  for (; !steps.empty(); steps.remove_prefix(2)) {
    const ConstBytes letter = key(steps.substr(1, 1));
    EXPECT_TRUE(steps[0] == '+' ? tree.insert(letter, kInsertUnique) != 0 : tree.remove(letter))
        << steps;
  }
}

TEST(BTree, EachChangeLeavesExactlyTheseBytes) {
  const TreeImage empty8{.order = 8};
  // Each node has one key, the least that order 4 allows, so removing "a" cannot borrow. Node 2
  // joins node 1, then node 6 joins node 3, and root 7 is left without a key. They are freed in
  // that order, each pointing to the one before, hence the free list 7, 6, 2.
  const TreeImage three_levels{
      .root = 7,
      .count = 7,
      .nodes = {
          {{"a"}}, {{"c"}}, {{"b"}, {1, 2}}, {{"e"}}, {{"g"}}, {{"f"}, {4, 5}}, {{"d"}, {3, 6}}}};
  const auto order8 = [](u32 count, std::vector<NodeImage> nodes) {
    return TreeImage{.order = 8, .root = 3, .count = count, .nodes = std::move(nodes)};
  };
  // Nodes are numbered from 1 in the order of the list, and an image without an order has order 4.
  // A node with one key too many splits around key (order - 1) / 2, counted from 0: at order 8,
  // "d" of a to h goes up, leaving three keys on the left and four on the right. A borrow moves
  // half of the difference, rounded down: with 7 and 2 keys two cross over, with 5 and 2 one does.
  const struct {
    const char* what;
    TreeImage before;
    const char* steps;
    TreeImage after;
  } cases[] = {
      {"full leaf", {}, "+c+a+b", {.root = 1, .count = 3, .nodes = {{{"a", "b", "c"}}}}},
      {"split at order 4",
       {},
       "+a+b+c+d",
       {.root = 3, .count = 4, .nodes = {{{"a"}}, {{"c", "d"}}, {{"b"}, {1, 2}}}}},
      {"split at an odd order",
       {.order = 5},
       "+e+d+c+b+a",
       {.order = 5, .root = 3, .count = 5, .nodes = {{{"a", "b"}}, {{"d", "e"}}, {{"c"}, {1, 2}}}}},
      {"split at order 8", empty8, "+a+b+c+d+e+f+g+h",
       order8(8, {{{"a", "b", "c"}}, {{"e", "f", "g", "h"}}, {{"d"}, {1, 2}}})},
      {"split that reaches the root",
       {},
       "+a+b+c+d+e+f+g+h+i+j",
       {.root = 8,
        .count = 10,
        .nodes = {{{"a"}},
                  {{"c"}},
                  {{"b"}, {1, 2}},
                  {{"e"}},
                  {{"g"}},
                  {{"i", "j"}},
                  {{"f", "h"}, {4, 5, 6}},
                  {{"d"}, {3, 7}}}}},
      {"last key", {}, "+a-a", {.free_head = 1, .nodes = {{.free = true}}}},
      {"reused root", {}, "+a-a+b", {.root = 1, .count = 1, .nodes = {{{"b"}}}}},
      {"inner key",
       kTwoLeaves,
       "-m",
       {.root = 3, .count = 4, .nodes = {{{"a", "c"}}, {{"x"}}, {{"p"}, {1, 2}}}}},
      {"borrow from the left",
       order8(11, {{{"a", "b", "c", "d", "e", "f", "g"}}, {{"i", "j", "k"}}, {{"h"}, {1, 2}}}),
       "-k", order8(10, {{{"a", "b", "c", "d", "e"}}, {{"g", "h", "i", "j"}}, {{"f"}, {1, 2}}})},
      {"borrow from the right",
       order8(9, {{{"a", "b", "c"}}, {{"e", "f", "g", "h", "i"}}, {{"d"}, {1, 2}}}), "-a",
       order8(8, {{{"b", "c", "d"}}, {{"f", "g", "h", "i"}}, {{"e"}, {1, 2}}})},
      {"merge to the left although the right could lend",
       {.root = 4, .count = 6, .nodes = {{{"a"}}, {{"c"}}, {{"e", "f"}}, {{"b", "d"}, {1, 2, 3}}}},
       "-c",
       {.root = 4,
        .free_head = 2,
        .count = 5,
        .nodes = {{{"a", "b"}}, {.free = true}, {{"e", "f"}}, {{"d"}, {1, 3}}}}},
      {"merges that lower the tree; freed nodes keep their keys",
       three_levels,
       "-a",
       {.root = 3,
        .free_head = 7,
        .count = 6,
        .nodes = {{{"b", "c"}},
                  {{"c"}, {}, true, 0},
                  {{"d", "f"}, {1, 4, 5}},
                  {{"e"}},
                  {{"g"}},
                  {{"f"}, {}, true, 2},
                  {{}, {}, true, 6}}}},
  };
  const TempDrive drive;
  for (const auto& [what, before, steps, after] : cases) {
    drive.write("tree.idx", before.bytes());
    BTree tree;
    // The order of 32 asked for here has no effect on a file that exists; its header decides, as
    // the expected bytes show.
    ASSERT_TRUE(open_letters(tree, false, 32));
    change(tree, steps);
    EXPECT_TRUE(tree.close());
    EXPECT_EQ(drive.read("tree.idx"), after.bytes()) << what;
  }
}

TEST(BTree, CreatesOnlyAFileThatIsMissing) {
  const TempDrive drive;
  BTree tree;
  EXPECT_FALSE(open_letters(tree));
  EXPECT_FALSE(open_letters(tree, true, 3));
  EXPECT_EQ(tree.status(), BtStatus::kClosedOrEmpty);
  EXPECT_FALSE(drive.exists("tree.idx"));

  ASSERT_TRUE(open_letters(tree, true));
  EXPECT_FALSE(open_letters(tree, true));
  EXPECT_EQ(drive.read("tree.idx"), TreeImage{}.bytes());
  EXPECT_EQ(walk(tree), "");
  EXPECT_EQ(tree.status(), BtStatus::kClosedOrEmpty);
  EXPECT_TRUE(tree.close());

  drive.write("tree.idx", kTwoLeaves.bytes());
  // The file exists but cannot be opened, which must not be taken for missing, or creating would
  // wipe it.
  const File rival("tree.idx", kOpenReadOnly, kShareDenyReadWrite);
  EXPECT_FALSE(open_letters(tree, true));
  EXPECT_EQ(drive.read("tree.idx"), kTwoLeaves.bytes());
}

TEST(BTree, AnEqualKeyIsRefusedReplacedOrPutInFront) {
  const TempDrive drive;
  drive.write("tree.idx", kTwoLeaves.bytes());
  BTree tree;
  ASSERT_TRUE(open_letters(tree));
  EXPECT_EQ(tree.insert(key("m0"), kInsertUnique), 0);
  EXPECT_EQ(tree.status(), BtStatus::kDuplicate);
  // Replacing wins when both flags are given, so "m" gives way to "m1" and the count stays at 5.
  // The three twins then make it 8.
  EXPECT_EQ(tree.insert(key("m1"), kInsertReplace | kInsertDuplicates), kKeyReplaced);
  for (const char* twin : {"m2", "m3", "m4"}) {
    EXPECT_EQ(tree.insert(key(twin), kInsertDuplicates), kKeyAdded);
  }
  EXPECT_EQ(tree.count(), 8U);
  EXPECT_EQ(walk(tree), "acm4m3m2m1px");
  EXPECT_EQ(walk(tree, "m"), "m4m3m2m1");
  EXPECT_EQ(walk(tree, "d"), "");
  EXPECT_FALSE(tree.remove(key("d")));
  EXPECT_EQ(tree.status(), BtStatus::kOk);
}

TEST(BTree, FreesASubtreeDepthFirstAndReusesItBeforeGrowing) {
  const TempDrive drive;
  drive.write("tree.idx", kTwoLeaves.bytes());
  BTree tree;
  ASSERT_TRUE(open_letters(tree) && tree.free_node(3));
  // Children are freed before their parent and the list hands out the latest first, so 3 comes
  // back before 2 and 1. With the list used up, the file grows by nodes 4 and 5.
  for (const u32 expected : {3, 2, 1, 4, 5}) EXPECT_EQ(tree.new_node(), expected);
}

TEST(BTree, CloseReportsAFullDiskAndWritesNothingAfterMereReading) {
  const TempDrive drive;
  drive.write("tree.idx", kTwoLeaves.bytes());
  BTree reader;
  BTree writer;
  ASSERT_TRUE(open_letters(reader) && open_letters(writer));
  change(writer, "+b");
  // The reader opened while the count was 5 and closes last, so if it wrote its header the count
  // of 6 would be lost.
  EXPECT_TRUE(writer.close() && reader.close());
  EXPECT_EQ(dword_at(drive.read("tree.idx"), 12), 6U);

  ASSERT_TRUE(open_letters(writer));
  change(writer, "+d");
  // Node 1 already holds a, b and c, so "d" splits it and needs a node past the old end of the
  // file, where the limit lies.
  const FileSizeLimit full_disk(kTwoLeaves.bytes().size());
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(File("tree.idx", kOpenReadOnly, kShareDenyReadWrite));
}

TEST(BTree, RefusesAnImpossibleHeader) {
  const TempDrive drive;
  const std::string sound = kTwoLeaves.bytes();
  for (const std::string& file :
       {sound.substr(0, 15), sound.substr(0, 16), patched(sound, 8, word(3)),
        patched(sound, 10, word(0)), patched(sound, 8, word(4) + word(16377)) + zeros(70000)}) {
    drive.write("tree.idx", file);
    BTree tree;
    EXPECT_FALSE(open_letters(tree, true));
    EXPECT_EQ(drive.read("tree.idx"), file);
  }
}

TEST(BTree, ADamagedNodeIsStatus2ForEveryOperation) {
  const auto with_last_leaf = [](NodeImage leaf) {
    TreeImage image = kTwoLeaves;
    image.nodes[1] = std::move(leaf);
    return image.bytes();
  };
  const TempDrive drive;
  // The second leaf gets more keys than the three that order 4 allows, then itself, the root or a
  // node past the end as its child, and last the mark of a free node.
  for (const std::string& file : {
           with_last_leaf({{"p", "q", "r", "x"}}),
           with_last_leaf({{"p", "x"}, {2, 2, 2}}),
           with_last_leaf({{"p", "x"}, {3, 3, 3}}),
           with_last_leaf({{"p", "x"}, {9, 9, 9}}),
           with_last_leaf({.keys = {"p", "x"}, .free = true}),
       }) {
    drive.write("tree.idx", file);
    BTree tree;
    ASSERT_TRUE(open_letters(tree));
    EXPECT_EQ(tree.insert(key("y"), kInsertUnique), 0);
    EXPECT_EQ(tree.status(), BtStatus::kReadFailed);
    EXPECT_EQ(walk(tree), "acm");
    EXPECT_EQ(tree.status(), BtStatus::kReadFailed);
    EXPECT_FALSE(tree.remove(key("m")));
    EXPECT_EQ(tree.status(), BtStatus::kReadFailed);
    EXPECT_FALSE(tree.validate());
    EXPECT_TRUE(tree.close());
    EXPECT_EQ(drive.read("tree.idx"), file);
  }
}

TEST(BTree, NodesThatShareTheirChildrenDoNotMakeAWalkEndless) {
  // Nodes 1 to 28 each name the next node as all four children, so following every link would
  // reach leaf 29 in 4^28 ways.
  TreeImage image{.root = 1};
  for (u32 next = 2; next < 30; ++next) {
    image.nodes.push_back({{"a", "a", "a"}, {next, next, next, next}});
  }
  image.nodes.push_back({{"a"}});
  const TempDrive drive;
  drive.write("tree.idx", image.bytes());
  BTree tree;
  ASSERT_TRUE(open_letters(tree));
  EXPECT_EQ(walk(tree), "aa");
  EXPECT_EQ(tree.status(), BtStatus::kReadFailed);
  walk(tree, "a");
  EXPECT_EQ(tree.status(), BtStatus::kReadFailed);
  OutStream dump("dump");
  EXPECT_EQ(tree.print(dump), 28 * 3 + 1U);
}

TEST(BTree, AFreeListThatLoopsFailsTheSplitAndLosesNoKey) {
  const TempDrive drive;
  const TreeImage image{
      .root = 1, .free_head = 2, .count = 3, .nodes = {{{"a", "b", "c"}}, {{}, {}, true, 2}}};
  drive.write("tree.idx", image.bytes());
  BTree tree;
  ASSERT_TRUE(open_letters(tree));
  // The full root needs two new nodes, one for the right half and one for the new root. The list
  // offers node 2 twice, so the insertion must give up before it moves a key.
  EXPECT_EQ(tree.insert(key("d"), kInsertUnique), 0);
  EXPECT_EQ(tree.status(), BtStatus::kReadFailed);
  EXPECT_EQ(walk(tree), "abc");
  EXPECT_EQ(tree.count(), 3U);
}

TEST(BTree, DumpsAndChecksEveryNodeThatItCanRead) {
  const TempDrive drive;
  TreeImage image{.order = 8, .root = 2, .nodes = {{{"a", "n"}}, {{"m"}, {1, 26}}}};
  drive.write("tree.idx", image.bytes());
  BTree tree;
  ASSERT_TRUE(open_letters(tree));
  OutStream dump("dump");
  EXPECT_EQ(tree.print(dump), 3U);
  ASSERT_TRUE(dump.close());
  EXPECT_EQ(drive.read("dump"), crlf("Node 0002 - Level 0 (1 keys) (parent=0000)\n"
                                     "  Key: m;  Child: 0001\n"
                                     "                          Child: 001a\n"
                                     "Node 0001 - Level 1 (2 keys) (parent=0002)\n"
                                     "  Key: a;  Child: 0000\n"
                                     "  Key: n;  Child: 0000\n"
                                     "                          Child: 0000\n"
                                     "_print: can't get_node\n"
                                     "Total nodes under level 0 = 3\n"));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(tree.validate());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error!  Node 1 has too few keys! (has=2, required=3)\n"
            "Error!  Key #1 in node 0x01 (\"n\") is larger than key \"m\"!\n"
            "_validate: can't get_node for 26\n");

  // Too few keys, and a key equal to its bound, do not fail the check.
  image.nodes = {{{"m"}}, {{"m"}, {1, 3}}, {{"x"}}};
  tree.close();
  drive.write("tree.idx", image.bytes());
  EXPECT_TRUE(open_letters(tree) && tree.validate());
}

/// Reads a tree file without the code under test, checking every rule that its nodes obey.
class Auditor {
 public:
  // Every node must turn up once, in the tree or on the free list. The 1 added to the count is for
  // the header, which takes the place of node 0: three nodes make a file of four node sizes. An
  // empty tree has no leaf depth, any other must have one.
  explicit Auditor(std::string file) : file_(std::move(file)) {
    if (dword_at(file_, 0) != 0) audit(dword_at(file_, 0), 0);
    EXPECT_EQ(dword_at(file_, 12), keys.size());
    for (u32 nn = dword_at(file_, 4); nn != 0 && seen_.insert(nn).second;) {
      EXPECT_EQ(word_at(node(nn), 0), 1U);
      nn = dword_at(node(nn), 2);
    }
    EXPECT_EQ(seen_.size() + 1, file_.size() / shape_.node_size()) << "nodes have been lost";
    EXPECT_LE(leaf_depths_.size(), 1U);
  }

  std::vector<std::string> keys;

 private:
  std::string_view node(u32 nn) const {
    return std::string_view(file_).substr(nn * shape_.node_size(), shape_.node_size());
  }

  // Visits child i before it takes key i, so `keys` fills in sorted order if the tree is sound. A
  // node reached twice fails the first assertion, which leaves the function and so ends any loop.
  void audit(u32 nn, int depth) {
    ASSERT_TRUE(seen_.insert(nn).second);
    const std::string_view bytes = node(nn);
    const std::size_t count = word_at(bytes, 6);
    const std::size_t first_key = 12 + std::size_t{4} * shape_.order;
    const bool leaf = dword_at(bytes, 8) == 0;
    EXPECT_EQ(word_at(bytes, 0), 0U);
    ASSERT_LT(count, shape_.order);
    // The least count is 1 at orders 4 and 5, 3 at order 8 and 15 at order 32; the root may go
    // down to 1.
    EXPECT_GE(count, depth == 0 ? 1U : shape_.order / 2U - 1);
    EXPECT_EQ(bytes.find_first_not_of('\0', first_key + count * shape_.key_size), bytes.npos);
    if (leaf) leaf_depths_.insert(depth);
    for (std::size_t i = 0; i <= shape_.order; ++i) {
      const u32 child = dword_at(bytes, 8 + 4 * i);
      // A leaf has no children and an inner node has count + 1. The last slot stays zero even in a
      // full node, as count is below the order.
      ASSERT_EQ(child != 0, !leaf && i <= count);
      if (child != 0) audit(child, depth + 1);
      if (i < count) {
        keys.emplace_back(bytes.substr(first_key + i * shape_.key_size, shape_.key_size));
      }
    }
  }

  std::string file_;
  // Read from `file_`, so it must be declared after it.
  TreeImage shape_{.order = static_cast<u16>(word_at(file_, 8)),
                   .key_size = static_cast<u16>(word_at(file_, 10))};
  std::set<u32> seen_;
  std::set<int> leaf_depths_;
};

/// Keys are a name of four digits, by which they sort, and a serial number that tells twins apart.
class RandomWork : public ::testing::TestWithParam<u16> {
 protected:
  static int by_name(ConstBytes a, ConstBytes b) {
    return text_of(a.first(4)).compare(text_of(b.first(4)));
  }

  bool open(bool cached) {
    return tree_.open("tree.idx", by_name, by_name, 10, true, GetParam(), cached);
  }

  std::set<std::string> in_model(const std::string& name) const {
    // "~" sorts after the digits, so for "0042" the range takes in "0042000007" and stops before
    // "0043".
    return {model_.lower_bound(name), model_.lower_bound(name + "~")};
  }

  std::set<std::string> in_tree(const std::string& name) {
    std::set<std::string> twins;
    const std::string found = walk(tree_, name);
    for (std::size_t at = 0; at < found.size(); at += 10) twins.insert(found.substr(at, 10));
    return twins;
  }

  /// Which of several twins goes is the tree's choice.
  void follow_loss_of_one(const std::string& name) {
    const std::set<std::string> left = in_tree(name);
    for (const std::string& twin : in_model(name)) {
      if (left.contains(twin)) continue;
      model_.erase(twin);
      return;
    }
    ADD_FAILURE() << "no " << name << " has gone";
  }

  void insert(const std::string& name, const std::string& fresh, unsigned flags) {
    const bool present = !in_model(name).empty();
    // Indexed by the flags, 0 to 2: refuse, add a twin, or replace.
    const int if_present[] = {0, kKeyAdded, kKeyReplaced};
    const int result = tree_.insert(key(fresh), flags);
    ASSERT_EQ(result, present ? if_present[flags] : kKeyAdded);
    if (result == kKeyReplaced) follow_loss_of_one(name);
    if (result != 0) model_.insert(fresh);
  }

  void remove(const std::string& name, bool by_position) {
    const std::size_t twins = in_model(name).size();
    if (by_position && twins != 0) {
      PaList path;
      // Each lookup with the same path moves on to the next twin. With three twins and a skip of
      // 2, the last lookup stands on the third, and `remove_at` must take that one; the model
      // loses the same key.
      for (std::size_t skip = random_() % twins; skip != 0; --skip) tree_.lookup(key(name), &path);
      ASSERT_EQ(model_.erase(std::string(text_of(tree_.lookup(key(name), &path)))), 1U);
      ASSERT_TRUE(tree_.remove_at(path));
    } else {
      ASSERT_EQ(tree_.remove(key(name)), twins != 0);
      if (twins != 0) follow_loss_of_one(name);
    }
  }

  void close_and_audit() {
    const std::string walked = walk(tree_);
    ASSERT_TRUE(tree_.validate() && tree_.close());
    const Auditor file(drive_.read("tree.idx"));
    // Sorted by name alone, since a later twin goes in front and serial numbers need not ascend.
    EXPECT_TRUE(std::ranges::is_sorted(file.keys, {}, [](auto& k) { return k.substr(0, 4); }));
    EXPECT_EQ(std::multiset(file.keys.begin(), file.keys.end()),
              std::multiset(model_.begin(), model_.end()));
    EXPECT_EQ(walked, std::accumulate(file.keys.begin(), file.keys.end(), std::string()));
  }

  const TempDrive drive_;
  BTree tree_;
  std::set<std::string> model_;
  std::mt19937 random_{GetParam()};
};

TEST_P(RandomWork, AgreesWithASetAndKeepsEveryNodeSound) {
  int serial = 0;
  // The tree grows well past its cache, runs empty and grows again from the free list.
  for (const unsigned percent_inserts : {90, 90, 90, 60, 50, 30, 10, 0, 0, 80, 50}) {
    ASSERT_TRUE(open(percent_inserts != 50));
    // An assertion inside a helper leaves just the helper, so the loop asks for failures itself.
    for (int step = 0; step < 3000 && !HasFailure(); ++step) {
      // Rounds without inserts aim at the greatest name in the model, so that each removal hits
      // until nothing is left; random names would often miss. After that, removals meet an empty
      // tree.
      const std::string name = percent_inserts == 0 && !model_.empty()
                                   ? model_.rbegin()->substr(0, 4)
                                   : format_text("%04u", random_() % 2000);
      if (random_() % 100 < percent_inserts) {
        insert(name, format_text("%s%06d", name, ++serial), static_cast<unsigned>(random_() % 3));
      } else {
        remove(name, random_() % 2 == 0);
      }
      ASSERT_EQ(in_tree(name), in_model(name));
    }
    close_and_audit();
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, RandomWork, ::testing::Values(4, 5, 8, 32));

}  // namespace
}  // namespace velmora::test
