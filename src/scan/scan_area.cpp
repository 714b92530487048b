#include "scan/scan_area.h"

#include "msgbase/mapi.h"
#include "scan/scan_file.h"
#include "scan/user_hash.h"
#include "support/path.h"
#include "support/program.h"

namespace velmora::scan {
namespace {

constexpr u32 kProgressInterval = 10;

/// Adds to the area's line on the console, unless the run is quiet.
template <class... Values>
void progress(const ScanContext& context, Format<Values...> format, const Values&... values) {
  if (context.has(kQuiet)) return;
  print(format, values...);
  console_flush();
}

/// Adds a record when the message is addressed to a user.
void write_scan_record(const ScanContext& context, std::vector<ScanRecord>& records,
                       const OpenMsg& msg, u32 number) {
  if (number % kProgressInterval == 0) progress(context, "\b\b\b\b%04d", number);
  MsgHeader header;
  if (!msg.read_header(header) || !is_user_name(context, header.to)) return;
  ScanRecord& record = records.emplace_back();
  record.msg_number = static_cast<u16>(number);
  record.attr_low = static_cast<u16>(header.attributes);
  record.to_name = header.to.view();
}

std::vector<ScanRecord> scan_messages(const ScanContext& context, const OpenArea& base, u32 first) {
  std::vector<ScanRecord> records;
  for (u32 number = first; number <= base->highest; ++number) {
    const OpenMsg msg(base, MsgMode::kRead, number);
    if (msg) write_scan_record(context, records, msg, number);
  }
  return records;
}

/// The records are gathered first, so that the board finds the old ones until the new are ready.
void update_records(const ScanContext& context, const OpenArea& base, ScanFile& file) {
  const std::optional<u32> scanned = file.scanned_up_to(base->count, base->highest);
  bool written = false;
  if (scanned && !context.has(kRebuild)) {
    progress(context, " - Updating %04d", *scanned);
    written = file.append_records(scan_messages(context, base, *scanned + 1));
  } else {
    progress(context, " - Building 0001");
    written = file.replace_records(scan_messages(context, base, 1));
  }
  if (!written) fatal("\nError!  Cannot write to SCANFILE.DAT!\n");
}

}  // namespace

void scan_area(ScanContext& context, const MsgArea& area) {
  if ((area.record.base_type & kAreaBaseSdm) == 0) return;

  const std::string directory = prm_path(*context.prm, area.text(area.record.o_path));
  print_text(context.has(kQuiet) ? "#" : format_text("Area %-36s - Scanning", directory));
  console_flush();

  const OpenArea base(directory, AreaMode::kOpen, area.record.base_type);
  if (!base) {
    print("\nCan't open area '%s'.  Skipping!\n", directory);
    return;
  }
  const std::string name = path_join(directory, kScanFileName);
  ScanFile file(name);
  if (!file) fatal("\nError!  Cannot open scanfile %s for write!\n", name);

  update_records(context, base, file);
  if (!file.finish(base->count, base->highest)) {
    print("\nError writing to scanfile %s!\n", name);
    context.failed = true;
  }
  progress(context, "\b\b\b\b%04d - Done\n", base->highest);
}

}  // namespace velmora::scan
