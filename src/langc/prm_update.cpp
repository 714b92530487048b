#include "langc/prm_update.h"

#include <cerrno>
#include <variant>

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

/// Why there is no file to update.
enum class NoUpdate : u8 {
  kPassedOver,  ///< there is no such file, or it is of another kind
  kRefused,     ///< it cannot be opened for writing
};

/// The file, read, or why there is none to update.
std::variant<OpenPrm, NoUpdate> open_for_update(std::string_view name) {
  OpenPrm prm{.file = File(name, kOpenReadWrite | kOpenBinary), .image = {}};
  if (!prm.file) {
    const bool missing = errno == dos::kFileNotFound || errno == dos::kPathNotFound;
    return missing ? NoUpdate::kPassedOver : NoUpdate::kRefused;
  }
  const std::optional<PrmFailure> failure = prm_load(prm.file, prm.image);
  if (!failure) return prm;
  if (failure == PrmFailure::kCannotRead && errno != 0) lc_fatal_read(name);
  print("\nNote: PRM file '%s' has not been updated.\n(This is normal for an upgrade install.)\n",
        name);
  return NoUpdate::kPassedOver;
}

}  // namespace

bool lc_update_prm(std::string_view prm_name, const LtfImage& ltf, std::string_view base_name) {
  std::variant<OpenPrm, NoUpdate> opened = open_for_update(prm_name);
  if (auto* prm = std::get_if<OpenPrm>(&opened)) {
    prm->file.close();  // it has only been read
    console_flush();
    timer_wait(kWaitHundredths);
    // Another run may have rewritten the file meanwhile, so it is read afresh.
    opened = open_for_update(prm_name);
  }
  if (const auto* none = std::get_if<NoUpdate>(&opened)) return *none == NoUpdate::kPassedOver;

  auto& prm = std::get<OpenPrm>(opened);
  PrmRecord& record = prm.image.record;
  const bool is_first_language = equals_nocase(prm.image.text(record.lang_names[0]), base_name);
  ltf_make_room(record, ltf.header, ltf.directory, is_first_language);
  if (!prm.file.write_at(0, bytes_of(record)) || !prm.file.close()) lc_fatal_write(prm_name);
  print("\n'%s' updated.\n", prm_name);
  return true;
}

}  // namespace velmora::langc
