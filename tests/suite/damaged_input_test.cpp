// Runs each program on cut and mutated copies of each kind of file that it reads. Whatever it makes
// of them, it must not crash, hang, trip a sanitizer or write without end.
//
// VELMORA_SWEEP_RUNS sets the runs for each row of the table, and VELMORA_SWEEP_SEED the damage.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "display/token_table.h"
#include "harness/bytes.h"
#include "suite/example_board.h"
#include "support/strings.h"

namespace velmora::test {
namespace {

constexpr unsigned kHangSeconds = 30;
constexpr rlim_t kRunawayBytes = 8 << 20;
constexpr int kStatusSourceErrors = 255;

struct Row {
  const char* command;
  const char* files;  ///< in "vel"; each run damages one of them
  int rarity = 1;     ///< a command that waits is run only once in so many times
  /// The run finishes the work of this one, which was killed first and left a file to damage.
  const FinishingRun* after = nullptr;
  /// Ends with status 0 after a run that did: the run passed nothing broken off as sound.
  const char* check = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.command << " on " << row.files << (row.after != nullptr ? " after a kill" : "");
}

constexpr Row kRows[] = {
    {"gralt vel -x -2a -u", "system.ctl"},
    {"gralt vel -x -2u -u", "areas.ctl"},
    {"gralt vel -u", "vel.ctl menus.ctl"},
    {"gralt vel -u", "lang/english.ltf msg/help.vtd msg/help.vti"},
    {"gralt vel -am -u", kTrackingFiles},
    {"gralt system -2a -u", "marea.dat farea.dat"},  // has no areas, so exports the old ones
    {"zando lang/english -p -s -d", "lang/english.zdo lang/colours.zi"},
    {"zando english -pvel", "vel.prm"},  // without its extension the file is only read
    {"zando lang/english", "vel.prm", 20},
    {"morvec misc/welcome", "misc/welcome.qsf misc/rule.qsi"},
    {"morvec words", "words.qsf"},
    {"morvec words -r", "words.qsf"},
    {"cevrom misc/welcome again", "misc/welcome.bbs"},
    {"cevrom words again", "words.bbs"},
    {"pixtran misc/logo", "misc/logo.ans"},
    {"pixblit misc/logo", "misc/logo.ans"},
    {"kivett all -c", "vel.prm marea.dat marea.idx"},
    {"kivett @echotoss.log local", "user.bbs user.idx echotoss.log msg/lobby/scanfile.dat"},
    {"kivett all -c", "msg/lobby/2.msg msg/birds/2.msg"},
    {"folkshift -q -o", "users.bbs user.dat"},
    {"folkshift -n", "user.bbs"},
    {"folkshift -p", "user.bbs"},
    {"folkshift -s -l -3 -d -dIda", "user.bbs user.idx"},
    {"folkshift -q", "user$$$.wrk", 1, &kFinishingRuns[0]},
    {"folkshift -l", "user$$$.wrk", 1, &kFinishingRuns[1]},
    {"gralt vel -x -2a -u", "trkarea.i$$", 1, &kFinishingRuns[2], "ledgout -"},
    {"ledgin", "trkown.dbf trkarea.dbf trkmsg.dbf"},
    {"ledgin", kTrackingFiles},
    {"ledgout -", kTrackingFiles},
    {"pinlast $msg/help 5 20", "msg/help.vtd msg/help.vti"},
    {"pinlast msg/lobby 5", "msg/lobby/3.msg"},
    {"mendmark user.bbs 0 3 4", "user.bbs"},
    {"ringtally 1 5", "bbstat01.bbs"},
};

i64 setting(const char* name, i64 unless_set) {
  const char* value = std::getenv(name);
  return value != nullptr ? parse_decimal(value) : unless_set;
}

/// What the example lacks: every word of display source, an Opus user, and messages to import.
void add_samples(const ExampleBoard& board) {
  std::string words = "[/red]";
  for (const display::TokenEntry& token : display::kTokenTable) {
    const bool takes_time = token.handler == display::Handler::kIfTime;
    words += "[" + std::string(token.name) + (takes_time ? " gt 10:30]" : " 12 red]text\n");
  }
  board.write("vel/words.qsf", words + "[/end goto end]");
  board.run_command("morvec words");

  board.write("vel/user.dat", field(field("Ida Marsh", 36) + "Reedham", 1024));

  std::string messages = board.read("vel/trkmsg.dbf");
  for (std::size_t at = 0; (at = messages.find("HELP", at)) != std::string::npos;) {
    messages.replace(at, 4, "MORE");
  }
  board.write("vel/trkmsg.dbf", messages);
}

class Vandal {
 public:
  explicit Vandal(i64 seed) : random_(static_cast<u64>(seed)) {}

