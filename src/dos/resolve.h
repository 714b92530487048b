// The one place where a DOS name becomes a host path. Private to this folder.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "dos/error.h"

namespace velmora::dos {

/// Where a name leads on the host.
struct Place {
  std::string directory;              ///< exists, and ends in '/'
  std::string leaf;                   ///< as it is spelt there, or as it would be created
  std::optional<struct stat> status;  ///< none when nothing has the name

  std::string path() const { return directory + leaf; }
  bool is_directory() const { return status && S_ISDIR(status->st_mode); }
};

/// Finds each component as written, else without regard to case. A missing last component is no
/// error; a missing directory, an unmapped drive or a network name is "path not found". A name
/// that ends in a separator leads to "." in that directory. After a missing last component, the
/// directory's listing is current.
Result<Place> resolve(std::string_view name);

/// The host path of a name that a listing has shown, spelt just so, as an ordinary file; else
/// empty. Asks the host nothing, so the file may be gone.
std::string listed_file(std::string_view name);

/// DOS refuses to change such a file even for a user whom the host would allow.
inline bool is_read_only(const struct stat& status) { return (status.st_mode & S_IWUSR) == 0; }

}  // namespace velmora::dos
