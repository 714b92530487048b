/*
 * Settles the two file names, reads the whole input into memory, and only then creates the output
 * and passes both to the converter's function. An input that cannot be opened or read thus ends
 * the run before any output is created.
 */
#include "display/art_converter.h"

#include "display/output_guard.h"
#include "support/files.h"
#include "support/path.h"

namespace velmora::display {
namespace {

[[noreturn]] void usage(const ArtConverter& converter) {
  fatal(
      "Usage:\n\n"
      "  %s <infile> <outfile>\n\n"
      "If no extension is specified for <infile>, then %s will use .ANS by\n"
      "default.  If no <outfile> is specified, then <infile> will be used, but with\n"
      "an extension of %s.\n",
      converter.name, converter.name, converter.extension);
}

std::string load_art(std::string_view name) {
  InStream input(name, StreamMode::kBinary);
  if (!input.is_open()) fatal("Error opening `%s' for read!\n", to_upper(name));
  std::string art;
  // The size only saves regrowing the string: the loop reads until the input ends, whether or not
  // a size was found.
  if (const u32 size = file_size(name); size != kNoSuchFile) art.reserve(size);
  while (input.peek()) art += input.read_block();
  // Asked after the loop, so that a read error does not pass for the end of a shorter picture.
  if (input.failed()) fatal("Error reading `%s'!\n", to_upper(name));
  return art;
}

}  // namespace

int run_art_converter(const ArtConverter& converter, Args args) {
  print("\n%s  An ANSI to %s file conversion program, Version %s.\n\n", converter.name,
        converter.extension, kVersion);
  if (args.empty()) usage(converter);

  const std::string input_name = path_default_extension(args[0], ".ANS");
  // With `logo` as the only argument, `logo.ANS` is read and the output is `logo` with the
  // converter's extension.
  const std::string output_name = args.size() > 1
                                      ? path_default_extension(args[1], converter.extension)
                                      : path_replace_extension(input_name, converter.extension);
  print("Compiling %s to %s...\n", to_upper(input_name), to_upper(output_name));

  const std::string art = load_art(input_name);
  // A stop signal waits until the output is whole.
  SignalHold hold;
  OutStream output = create_output(output_name, input_name, kArtFiles);
  converter.convert(art, output);
  close_output(output, output_name);
  hold.end();
  print("Done!\n");
  return 0;
}

}  // namespace velmora::display
