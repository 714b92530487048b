// The board's users, reduced to the hashes of their names and aliases.
#pragma once

#include "msgbase/name_hash.h"
#include "scan/context.h"

namespace velmora::scan {

inline u32 scan_name_hash(std::string_view name) { return vt_name_hash(name); }

/// Fills `hashes`. Fatal unless the whole user file can be read.
void hash_user_file(ScanContext& context);

/// True for a user's name or alias, and for any name that shares its hash.
bool is_user_name(const ScanContext& context, std::string_view name);

}  // namespace velmora::scan
