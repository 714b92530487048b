#include "langc/prm_update.h"

#include <cerrno>

#include "langc/file_errors.h"
#include "langc/prm_reader.h"
#include "langc/timer.h"

namespace velmora::langc {
namespace {

/// One step of a DOS time stamp, so that the parameter file comes out newer than the language file.
constexpr i32 kWaitHundredths = 200;

struct OpenPrm {
  File file;
  PrmImage image;
};

/// None when there is no parameter file to update.
std::optional<OpenPrm> open_for_update(std::string_view name) {
  OpenPrm prm{.file = File(name, kOpenReadWrite | kOpenBinary), .image = {}};
  if (!prm.file) return std::nullopt;
  const std::optional<PrmFailure> failure = prm_load(prm.file, prm.image);
  if (!failure) return prm;
  if (failure == PrmFailure::kCannotRead && errno != 0) lc_fatal_read(name);
  print("\nNote: PRM file '%s' has not been updated.\n(This is normal for an upgrade install.)\n",
        name);
  return std::nullopt;
}

}  // namespace

void lc_update_prm(std::string_view prm_name, const LtfImage& ltf, std::string_view base_name) {
  if (!open_for_update(prm_name)) return;
  console_flush();
  timer_wait(kWaitHundredths);

  // Another run may have rewritten the file meanwhile, so it is read afresh.
  std::optional<OpenPrm> prm = open_for_update(prm_name);
  if (!prm) return;
  PrmRecord& record = prm->image.record;
  const bool is_first_language = equals_nocase(prm->image.text(record.lang_names[0]), base_name);
  ltf_make_room(record, ltf.header, ltf.directory, is_first_language);
  if (!prm->file.write_at(0, bytes_of(record)) || !prm->file.close()) lc_fatal_write(prm_name);
  print("\n'%s' updated.\n", prm_name);
}

}  // namespace velmora::langc
