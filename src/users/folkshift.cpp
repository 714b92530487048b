#include "users/folkshift.h"

#include <algorithm>
#include <optional>

#include "users/convert.h"
#include "users/in_place.h"

namespace velmora {
namespace users {
namespace {

struct Switch {
  char letter;
  bool writes;  ///< to the user file and its index, which must agree
  void (*action)(Run&);
  /// Finishes the work of a run of this switch that was cut short; true when it is done. Null for
  /// a switch that leaves no work file.
  bool (*finish)(Run&, const Unfinished&);
};

constexpr Switch kSwitches[] = {
    {'q', true, convert_qbbs, finish_conversion},  {'o', true, convert_opus, finish_conversion},
    {'n', true, convert_vel1, finish_conversion},  {'p', true, convert_vel2, finish_conversion},
    {'s', true, swap_names, finish_rewrite},       {'l', true, renumber_slots, finish_rewrite},
    {'3', true, recompute_levels, finish_rewrite}, {'d', false, list_users, nullptr},
};

[[noreturn]] void usage() {
  fatal(
      "Command-line format:\n\n"
      "  FOLKSHIFT [[-x...]\n\n"
      "where \"-x\" is one of the following switches:\n\n"
      "  -q        Convert a QBBS/SBBS/RA USERS.BBS file to Vel 3.01 format.\n"
      "  -o        Convert Opus 1.1 (and some Opus 1.7) USER.DAT to Vel 3.01 format.\n"
      "  -n        Convert a Vel 1.0x user file to Vel 3.01.\n"
      "  -p        Convert a Vel 2.0x user file to Vel 3.01.\n"
      "  -s        Swap the 'alias' and 'name' fields in a Vel 3.01 user file.\n"
      "  -l        Fix the lastread pointers in a Vel 3.01 user file.\n");
}

const Switch& switch_of(std::string_view argument) {
  if (argument.size() >= 2 && (argument[0] == '-' || argument[0] == '/')) {
    for (const Switch& known : kSwitches) {
      if (known.letter == to_lower(argument[1])) return known;
    }
  }
  print("\aInvalid command-line parameter:  `%s'!\n", argument);
  usage();
}

/// The work of an earlier run that was cut short, finished, is all that this run does: the
/// switches given may well be the ones that it was carrying out, and to do them again would convert
/// or swap twice. The status, or nothing when there is no such work.
std::optional<int> finish_earlier_run(Run& run) {
  const std::optional<Unfinished> earlier = work_file_read();
  if (!earlier) return std::nullopt;
  const auto* its = std::ranges::find(kSwitches, earlier->header.letter, &Switch::letter);
  if (its == std::end(kSwitches) || its->finish == nullptr) work_file_damaged();
  SignalHold hold;
  const bool done = its->finish(run, *earlier);
  hold.end();
  return done && !run.rewrite_failed ? 0 : 1;
}

}  // namespace
}  // namespace users

int folkshift_main(Args args) {
  print("\nFOLKSHIFT  Velmora User File Conversion Utility, Version %s.\n\n", kVersion);
  if (args.empty()) users::usage();

  users::Run run;
  if (const std::optional<int> status = users::finish_earlier_run(run)) return *status;
  for (const std::string_view argument : args) {
    const users::Switch& chosen = users::switch_of(argument);
    run.letter = chosen.letter;
    run.switch_text = argument.substr(2);
    // A stop signal waits until the user file and its index are whole, and ends the run before
    // the next switch.
    std::optional<SignalHold> hold;
    if (chosen.writes) hold.emplace();
    chosen.action(run);
    if (hold) hold->end();
  }
  return run.rewrite_failed ? 1 : 0;
}

}  // namespace velmora
