/*
 * Builds a scratch copy of the example board and works out how its files differ between runs.
 * Tests take a snapshot with files(), run a command, compare the result through changes() or
 * torn(), and go back with restore() before the next try. Snapshots are plain maps in memory, so
 * one board can serve many runs without being set up again. kill_leaving() uses the same cycle to
 * find a point at which a killed run leaves work behind.
 */
#include "suite/example_board.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>

#include "support/strings.h"

namespace velmora::test {

namespace fs = std::filesystem;

ExampleBoard::ExampleBoard() {
  fs::copy(VELMORA_EXAMPLE_DIR "/vel", path("vel"), fs::copy_options::recursive);
  // The example's own directory goes first, so that its programs are found ahead of any of the
  // same name on the host.
  const std::string search_path = std::string(VELMORA_EXAMPLE_PATH ":") + std::getenv("PATH");
  const RunResult setup =
      run_host(VELMORA_EXAMPLE_DIR "/setup", {}, {.environment = {{"PATH", search_path}}});
  setup_output_ = setup.out + setup.err;
  if (setup.status != 0) throw std::runtime_error(setup_output_);
  enter("vel");
}

Files ExampleBoard::files() const {
  Files files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root())) {
    // Cuts off the root and the slash after it, which gives keys such as "vel/user.bbs".
    const std::string name = entry.path().native().substr(root().native().size() + 1);
    if (entry.is_regular_file()) files[name] = read(name);
  }
  return files;
}

void ExampleBoard::restore(const Files& wanted) const {
  Files present = files();
  for (const auto& [name, content] : wanted) {
    // Extracting takes the name out of the present files whether or not it needs writing, so what
    // remains at the end is just what the snapshot lacks.
    const auto found = present.extract(name);
    if (!found || found.mapped() != content) write(name, content);
  }
  for (const auto& [name, content] : present) remove(name);
}

RunResult ExampleBoard::run_command(std::string_view command, RunOptions options) {
  std::vector<std::string> args;
  // str_word counts from 1 and word 1 is the program, so the arguments start at 2. The first empty
  // word ends the list.
  for (int n = 2; !str_word(command, " ", n).empty(); ++n) {
    args.emplace_back(str_word(command, " ", n));
  }
  // Replaces any input that the caller set; the other options are kept, apart from the VELMORA
  // variable.
  options.input = "y\ny\n";
  options.environment["VELMORA"] = "C:\\Vel\\Vel.Prm";
  return run(std::string(str_word(command, " ", 1)), args, options);
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (int n = 1; !str_word(text, " ", n).empty(); ++n) words.emplace_back(str_word(text, " ", n));
  return words;
}

std::vector<std::string> changes(const Files& from, const Files& to) {
  std::vector<std::string> names;
  for (const auto& [name, content] : from) {
    if (const auto found = to.find(name); found == to.end() || found->second != content) {
      names.push_back(name);
    }
  }
  for (const auto& [name, content] : to) {
    if (!from.contains(name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> torn(const Files& before, const Files& whole, const Files& after,
                              std::span<const char* const> groups) {
  std::vector<std::string> names;
  // Tells whether a file is now as before, and whether it is as a whole run leaves it. A missing
  // file counts as a state of its own, so deletions compare like contents.
  const auto state = [&](const std::string& name) {
    const auto find = [&](const Files& files) {
      const auto found = files.find(name);
      return found == files.end() ? std::optional<std::string>() : found->second;
    };
    const auto now = find(after);
    return std::pair(now == find(before), now == find(whole));
  };
  std::set<std::string> all;
  // Names come from all three snapshots, so a stray file that only the broken run left is found
  // too.
  for (const Files* files : {&before, &whole, &after}) {
    for (const auto& [name, content] : *files) all.insert(name);
  }
  for (const std::string& name : all) {
    if (state(name) == std::pair(false, false)) names.push_back(name);
  }
  for (const char* group : groups) {
    bool old = false;
    bool made = false;
    for (const std::string& name : words_of(group)) {
      const auto [as_before, as_whole] = state("vel/" + name);
      // A file that the whole run does not change matches both states and counts for neither side.
      // With marea.dat still old and marea.idx already new, both flags are set and the group is
      // reported.
      old = old || (as_before && !as_whole);
      made = made || (as_whole && !as_before);
    }
    if (old && made) names.emplace_back(group);
  }
  return names;
}

void add_news(const ExampleBoard& board) {
  std::string language = board.read("vel/lang/english.zdo");
  // The 8 is the length of ":global\n", so the string lands on the line after it.
  language.insert(language.find(":global\n") + 8, "fair_winds = \"Fair winds.\\n\";\n");
  board.write("vel/lang/english.zdo", language + "answer = \"The heron.\";\n");
  board.write("vel/misc/welcome.qsf", board.read("vel/misc/welcome.qsf") + "Tea at four.\n");
  board.write("vel/misc/logo.ans", board.read("vel/misc/logo.ans") + "~");
  board.write("vel/msg/lobby/4.msg", board.read("vel/msg/lobby/2.msg"));
  board.write("vel/msg/birds/3.msg", board.read("vel/msg/birds/2.msg"));
  board.write("vel/trkmsg.dbf", kNewTrackedMessage);
  give_new_owner(board);
}

void PrintTo(const BoardRun& run, std::ostream* out) {
  *out << '"' << run.command << '"' << (run.after != nullptr ? " after a kill" : "");
}

std::vector<BoardRun> board_runs() {
  std::vector<BoardRun> runs;
  for (const char* command : kBoardCommands) runs.push_back({command});
  for (const FinishingRun& run : kFinishingRuns) runs.push_back({run.command, &run});
  return runs;
}

Files kill_leaving(const ExampleBoard& board, const FinishingRun& run) {
  if (run.news != nullptr) run.news(board);
  const Files before = board.files();
  const std::string leftover = "vel/" + std::string(run.leftover);
  const auto killed_at = [&](int at) {
    board.restore(before);
    // A negative count marks a run that the trap killed. The first run to outlive its trap ends
    // the search below.
    return ExampleBoard::run_command(run.command, {.trap = WriteTrap{at, SIGKILL}}).writes < 0;
  };
  std::vector<int> leaving;
  for (int at = 1; killed_at(at); ++at) {
    if (board.exists(leftover) && !board.read(leftover).empty()) leaving.push_back(at);
  }
  if (leaving.empty()) {
    throw std::runtime_error(std::string(run.command) + " never leaves " + run.leftover);
  }
  // The search ended with a run that was not killed, so the chosen kill is made again. If writes 3
  // to 6 leave the file, index 2 picks write 5.
  killed_at(leaving[leaving.size() / 2]);
  return before;
}

void give_new_owner(const ExampleBoard& board) {
  constexpr std::string_view kOld = "Owner           IDA";
  std::string areas = board.read("vel/areas.ctl");
  // Once the owner is changed the text is no longer found, so a second call writes nothing.
  if (const std::size_t at = areas.find(kOld); at != std::string::npos) {
    board.write("vel/areas.ctl", areas.replace(at, kOld.size(), "Owner           UNA"));
  }
}

}  // namespace velmora::test
