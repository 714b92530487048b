#include "scan/scan_area.h"

#include <cerrno>
#include <new>

#include "dos/error.h"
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

/// An area or a message that the interface could not give for want of memory is no reason to pass
/// it over: the run ends, as when our own memory runs out.
void give_up_without_memory() {
  if (mapi_error == kMapiNoMemory) throw std::bad_alloc();
}

/// What a pass over the messages found.
struct Findings {
  std::vector<ScanRecord> records;
  /// The first message that a node held, which a later run is to read. None when there was none.
  std::optional<u32> first_held;
};

/// Adds a record when the message is addressed to a user. False when its header cannot be read.
bool write_scan_record(const ScanContext& context, std::vector<ScanRecord>& records,
                       const OpenMsg& msg, u32 number) {
  if (number % kProgressInterval == 0) progress(context, "\b\b\b\b%04d", number);
  MsgHeader header;
  if (!msg.read_header(header)) return false;
  if (!is_user_name(context, header.to)) return true;
  ScanRecord& record = records.emplace_back();
  record.msg_number = static_cast<u16>(number);
  record.attr_low = static_cast<u16>(header.attributes);
  record.to_name = header.to.view();
  return true;
}

Findings scan_messages(const ScanContext& context, const OpenArea& base, u32 first) {
  Findings found;
  for (u32 number = first; number <= base->highest; ++number) {
    errno = dos::kOk;  // so that what an earlier message left there does not count for this one
    const OpenMsg msg(base, MsgMode::kRead, number);
    if (msg && write_scan_record(context, found.records, msg, number)) continue;
    give_up_without_memory();
    if (!found.first_held && is_held(errno)) found.first_held = number;
  }
  return found;
}

/// The records are gathered first, so that the board finds the old ones until the new are ready.
/// Gives the first message that a node held.
std::optional<u32> update_records(const ScanContext& context, const OpenArea& base,
                                  ScanFile& file) {
  const std::optional<u32> scanned = file.scanned_up_to(base->count, base->highest);
  Findings found;
  bool written = false;
  if (scanned && !context.has(kRebuild)) {
    progress(context, " - Updating %04d", *scanned);
    found = scan_messages(context, base, *scanned + 1);
    written = file.append_records(found.records, *scanned);
  } else {
    progress(context, " - Building 0001");
    found = scan_messages(context, base, 1);
    written = file.replace_records(found.records);
  }
  if (!written) fatal("\nError!  Cannot write to SCANFILE.DAT!\n");
  return found.first_held;
}

}  // namespace

void scan_area(ScanContext& context, const MsgArea& area) {
  if ((area.record.base_type & kAreaBaseSdm) == 0) return;

  const std::string directory = prm_path(*context.prm, area.text(area.record.o_path));
  print_text(context.has(kQuiet) ? "#" : format_text("Area %-36s - Scanning", directory));
  console_flush();

  const OpenArea base(directory, AreaMode::kOpen, area.record.base_type);
  if (!base) {
    give_up_without_memory();
    print("\nCan't open area '%s'.  Skipping!\n", directory);
    return;
  }
  const std::string name = path_join(directory, kScanFileName);
  ScanFile file(name);
  if (!file) fatal("\nError!  Cannot open scanfile %s for write!\n", name);

  const std::optional<u32> held = update_records(context, base, file);
  if (!file.finish(base, held)) {
    print("\nError writing to scanfile %s!\n", name);
    context.failed = true;
  }
  progress(context, "\b\b\b\b%04d - Done\n", base->highest);
}

}  // namespace velmora::scan
