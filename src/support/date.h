// The packed DOS date and time, and the date texts of messages.
#pragma once

#include <ctime>
#include <string>

#include "support/record.h"

namespace velmora {

// The years from which `std::tm` and a stamp count.
inline constexpr int kTmEpoch = 1900;
inline constexpr int kStampEpoch = 1980;

struct DosStamp {
  le16 date;  ///< from the top: 7 bits of years since 1980, 4 of month, 5 of day
  le16 time;  ///< from the top: 5 bits of hour, 6 of minute, 5 of seconds / 2

  bool operator==(const DosStamp&) const = default;

  /// A number that is larger for a later stamp.
  u32 order() const { return u32{date} << 16U | time; }
};
static_assert(sizeof(DosStamp) == 4);

/// Finds out whether daylight saving time is in effect now, and remembers it for the run.
int date_probe_dst();

/// Leaves the day of the week and of the year as they were.
std::tm& date_stamp_to_tm(DosStamp stamp, std::tm& time);

/// Each field is cut to its width; a year before 1980 becomes 1980.
DosStamp& date_tm_to_stamp(const std::tm& time, DosStamp& stamp);

/// A file's time as a stamp.
DosStamp date_moment_stamp(std::time_t moment);

DosStamp date_now_stamp();

/// 1 January 1980, midnight.
DosStamp date_empty_stamp();

/// "Jan" for 0, as in `std::tm`; "???" for a month that has no name.
std::string_view date_month_name(int month);

/// " 1 Jan 95 10:20:30", or nothing for any date in 1980. A month that has no name shows as "???".
std::string date_stamp_text(DosStamp stamp);

/// Reads "1 Jan 95 10:20:30", "1 Jan 95 10:20", "Sun 1 Jan 95 10:20" or "1/31/95 10:20:30".
/// Anything else gives the empty stamp; an empty text is also filled in with the current time.
void date_parse_text(std::string& text, DosStamp& stamp);

}  // namespace velmora
