// FOLKSHIFT's conversions. Each makes a new user file in the current directory from a file of
// another format, and keeps the user file that was there as USER.BAK.
#pragma once

#include "users/run.h"
#include "users/work_file.h"

namespace velmora::users {

/// From USERS.BBS.
void convert_qbbs(Run& run);

/// From USER.DAT.
void convert_opus(Run& run);

/// From a USER.BBS of version 1.0x, and of version 2.0x.
void convert_vel1(Run& run);
void convert_vel2(Run& run);

/// Puts in place, or takes back, the new file of a conversion that was cut short while it did
/// that. True when it is in place.
bool finish_conversion(Run& run, const Unfinished& earlier);

}  // namespace velmora::users
