// FOLKSHIFT's actions on the user file of the current directory, as it stands.
#pragma once

#include "users/run.h"

namespace velmora::users {

/// Exchanges the name and the alias of every user who has an alias.
void swap_names(Run& run);

/// Gives each user the lastread slot of the record's own number.
void renumber_slots(Run& run);

/// Derives the privilege levels from the privilege classes.
void recompute_levels(Run& run);

/// Lists all users, or those from the one that the switch names on.
void list_users(Run& run);

}  // namespace velmora::users
