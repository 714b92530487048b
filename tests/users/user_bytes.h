// User records and their index entries, spelt out byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "harness/bytes.h"
#include "harness/temp_drive.h"
#include "msgbase/name_hash.h"

namespace velmora::test {

inline constexpr std::size_t kUserSize = 460;

using Patches = std::initializer_list<std::pair<std::size_t, std::string>>;

inline std::string with(std::string bytes, Patches patches) {
  for (const auto& [offset, patch] : patches) bytes = patched(std::move(bytes), offset, patch);
  return bytes;
}

/// A record whose other bytes are all `filler`, so that a stray write shows.
inline std::string user(std::string_view name, std::string_view alias, char filler = 'x') {
  return with(std::string(kUserSize, filler), {{0, field(name, 36)}, {72, field(alias, 21)}});
}

/// Users named "user0", "user1" and so on, without aliases.
inline std::string numbered_users(int count) {
  std::string records;
  for (int i = 0; i < count; ++i) records += user("user" + std::to_string(i), "");
  return records;
}

inline std::string index_of(std::string_view records) {
  std::string entries;
  for (std::size_t at = 0; at + kUserSize <= records.size(); at += kUserSize) {
    entries += dword(vt_name_hash(text_at(records, at)));
    entries += dword(vt_name_hash(text_at(records, at + 72)));
  }
  return entries;
}

inline void write_pair(const TempDrive& drive, std::string_view records) {
  drive.write("user.bbs", records);
  drive.write("user.idx", index_of(records));
}

inline void expect_pair(const TempDrive& drive, std::string_view records) {
  EXPECT_EQ(drive.read("user.bbs"), records);
  EXPECT_EQ(drive.read("user.idx"), index_of(records));
}

}  // namespace velmora::test
