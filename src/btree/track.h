// The message-tracking database: who owns each message that needs handling and how far that has
// got, who the owners are, and which of them answers for each message area.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "btree/dbase.h"
#include "support/date.h"

namespace velmora {

using TrackingId = FixedText<20>;
using TrackedArea = FixedText<64>;
using OwnerId = FixedText<5>;
using OwnerName = FixedText<36>;

struct TrackLocation {
  TrackedArea area;
  le32 message_number;
};

/// A record of the message table, base + "msg.db".
struct TrackRecord {
  TrackingId TrackID;
  OwnerId Owner;
  TrackLocation Location;  ///< its index looks at the area alone
  le16 status;
  le16 priority;
  DosStamp stamp;
};
static_assert(sizeof(TrackRecord) == 101);

// The indexes of the message table.
inline constexpr std::size_t kTrackIdIndex = 0;
inline constexpr std::size_t kTrackOwnerIndex = 1;
inline constexpr std::size_t kTrackLocationIndex = 2;
inline constexpr std::size_t kTrackIndexes = 3;

/// The board's tracking database, in the working directory: the files of its names begin so.
inline constexpr std::string_view kTrackingBase = "trk";

// What each file of a database adds to its base: the message table (a record table, with the
// indexes above), the owner tree and the area tree.
inline constexpr std::string_view kMessageTableSuffix = "msg";
inline constexpr std::string_view kOwnerTreeSuffix = "own.i00";
inline constexpr std::string_view kAreaTreeSuffix = "area.i00";

/// A key of the owner tree, base + "own.i00".
struct OwnerRecord {
  OwnerId id;
  OwnerName name;
};
static_assert(sizeof(OwnerRecord) == 41);

/// A key of the area tree, base + "area.i00". The owner of the area "*" answers for all the rest.
struct AreaOwnerRecord {
  TrackedArea area;
  OwnerId id;
};
static_assert(sizeof(AreaOwnerRecord) == 69);

/// GRALT's copy of the area tree as it was before a run, base + "area.i$$". It stays only while a
/// run that was stopped has left the tree half changed, until the next run of GRALT puts it back;
/// no other program may change the tree until then.
inline constexpr std::string_view kAreaTreeCopySuffix = "area.i$$";

/// Walks a file of an area tree, such as GRALT's copy, to its end: `kOk` when it holds the keys
/// that it counts, `kClosedOrEmpty` when it cannot be opened, `kNoMemory`, and else `kReadFailed`,
/// for a tree that is damaged.
BtStatus check_area_tree(std::string_view path);

/// Every key of the database sorts by the text that it begins with, without regard to case.
int compare_message_key(ConstBytes a, ConstBytes b);
inline constexpr KeyCompare compare_owner_key = compare_message_key;
inline constexpr KeyCompare compare_area_key = compare_message_key;

std::string_view status_name(const TrackRecord& record);
std::string_view priority_name(const TrackRecord& record);

/// Every operation fails while the database is closed. A text too long for its field is cut.
class Track {
 public:
  using OptionalText = std::optional<std::string_view>;

  /// A failure leaves none of the six files open.
  bool open(std::string_view base, bool create);
  /// Releases the files, and tells whether every change has been written.
  bool close();

  BTree* owner_tree() { return open_ ? &owners_ : nullptr; }
  BTree* area_tree() { return open_ ? &areas_ : nullptr; }
  DBase* message_db() { return open_ ? &messages_ : nullptr; }

  /// Upper-cases the record's owner. A record without one gets its area's, or is refused.
  bool add_message(TrackRecord& record);
  /// Upper-cases the new record's owner.
  bool update_message(const TrackRecord& old_record, TrackRecord& new_record);
  bool delete_message(const TrackRecord& record);

  /// The next message that matches every key given, as `DBase::find` walks them.
  bool find_message(OptionalText track_id, OptionalText owner, OptionalText area, PaList* position,
                    TrackRecord& record, std::size_t index);

  /// Adds or renames an owner; without a name, removes it.
  bool set_owner(std::string_view id, OptionalText name);
  bool get_owner(std::string_view id, std::string& name);
  std::optional<std::string> find_owner_name(std::string_view id);

  /// Gives an area its owner; without one, removes the area.
  bool set_area_owner(std::string_view area, OptionalText owner);
  /// The area's own entry only, in upper case.
  bool get_area_owner(std::string_view area, std::string& owner);
  /// The area's owner, else that of "*", as stored.
  std::optional<std::string> find_area_owner(std::string_view area);

 private:
  DBase messages_;
  BTree owners_;
  BTree areas_;
  bool open_ = false;
};

}  // namespace velmora
