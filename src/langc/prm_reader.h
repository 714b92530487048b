// Finding and loading the parameter file, for the tools that do not write it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/prm.h"
#include "support/file.h"
#include "support/program.h"

namespace velmora {

/// A parameter file in memory.
struct PrmImage {
  PrmRecord record;
  std::string heap_data;
  std::string file_name;  ///< under which `prm_read` found it

  /// The text that a field of the record refers to. It ends with the heap at the latest, and is
  /// empty for an offset outside it.
  std::string_view text(u16 offset) const;
};

enum class PrmFailure : u8 { kNoMemory, kCannotOpen, kCannotRead, kInvalidType };

/// As the exit code of `prm_read`: a failure is not reported, and the run goes on.
inline constexpr int kPrmSilent = 0;

/// The rest of the first argument that begins with "-p", which may be nothing; else the value of
/// VELMORA. With neither, the run ends with a message and the exit code.
std::string prm_locate(Args args, int exit_code);

/// Loads the file of that name, or else of that name with ".prm" added. A failure goes to
/// `prm_fail`, or with `kPrmSilent` gives null.
std::unique_ptr<PrmImage> prm_read(std::string_view name, int exit_code);

/// Loads a file that is open already; the result is what went wrong, if anything did. After
/// `kCannotRead`, `errno` holds the DOS code, or 0 when the file is merely too short.
[[nodiscard]] std::optional<PrmFailure> prm_load(File& file, PrmImage& image);

inline void prm_free(std::unique_ptr<PrmImage>& image) { image.reset(); }

/// The name as it is when it is absolute, else with the board's system path in front.
std::string prm_path(const PrmImage& image, std::string_view name);

/// Says why the file cannot be used, and ends the run with the exit code.
[[noreturn]] void prm_fail(std::string_view name, PrmFailure reason, int exit_code);

}  // namespace velmora
