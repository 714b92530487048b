// The database of files attached to messages. GRALT only creates it; the board fills it.
#pragma once

#include <string>
#include <string_view>

#include "btree/dbasec.h"
#include "ctlc/cut_short.h"
#include "support/date.h"

namespace velmora {

/// The first three fields are the keys.
struct AttachRecord {
  le32 AttachID;
  FixedText<36> UserTo;
  FixedText<64> AreaName;
  le32 Msgid;
  FixedText<36> UserFrom;
  FixedText<120> FileName;
  le32 Attributes;
  DosStamp DateAttached;
  DosStamp DateReceived;
};
static_assert(sizeof(AttachRecord) == 276);

/// The table <base>.db with its indexes, made if it is missing; null on failure.
DbHandle attach_create(std::string_view base);

/// The same for a table that must exist.
DbHandle attach_open(std::string_view base);

/// True when there was a table and all of it has been written. A null one is passed over.
bool attach_close(DbHandle table);

struct AttachSetup {
  bool made = true;  ///< the table is whole, or has been made whole
  /// A file missing or cut short beside one that holds attachments, which is left as it is.
  std::string damaged;
};

/// Creates the table, or the files of it that are missing. One that a creation cut short is made
/// afresh while the table holds nothing. When that fails, the files that were made on the way are
/// removed, so that the next attempt starts afresh. A whole table is not opened.
AttachSetup attach_ensure(std::string_view base);

/// Makes a new record, attached now and not yet received, with the run's next ID.
void attach_fill(AttachRecord& record, std::string_view to, std::string_view area, u32 msgid,
                 std::string_view from, std::string_view file);

/// The difference of the low 16 bits of two IDs, as a signed 16-bit number. The board's index is in
/// that order.
int attach_compare_id(ConstBytes a, ConstBytes b);

/// Negative, 0 or positive: the order of two terminated texts without regard to case.
int attach_compare_name(ConstBytes a, ConstBytes b);

}  // namespace velmora
