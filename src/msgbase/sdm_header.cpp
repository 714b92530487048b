#include "msgbase/sdm_header.h"

#include "support/format.h"
#include "support/strings.h"

namespace velmora {
namespace {

constexpr int kFirstPlausibleYear = 87;  // since 1900

u16 complement(u16 value) { return static_cast<u16>(~value); }

bool is_plausible(DosStamp stamp) {
  std::tm time{};
  date_stamp_to_tm(stamp, time);
  return time.tm_mday >= 1 && time.tm_year >= kFirstPlausibleYear && time.tm_hour <= 23 &&
         time.tm_min <= 59;
}

void make_date_text(DosStamp stamp, FixedText<20>& text) {
  std::tm time{};
  date_stamp_to_tm(stamp, time);
  text = format_text("%02d %s %02d  %02d:%02d:%02d", std::max(time.tm_mday, 1),
                     date_month_name(std::max(time.tm_mon, 0)), time.tm_year % 100, time.tm_hour,
                     time.tm_min, time.tm_sec);
}

/// The whole field, with a terminator in its last byte.
template <std::size_t N>
FixedText<N> terminated(FixedText<N> field) {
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
  if (stored.cost == complement(stored.times_read)) header.origin.point = stored.times_read;
  sdm_fix_date(header.date_written, stored.date_written, header.date_text);
  sdm_fix_date(header.date_arrived, stored.date_arrived, header.date_text);
  header.reply_to = stored.reply_to.value();
  header.replies[0] = stored.next_reply.value();
  header.attributes = stored.attributes.value();
}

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
  if (stored.date_text.empty()) make_date_text(header.date_written, stored.date_text);
}

void sdm_fix_date(DosStamp& stamp, DosStamp stored, FixedText<20>& date_text) {
  stamp = stored;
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
    writer(line);
    length += static_cast<u32>(line.size());
  };
  const NodeAddr& from = header.origin;
  const NodeAddr& to = header.destination;
  const u16 zone = mapi_params.default_zone;
  ctrl = until_nul(ctrl);
  if ((to.zone != zone || from.zone != zone) && !str_find_nocase(ctrl, "\1INTL")) {
    add_line(format_text("\1INTL %u:%u/%u %u:%u/%u\r", to.zone, to.net, to.node, from.zone,
                         from.net, from.node));
  }
  const auto add_point = [&](std::string_view kludge, u16 point) {
    if (point == 0 || ctrl.find(kludge) != std::string_view::npos) return;
    add_line(format_text("%s %u\r", kludge, point));
  };
  add_point("\1FMPT", from.point);
  add_point("\1TOPT", to.point);
  return length;
}

}  // namespace velmora
