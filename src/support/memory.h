// Allocations that end the program when they fail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// Supplied by the program that uses the routines below.
[[noreturn]] void fatal_no_memory();

/// That many zero bytes.
std::vector<std::byte> mem_calloc_or_die(std::size_t size);

std::string mem_strdup_or_die(std::string_view text);

}  // namespace velmora
