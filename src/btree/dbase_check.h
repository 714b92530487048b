// The check of a record table's indexes against its records. A change cut short between the data
// file and the indexes leaves them apart, and so does a power loss that took some of its writes.
#pragma once

#include "btree/dbase.h"

namespace velmora {

/// What becomes of what the check finds.
enum class Findings : u8 {
  kPrinted,    ///< each on a line of its own
  kFirstOnly,  ///< nothing is printed, and the check ends at the first
};

/// Tells whether the indexes and the records all agree: each key names a record in use that holds
/// the key's value, and each record in use is named once by each index, whose count is right. A
/// closed table fails. Memory that runs out is thrown.
bool check_table(DBase& table, Findings findings);

}  // namespace velmora
