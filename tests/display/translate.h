// Running MORVEC and CEVROM on one file's content.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {

struct Translation {
  int status;
  std::string messages;  ///< what was printed between the "Compiling" line and the summary
  std::string output;
};

inline Translation compile(const TempDrive& drive, std::string_view source) {
  drive.write("screen.qsf", source);
  const RunResult result = run("morvec", {"screen"});
  const std::size_t begin = result.out.find('\n', result.out.find("Compiling")) + 1;
  const std::size_t end = result.out.rfind('\n', result.out.size() - 2);
  return {result.status, result.out.substr(begin, end - begin), drive.read("screen.bbs")};
}

inline std::string repeated(std::string_view text, std::size_t count) {
  std::string all;
  for (; count != 0; --count) all += text;
  return all;
}

/// Bytes spelt as pairs of hexadecimal digits and 'quoted text', with blanks between.
inline std::string hex(std::string_view spelling) {
  std::string bytes;
  for (std::size_t at = 0; at < spelling.size(); ++at) {
    if (spelling[at] == '\'') {
      while (spelling.at(++at) != '\'') bytes += spelling[at];
    } else if (spelling[at] != ' ') {
      bytes += static_cast<char>(std::stoi(std::string(spelling.substr(at++, 2)), nullptr, 16));
    }
  }
  return bytes;
}

}  // namespace velmora::test
