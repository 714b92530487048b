#include "display/output_guard.h"

#include "support/files.h"
#include "support/path.h"
#include "support/program.h"
#include "support/strings.h"

namespace velmora::display {

bool is_existing_input(std::string_view name, InputKind kind) {
  // To DOS, "LOGO.ANS." is LOGO.ANS.
  const std::string_view extension = path_extension(str_trim_end(name, "."));
  const auto matches = [&](std::string_view known) { return equals_nocase(extension, known); };
  return std::ranges::any_of(kind, matches) && dos::identity_of(name).has_value();
}

OutStream create_output(std::string_view output_name, std::string_view input_name, InputKind kind) {
  const std::string shown = to_upper(output_name);
  if (file_is_same(input_name, output_name)) {
    fatal("Error!  Will not write over `%s': it is the input file.\n", shown);
  }
  if (is_existing_input(output_name, kind)) {
    fatal("Error!  Will not write over `%s': it looks like another input file.\n", shown);
  }
  OutStream output(output_name, StreamMode::kBinary);
  if (!output.is_open()) fatal("Error opening `%s' for write!\n", shown);
  return output;
}

void close_output(OutStream& output, std::string_view output_name) {
  if (!output.close()) fatal("Error writing `%s'!\n", to_upper(output_name));
}

}  // namespace velmora::display
