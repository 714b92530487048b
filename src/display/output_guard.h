// Keeps the display programs from writing over their inputs. A shell expands an unquoted wildcard,
// which turns the second match into the output argument, so other inputs are protected as well.
#pragma once

#include <span>
#include <string_view>

#include "support/stream.h"

namespace velmora::display {

/// The extensions of the files that a program reads.
using InputKind = std::span<const std::string_view>;

inline constexpr std::string_view kSourceFiles[] = {".qsf", ".qsr"};
inline constexpr std::string_view kCompiledFiles[] = {".bbs", ".rbs"};
inline constexpr std::string_view kArtFiles[] = {".ans"};

/// True when the name is that of an existing file of the kind.
bool is_existing_input(std::string_view name, InputKind kind);

/// Creates a binary output. Fatal, with both files untouched, when it is the input itself or an
/// existing file of the input's kind; fatal too when it cannot be created.
OutStream create_output(std::string_view output_name, std::string_view input_name, InputKind kind);

/// Fatal unless every byte has been written.
void close_output(OutStream& output, std::string_view output_name);

}  // namespace velmora::display
