// Running ZANDO, and spelling out the files that it reads and writes.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {

using Texts = std::vector<std::string>;

inline std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

/// Makes the text X.ZDO and compiles it, without a parameter file.
inline RunResult compile(const TempDrive& drive, std::string_view source, Texts switches = {},
                         const RunOptions& options = {}) {
  drive.write("x.zdo", crlf(source));
  switches.insert(switches.begin(), {"x", "-p"});
  return run("zando", switches, options);
}

/// What the entries of heap 0's offset table lead to: the primaries, then the alternates.
inline Texts first_heap(std::string_view ltf) {
  const std::size_t entry = 44 + word_at(ltf, 42);
  const std::size_t table = dword_at(ltf, entry);
  const std::size_t count = word_at(ltf, entry + 8) + word_at(ltf, entry + 10);
  Texts texts;
  for (std::size_t i = 0; i < count; ++i) {
    texts.push_back(text_at(ltf, table + 2 * count + word_at(ltf, table + 2 * i)));
  }
  return texts;
}

/// A parameter file whose record is blank but for what identifies it.
inline std::string parameter_file(std::string_view heap) {
  return field("J" + byte(9) + word(829), 829).append(heap);
}

}  // namespace velmora::test
