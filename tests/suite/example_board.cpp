#include "suite/example_board.h"

#include <cstdlib>
#include <stdexcept>

#include "support/strings.h"

namespace velmora::test {

namespace fs = std::filesystem;

ExampleBoard::ExampleBoard() {
  fs::copy(VELMORA_EXAMPLE_DIR "/vel", path("vel"), fs::copy_options::recursive);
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
    const std::string name = entry.path().native().substr(root().native().size() + 1);
    if (entry.is_regular_file()) files[name] = read(name);
  }
  return files;
}

void ExampleBoard::restore(const Files& wanted) const {
  Files present = files();
  for (const auto& [name, content] : wanted) {
    const auto found = present.extract(name);
    if (!found || found.mapped() != content) write(name, content);
  }
  for (const auto& [name, content] : present) remove(name);
}

RunResult ExampleBoard::run_command(std::string_view command, RunOptions options) {
  std::vector<std::string> args;
  for (int n = 2; !str_word(command, " ", n).empty(); ++n) {
    args.emplace_back(str_word(command, " ", n));
  }
  options.input = "y\ny\n";
  options.environment["VELMORA"] = "C:\\Vel\\Vel.Prm";
  return run(std::string(str_word(command, " ", 1)), args, options);
}

}  // namespace velmora::test