  std::size_t below(std::size_t limit) { return limit == 0 ? 0 : random_() % limit; }

  std::string damage(std::string bytes) {
    for (std::size_t blows = 1 + below(4); blows > 0; --blows) strike(bytes);
    return bytes;
  }

 private:
  /// What counts, offsets and links are most likely to mishandle.
  u64 awkward_number(std::size_t file_size) {
    const u64 numbers[] = {0,      1,      below(16),  0x7F,       0xFF,      below(file_size),
                           0x8000, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, file_size, random_()};
    return numbers[below(std::size(numbers))];
  }

  void strike(std::string& bytes) {
    constexpr std::string_view kMarks = "[]\"\\,;:%#@=.$ \n\x1b\x1a\x19\x17\x16\x10\x0f";
    // Headers come first, and are small.
    const std::size_t at =
        below(below(3) == 0 ? std::min<std::size_t>(bytes.size(), 300) : bytes.size());
    const std::string piece = bytes.substr(below(bytes.size()), 1 + below(200));
    const u64 number = awkward_number(bytes.size());
    switch (below(10)) {
      case 0: bytes.resize(at); break;
      case 1: bytes.erase(at, 1 + below(20)); break;
      case 2: bytes.insert(at, piece); break;
      case 3: bytes.insert(at, 1 + below(3000), static_cast<char>(number)); break;
      case 4: bytes.insert(at, 1, kMarks[below(kMarks.size())]); break;
      case 5: bytes.insert(at, std::to_string(number)); break;
      case 6: bytes = patched(bytes, at, piece); break;
      case 7: bytes = patched(bytes, at, byte(number)); break;
      case 8: bytes = patched(bytes, at, word(number)); break;
      default: bytes = patched(bytes, at, dword(number));
    }
  }

  std::mt19937_64 random_;
};

/// GRALT and KIVETT write where their input says, which must not become a path of the host.
void keep_on_the_drive(std::string& bytes) {
  for (std::size_t at = bytes.find('/'); at != std::string::npos; at = bytes.find('/', at + 1)) {
    if (at == 0 || !is_alnum(bytes[at - 1]) || !is_alnum(bytes[at + 1])) bytes[at] = '\\';
  }
}

class DamagedInput : public ::testing::TestWithParam<Row> {};

TEST_P(DamagedInput, NeverCrashesOrHangsAProgram) {
  const Row& row = GetParam();
  const ExampleBoard board;
  add_samples(board);
  if (row.after != nullptr) kill_leaving(board, *row.after);
  const Files sound = board.files();
  const std::string_view command = row.command;
  const int file_count = 1 + static_cast<int>(std::ranges::count(std::string_view(row.files), ' '));
  const RunOptions options{.environment = {{"VELMORA_DRIVE_Z", board.root()}},
                           .file_size_limit = kRunawayBytes,
                           .timeout_seconds = kHangSeconds};

  const i64 runs = std::max<i64>(setting("VELMORA_SWEEP_RUNS", 40) / row.rarity, 1);
  const i64 first_seed = setting("VELMORA_SWEEP_SEED", 1);
  for (i64 seed = first_seed; seed < first_seed + runs; ++seed) {
    Files files = sound;
    const std::string name =
        "vel/" + std::string(str_word(row.files, " ", 1 + static_cast<int>(seed % file_count)));
    files.at(name) = Vandal(seed).damage(files.at(name));
    if (command.starts_with("gralt") || command.starts_with("kivett")) {
      keep_on_the_drive(files.at(name));
    }
    board.restore(files);

    const RunResult result = board.run_command(command, options);
    SCOPED_TRACE(name + ", VELMORA_SWEEP_SEED=" + std::to_string(seed));
    ASSERT_TRUE(result.status <= 1 || result.status == kStatusSourceErrors)
        << "status " << result.status << "\n"
        << result.out << result.err;
    for (const auto& [written, content] : board.files()) {
      ASSERT_LT(content.size(), kRunawayBytes) << written;
    }
    if (row.check != nullptr && result.status == 0) {
      const RunResult check = board.run_command(row.check, options);
      ASSERT_EQ(check.status, 0) << result.out << row.check << ":\n" << check.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, DamagedInput, ::testing::ValuesIn(kRows));

}  // namespace
}  // namespace velmora::test
