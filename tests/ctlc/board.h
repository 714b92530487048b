// A small board in C:\VEL, and running GRALT on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {

/// The sections that a parameter file and menus need, and the names of the area files.
inline const std::string kMinimalSections =
    "System\n  Path System C:\\vel\nEnd\n"
    "Equipment\nEnd\n"
    "Matrix\nEnd\n"
    "Session\n  MessageData marea\n  FileData farea\nEnd\n"
    "Language\nEnd\n"
    "Colours\nEnd\n";
inline constexpr int kMinimalSectionLines = 15;

/// C:\VEL is the working directory for as long as it lives.
class Board {
 public:
  Board() {
    drive.make_directory("vel");
    drive.enter("vel");
  }

  // Names are host paths below C:\VEL, spelt exactly.
  void write(std::string_view name, std::string_view bytes) const { drive.write(at(name), bytes); }
  void write_text(std::string_view name, std::string_view text) const { write(name, crlf(text)); }
  std::string read(std::string_view name) const { return drive.read(at(name)); }
  bool exists(std::string_view name) const { return drive.exists(at(name)); }
  void make_directory(std::string_view name) const { drive.make_directory(at(name)); }

  /// Makes the text the whole of VEL.CTL and compiles it.
  RunResult gralt(std::string_view control, std::vector<std::string> switches = {"-u"},
                  const RunOptions& options = {}) const {
    write_text("vel.ctl", control);
    switches.insert(switches.begin(), "vel");
    return run("gralt", switches, options);
  }

  /// Compiles the minimal sections and then the text, which so begins on the line after
  /// `kMinimalSectionLines`. A section may be given again, to add to it.
  RunResult compile(std::string_view more, const std::vector<std::string>& switches = {"-u"},
                    const RunOptions& options = {}) const {
    return gralt(kMinimalSections + std::string(more), switches, options);
  }

  TempDrive drive;

 private:
  static std::string at(std::string_view name) { return "vel/" + std::string(name); }
};

}  // namespace velmora::test
