/*
 * Converts between packed DOS stamps, `std::tm` and date texts. Stamps are built by `pack` from a
 * `Civil`, whose defaults stand in for whatever a source does not supply. Texts are read by trying
 * `kForms` in turn, with `Scanner` taking the pieces off the front. The daylight saving state is
 * found once, when first needed, and shared by later conversions unless `date_probe_dst` is called
 * again.
 */
#include "support/date.h"

#include <optional>

#include "dos/clock.h"
#include "support/format.h"
#include "support/strings.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct BitField {
  unsigned shift;
  unsigned mask;

  int get(u16 word) const { return static_cast<int>(unsigned{word} >> shift & mask); }
  // The mask keeps a value that is too large from spilling into the neighbouring field.
  unsigned put(i64 value) const { return (static_cast<unsigned>(value) & mask) << shift; }
};

constexpr BitField kDay{0, 0x1F};
constexpr BitField kMonth{5, 0x0F};
constexpr BitField kYear{9, 0x7F};
constexpr BitField kDoubleSeconds{0, 0x1F};
constexpr BitField kMinute{5, 0x3F};
constexpr BitField kHour{11, 0x1F};

/// A date and time as people write them: the full year, months from 1.
struct Civil {
  i64 year = kStampEpoch;
  i64 month = 1;
  i64 day = 1;
  i64 hour = 0;
  i64 minute = 0;
  i64 second = 0;
};

DosStamp pack(const Civil& civil) {
  // 9 March 1995, 14:30:45 gives 15, 3 and 9 in the date word, 0x1E69, and 14, 30 and 22 in the
  // time word, 0x73D6. Odd seconds are lost: 45 reads back as 44.
  return {static_cast<u16>(kYear.put(civil.year - kStampEpoch) | kMonth.put(civil.month) |
                           kDay.put(civil.day)),
          static_cast<u16>(kHour.put(civil.hour) | kMinute.put(civil.minute) |
                           kDoubleSeconds.put(civil.second / 2))};
}

// Empty until the first probe.
std::optional<int> daylight_saving;

std::string text_of(const std::tm& time, Format<int> day_format) {
  return format_text(day_format, time.tm_mday) +
         format_text(" %s %02d %02d:%02d:%02d", date_month_name(time.tm_mon), time.tm_year % 100,
                     time.tm_hour, time.tm_min, time.tm_sec);
}

/// Takes the pieces of a date text off its front. Numbers and words may follow white space.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  bool number(i64& value) {
    skip_space();
    const std::size_t sign = rest_.starts_with('-') || rest_.starts_with('+') ? 1 : 0;
    // A sign alone is no number, and nothing but white space has been taken when this fails.
    if (rest_.size() == sign || !is_digit(rest_[sign])) return false;
    // The value is cut to 16 bits with its sign, while all the digits are taken off the text.
    value = static_cast<i16>(parse_decimal(rest_));
    rest_.remove_prefix(sign);
    take_while(is_digit);
    return true;
  }

  std::string_view word() {
    skip_space();
    return take_while([](char c) { return !is_space(c); });
  }

  /// Any word will do: one that is not a month's abbreviation gives January.
  bool month_name(i64& month) {
    // The word runs up to the next white space, so the name must stand by itself: "Mar" is found,
    // "Mar," is not and becomes January.
    const std::string_view name = word();
    const auto* found =
        std::ranges::find_if(kMonths, [&](std::string_view m) { return equals_nocase(m, name); });
    month = found != kMonths.end() ? found - kMonths.begin() + 1 : 1;
    return !name.empty();
  }

  bool mark(char c) {
    if (!rest_.starts_with(c)) return false;
    rest_.remove_prefix(1);
    return true;
  }

 private:
  template <class Predicate>
  std::string_view take_while(Predicate wanted) {
    const std::string_view taken(rest_.begin(), std::ranges::find_if_not(rest_, wanted));
    rest_.remove_prefix(taken.size());
    return taken;
  }
  void skip_space() { take_while(is_space); }

  std::string_view rest_;
};

