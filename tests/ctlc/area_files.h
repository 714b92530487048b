// Taking the area files apart by hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/bytes.h"

namespace velmora::test {

/// One area of a data file.
struct StoredArea {
  std::string record;
  std::string overrides;
  std::string heap;

  std::uint32_t word(std::size_t offset) const { return word_at(record, offset); }
  /// The text that the field at this offset of the record points to.
  std::string text(std::size_t offset) const { return text_at(heap, word(offset)); }
};

inline std::vector<StoredArea> areas_in(const std::string& data) {
  std::vector<StoredArea> areas;
  for (std::size_t at = 4; at < data.size();) {
    const auto take = [&](std::size_t size) { return data.substr((at += size) - size, size); };
    const std::string record = take(word_at(data, at));
    areas.push_back({record, take(8 * word_at(record, 2)), take(word_at(record, 4))});
  }
  return areas;
}

/// The records of AREA.DAT.
inline std::vector<std::string> legacy_records_in(const std::string& data) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at < data.size(); at += 1120) records.push_back(data.substr(at, 1120));
  return records;
}

}  // namespace velmora::test
