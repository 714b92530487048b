// The state of one run of KIVETT.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "langc/prm_reader.h"

namespace velmora::scan {

// ScanContext::flags
inline constexpr unsigned kEchoAreas = 0x01;
inline constexpr unsigned kConfAreas = 0x02;
inline constexpr unsigned kMatrixAreas = 0x04;
inline constexpr unsigned kLocalAreas = 0x08;
inline constexpr unsigned kAllAreas = kEchoAreas | kConfAreas | kMatrixAreas | kLocalAreas;
inline constexpr unsigned kRebuild = 0x10;
inline constexpr unsigned kKeepTossLog = 0x20;
inline constexpr unsigned kQuiet = 0x40;

// What a selection entry may begin with.
inline constexpr char kTagMark = '#';
inline constexpr char kExclusionMark = '!';

struct ScanContext {
  bool has(unsigned wanted) const { return (flags & wanted) == wanted; }

  std::unique_ptr<PrmImage> prm;
  std::string user_file_name;  ///< without extension, like the next
  std::string area_data_name;
  std::vector<std::string> select;  ///< names, exclusions and tags, in the order given
  std::vector<u32> hashes;          ///< of every user's name and alias, sorted
  unsigned flags = 0;
  bool failed = false;  ///< the run goes on, but ends with status 1
};

}  // namespace velmora::scan
