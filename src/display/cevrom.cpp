/*
 * Works out the file names from the arguments, then goes over the input in passes: the first
 * yields a table of jumps, which the second needs to write the source. The passes have streams of
 * their own, all opened on the same name, so that each begins at the first byte. A failed read in
 * any of them ends the run through `fatal`.
 */
#include "display/cevrom.h"

#include "display/decompile.h"
#include "display/output_guard.h"
#include "dos/file.h"
#include "support/files.h"
#include "support/path.h"

namespace velmora {
namespace display {
namespace {

[[noreturn]] void usage() {
  fatal(
      "Usage: CEVROM <infile> [outfile] [-s]\n\n"
      "If no extension is specified for <infile>, then CEVROM will default to\n"
      "an extension of .BBS.  Likewise, if no extension is specified for\n"
      "[outfile], then CEVROM will default to an extension of .QSF.  If no\n"
      "[outfile] is specified, then CEVROM will use the root of the input\n"
      "filename, with an extension of .QSF.\n\n"
      "The `-s' command-line parameter is optional: if used, it will cause\n"
      "CEVROM to split any lines which are over 100 characters in length, by\n"
      "placing an empty brace at the end of the line.  MORVEC will ignore this\n"
      "brace when compiling, and act as if the two lines were one.  However,\n"
      "this switch may be necessary if your editor cannot handle lines over a\n"
      "certain length.\n");
}

/// The switch counts only as the third argument, or as the second of two.
bool asks_for_split(Args args) {
  if (args.size() < 2) return false;
  const std::string& arg = args[args.size() == 2 ? 1 : 2];
  return equals_nocase(arg, "-s") || equals_nocase(arg, "/s");
}

std::string input_name_for(const std::string& argument) {
  if (!path_extension(argument).empty()) return argument;
  // `.bbs` wins when both files exist. It is also the choice when neither does, and `open_input`
  // then reports the argument as it was typed.
  const bool only_rip = !file_exists(argument + ".bbs") && file_exists(argument + ".rbs");
  return argument + (only_rip ? ".rbs" : ".bbs");
}

/// The input is read twice, so a pipe will not do: the second pass would find it empty.
InStream open_input(std::string_view name, std::string_view argument) {
  File file(name, kOpenReadOnly | kOpenBinary, kShareCompatibility);
  if (!file || dos::is_device(file.handle())) fatal("Error opening `%s' for read!\n", argument);
  return InStream(std::move(file));
}

void decompile_file(Args args) {
  const bool split_lines = asks_for_split(args);
  // The switch takes up one argument: `menu -s` has two, not more than 2, so the output name comes
  // from the input; `menu out -s` has three, so `out` is used.
  const bool output_given = args.size() > (split_lines ? 2 : 1);
  const std::string input_name = input_name_for(args[0]);
  // Any extension that begins with `r`, in either case, selects `.qsr`: `menu.rbs` becomes
  // `menu.qsr`.
  const std::string_view extension =
      starts_with_nocase(path_extension(input_name), ".r") ? ".qsr" : ".qsf";
  const std::string output_name = output_given ? path_default_extension(args[1], extension)
                                               : path_replace_extension(input_name, extension);

  InStream first_pass = open_input(input_name, args[0]);
  InStream second_pass = open_input(input_name, args[0]);
  // A stop signal waits until the source is whole.
  SignalHold hold;
  OutStream output = create_output(output_name, input_name, kCompiledFiles);
  print("Compiling `%s' to `%s':\n\n", to_upper(input_name), to_upper(output_name));

  const auto check_read = [&](const InStream& input) {
    if (input.failed()) fatal("Error reading `%s'!\n", to_upper(input_name));
  };
  print("Pass 1: Building jump table\n");
  JumpTable jumps;
  // The table needs a stream from the start, as `first_pass` has already been read from. Without
  // possible jumps it stays empty and this reading is saved.
  if (may_hold_jumps(first_pass)) {
    InStream exact_pass = open_input(input_name, args[0]);
    jumps = build_jump_table(exact_pass);
    check_read(exact_pass);
  }
  // Checked even when no table was built, since a read error could look like a file without jumps.
  check_read(first_pass);
  print("Pass 2: Decompiling\n");
  decompile(second_pass, jumps, split_lines, output);
  check_read(second_pass);
  // Closed while the hold still lasts, so that a stop signal cannot come between the last write
  // and the close.
  close_output(output, output_name);
  hold.end();
}

}  // namespace
}  // namespace display

int cevrom_main(Args args) {
  print("\nCEVROM  The Velmora Embedded Command Decompiler, Version %s.\n\n", kVersion);
  if (args.empty()) display::usage();
  display::decompile_file(args);
  print("\nDone!\n");
  return 0;
}

}  // namespace velmora
