// The include files, which let programs call a string by its name: the static one (.h) with the
// texts and the dynamic one (.lth) with the numbers for C, and the script language's (.vh).
#pragma once

#include <optional>
#include <string_view>

#include "langc/language.h"
#include "langc/output.h"

namespace velmora::langc {

class IncludeFiles {
 public:
  /// Writes the heading of each file. The two for C may be left out.
  IncludeFiles(std::optional<Output> static_file, std::optional<Output> dynamic_file,
               Output script_file);

  void begin_heap(const LangHeap& heap);
  /// The lines for the primary string that the heap is about to get, given its finished text.
  void add_string(const LangHeap& heap, const StringName& name, StatementFlags flags,
                  std::string_view text);
  /// For every heap but the last.
  void end_heap(const LangHeap& heap);

  /// Ends the last heap and closes the files. Fatal when anything could not be written.
  void finish(const Language& language);

 private:
  void add_script_line(const LangHeap& heap, std::string_view name, u16 number);
  void end_script_section(const LangHeap& heap);

  std::optional<Output> static_;
  std::optional<Output> dynamic_;
  Output script_;
  bool script_section_open_ = false;  ///< a heap gets its section with its first line
};

}  // namespace velmora::langc
