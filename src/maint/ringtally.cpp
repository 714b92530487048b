#include "maint/ringtally.h"

#include <cerrno>

#include "maint/bbstat.h"
#include "support/file.h"
#include "support/strings.h"

namespace velmora {
namespace {

[[noreturn]] void usage() {
  fatal(
      "Error!  Format is:\n\n"
      "RINGTALLY <task_num> <num_calls>\n\n"
      "Use `0' for <task_num> if no task number.\n\n"
      "Omit <num_calls> to display the current value\n");
}

File open_statistics(std::string_view name) {
  File file(name, kOpenReadWrite | kOpenBinary);
  if (file) return file;
  fatal(
      "Error!  `%s' does not exist.  Run Velmora once to generate\n"
      "preliminary %s file (while using the appropriate task number),\n"
      "and then re-run RINGTALLY.\n",
      name, name);
}

BbStatRecord read_statistics(File& file, std::string_view name) {
  BbStatRecord record;
  if (file.read_exact(bytes_of(record))) return record;
  if (errno != 0) fatal("Error reading `%s'!\n", name);
  fatal("Error!  `%s' is too short to be a statistics file.\n", name);
}

}  // namespace

int ringtally_main(Args args) {
  print("\nRINGTALLY  Number-of-calls fudging utility, Version %s.\n\n", kVersion);
  if (args.empty()) usage();

  const std::string name = format_text("BBSTAT%02x.BBS", static_cast<u16>(parse_decimal(args[0])));
  File file = open_statistics(name);
  BbStatRecord record = read_statistics(file, name);
  print("Current value = %lu calls.\n", record.calls);

  if (args.size() == 2) {
    record.calls = static_cast<u32>(parse_decimal(args[1]));
    print("New value     = %lu calls.\n", record.calls);
    SignalHold hold;  // a stop signal waits for the record
    if (!file.write_at(0, bytes_of(record)) || !file.close()) fatal("Error writing `%s'!\n", name);
    hold.end();
  }
  print("Done!\n");
  return 0;
}

}  // namespace velmora