/// Reads a text by one of the forms below.
std::optional<Civil> scan(std::string_view text, std::string_view form) {
  Scanner in(text);
  Civil civil;
  const auto take = [&](char piece) {
    switch (piece) {
      case 'w': return !in.word().empty();
      case 'd': return in.number(civil.day);
      case 'N': return in.month_name(civil.month);
      case 'M': return in.number(civil.month);
      case 'y': return in.number(civil.year);
      case 'h': return in.number(civil.hour);
      case 'm': return in.number(civil.minute);
      case 's': return in.number(civil.second);
      // A space in a form demands nothing, as numbers and words skip white space themselves.
      case ' ': return true;
      default: return in.mark(piece);
    }
  };
  // Stops at the first piece that fails. Text left over after the last piece is not looked at.
  return std::ranges::all_of(form, take) ? std::optional(civil) : std::nullopt;
}

/// w: any word, d: day, N: month's name, M: month's number, y: year, h, m, s: the time.
constexpr std::array<std::string_view, 4> kForms = {"d N y h:m:s", "d N y h:m", "w d N y h:m",
                                                    "M/d/y h:m:s"};

i64 full_year(i64 year) {
  // Two-digit years from 80 on belong to the 1900s and lower ones to the 2000s: 95 becomes 1995,
  // 24 becomes 2024.
  if (year >= kTmEpoch) return year;
  return year + (year >= kStampEpoch - kTmEpoch ? kTmEpoch : kTmEpoch + 100);
}

}  // namespace

int date_probe_dst() {
  daylight_saving = dos::local_time(std::time(nullptr)).tm_isdst > 0 ? 1 : 0;
  return *daylight_saving;
}

std::tm& date_stamp_to_tm(DosStamp stamp, std::tm& time) {
  time.tm_mday = kDay.get(stamp.date);
  time.tm_mon = kMonth.get(stamp.date) - 1;
  time.tm_year = kYear.get(stamp.date) + kStampEpoch - kTmEpoch;
  time.tm_hour = kHour.get(stamp.time);
  time.tm_min = kMinute.get(stamp.time);
  time.tm_sec = kDoubleSeconds.get(stamp.time) * 2;
  // This is the state at the time of the probe, not the one in force on the stamp's own date.
  time.tm_isdst = daylight_saving ? *daylight_saving : date_probe_dst();
  return time;
}

DosStamp& date_tm_to_stamp(const std::tm& time, DosStamp& stamp) {
  // A year before the stamp's epoch is raised to it; month, day and time are kept.
  stamp = pack({.year = std::max<i64>(i64{time.tm_year} + kTmEpoch, kStampEpoch),
                .month = i64{time.tm_mon} + 1,
                .day = time.tm_mday,
                .hour = time.tm_hour,
                .minute = time.tm_min,
                .second = time.tm_sec});
  return stamp;
}

DosStamp date_moment_stamp(std::time_t moment) {
  DosStamp stamp;
  return date_tm_to_stamp(dos::local_time(moment), stamp);
}

DosStamp date_now_stamp() { return date_moment_stamp(std::time(nullptr)); }

DosStamp date_empty_stamp() { return pack(Civil{}); }

std::string_view date_month_name(int month) {
  // A negative month becomes a huge index, so one comparison covers both ends of the range.
  const auto index = static_cast<std::size_t>(month);
  return index < kMonths.size() ? kMonths[index] : "???";
}

std::string date_stamp_text(DosStamp stamp) {
  // The empty stamp has year field 0, and so has any other date in the epoch year: all of them
  // give an empty text.
  if (kYear.get(stamp.date) == 0) return {};
  std::tm time{};
  return text_of(date_stamp_to_tm(stamp, time), "%2d");
}

void date_parse_text(std::string& text, DosStamp& stamp) {
  stamp = date_empty_stamp();
  if (text.empty()) {
    // An empty text is filled with the present time, but the stamp stays the empty one.
    text = text_of(dos::local_time(std::time(nullptr)), "%02d");
    return;
  }
  // The form with seconds must come before the one without, which would also accept such a text
  // and drop the seconds. "3/9/95 14:30:45" fails the first form: 3 is the day, "/9/95" passes as
  // a month, 14 is the year, and no hour follows. When no form fits, the stamp stays empty.
  for (const std::string_view form : kForms) {
    if (std::optional<Civil> civil = scan(text, form)) {
      civil->year = full_year(civil->year);
      stamp = pack(*civil);
      return;
    }
  }
}

}  // namespace velmora
