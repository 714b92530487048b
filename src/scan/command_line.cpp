#include "scan/command_line.h"

#include <algorithm>
#include <optional>

#include "support/files.h"
#include "support/stream.h"
#include "support/strings.h"

namespace velmora::scan {
namespace {

constexpr std::size_t kMaxSelections = 512;

struct AreaType {
  std::string_view keyword;
  unsigned flags;
};
constexpr AreaType kAreaTypes[] = {
    {"echo", kEchoAreas}, {"net", kMatrixAreas},  {"matrix", kMatrixAreas},
    {"conf", kConfAreas}, {"local", kLocalAreas}, {"all", kAllAreas},
};

constexpr std::string_view kUsageFirstPage =
    R"(Error in command-line!  Format:

KIVETT [<area_name>...] [@<tosslog>] [[-x]...]

[area_type] is an optional list of names or types of areas to be scanned.
You may specify the names of one or more message areas on your system.  In
addition, the following special keywords can be used to select sets of areas:

   All - Scan all areas.
  Echo - Scan only EchoMail areas.
  Conf - Scan only Conference areas.
 Local - Scan only local message areas.
Matrix - Scan only Matrix/NetMail areas.

For normal operation, KIVETT should be invoked as "kivett all".

When using the special area types above, you may also exclude certain areas
from the scan.  To do this, add a '!' in front of the area name.

)";

constexpr std::string_view kUsageSecondPage =
    R"(For example, 'kivett all !comments !foobar' would scan all message areas on
the system except for 'comments' and 'foobar'.

If specified, <tosslog> is a file containing a list of areas tags
to be scanned, one per line.  Each line in the file will be compared
with the 'tag' keyword for each area in MSGAREA.CTL.  Areas with tags
listed in <tosslog> will be scanned, in addition to any areas specified
on the command-line.

You can also specify any of the following switches to change KIVETT's
operation:

  -c       - Forced compile of all areas.  Instead of scan each area for
             changes and conditionally compiling the area, using -c forces
             KIVETT to rebuild all areas.
  -m<file> - Use msg area data from <file> instead of default from PRM file.
  -nd      - Tells KIVETT not to delete the @tosslog file after processing.
  -p<file> - Use PRM file <file> instead of the VELMORA environment variable.
  -q       - Forces quiet operation.  KIVETT will display a `#' for each area
             processed, instead of the usual area statistics.
  -u<file> - Use user file <file> instead of the default from the PRM file.
)";

[[noreturn]] void usage() {
  print_text(kUsageFirstPage);
  print("[Press Enter] ");
  console_read_char();
  print("\x1b[A\r              \r");
  print_text(kUsageSecondPage);
  exit_program(1);
}

void take_switch(ScanContext& context, std::string_view arg) {
  switch (arg.size() > 1 ? to_lower(arg[1]) : '\0') {
    case 'c': context.flags |= kRebuild; break;
    case 'm': context.area_data_name = arg.substr(2); break;
    case 'n': context.flags |= kKeepTossLog; break;
    case 'p': break;  // the parameter file has been read by now
    case 'q': context.flags |= kQuiet; break;
    case 'u': context.user_file_name = arg.substr(2); break;
    default: fatal("Unknown switch %s\n", arg);
  }
}

void add_selection(ScanContext& context, std::string entry) {
  if (context.select.size() == kMaxSelections) {
    fatal("Error!  Too many areas specified on command line!\n");
  }
  context.select.push_back(std::move(entry));
}

void take_type_or_area(ScanContext& context, const std::string& arg) {
  const auto* type = std::ranges::find_if(
      kAreaTypes, [&](const AreaType& known) { return equals_nocase(known.keyword, arg); });
  if (type != std::end(kAreaTypes)) {
    context.flags |= type->flags;
  } else {
    add_selection(context, arg);
  }
}

/// True when the log was read to its end.
bool read_toss_log(ScanContext& context, std::string_view name) {
  auto log = fio_fopen_shared<InStream>(name, kOpenReadOnly);
  for (std::string tag; log.is_open() && log.read_line(tag);) {
    str_strip_trailing(tag, '\n');
    add_selection(context, kTagMark + tag);
  }
  if (log.is_open() && !log.failed()) return true;
  print("Warning:  Can't read echotoss log `%s'.\n\n", name);
  return false;
}

}  // namespace

void parse_command_line(ScanContext& context, Args args) {
  if (args.empty()) usage();

  bool explicit_selection = false;
  std::optional<std::string> toss_log;
  for (const std::string& arg : args) {
    if (arg.starts_with('-') || arg.starts_with('/')) {
      take_switch(context, arg);
      continue;
    }
    explicit_selection = true;
    if (!arg.starts_with('@')) {
      take_type_or_area(context, arg);
    } else if (const std::string name = arg.substr(1); read_toss_log(context, name)) {
      toss_log = name;
    }
  }
  if (!explicit_selection) context.flags |= kAllAreas;

  if (toss_log && !context.has(kKeepTossLog) && file_remove(*toss_log) != 0) {
    print("Warning:  Can't delete echotoss log `%s'.\n\n", *toss_log);
  }
}

}  // namespace velmora::scan
