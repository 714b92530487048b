#include "users/folkshift.h"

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
};

constexpr Switch kSwitches[] = {
    {'q', true, convert_qbbs},     {'o', true, convert_opus}, {'n', true, convert_vel1},
    {'p', true, convert_vel2},     {'s', true, swap_names},   {'l', true, renumber_slots},
    {'3', true, recompute_levels}, {'d', false, list_users},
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

}  // namespace
}  // namespace users

int folkshift_main(Args args) {
  print("\nFOLKSHIFT  Velmora User File Conversion Utility, Version %s.\n\n", kVersion);
  if (args.empty()) users::usage();

  users::Run run;
  for (const std::string_view argument : args) {
    const users::Switch& chosen = users::switch_of(argument);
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
