/*
 * Compiles display source into bytes held in memory and touches the contents of the output file
 * only once, at the end. Text goes to the output as it is or as runs, while each word of a bracket
 * becomes a token's code, a number, a level test or a label. Included sources and copied files add
 * to the same Compilation, so labels are resolved only after the outermost source has been read.
 * Most problems are counted and compiling goes on; the abandoned flag is what keeps the result
 * from being written.
 */
#include "display/compile.h"

#include "display/handlers.h"
#include "display/source_text.h"
#include "support/dsearch.h"

namespace velmora::display {
namespace {

constexpr char kLabelMark = '/';

// Words

/// The low byte of a word of digits; none for any other word.
std::optional<char> decimal_byte(std::string_view word) {
  // Unsigned wrap-around leaves the low byte right however long the word is: `300` goes through 3,
  // 30 and 300 and gives 44.
  unsigned value = 0;
  for (const char c : word) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return static_cast<char>(value);
}

std::optional<LevelTest> suffix_test(std::string_view word) {
  for (const LevelSuffix& suffix : kLevelSuffixes) {
    // An empty word would make substr throw, but decimal_byte has already taken it as zero before
    // this is asked.
    if (word.substr(1) == suffix.name) return suffix.test;
  }
  return std::nullopt;
}

void compile_word(Compilation& compilation, const FileName& source, WordSplitter& words,
                  std::string_view word) {
  const bool defines = word.starts_with(kLabelMark);
  if (defines) word.remove_prefix(1);

  // The order settles what a word means: a token's name comes before a number, a number before a
  // level test, and a label is what remains. A new token name therefore takes that word away from
  // sources that use it as a label.
  if (const int row = tok_find_name(word); row != kNoRow) {
    if (defines) compilation.run.errors.report_reserved_word(word);
    // Cleared before the token is compiled, so that whatever its handler sets lasts until the next
    // word.
    compilation.labels.set_goto_pending(false);
    compile_token({words, source, tok_row(row), compilation});
  } else if (const std::optional<char> byte = decimal_byte(word)) {
    compilation.output.put(*byte);
  } else if (const std::optional<LevelTest> test = suffix_test(word)) {
    if (defines) compilation.run.errors.report_reserved_word(word);
    // In `sbelow` the suffix `below` picks the test and the first letter, `s`, is the level.
    write_level_test(compilation.output, *test, word.front());
  } else {
    const LabelUse use = defines ? LabelUse::kDefinition : LabelUse::kReference;
    compilation.labels.label_use(word, use, compilation.output);
  }
}

void dispatch_bracket(Compilation& compilation, const FileName& source, WordSplitter& words) {
  while (const std::optional<std::string_view> word = words.next()) {
    compile_word(compilation, source, words, *word);
  }
}

// Text

void compile_text(Compilation& compilation, const FileName& source, SourceText text) {
  // Each source has a splitter of its own, so an include met inside a bracket leaves the remaining
  // words of that bracket alone.
  WordSplitter words;
  while (!text.at_end()) {
    if (text.take("\n")) {
      compilation.output.write(kLineEnd);
    } else if (text.take("[[")) {
      // Has to be tried before the single bracket, which would otherwise open a bracket here.
      compilation.output.put('[');
    } else if (text.take("[")) {
      const auto [inside, too_long] = text.take_bracket();
      // What was taken of the bracket is still compiled after the report.
      if (too_long) compilation.run.errors.report("    Token too long: `%s'\n", inside);
      words.start(inside);
      dispatch_bracket(compilation, source, words);
    } else if (compilation.rip) {
      compilation.output.write(text.take_plain());
    } else {
      write_with_runs(compilation.output, text.take_plain());
    }
  }
}

// Files

/// Nothing that was made from part of an input may replace the output file.
void check_read(Compilation& compilation, const InStream& input, const FileName& name) {
  if (!input.failed()) return;
  compilation.run.errors.report("    Error reading `%s'!\n", name.shown);
  compilation.abandoned = true;
}

void compile_source(Compilation& compilation, InStream& input, const FileName& source) {
  // A refused source was not entered, so this path must return without calling leave.
  if (!compilation.sources.enter(source.path)) {
    compilation.run.errors.report("\a    Error!  `%s' includes itself!\n", source.shown);
    return;
  }
  compile_text(compilation, source, SourceText(input));
  check_read(compilation, input, source);
  compilation.sources.leave();
}

/// True, and the compilation is abandoned, when a file that the source asks for is the output.
bool refuse_output_as_input(Compilation& compilation, const FileName& input) {
  if (!file_is_same(input.path, compilation.output_name)) return false;
  compilation.run.errors.report("\a    Error!  Will not write over `%s': the source reads it.\n",
                                input.shown);
  compilation.abandoned = true;
  return true;
}

bool is_up_to_date(std::string_view source_name, std::string_view output_name) {
  const std::unique_ptr<DirSearch> source = dsearch_first_files(source_name);
  const std::unique_ptr<DirSearch> output = dsearch_first_files(output_name);
  // Equal stamps count as out of date, and so does a missing file on either side; a missing source
  // then gets its error from compile_file.
  return source && output && source->written.order() < output->written.order();
}

bool write_output(std::string_view name, const CompiledDisplay& display) {
  File file(name, kOpenReadWrite | kOpenCreate | kOpenTruncate | kOpenBinary, kShareCompatibility);
  if (file.write_all(bytes_of(display.bytes()))) return file.close();
  // A torn file must not pass for up to date in the next run.
  file_set_stamp(file.handle(), date_empty_stamp());
  return false;
}

void compile_to_output(Compilation& compilation, InStream& input, const FileName& source) {
  const std::string& name = compilation.output_name;
  ErrorTotal& errors = compilation.run.errors;
  // Asked before the open below, which creates the file and would make every output seem to have
  // existed.
  const bool existed = dos::identity_of(name).has_value();
  // Opened without truncation, to find out early whether the output can be written while its old
  // contents stay intact for an abandoned run.
  if (!File(name, kOpenReadWrite | kOpenCreate | kOpenBinary, kShareCompatibility)) {
    errors.report("Error opening `%s' for output!\n", to_upper(name));
    return;
  }
  print("\n");

  if (const u32 size = file_size(source.path); size != kNoSuchFile) compilation.output.expect(size);
  compile_source(compilation, input, source);
  compilation.labels.resolve_labels(compilation.output);

  if (compilation.abandoned) {
    // Removes the empty file that the trial open created.
    if (!existed) file_remove(name);
  } else if (!write_output(name, compilation.output)) {
    errors.report("    Error writing `%s'!\n", to_upper(name));
  }
}

}  // namespace

void compile_file(Compilation& compilation, const FileName& source) {
  MorvecRun& run = compilation.run;
  const std::string& output_name = compilation.output_name;
  if (run.only_if_newer && is_up_to_date(source.path, output_name)) return;

  // The line is left open: compile_to_output ends it once the output opens, and otherwise an error
  // message follows on it.
  print("Compiling %-*s to %-*s: ", run.name_width, source.shown, run.name_width,
        to_upper(output_name));
  if (InStream input(source.path); input.is_open()) {
    compile_to_output(compilation, input, source);
  } else {
    run.errors.report("Error opening `%s' for input!\n", source.shown);
  }
}

void compile_include(Compilation& compilation, const FileName& source) {
  if (refuse_output_as_input(compilation, source)) return;
  if (InStream input(source.path); input.is_open()) {
    compile_source(compilation, input, source);
  } else {
    // Not a reason to abandon: the output is still written, without this source.
    compilation.run.errors.report("    Error opening `%s' for input!\n", source.shown);
  }
}

void compile_copy(Compilation& compilation, const FileName& file) {
  if (refuse_output_as_input(compilation, file)) return;
  // Binary mode keeps line ends as they are, and the blocks bypass brackets and run coding.
  if (InStream input(file.path, StreamMode::kBinary); input.is_open()) {
    while (input.peek()) compilation.output.write(input.read_block());
    check_read(compilation, input, file);
  } else {
    compilation.run.errors.report("    Error opening `%s'!\n", file.shown);
  }
}

}  // namespace velmora::display
