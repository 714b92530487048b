#include "support/memory.h"

#include <new>
#include <stdexcept>

namespace velmora {

std::vector<std::byte> mem_calloc_or_die(std::size_t size) try {
  return std::vector<std::byte>(size);
} catch (const std::bad_alloc&) {
  fatal_no_memory();
} catch (const std::length_error&) {
  fatal_no_memory();
}

std::string mem_strdup_or_die(std::string_view text) try {
  return std::string(text);
} catch (const std::bad_alloc&) {
  fatal_no_memory();
}

}  // namespace velmora
