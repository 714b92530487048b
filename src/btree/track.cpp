/*
 * Keeps message tracking in three stores that open and close together: a record table of messages,
 * a tree from owner id to name, and a tree from area to owner id. Each tree key is a whole record,
 * but comparison stops at the first terminator, so a probe with only its leading text set finds
 * the full record. A message added without an owner takes one from the area tree, or from its "*"
 * entry, before the message table is written. The stores compare keys without regard to case.
 */
#include "btree/track.h"

#include <array>
#include <cstddef>

namespace velmora {
namespace {

constexpr u16 kMessageIndexOrder = 8;
constexpr u16 kOwnerTreeOrder = 8;
constexpr u16 kAreaTreeOrder = 32;

// An ordinary key, compared literally and not as a pattern.
constexpr std::string_view kAnyArea = "*";

// The number in the record is the index into these names. One past the end falls back, so status 4
// reads "Open" and priority 5 reads "Notification".
constexpr std::array<std::string_view, 4> kStatusNames{"New", "Open", "Working", "Closed"};
constexpr std::array<std::string_view, 5> kPriorityNames{"Notification", "Low", "Normal", "Urgent",
                                                         "Critical"};
constexpr std::size_t kUnknownStatus = 1;
constexpr std::size_t kUnknownPriority = 0;

/// True when the key begins with a text of this type that has its terminator.
template <class Text>
bool is_terminated(ConstBytes key) {
  const std::string_view text = text_of(key.first(sizeof(Text)));
  // A text that fills its field, such as five letters in an OwnerId, fails here; otherwise a
  // comparison would run on into the bytes of the next field.
  return text.back() == '\0' || text.find('\0') != std::string_view::npos;
}

/// The same for a key of two texts.
template <class First, class Second>
bool are_terminated(ConstBytes key) {
  return is_terminated<First>(key) && is_terminated<Second>(key.subspan(sizeof(First)));
}

template <class Text>
constexpr FieldDesc key_field(std::string_view name, u16 offset, u16 size = sizeof(Text)) {
  // The size can exceed the text: the Location key is 68 bytes, 64 of area and 4 of message
  // number, yet only the area is checked and compared.
  return {name, offset, size, compare_message_key, compare_message_key, is_terminated<Text>};
}

// The order must match kTrackIdIndex, kTrackOwnerIndex and kTrackLocationIndex, and the key arrays
// built in delete_message and find_message. Rest covers the remaining 101 - 93 = 8 bytes and has
// no comparison.
constexpr FieldDesc kMessageFields[] = {
    key_field<TrackingId>("TrackID", offsetof(TrackRecord, TrackID)),
    key_field<OwnerId>("Owner", offsetof(TrackRecord, Owner)),
    key_field<TrackedArea>("Location", offsetof(TrackRecord, Location), sizeof(TrackLocation)),
    {.name = "Rest", .size = sizeof(TrackRecord) - offsetof(TrackRecord, status)},
};

/// Opens a tree whose keys are the records themselves.
template <class Key>
bool open_tree(BTree& tree, std::string_view name, KeyCompare compare, KeyCheck check, bool create,
               u16 order) {
  return tree.open(name, compare, compare, sizeof(Key), create, order, true) &&
         tree.expect_keys(sizeof(Key), check);
}

// Nothing comes back both when the key is absent and when the tree cannot be read; only the tree's
// status tells these apart.
template <class Key>
std::optional<Key> look_up(BTree& tree, const Key& probe) {
  const ConstBytes found = tree.lookup(bytes_of(probe));
  return found.empty() ? std::nullopt : std::optional(record_from<Key>(found));
}

OwnerRecord owner_key(std::string_view id, std::string_view name = {}) {
  OwnerRecord key;
  key.id = to_upper(id);
  key.name = name;
  return key;
}

AreaOwnerRecord area_key(std::string_view area, std::string_view owner = {}) {
  AreaOwnerRecord key;
  key.area = area;
  key.id = to_upper(owner);
  return key;
}

/// Adds or replaces the key, or else removes it.
bool store(BTree& tree, ConstBytes key, bool keep) {
  return keep ? tree.insert(key, kInsertReplace) != 0 : tree.remove(key);
}

}  // namespace

// A key that ends early reads as zero bytes, so "AB" sorts before "abc" with 0 - 99 = -99. Stored
// trees depend on folding to lower case: '_' (95) comes before 'a' (97), but would follow 'Z' (90)
// if the folding were to upper case.
int compare_message_key(ConstBytes a, ConstBytes b) {
  // Every search spends its time here, hence one pass that finds the terminators as it goes.
  const auto at = [](ConstBytes key, std::size_t i) {
    return i < key.size() ? static_cast<char>(key[i]) : '\0';
  };
  for (std::size_t i = 0;; ++i) {
    const char from_a = at(a, i);
    const char from_b = at(b, i);
    if (from_a != from_b) {
      const int difference = static_cast<u8>(to_lower(from_a)) - static_cast<u8>(to_lower(from_b));
      if (difference != 0) return difference;
    }
    if (from_a == '\0') return 0;
  }
}

std::string_view status_name(const TrackRecord& record) {
  const std::size_t status = record.status;
  return kStatusNames[status < kStatusNames.size() ? status : kUnknownStatus];
}

std::string_view priority_name(const TrackRecord& record) {
  const std::size_t priority = record.priority;
  return kPriorityNames[priority < kPriorityNames.size() ? priority : kUnknownPriority];
}

BtStatus check_area_tree(std::string_view path) {
  BTree tree;
  if (!tree.open(path, compare_area_key, compare_area_key, sizeof(AreaOwnerRecord), false,
                 kAreaTreeOrder, true)) {
    // An open that failed without a status of its own must not be passed on as kOk.
    const BtStatus failure = tree.open_failure();
    return failure == BtStatus::kOk ? BtStatus::kClosedOrEmpty : failure;
  }
  // Keys of another size are no area tree's.
  if (!tree.expect_keys(sizeof(AreaOwnerRecord), are_terminated<TrackedArea, OwnerId>)) {
    return BtStatus::kReadFailed;
  }
  const std::optional<u32> held = tree.keys_held();
  const BtStatus status = held == tree.count() ? BtStatus::kOk : tree.status();
  tree.close();
  return status == BtStatus::kOk || status == BtStatus::kNoMemory ? status : BtStatus::kReadFailed;
}

// Opening stops at the first store that fails, and close then releases those already open. A
// second open is refused without disturbing the database in use.
bool Track::open(std::string_view base, bool create) {
  if (open_) return false;
  const std::string stem(base);
  open_ = messages_.open(stem + std::string(kMessageTableSuffix), kMessageFields, create,
                         kMessageIndexOrder) == 0 &&
          open_tree<OwnerRecord>(owners_, stem + std::string(kOwnerTreeSuffix), compare_owner_key,
                                 are_terminated<OwnerId, OwnerName>, create, kOwnerTreeOrder) &&
          open_tree<AreaOwnerRecord>(areas_, stem + std::string(kAreaTreeSuffix), compare_area_key,
                                     are_terminated<TrackedArea, OwnerId>, create, kAreaTreeOrder);
  if (!open_) close();
  return open_;
}

bool Track::close() {
  open_ = false;
  // The results are kept in variables so that a failure in one store does not keep the next from
  // being closed, as a plain chain of && would.
  const bool areas_written = areas_.close();
  const bool owners_written = owners_.close();
  return messages_.close() && owners_written && areas_written;
}

// The record is refused unchanged when no owner can be found, but once past that point it keeps
// its filled-in owner even if the insertion fails.
bool Track::add_message(TrackRecord& record) {
  if (!open_) return false;
  if (record.Owner.empty()) {
    const std::optional<std::string> owner = find_area_owner(record.Location.area);
    if (!owner) return false;
    record.Owner = *owner;
  }
  record.Owner = to_upper(record.Owner);
  return messages_.insert(bytes_of(record));
}

bool Track::update_message(const TrackRecord& old_record, TrackRecord& new_record) {
  if (!open_) return false;
  new_record.Owner = to_upper(new_record.Owner);
  return messages_.update(bytes_of(old_record), bytes_of(new_record));
}

bool Track::delete_message(const TrackRecord& record) {
  const ConstBytes keys[] = {bytes_of(record.TrackID), bytes_of(record.Owner),
                             bytes_of(record.Location)};
  return messages_.remove(keys);
}

bool Track::find_message(OptionalText track_id, OptionalText owner, OptionalText area,
                         PaList* position, TrackRecord& record, std::size_t index) {
  // An absent text gives an empty span, which sets no condition, while an empty text still gives a
  // key as long as its field. The spans point into the local record, which must therefore outlive
  // the search.
  const auto key = [](auto& field, OptionalText text) {
    return text ? bytes_of(field = *text) : ConstBytes();
  };
  TrackRecord wanted;
  const ConstBytes keys[] = {key(wanted.TrackID, track_id), key(wanted.Owner, owner),
                             key(wanted.Location.area, area)};
  return messages_.find(keys, position, bytes_of(record), index);
}

// An empty name is still a name and is stored; only an absent one removes the owner.
bool Track::set_owner(std::string_view id, OptionalText name) {
  const OwnerRecord key = owner_key(id, name.value_or(""));
  return store(owners_, bytes_of(key), name.has_value());
}

bool Track::get_owner(std::string_view id, std::string& name) {
  const std::optional<std::string> found = find_owner_name(id);
  if (found) name = *found;
  return found.has_value();
}

std::optional<std::string> Track::find_owner_name(std::string_view id) {
  const std::optional<OwnerRecord> found = look_up(owners_, owner_key(id));
  return found ? std::optional<std::string>(found->name) : std::nullopt;
}

// Since comparison ends with the area's text, an area has one entry whatever its owner: setting
// "NET" after "net" replaces the first.
bool Track::set_area_owner(std::string_view area, OptionalText owner) {
  const AreaOwnerRecord key = area_key(area, owner.value_or(""));
  return store(areas_, bytes_of(key), owner.has_value());
}

bool Track::get_area_owner(std::string_view area, std::string& owner) {
  const std::optional<AreaOwnerRecord> found = look_up(areas_, area_key(area));
  if (found) owner = to_upper(found->id);
  return found.has_value();
}

// The status must be read before the second lookup, while it still speaks of the first. An entry
// whose owner is empty counts as found and does not fall back on "*".
std::optional<std::string> Track::find_area_owner(std::string_view area) {
  std::optional<AreaOwnerRecord> found = look_up(areas_, area_key(area));
  // An area that cannot be read may well have an owner of its own.
  if (!found && !is_fault(areas_.status())) found = look_up(areas_, area_key(kAnyArea));
  return found ? std::optional<std::string>(found->id) : std::nullopt;
}

}  // namespace velmora
