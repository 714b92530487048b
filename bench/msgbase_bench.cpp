// How storing and reading messages scales, and what reading the headers of an area costs.

#include "harness/temp_drive.h"
#include "measure.h"
#include "msgbase/mapi.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

constexpr u32 kFew = 5000;
constexpr u32 kMany = 50000;
constexpr u32 kScanned = 20000;

const std::string kText(600, 'x');

void store(const std::string& name, u16 type, bool locked, u32 count) {
  OpenArea area(name, AreaMode::kCreate, type);
  // The lock is tried only on an area that opened, and it is taken before the first message, so
  // the whole loop runs under it.
  require(area && (!locked || area->ops->lock_area(area.get()) == 0), "create the area");
  MsgHeader header{.origin = {1}, .destination = {1}};
  header.date_written = header.date_arrived = date_now_stamp();
  header.to = "All";
  for (u32 n = 0; n < count; ++n) {
    OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
    const int status =
        area->ops->write_msg(msg.get(), false, &header, kText, static_cast<u32>(kText.size()), {});
    // Closing is part of the check, and each message is closed before the next one is created.
    require(status == 0 && msg.close(), "write");
  }
  require(area.close(), "close");
}

/// Reads every header, and as much of each text as the buffer holds.
void read(const std::string& name, u16 type, u32 count, std::span<char> text) {
  // Messages are expected under the numbers 1 to count without gaps, as store leaves them in a new
  // area.
  const OpenArea area(name, AreaMode::kOpen, type);
  require(area && area->count == count, "open the area");
  for (u32 number = 1; number <= count; ++number) {
    const OpenMsg msg(area, MsgMode::kRead, number);
    MsgHeader header;
    // The result must equal the buffer's size, so the buffer may not be longer than the stored
    // text: round_trip passes 600 characters for texts of 600, and measure_headers an empty span,
    // which leaves only the header to read.
    require(area->ops->read_msg(msg.get(), &header, 0, text, {}) == text.size(), "read");
  }
}

/// Each run has an area of its own: deleting the last one's files would slow it down.
Timed round_trip(u16 type, bool locked, u32 count) {
  // Everything is captured by value, since the closure outlives this call. The static counter is
  // shared by all closures made here, so the large and the small count never get the same area
  // name, nor do two formats.
  return {[=] {
    static int runs = 0;
    std::string text = kText;
    const std::string name = format_text("C:\\Area%d", ++runs);
    store(name, type, locked, count);
    read(name, type, count, text);
  }};
}

void measure_scaling(std::string_view format, u16 type) {
  for (const bool locked : {false, true}) {
    const BestTimes times =
        best_times_in_turn(round_trip(type, locked, kMany), round_trip(type, locked, kFew));
    // Ten times the messages take ten times as long if the cost is linear; 15 leaves room for
    // noise, while quadratic growth would come near 100.
    report_ratio(format_text("%s%s: write and read 50,000 messages / 5,000", format,
                             locked ? ", locked" : ""),
                 times.seconds, times.yardstick_seconds, 15);
  }
}

void measure_headers() {
  // Stored once and untimed, since both sides only read. They read the same files, here by a DOS
  // path and in head by host names.
  store("scanned", kMapiTypeSdm, false, kScanned);
  // Makes head print the first 190 bytes of each file, without a heading between files.
  std::vector<std::string> args = {"-qc190"};
  for (u32 n = 1; n <= kScanned; ++n) args.push_back(format_text("scanned/%u.msg", n));
  const BestTimes times =
      best_times_in_turn({[] { read("C:\\Scanned", kMapiTypeSdm, kScanned, {}); }},
                         {[&] { require_success(test::run_host("head", args)); }});
  report_ratio("*.msg: open an area and read 20,000 headers / head -qc190", times.seconds,
               times.yardstick_seconds, 3);
}

void measure() {
  const test::TempDrive drive;
  MapiParams params;
  mapi_open(params);
  measure_headers();
  measure_scaling("Vortel", kMapiTypeVortel);
  measure_scaling("*.msg", kMapiTypeSdm);
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
