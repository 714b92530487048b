#include "support/dsearch.h"

#include <cerrno>

#include "dos/ascii.h"

namespace velmora {

std::unique_ptr<DirSearch> dsearch_first(std::string_view pattern, unsigned mask) {
  auto search = std::make_unique<DirSearch>();
  if (const int error = dsearch_dos_first(search->transfer_area, mask, pattern); error != 0) {
    errno = error;
    return nullptr;
  }
  dsearch_fill(*search);
  return search;
}

int dsearch_next(DirSearch* search) {
  if (search == nullptr) return -1;
  const int error = dsearch_dos_next(search->transfer_area);
  if (error == 0) dsearch_fill(*search);
  return error;
}

void dsearch_fill(DirSearch& search) {
  const dos::DirEntry& entry = search.transfer_area.entry();
  search.attribute = entry.attribute;
  search.created = search.accessed = search.written = date_moment_stamp(entry.written);
  search.size = entry.size;
  search.name = to_upper(entry.name);
}

}  // namespace velmora
