/*
 * Finds the parameter file's name, loads the file into an image and turns failures into either a
 * message with an exit or a null result. Loading checks the fixed record first and reads the heap
 * behind it only if the record is of the expected kind. Fields of the record are offsets into that
 * heap, so texts can be looked up only in a loaded image.
 */
#include "langc/prm_reader.h"

#include <cstdlib>
#include <new>

#include "support/path.h"

namespace velmora {
namespace {

constexpr std::string_view kPrmSwitch = "-p";
/// No 16-bit offset leads beyond this much of a heap.
constexpr i64 kReachableHeap = 0x10000;

std::string_view reason_text(PrmFailure reason) {
  switch (reason) {
    case PrmFailure::kNoMemory: return "there is not enough memory";
    case PrmFailure::kCannotOpen: return "the file cannot be opened";
    case PrmFailure::kCannotRead: return "the file cannot be read";
    case PrmFailure::kInvalidType: return "the file is of an invalid type";
  }
  return "of an unknown error.";
}

/// Adds the extension to the name if the file is not found without.
File open_parameter_file(std::string& name) {
  constexpr unsigned kFlags = kOpenReadOnly | kOpenBinary;
  // An empty name must stop here, or a file called just ".prm" would be tried.
  if (name.empty()) return {};
  File file(name, kFlags);
  // The extension is added to the caller's string itself, which is how `file_name` comes to hold
  // the name that was opened.
  if (!file) file = File(name.append(".prm"), kFlags);
  return file;
}

}  // namespace

std::string_view PrmImage::text(u16 offset) const {
  // An offset beyond the end would make `substr` throw.
  if (offset >= heap_data.size()) return {};
  return until_nul(std::string_view(heap_data).substr(offset));
}

std::string prm_locate(Args args, int exit_code) {
  for (const std::string& argument : args) {
    if (argument.starts_with(kPrmSwitch)) return argument.substr(kPrmSwitch.size());
  }
  if (const char* name = std::getenv("VELMORA")) return name;
  print(
      "Error!  The 'VELMORA' environment variable could not be found.\n"
      "This variable must point to your main Velmora .PRM file.\n\n"
      "For example, the following can be added to your AUTOEXEC.BAT:\n\n"
      "    SET VELMORA=C:\\VEL\\VEL.PRM\n");
  exit_program(exit_code);
}

std::optional<PrmFailure> prm_load(File& file, PrmImage& image) {
  PrmRecord& record = image.record;
  if (!file.read_at(0, bytes_of(record))) return PrmFailure::kCannotRead;
  if (record.file_id != kPrmFileId || record.file_version != kPrmFileVersion ||
      record.heap_offset != kPrmRecordSize) {
    return PrmFailure::kInvalidType;
  }

  const i64 heap_size = file.seek_end() - kPrmRecordSize;
  // A negative size has to be caught before the cast below, which would turn it into an enormous
  // one.
  if (heap_size < 0) return PrmFailure::kCannotRead;
  // Offsets reach from 0 to 65535, so of a heap of 100000 bytes only the first 65536 are loaded.
  image.heap_data.resize(static_cast<std::size_t>(std::min(heap_size, kReachableHeap)));
  if (!file.read_at(kPrmRecordSize, bytes_of(image.heap_data))) return PrmFailure::kCannotRead;
  return std::nullopt;
}

std::unique_ptr<PrmImage> prm_read(std::string_view name, int exit_code) {
  std::optional<PrmFailure> failure;
  // The image, its name and its heap are all allocated within this block, so running out of memory
  // for any of them becomes an ordinary failure. By the time the block is left without returning,
  // `failure` has a value.
  try {
    auto image = std::make_unique<PrmImage>();
    image->file_name = name;
    File file = open_parameter_file(image->file_name);
    failure = file ? prm_load(file, *image) : PrmFailure::kCannotOpen;
    if (!failure) return image;
  } catch (const std::bad_alloc&) {
    failure = PrmFailure::kNoMemory;
  }
  if (exit_code != kPrmSilent) prm_fail(name, *failure, exit_code);
  return nullptr;
}

std::string prm_path(const PrmImage& image, std::string_view name) {
  // No separator is put between the two, so the result depends on how the system path ends.
  return std::string(path_is_absolute(name) ? "" : image.text(image.record.sys_path)).append(name);
}

void prm_fail(std::string_view name, PrmFailure reason, int exit_code) {
  print("Error!  The Velmora parameter file, '%s', cannot be accessed\nbecause %s.\n", name,
        reason_text(reason));
  exit_program(exit_code);
}

}  // namespace velmora
