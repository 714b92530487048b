// Writing the compiled language file, and the statistics that go with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/ltf.h"
#include "langc/language.h"
#include "langc/output.h"

namespace velmora::langc {

/// The pieces of a language file, in their order.
struct LtfImage {
  LtfHeader header;
  std::string heap_names;
  std::vector<LtfHeapEntry> directory;
  std::string heap_data;
};

/// Writes and closes the file, and returns what it holds. Any failure is fatal.
LtfImage lc_write_ltf(Output& file, const Language& language, std::string_view lang_name,
                      bool list_heaps);

}  // namespace velmora::langc
