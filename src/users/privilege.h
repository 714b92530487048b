// From the privilege classes of older versions to privilege levels.
#pragma once

#include "users/user_record.h"

namespace velmora::users {

inline constexpr i16 kLowestClass = -2;
inline constexpr i16 kOperatorClass = 10;
inline constexpr i16 kHighestClass = 11;

/// A value that is no class (there never was a 9) is taken to be a level already.
constexpr u16 level_of_class(i16 priv_class) {
  if (priv_class >= 0 && priv_class <= 8) return static_cast<u16>((priv_class + 1) * 10);
  switch (priv_class) {
    case kLowestClass: return 0;
    case kOperatorClass: return 100;
    case kHighestClass: return 65535;
    default: return static_cast<u16>(priv_class);
  }
}

/// Sets `privilege` from the class, and maps `privilege2` where that is in use.
inline void derive_levels(UserRecord& user) {
  user.privilege = level_of_class(user.priv_class);
  if ((user.privilege2_flags & kPrivilege2IsLevel) != 0) {
    user.privilege2 = level_of_class(static_cast<i16>(user.privilege2));
  }
}

}  // namespace velmora::users
