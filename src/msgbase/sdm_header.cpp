/*
 * Converts headers between the record of a `*.msg` file and the form that callers see, and writes
 * kludge lines for address parts that the record does not hold. The record has nets and nodes but
 * no zones, so reading fills in a default zone and writing adds an INTL line when a zone differs
 * from it. An origin point travels in the read count, with its complement in the cost as the sign
 * that it is one. Where a stored stamp is implausible, the date text is parsed instead.
 */
#include "msgbase/sdm_header.h"

#include <charconv>

#include "support/strings.h"

namespace velmora {
namespace {

constexpr int kFirstPlausibleYear = 87;  // since 1900

u16 complement(u16 value) { return static_cast<u16>(~value); }

// Day 0, a year before 1987, hour 24 or minute 60 fails. The month and the seconds are not looked
// at.
bool is_plausible(DosStamp stamp) {
  std::tm time{};
  date_stamp_to_tm(stamp, time);
  return time.tm_mday >= 1 && time.tm_year >= kFirstPlausibleYear && time.tm_hour <= 23 &&
         time.tm_min <= 59;
}

/// A short text put together on the stack, since the interface takes memory only through its hooks.
class Line {
 public:
  Line& operator<<(std::string_view text) {
    // Text beyond the 64 characters is cut off silently. The longest line made here is an INTL
    // line with six five-digit numbers, which takes 42.
    const std::size_t length = std::min(text.size(), chars_.size() - size_);
    std::copy_n(text.begin(), length, chars_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += length;
    return *this;
  }

  /// In decimal, with zeros in front up to the width.
  Line& number(unsigned value, std::size_t width = 0) {
    // Ten digits hold the largest 32-bit value, so the conversion cannot run out of room.
    std::array<char, 10> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits.data());
    // The value 7 with width 2 gives "07"; a value longer than the width is written in full.
    for (std::size_t filled = length; filled < width; ++filled) *this << "0";
    return *this << std::string_view(digits.data(), length);
  }

  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, 64> chars_{};
  std::size_t size_ = 0;
};

// A negative value becomes 0, where a bare cast would turn it into a huge number.
unsigned unsigned_of(int value) { return static_cast<unsigned>(std::max(value, 0)); }

/// "05 Mar 96  09:07:02", two blanks before the time.
void make_date_text(DosStamp stamp, FixedText<20>& text) {
  std::tm time{};
  date_stamp_to_tm(stamp, time);
  Line line;
  // Day and month are raised to the lowest valid value, so an unset stamp still gives a
  // well-formed date. The text takes 19 characters, which leaves the field's last byte for a
  // terminator.
  line.number(unsigned_of(std::max(time.tm_mday, 1)), 2)
      << " " << date_month_name(std::max(time.tm_mon, 0)) << " ";
  // Years count from 1900, so 105 is written as "05".
  line.number(unsigned_of(time.tm_year % 100), 2) << "  ";
  line.number(unsigned_of(time.tm_hour), 2) << ":";
  line.number(unsigned_of(time.tm_min), 2) << ":";
  line.number(unsigned_of(time.tm_sec), 2);
  text = line.view();
}

/// The whole field, with a terminator in its last byte.
template <std::size_t N>
FixedText<N> terminated(FixedText<N> field) {
  // The field is a copy, so the caller's header keeps its last character; a name that fills all 36
  // bytes is stored with 35.
  field.raw().back() = '\0';
  return field;
}

}  // namespace

void sdm_from_stored(const SdmStoredHeader& stored, MsgHeader& header, u16 default_zone) {
  sdm_clear_header(header);
  header.from = stored.from.view();
  header.to = stored.to.view();
  header.subject = stored.subject.view();
  header.date_text = stored.date_text.view();
  header.origin = {default_zone, stored.origin_net, stored.origin_node};
  header.destination = {default_zone, stored.destination_net, stored.destination_node};
  // Point 5 is stored as read count 5 and cost 65530. Any other pairing is taken for an ordinary
  // cost and count, and the point is not set from it.
  if (stored.cost == complement(stored.times_read)) header.origin.point = stored.times_read;
  // Noted before the next call, which may rewrite the text.
  const bool had_text = !header.date_text.empty();
  sdm_fix_date(header.date_written, stored.date_written, header.date_text);
  if (stored.date_arrived == stored.date_written && had_text) {
    // The same stamp, or the same text read a second time: a text that is there stays as it is.
    header.date_arrived = header.date_written;
  } else {
    sdm_fix_date(header.date_arrived, stored.date_arrived, header.date_text);
  }
  header.reply_to = stored.reply_to.value();
  header.replies[0] = stored.next_reply.value();
  header.attributes = stored.attributes.value();
}

// Zones, the destination's point and all replies but the first have no place in the record. Reply
// numbers keep their low 16 bits, so 65541 would be stored as 5.
void sdm_to_stored(const MsgHeader& header, SdmStoredHeader& stored) {
  const u16 point = header.origin.point;
  stored = {.from = terminated(header.from),
            .to = terminated(header.to),
            .subject = terminated(header.subject),
            .date_text = terminated(header.date_text),
            .times_read = point,
            .destination_node = header.destination.node,
            .origin_node = header.origin.node,
            .cost = point != 0 ? complement(point) : u16{0},
            .origin_net = header.origin.net,
            .destination_net = header.destination.net,
            .date_written = header.date_written,
            .date_arrived = header.date_arrived,
            .reply_to = static_cast<u16>(header.reply_to),
            .attributes = static_cast<u16>(header.attributes),
            .next_reply = static_cast<u16>(header.replies[0])};
  // A text that the caller supplied is kept, even if it disagrees with the stamp.
  if (stored.date_text.empty()) make_date_text(header.date_written, stored.date_text);
}

void sdm_fix_date(DosStamp& stamp, DosStamp stored, FixedText<20>& date_text) {
  stamp = stored;
  // A plausible stamp wins, and the text is then left untouched.
  if (is_plausible(stored)) return;
  std::string text(date_text);
  date_parse_text(text, stamp);
  date_text = text;
}

u32 sdm_write_addr_kludges(const MsgHeader& header,
                           const std::function<void(std::string_view)>& writer,
                           std::string_view ctrl) {
  u32 length = 0;
  const auto add_line = [&](std::string_view line) {
    // The view points into a `Line` on the stack, so the writer must use or copy it before
    // returning.
    writer(line);
    length += static_cast<u32>(line.size());
  };
  const NodeAddr& from = header.origin;
  const NodeAddr& to = header.destination;
  const u16 zone = mapi_params.default_zone;
  ctrl = until_nul(ctrl);
  // One foreign zone is enough, and the line then names both addresses, destination first. With
  // default zone 1, a message from 1:234/5 to 2:5020/1 gives "INTL 2:5020/1 1:234/5" after the
  // mark. A caller's own INTL kludge takes precedence.
  if ((to.zone != zone || from.zone != zone) && !str_find_nocase(ctrl, "\1INTL")) {
    Line line;
    line << "\1INTL ";
    line.number(to.zone) << ":";
    line.number(to.net) << "/";
    line.number(to.node) << " ";
    line.number(from.zone) << ":";
    line.number(from.net) << "/";
    line.number(from.node) << "\r";
    add_line(line.view());
  }
  const auto add_point = [&](std::string_view kludge, u16 point) {
    // Point 0 means there is none, and a kludge already in `ctrl` must not be written twice.
    if (point == 0 || ctrl.find(kludge) != std::string_view::npos) return;
    Line line;
    line << kludge << " ";
    line.number(point) << "\r";
    add_line(line.view());
  };
  add_point("\1FMPT", from.point);
  add_point("\1TOPT", to.point);
  return length;
}

}  // namespace velmora
