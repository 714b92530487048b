// The state of one run of the language compiler.
#pragma once

#include <string>
#include <unordered_map>

#include "langc/include_files.h"
#include "langc/language.h"
#include "langc/source_stack.h"

namespace velmora::langc {

struct Compilation {
  SourceStack source;
  IncludeFiles includes;
  std::unordered_map<std::string, std::string> defines{};  ///< by the name in lower case
  Language language{};
};

}  // namespace velmora::langc
