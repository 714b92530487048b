// The tracking database as plain functions over a handle.
#pragma once

#include <memory>

#include "btree/track.h"

namespace velmora {

using TrackHandle = std::unique_ptr<Track>;

/// Null on any failure.
TrackHandle trk_open(std::string_view base, bool create);

/// Ends the handle, which may be null. False when a change could not be written.
bool trk_close(TrackHandle& track);

// Without an owner the area's entry is removed; an empty owner is stored as one.
inline bool trk_set_area_owner(Track& track, std::string_view area, Track::OptionalText owner) {
  return track.set_area_owner(area, owner);
}
// Leaves the owner text untouched when the area has no entry of its own, and does not try "*".
inline bool trk_get_area_owner(Track& track, std::string_view area, std::string& owner) {
  return track.get_area_owner(area, owner);
}
inline std::optional<std::string> trk_find_area_owner(Track& track, std::string_view area) {
  return track.find_area_owner(area);
}

inline bool trk_set_owner(Track& track, std::string_view id, Track::OptionalText name) {
  return track.set_owner(id, name);
}
// Leaves the name untouched when the id is not found.
inline bool trk_get_owner(Track& track, std::string_view id, std::string& name) {
  return track.get_owner(id, name);
}

inline bool trk_add_message(Track& track, TrackRecord& record) { return track.add_message(record); }
// The old record is handed on as given; only the new one is altered.
inline bool trk_update_message(Track& track, const TrackRecord& old_record,
                               TrackRecord& new_record) {
  return track.update_message(old_record, new_record);
}
inline bool trk_delete_message(Track& track, const TrackRecord& record) {
  return track.delete_message(record);
}

// Passes kTrackIdIndex whichever keys are given; trk_find_message_in lets the caller choose
// another, such as kTrackOwnerIndex. A position serves one walk and is void once the tree has
// changed, so start afresh after adding or deleting a message.
inline bool trk_find_message(Track& track, Track::OptionalText track_id, Track::OptionalText owner,
                             Track::OptionalText area, PaList* position, TrackRecord& record) {
  return track.find_message(track_id, owner, area, position, record, kTrackIdIndex);
}
inline bool trk_find_message_in(Track& track, Track::OptionalText track_id,
                                Track::OptionalText owner, Track::OptionalText area,
                                PaList* position, TrackRecord& record, std::size_t index) {
  return track.find_message(track_id, owner, area, position, record, index);
}

// These are null while the database is closed, and point into the Track, so they must not be used
// after its handle ends. Keys written through them directly miss the upper-casing that Track does.
inline BTree* trk_owner_tree(Track& track) { return track.owner_tree(); }
inline BTree* trk_area_tree(Track& track) { return track.area_tree(); }
inline DBase* trk_message_db(Track& track) { return track.message_db(); }

// The name comes from the record alone, so the database need not be open.
inline std::string_view trk_status_name(const Track& /*track*/, const TrackRecord& record) {
  return status_name(record);
}
inline std::string_view trk_priority_name(const Track& /*track*/, const TrackRecord& record) {
  return priority_name(record);
}

}  // namespace velmora
