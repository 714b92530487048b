// The three transfer files, which hold the tracking database as lines of quoted values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "btree/track.h"

namespace velmora::tracktools {

inline constexpr std::string_view kOwnerFile = "trkown.dbf";
inline constexpr std::string_view kAreaFile = "trkarea.dbf";
inline constexpr std::string_view kMessageFile = "trkmsg.dbf";

/// The cache that each file of the message table gets while the whole of it is worked on.
inline constexpr std::size_t kTransferCacheBytes = std::size_t{13} << 20U;

/// True, once it has said to run GRALT first, while a run of GRALT that was stopped has left its
/// copy of the area tree: GRALT's next run puts the copy back, over whatever was added to the tree.
bool area_tree_copy_left();

/// Opens the database in the current directory, or ends the run.
void open_database(Track& track, bool create);
/// Closes it, or ends the run.
void close_database(Track& track);

std::string line_of(const OwnerRecord& owner);
std::string line_of(const AreaOwnerRecord& area);
std::string line_of(const TrackRecord& message);

/// Only a line that begins with a quote is a record.
constexpr bool is_record_line(std::string_view line) { return line.starts_with('"'); }

/// Texts are cut to their fields. A value that is missing counts as an empty one.
void parse_line(std::string_view line, OwnerRecord& owner);
void parse_line(std::string_view line, AreaOwnerRecord& area);
void parse_line(std::string_view line, TrackRecord& message);

}  // namespace velmora::tracktools
