#include "users/user_file.h"

#include <new>
#include <string>

#include "dos/ascii.h"
#include "support/files.h"

namespace velmora {
namespace {

constexpr int kOpenAttempts = 10;
constexpr std::size_t kEntriesPerChunk = 512;
constexpr unsigned kPairAccess = kOpenReadWrite | kOpenBinary;

/// One key of a search. It keeps a copy of the text, which may lie in the record being read into.
class Key {
 public:
  explicit Key(UserKey text) : text_(text), hash_(usr_name_hash(text.value_or(""))) {}

  bool may_match(u32 hash) const { return !text_ || hash == hash_; }
  bool matches(std::string_view text) const { return !text_ || equals_nocase(text, *text_); }

 private:
  std::optional<std::string> text_;
  u32 hash_;
};

bool is_open(const UserDb* db) { return db != nullptr && db->id == kUserDbId; }
bool is_open(const UserDbFind* walk) { return walk != nullptr && walk->id == kUserDbFindId; }

/// The count of whole items in a file, or -1.
template <class Item>
i32 count_items(File& file) {
  const i64 length = file.seek_end();
  return length < 0 ? -1 : static_cast<i32>(length / i64{sizeof(Item)});
}

/// Reads items from number `first` on. The count of whole ones that came, or -1.
template <class Item, std::size_t N>
i32 read_items(File& file, i32 first, std::array<Item, N>& items) {
  constexpr i64 kSize = sizeof(Item);
  const i64 length = file.seek(first * kSize) ? fio_read(file.handle(), bytes_of(items)) : -1;
  return length < 0 ? -1 : static_cast<i32>(length / kSize);
}

bool read_record(UserDb& db, i32 number, UserRecord& record) {
  return db.records.read_at(user_record_offset(number), bytes_of(record));
}

bool write_record(UserDb& db, i32 number, const UserRecord& record) {
  return db.records.write_at(user_record_offset(number), bytes_of(record));
}

bool write_entry(UserDb& db, i32 number, const UserRecord& record) {
  const UserIndexEntry entry{usr_name_hash(record.name), usr_name_hash(record.alias)};
  return db.index.write_at(number * i64{sizeof entry}, bytes_of(entry));
}

bool rebuild_index(UserDb& db, i32 count) {
  if (file_set_length(db.index.handle(), 0) != 0) return false;
  UserRecord record;
  for (i32 number = 0; number < count; ++number) {
    if (!read_record(db, number, record) || !write_entry(db, number, record)) return false;
  }
  return true;
}

/// Rebuilds an index that does not have one entry for each record. This must succeed before any
/// entry is written: one written past the end leaves a gap of zeros, which passes for a good index.
bool usr_sync_index(UserDb& db) {
  const i32 count = usr_count(&db);
  if (count < 0) return false;
  db.index_broken = count_items<UserIndexEntry>(db.index) != count && !rebuild_index(db, count);
  return !db.index_broken;
}

bool usr_match_record(UserDb& db, i32 number, const Key& name, const Key& alias,
                      UserRecord& record) {
  db.failed = !read_record(db, number, record);
  return !db.failed && name.matches(record.name) && alias.matches(record.alias);
}

/// The number of the first record from `start` on that matches, which `record` then holds.
std::optional<i32> usr_search(UserDb& db, const Key& name, const Key& alias, UserRecord& record,
                              i32 start) {
  db.failed = !usr_sync_index(db);
  std::array<UserIndexEntry, kEntriesPerChunk> chunk;
  for (i32 number = start; !db.failed;) {
    const i32 count = read_items(db.index, number, chunk);
    db.failed = count < 0;
    if (count <= 0) break;
    for (const UserIndexEntry& entry : std::span(chunk).first(static_cast<std::size_t>(count))) {
      const bool candidate = name.may_match(entry.name_hash) && alias.may_match(entry.alias_hash);
      if (candidate && usr_match_record(db, number, name, alias, record)) return number;
      if (db.failed) break;
      ++number;
    }
  }
  return std::nullopt;
}

bool is_cached(const UserDbFind& walk, i32 number) {
  return number >= walk.cache_first && number < walk.cache_first + walk.cache_count;
}

/// Fills the walk's cache from a record on. False, with the walk at its end, when there is none.
bool refill_cache(UserDbFind& walk, i32 number) {
  const i32 count = usr_count(walk.db);
  walk.cache_first = number;
  walk.cache_count =
      number < count ? std::max(read_items(walk.db->records, number, walk.cache), 0) : 0;
  if (walk.cache_count > 0) return true;
  walk.db->failed = count < 0 || number < count;
  walk.current = count;
  return false;
}

/// The step of a walk without keys, which needs no index.
bool step_in_order(UserDbFind& walk) {
  const i32 next = walk.current + 1;
  walk.db->failed = false;
  if (!is_cached(walk, next) && !refill_cache(walk, next)) return false;
  walk.current = next;
  walk.record = walk.cache[static_cast<std::size_t>(next - walk.cache_first)];
  return true;
}

}  // namespace

std::unique_ptr<UserDb> usr_open(std::string_view base, unsigned flags) try {
  auto db = std::make_unique<UserDb>();
  const std::string records_name = std::string(base) + ".bbs";
  const std::string index_name = std::string(base) + ".idx";

  for (int attempt = 0; attempt < kOpenAttempts && !db->records; ++attempt) {
    db->records = File(records_name, flags | kPairAccess);
  }
  if (!db->records) return nullptr;

  db->index = File(index_name, flags | kPairAccess);
  if (db->index) return db;
  db->index = File(index_name, kPairAccess | kOpenCreate | kOpenTruncate);
  if (!db->index) return nullptr;
  usr_sync_index(*db);  // should this fail, the next search or append tries again
  return db;
} catch (const std::bad_alloc&) {
  return nullptr;
}

bool usr_close(std::unique_ptr<UserDb>& db) {
  if (!is_open(db.get())) return false;
  const bool closed = db->records.close() && db->index.close();
  db.reset();
  return closed;
}

i32 usr_count(UserDb* db) { return is_open(db) ? count_items<UserRecord>(db->records) : -1; }

bool usr_find(UserDb* db, UserKey name, UserKey alias, UserRecord& record) {
  return is_open(db) && usr_search(*db, Key(name), Key(alias), record, 0).has_value();
}

std::unique_ptr<UserDbFind> usr_find_open(UserDb* db, UserKey name, UserKey alias) {
  if (!is_open(db)) return nullptr;
  std::unique_ptr<UserDbFind> walk(new (std::nothrow) UserDbFind{.db = db});
  db->failed = !walk;
  if (!usr_find_next(walk.get(), name, alias)) return nullptr;
  return walk;
}

bool usr_find_next(UserDbFind* walk, UserKey name, UserKey alias) {
  if (!is_open(walk)) return false;
  if (!name && !alias) return step_in_order(*walk);
  const std::optional<i32> number =
      usr_search(*walk->db, Key(name), Key(alias), walk->record, walk->current + 1);
  if (number) walk->current = *number;
  return number.has_value();
}

bool usr_find_close(std::unique_ptr<UserDbFind>& walk) {
  if (!is_open(walk.get())) return false;
  walk.reset();
  return true;
}

bool usr_update(UserDb& db, UserKey name, UserKey alias, const UserRecord& record) {
  UserRecord found;
  const std::optional<i32> number = usr_search(db, Key(name), Key(alias), found, 0);
  return number && usr_update_at(db, *number, record);
}

bool usr_update_at(UserDb& db, i32 number, const UserRecord& record) {
  // On a full disk, a loop over all users must not start a new rebuild for each of them.
  if (db.index_broken || !usr_sync_index(db)) return false;
  UserRecord before;
  if (!read_record(db, number, before)) return false;
  if (write_record(db, number, record)) return write_entry(db, number, record);
  // Half of each record is neither. The bytes that could be written once can be written back.
  write_record(db, number, before);
  return false;
}

bool usr_create(UserDb& db, const UserRecord& record, bool unique) {
  if (UserRecord namesake; unique) {
    if (usr_find(&db, record.name.view(), kAnyUser, namesake) || db.failed) return false;
  }
  if (!usr_sync_index(db)) return false;
  const i32 number = usr_count(&db);
  return number >= 0 && write_record(db, number, record) && write_entry(db, number, record);
}

}  // namespace velmora
