#include "display/morvec.h"

#include <vector>

#include "display/compile.h"
#include "display/output_guard.h"
#include "support/dsearch.h"
#include "support/path.h"

namespace velmora {
namespace display {
namespace {

constexpr std::size_t kNameWidth = 12;

struct CommandLine {
  std::string source;
  std::vector<std::string> outputs;  ///< the last one counts
  bool rip = false;
  bool only_if_newer = false;
};

[[noreturn]] void usage() {
  fatal(
      "Usage: MORVEC <infile> [outfile] [-t] [-r]\n\n"
      "<infile> uses a default extension of .QSF.  <infile> can also specify\n"
      "a wildcard such as \"*.QSF\".\n\n"
      "If <outfile> is not specified, then MORVEC will default to the\n"
      "input filename, with an extension of .BBS.  If <infile> is specified using\n"
      "wildcards, then <outfile> should specify the PATH in which to place\n"
      "the compiled output files.  If no <outfile> is specified when using\n"
      "wildcards, then the output files will be placed in the same directory\n"
      "as the input files.\n\n"
      "The \"-t\" parameter instructs MORVEC to compile only those .QSF files which\n"
      "are newer than their .BBS counterparts.\n"
      "The \"-r\" parameter instructs MORVEC to produce RIP compatible output and\n"
      "changes the default output extension to .RBS.\n");
}

CommandLine read_command_line(Args args) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (starts_with_nocase(arg, "-r")) {
      line.rip = !line.rip;
    } else if (arg.starts_with('-')) {
      line.only_if_newer = true;
    } else if (line.source.empty()) {
      line.source = arg;
    } else if (!arg.empty()) {
      line.outputs.push_back(arg);
    }
  }
  return line;
}

/// The last components of the files that the argument names, as the disk spells them.
std::vector<std::string> find_sources(const std::string& argument) {
  // First as a file without an extension, then with each source extension in turn; `*` alone
  // matches no extension, so LOGO.ANS is never compiled to LOGO.BBS.
  std::unique_ptr<DirSearch> search = dsearch_first_files(path_default_extension(argument, "."));
  for (const std::string_view extension : kSourceFiles) {
    if (!search) search = dsearch_first_files(argument + std::string(extension));
  }
  std::vector<std::string> names;
  for (bool found = search != nullptr; found; found = dsearch_next(search.get()) == 0) {
    names.push_back(search->spelling());
  }
  return names;
}

std::string source_leaf_for(const CommandLine& line, const std::string& found) {
  const std::string_view asked = path_leaf(line.source);
  // "MENU." asks for the file that has no extension.
  if (asked.ends_with('.') && asked.find('.') + 1 == asked.size()) return found + '.';
  return path_default_extension(found, line.rip ? ".qsr" : ".qsf");
}

std::string output_name_for(const CommandLine& line, std::string_view found, bool rip) {
  const std::string_view extension = rip ? ".rbs" : ".bbs";
  const std::string leaf = path_replace_extension(found, extension);
  if (line.outputs.empty()) return path_join(path_directory(line.source), leaf);
  const std::string& given = line.outputs.back();
  const bool is_directory = dos::has_wildcard(line.source) || path_leaf(given).empty();
  return is_directory ? path_join(given, leaf) : path_default_extension(given, extension);
}

/// True, and counted, when the name of an output is that of an existing source.
bool refuse_source_as_output(MorvecRun& run, std::string_view name) {
  if (!is_existing_input(name, kSourceFiles)) return false;
  run.errors.report(
      "Error!  Will not write over `%s': it looks like another source file.\n"
      "A wildcard needs quotes, as in: morvec '*.qsf'\n",
      to_upper(name));
  return true;
}

void compile_match(MorvecRun& run, const CommandLine& line, const std::string& found) {
  const std::string directory(path_directory(line.source));
  const std::string leaf = source_leaf_for(line, found);
  const std::string source = directory + leaf;
  const bool rip = line.rip || equals_nocase(path_extension(leaf), ".qsr");
  const std::string output = output_name_for(line, found, rip);

  if (equals_nocase(source, output) || file_is_same(source, output)) {
    run.errors.report("Can't compile %s to itself!  Skipping.\n", directory + to_upper(leaf));
  } else if (!refuse_source_as_output(run, output)) {
    // A stop signal waits until this file is whole, and ends the run before the next.
    SignalHold hold;
    Compilation compilation{.run = run, .output_name = output, .rip = rip};
    compile_file(compilation, {.path = source, .shown = to_upper(source)});
    hold.end();
  }
}

void compile_matches(MorvecRun& run, const CommandLine& line) {
  // The shell makes `*.qsf out/` into `a.qsf b.qsf out/`, which would compile only the first.
  for (std::size_t i = 0; i + 1 < line.outputs.size(); ++i) {
    if (refuse_source_as_output(run, line.outputs[i])) return;
  }
  const std::vector<std::string> sources = find_sources(line.source);
  if (sources.empty()) run.errors.report("File not found: `%s'\n", line.source);
  for (const std::string& found : sources) compile_match(run, line, found);
}

/// Returns the error total.
u64 compile_all(const CommandLine& line) {
  MorvecRun run{.only_if_newer = line.only_if_newer,
                .name_width = kNameWidth + path_directory(line.source).size()};
  compile_matches(run, line);
  return run.errors.count();
}

}  // namespace
}  // namespace display

int morvec_main(Args args) {
  print("\nMORVEC  Velmora Embedded Command Compiler (Advanced), Version %s.\n\n", kVersion);
  if (args.empty()) display::usage();

  const u64 errors = display::compile_all(display::read_command_line(args));
  if (errors != 0) fatal("\n*** %d errors in compile ***\n", errors);
  print("\nDone!\n");
  return 0;
}

}  // namespace velmora
