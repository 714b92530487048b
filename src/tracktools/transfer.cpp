/*
 * Turns records into lines of quoted values and back, and opens and closes the database for the
 * transfer programs. Each line_of has a parse_line that takes the values in the same order, so a
 * change to one needs the same change in the other. Parsing goes through Values, which uses up the
 * line from the front: every call moves on to the next value, and the order of calls decides which
 * field gets it.
 */
#include "tracktools/transfer.h"

#include <array>
#include <string>

#include "support/files.h"
#include "support/program.h"
#include "support/strings.h"

namespace velmora::tracktools {
namespace {

// Keeps seven bits of the distance from kStampEpoch: 130 years after it becomes 2, and one year
// before it becomes 127.
constexpr int kStampYearMask = 0x7F;

/// Hands out the values of a line, one after the other.
class Values {
 public:
  // The newlines go first, so that the closing quote of the last value is the last character,
  // where length_of_next looks for it.
  explicit Values(std::string_view line) : rest_(str_trim_end(until_nul(line), "\n")) {}

  // A run of commas counts as one separator, so an empty value holds its place only when written
  // as "". Past the end of the line the result is empty.
  std::string_view text() {
    while (rest_.starts_with(',')) rest_.remove_prefix(1);
    std::string_view value = rest_.substr(0, length_of_next());
    rest_.remove_prefix(value.size());
    if (value.starts_with('"')) value.remove_prefix(1);
    if (value.ends_with('"')) value.remove_suffix(1);
    return value;
  }

  i64 number() { return parse_decimal(text()); }

  /// The parts of "12/31/1995" or "23:59:58". They are found by position, whatever is between them.
  std::array<int, 3> three_numbers() {
    const std::string_view value = text();
    // The min keeps substr from throwing when the value is too short; the part is then 0. In
    // "12/31/1995" the parts start at 0, 3 and 6, and each number ends at the first character that
    // is no digit.
    const auto at = [&](std::size_t position) -> int {
      return static_cast<i16>(parse_decimal(value.substr(std::min(position, value.size()))));
    };
    return {at(0), at(3), at(6)};
  }

 private:
  /// A value in quotes runs to the quote before a comma or the line's end; any other, to a comma.
  std::size_t length_of_next() const {
    if (rest_.starts_with('"')) {
      // Starting at 1 passes over the opening quote. In "Doe, J","5" the match is at 7, so the
      // value is 8 long with both its quotes, and the comma inside stays part of it.
      const std::size_t closing = rest_.find("\",", 1);
      if (closing != std::string_view::npos) return closing + 1;
      if (rest_.ends_with('"')) return rest_.size();
    }
    // With no comma left this is npos, which substr cuts down to the rest of the line.
    return rest_.find(',');
  }

  // Points into the caller's line, which must outlive this object.
  std::string_view rest_;
};

DosStamp parse_stamp(Values& values) {
  // The date must be taken before the time, as each call uses up one value.
  const auto [month, day, year] = values.three_numbers();
  const auto [hour, minute, second] = values.three_numbers();
  // Like every other part, a year that does not fit wraps around.
  const int stamp_year = kStampEpoch + ((year - kStampEpoch) & kStampYearMask);
  DosStamp stamp;
  return date_tm_to_stamp({.tm_sec = second,
                           .tm_min = minute,
                           .tm_hour = hour,
                           .tm_mday = day,
                           .tm_mon = month - 1,
                           .tm_year = stamp_year - kTmEpoch},
                          stamp);
}

std::string line_of_two(std::string_view first, std::string_view second) {
  return format_text("\"%s\",\"%s\"\n", first, second);
}

}  // namespace

bool area_tree_copy_left() {
  const std::string copy = std::string(kTrackingBase).append(kAreaTreeCopySuffix);
  if (!file_exists(copy)) return false;
  print("Error!  A run of GRALT was stopped, and left %s. Run GRALT again first.\n",
        to_upper(copy));
  return true;
}

void open_database(Track& track, bool create) {
  if (!track.open(kTrackingBase, create)) fatal("Can't open tracking database!\n");
}

void close_database(Track& track) {
  if (!track.close()) fatal("Error writing tracking database!\n");
}

std::string line_of(const OwnerRecord& owner) { return line_of_two(owner.id, owner.name); }

std::string line_of(const AreaOwnerRecord& area) { return line_of_two(area.area, area.id); }

std::string line_of(const TrackRecord& message) {
  std::tm time{};
  date_stamp_to_tm(message.stamp, time);
  // The zero padding matters, because three_numbers reads by position: "1/5/1995" would give a day
  // of 0 and a year of 95.
  return format_text(
      "\"%s\",\"%s\",\"%s\",\"%lu\",\"%u\",\"%u\",\"%02u/%02u/%04u\",\"%02u:%02u:%02u\"\n",
      message.TrackID, message.Owner, message.Location.area, message.Location.message_number,
      message.status, message.priority, time.tm_mon + 1, time.tm_mday, time.tm_year + kTmEpoch,
      time.tm_hour, time.tm_min, time.tm_sec);
}

void parse_line(std::string_view line, OwnerRecord& owner) {
  Values values(line);
  owner.id = values.text();
  owner.name = values.text();
}

void parse_line(std::string_view line, AreaOwnerRecord& area) {
  Values values(line);
  area.area = values.text();
  area.id = values.text();
}

void parse_line(std::string_view line, TrackRecord& message) {
  Values values(line);
  message.TrackID = values.text();
  message.Owner = values.text();
  message.Location.area = values.text();
  // The casts keep the low bits: 4294967297 becomes message number 1, and 65537 a status of 1.
  message.Location.message_number = static_cast<u32>(values.number());
  message.status = static_cast<u16>(values.number());
  message.priority = static_cast<u16>(values.number());
  message.stamp = parse_stamp(values);
}

}  // namespace velmora::tracktools
