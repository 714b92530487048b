// Assertions, in every build. They are for mistakes in this code, never for what a file holds.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace velmora {

[[noreturn]] inline void assertion_failed(const char* condition, const char* file, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, file, line);
  std::abort();
}

}  // namespace velmora

#define VELMORA_ASSERT(condition) \
  ((condition) ? void() : ::velmora::assertion_failed(#condition, __FILE__, __LINE__))
