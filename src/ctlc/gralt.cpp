/*
 * Turns the command line into RunFlags, then runs one compilation whose steps share a single
 * Compiler. Switches are read letter by letter, and a run with no output selected generates
 * everything but the legacy area files. compile first undoes a stopped run, then parses the
 * control file, which already writes part of the output, and after that finishes the areas and
 * writes what needs the whole input. A tracking failure that was reported turns the exit code into
 * 1.
 */
#include "ctlc/gralt.h"

#include "ctlc/compiler.h"
#include "ctlc/legacy_export.h"
#include "ctlc/prm_file.h"
#include "ctlc/s_parse.h"

namespace velmora {
namespace ctlc {
namespace {

constexpr std::size_t kOldVersionDigits = 3;  ///< as in -s103

[[noreturn]] void usage() {
  fatal(
      "\nCommand-line format:\n\n"
      "  GRALT <ctl_file> [[-x]...]\n\n"
      "Valid switches are:\n\n"
      "  -p      Generates Velmora .PRM file, and Opus .PRM files (if requested).\n"
      "  -a      Generates msg/file data files. (Implies -am and -af.)\n"
      "  -am     Generates message area data.\n"
      "  -af     Generates file area data.\n"
      "  -m      Generates *.MNU menu data files.\n"
      "  -x      Generates all of the above.\n"
      "  -2a     Generates optional Vel 2.0-compatible AREA.* files (normal)\n"
      "  -2u     As above, but use underscores instead of dots in area name\n"
      "  -2s     As above, but use short area names (no divisions)\n"
      "  -u      Unattended mode -- tells GRALT never to prompt for user input.\n\n"
      "If no switches are specified, then GRALT defaults to generating everything\n"
      "except the Vel 2.x-compatible area files.\n");
}

[[noreturn]] void invalid_parameter(std::string_view word) {
  print("\aInvalid command-line parameter:  `%s'!\n", word);
  usage();
}

/// Takes a letter off the front, in lower case; NUL when none is left.
char take_letter(std::string_view& letters) {
  if (letters.empty()) return '\0';
  const char letter = to_lower(letters.front());
  letters.remove_prefix(1);
  return letter;
}

void select_everything(RunFlags& flags) {
  flags.prm = flags.msg_areas = flags.file_areas = flags.menus = true;
}

void select_areas(RunFlags& flags, char kind) {
  switch (kind) {
    case 'm': flags.msg_areas = true; break;
    case 'f': flags.file_areas = true; break;
    // NUL means that the word ended after the a, so -a takes both kinds. Another letter is
    // refused: -ap shows the usage text, while -pa and -amp work.
    case '\0': flags.msg_areas = flags.file_areas = true; break;
    default: usage();
  }
}

void select_legacy_export(RunFlags& flags, char naming) {
  flags.msg_areas = flags.file_areas = flags.legacy_export = true;
  switch (naming) {
    case 'a': break;
    case 'u': flags.legacy_underscores = true; break;
    case 's': flags.legacy_short_names = true; break;
    // A bare -2 arrives here with NUL, as the naming letter is required.
    default: usage();
  }
}

/// One word may hold several switches.
void read_switch_word(RunFlags& flags, std::string_view word) {
  if (!word.starts_with('-') && !word.starts_with('/')) invalid_parameter(word);
  for (std::string_view letters = word.substr(1); !letters.empty();) {
    switch (take_letter(letters)) {
      case 'p': flags.prm = true; break;
      case 'a': select_areas(flags, take_letter(letters)); break;
      case 'm': flags.menus = true; break;
      case 'x': select_everything(flags); break;
      case 'u': flags.unattended = true; break;
      case '2': select_legacy_export(flags, take_letter(letters)); break;
      case 'o': break;
      case 's':
        print("Warning!  The '-s103' and '-s110' options are no longer supported.\n");
        // The digits have to go too, or the loop would take the 1 of -s103 for a switch and refuse
        // the word. The min covers a word that ends early, such as -s1.
        letters.remove_prefix(std::min(kOldVersionDigits, letters.size()));
        break;
      case 'y': print("Warning!  The '-y' parameter is obsolete!\n"); break;
      default: invalid_parameter(word);
    }
  }
}

RunFlags read_switches(Args words) {
  RunFlags flags;
  for (const std::string& word : words) read_switch_word(flags, word);
  // Only outputs count here, so -u alone still generates everything. A -2a has already selected
  // both kinds of area and does not reach this default.
  if (!(flags.prm || flags.msg_areas || flags.file_areas || flags.menus)) select_everything(flags);
  return flags;
}

void announce(const RunFlags& flags) {
  std::string outputs;
  const auto add = [&](bool selected, std::string_view name) {
    if (selected) outputs.append(outputs.empty() ? "" : ", ").append(name);
  };
  add(flags.prm, "PRM file");
  add(flags.msg_areas, "Message Areas");
  add(flags.legacy_export, "Vel 2.x Areas");
  add(flags.file_areas, "File Areas");
  add(flags.menus, "Menus");
  print("Processing: %s\n", outputs);
}

/// False when the run has reported something that it could not write or mend.
bool compile(const RunFlags& flags, std::string_view base) {
  Compiler c{.flags = flags};
  prm_init(c);

  // The board reads every file of a run together, and the area pairs are written across the whole
  // of it: a stop signal waits until all of them are whole.
  SignalHold hold;
  owners_put_back(c);

  // Menus, areas and protocols are written as their blocks are read.
  ctl_parse_file(c, format_text("%s.ctl", base));
  // Both kinds are finished before owners_finish, so the copy of the area tree is still there if
  // the run stops while the area files are being completed.
  area_finish_msg(c);
  area_finish_file(c);
  owners_finish(c);

  if (flags.prm || flags.legacy_export) print("\n");
  // Defaults wait until the whole control file has been read, and are filled in whatever the
  // switches, before prm_write or legacy_export runs.
  prm_fill_defaults(c);
  if (flags.prm) {
    prm_write(c, base);
    access_write(c);
    colours_write(c);
  }
  if (flags.legacy_export) legacy_export(c);
  // Checked last, so a tracking failure does not keep the parameter, access, colour and legacy
  // files from being written.
  if (c.tracking.failed) return false;  // the run ends with 1, and has said why
  hold.end();
  return true;
}

}  // namespace
}  // namespace ctlc

int gralt_main(Args args) {
  print("\nGRALT  Velmora Control File Compiler, Version %s.\n\n", kVersion);
  console_unbuffered();
  if (args.empty()) ctlc::usage();

  // The first argument is the control file's name without its extension, so GRALT vel reads
  // vel.ctl. Switches can only follow it.
  const ctlc::RunFlags flags = ctlc::read_switches(args.subspan(1));
  ctlc::announce(flags);
  if (!ctlc::compile(flags, args.front())) return 1;
  print("\n\nDone!\n");
  return 0;
}

}  // namespace velmora
