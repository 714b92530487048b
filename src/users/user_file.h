// The user file and its index: searching by name and alias, walking, rewriting and appending.
// Nothing is printed or locked, and no record is ever moved or removed.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "msgbase/name_hash.h"
#include "support/file.h"
#include "users/user_record.h"

namespace velmora {

inline constexpr u32 kUserDbId = 0x89098FAE;
inline constexpr u32 kUserDbFindId = 0x8520AED2;

/// An open pair of files. Closes itself when it goes; code that has written calls `usr_close`.
struct UserDb {
  u32 id = kUserDbId;
  File records;
  File index;
  /// The last search, or step of a walk, met an error. Ask before taking its result for "no more
  /// users".
  bool failed = false;
  bool index_broken = false;  ///< the last attempt to rebuild it failed
};

/// One walk over a `UserDb`, which must outlive it.
struct UserDbFind {
  u32 id = kUserDbFindId;
  UserDb* db = nullptr;
  i32 current = -1;  ///< the number of `record`
  i32 cache_first = 0;
  i32 cache_count = 0;
  std::array<UserRecord, 16> cache;  ///< read ahead, and not refreshed when the file changes
  UserRecord record;
};

/// A name or alias to look for, without regard to case. An empty text matches only an empty one.
using UserKey = std::optional<std::string_view>;
inline constexpr UserKey kAnyUser = std::nullopt;

/// What the index holds of a name or alias.
inline u32 usr_name_hash(std::string_view name) { return vt_name_hash(name); }

/// Opens BASE.BBS and BASE.IDX, always for reading and writing; `flags` may add create and
/// truncate. A missing index is made anew. Null on failure.
std::unique_ptr<UserDb> usr_open(std::string_view base, unsigned flags);

/// False for a null or foreign handle, and when written bytes may have been lost.
bool usr_close(std::unique_ptr<UserDb>& db);

/// The count of whole records; -1 on failure.
i32 usr_count(UserDb* db);

/// True, with the first record that matches both keys.
bool usr_find(UserDb* db, UserKey name, UserKey alias, UserRecord& record);

/// A walk that stands on the first record that matches; null when there is none.
std::unique_ptr<UserDbFind> usr_find_open(UserDb* db, UserKey name, UserKey alias);

/// Moves on to the next record that matches. The keys may differ from step to step.
bool usr_find_next(UserDbFind* walk, UserKey name, UserKey alias);

/// False for a null or foreign walk.
bool usr_find_close(std::unique_ptr<UserDbFind>& walk);

/// Rewrites the first record that matches, and its index entry.
[[nodiscard]] bool usr_update(UserDb& db, UserKey name, UserKey alias, const UserRecord& record);

/// The same for the record of that number, which tells namesakes apart.
[[nodiscard]] bool usr_update_at(UserDb& db, i32 number, const UserRecord& record);

/// Appends a record and its index entry; with `unique`, only when no record has its name.
[[nodiscard]] bool usr_create(UserDb& db, const UserRecord& record, bool unique);

}  // namespace velmora
