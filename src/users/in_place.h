// FOLKSHIFT's actions on the user file of the current directory, as it stands.
#pragma once

#include "users/run.h"
#include "users/work_file.h"

namespace velmora::users {

/// Exchanges the name and the alias of every user who has an alias.
void swap_names(Run& run);

/// Gives each user the lastread slot of the record's own number.
void renumber_slots(Run& run);

/// Derives the privilege levels from the privilege classes.
void recompute_levels(Run& run);

/// Finishes one of the three above, which an earlier run was cut short in. True, since it then
/// is done; records that could not be rewritten are reported as in a whole run.
bool finish_rewrite(Run& run, const Unfinished& earlier);

/// Lists all users, or those from the one that the switch names on.
void list_users(Run& run);

}  // namespace velmora::users
