// Remembered directory listings, so that finding a name without regard to case does not cost a
// scan each time. Private to this folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/error.h"

namespace velmora::dos {

/// Scans a host directory: every name in it but "." and "..", in no order.
Result<std::vector<std::string>> scan_directory(const std::string& directory);

/// How a lower-case name was spelt in the directory when last seen, or empty. Costs no system
/// call, and may be out of date.
std::string remembered_spelling(const std::string& directory, const std::string& lower_name);

/// True when the directory had an ordinary file of just this name when last seen. Likewise free.
bool was_ordinary_file(const std::string& directory, const std::string& name);

/// How a lower-case name is spelt in the directory now, or empty when it is not there. Scans only
/// when the listing may not be believed.
Result<std::string> current_spelling(const std::string& directory, const std::string& lower_name);

/// True when the directory has a listing that may be believed: see listing.cpp for when.
bool listing_is_current(const std::string& directory);

/// Tells of a change that this process has just made to a directory whose listing was current, so
/// that it is not mistaken for another's and answered with a scan. The listing is doubtful from
/// then on. It need not learn what changed: new names are in lower case, which is tried directly,
/// and a remembered spelling is checked before use.
void note_own_change(const std::string& directory);

}  // namespace velmora::dos
