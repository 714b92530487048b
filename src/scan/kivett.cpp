#include "scan/kivett.h"

#include "msgbase/mapi.h"
#include "scan/command_line.h"
#include "scan/selection.h"
#include "scan/user_hash.h"

namespace velmora {
namespace {

scan::ScanContext init_from_prm(Args args) {
  constexpr int kFailureStatus = 1;
  MapiParams params;
  mapi_open(params);

  scan::ScanContext context;
  context.prm = prm_read(prm_locate(args, kFailureStatus), kFailureStatus);
  const PrmImage& prm = *context.prm;
  context.user_file_name = prm_path(prm, prm.text(prm.record.user_file));
  context.area_data_name = prm_path(prm, prm.text(prm.record.msg_area_data));
  return context;
}

}  // namespace

int kivett_main(Args args) {
  print("\nKIVETT  Mail database update utility, Version %s.\n\n", kVersion);
  scan::ScanContext context = init_from_prm(args);
  // The toss log is deleted once it is read, before the areas that it names are scanned, so a stop
  // signal waits for the whole run: it may neither lose the list nor cut a scan file short.
  SignalHold hold;
  scan::parse_command_line(context, args);
  scan::hash_user_file(context);
  scan::scan_all_areas(context);
  hold.end();
  mapi_close();
  print("\nDone!\n");
  return context.failed ? 1 : 0;
}

}  // namespace velmora
