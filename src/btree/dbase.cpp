/*
 * Keeps a data file of records in step with its indexes. A new record gets a number, is written to
 * the block of that number, and then enters each index as a key that ends in the number; removal
 * takes the keys out first. A search goes from an index key to the number, then compares the
 * record itself with the keys given. The outermost lock rereads the header on entry and flushes on
 * exit. A non-empty `indexes_` is what marks the table as open.
 */
#include "btree/dbase.h"

#include <algorithm>
#include <limits>
#include <new>
#include <tuple>
#include <utility>

#include "support/assertion.h"

namespace velmora {
namespace {

constexpr int kLockTries = 10;

using Record = std::vector<std::byte>;

}  // namespace

u32 record_number_of(ConstBytes index_key) {
  return record_from<le32>(index_key.last(sizeof(le32)));
}

std::string table_data_file(std::string_view path) { return format_text("%s.db", path); }

std::string table_index_file(std::string_view path, std::size_t key) {
  return format_text("%s.i%02x", path, key);
}

bool DBase::fail(BtStatus status) {
  status_ = status;
  return false;
}

/// Runs an operation on the open table, turning a lack of memory into its failure.
template <class Operation>
bool DBase::attempt(Operation operation) {
  // Starts from `kOk`, so that a failure which sets no other status is not mistaken for an earlier
  // fault.
  status_ = BtStatus::kOk;
  try {
    return is_open() && operation();
  } catch (const std::bad_alloc&) {
    return fail(BtStatus::kNoMemory);
  }
}

/// The same under the lock.
template <class Operation>
bool DBase::locked(Operation operation) {
  if (!lock()) return false;
  const bool done = attempt(operation);
  // `unlock` stands first so that it runs after a failed operation too.
  return unlock() && done;
}

// Opening, closing and locking

int DBase::open(std::string_view path, std::span<const FieldDesc> fields, bool create, u16 order) {
  if (is_open()) return kDbAlreadyOpen;
  std::size_t record_length = 0;
  for (const FieldDesc& field : fields) record_length += field.size;

  int result = 0;
  try {
    // The key fields end before the first row without `compare`, while the length counts all rows:
    // sizes 16, 8 and 40 with `compare` on the first two give two indexes and records of 64 bytes.
    key_fields_.assign(fields.begin(), std::ranges::find(fields, nullptr, &FieldDesc::compare));
    result = key_fields_.empty() ? kDbNoKeyField : open_files(path, record_length, create, order);
  } catch (const std::bad_alloc&) {
    result = kDbNoMemory;
  }
  // `DBase::close` would return at once here, because `indexes_` stays empty until everything has
  // opened.
  if (result != 0) BlkIoBuf::close();
  return result;
}

int DBase::open_files(std::string_view path, std::size_t record_length, bool create, u16 order) {
  for (const FieldDesc& field : key_fields_) {
    VELMORA_ASSERT(std::size_t{field.offset} + field.size <= record_length);
  }
  if (!open_data_file(path, record_length, create, order)) return kDbDataFileFailed;

  // Built aside and moved in at the end, so a failure leaves the table closed, and the destructors
  // close the indexes already opened.
  std::vector<BTree> indexes(key_fields_.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (open_index(indexes[i], path, i, false, order)) continue;
    // An empty index would hide the records, and let their doubles in.
    if (create && !holds_records() && open_index(indexes[i], path, i, true, order)) continue;
    return kDbIndexFailed - static_cast<int>(i);
  }
  indexes_ = std::move(indexes);
  status_ = BtStatus::kOk;
  free_list_checked_ = false;
  next_record_ = 0;
  lock_count_ = 0;
  return 0;
}

bool DBase::open_data_file(std::string_view path, std::size_t record_length, bool create,
                           u16 order) {
  if (record_length < sizeof(DbHeader) || record_length > std::numeric_limits<u16>::max()) {
    return false;
  }
  const auto size = static_cast<u16>(record_length);
  const std::string name = table_data_file(path);
  if (const Found found = open_existing(name); found != Found::kFile) {
    if (found == Found::kError || !create) return false;
    // Keys that have outlived their data file would come to name the wrong records.
    for (std::size_t i = 0; i < key_fields_.size(); ++i) {
      BTree index;
      if (open_index(index, path, i, false, order) && index.count() != 0) return false;
    }
    if (!create_new(name, size)) return false;
  }
  return load_header() && set_block_size(size) && block_count() != 0 && set_cache(true);
}

bool DBase::open_index(BTree& index, std::string_view path, std::size_t i, bool create, u16 order) {
  const FieldDesc& field = key_fields_[i];
  const std::size_t key_size = field.size + sizeof(le32);
  // An existing index keeps its own key size, so `expect_keys` has to turn away one built for
  // another field size. A field of 16 bytes needs keys of 20.
  return index.open(table_index_file(path, i), field.compare, field.compare2,
                    static_cast<u16>(key_size), create, order, true) &&
         index.expect_keys(key_size, field.check);
}

bool DBase::load_header() {
  DbHeader stored;
  if (!read_header(bytes_of(stored))) return fail(BtStatus::kReadFailed);
  // The list was checked from its old head, so `new_record` has to check it again from a new one.
  if (stored.free_head != header_.free_head) free_list_checked_ = false;
  header_ = header_on_disk_ = stored;
  return true;
}

/// Writes what has changed in the data file, and forgets the cached records.
bool DBase::flush() {
  const bool records_written = set_cache(true);
  if (header_.free_head != header_on_disk_.free_head) {
    // The header goes after the records, so that a new head points at a record whose link is
    // already written. If this fails, `header_on_disk_` keeps the old value and the next flush
    // tries again.
    if (!write_header(bytes_of(header_))) return fail(BtStatus::kWriteFailed);
    header_on_disk_ = header_;
  }
  return records_written || fail(BtStatus::kWriteFailed);
}

bool DBase::close() {
  if (!is_open()) return false;
  // The records go before the keys that name them.
  bool written = flush();
  for (BTree& index : indexes_) written = index.close() && written;
  indexes_.clear();
  return BlkIoBuf::close() && written;
}

bool DBase::lock() {
  if (!is_open()) return false;
  if (lock_count_ == 0) {
    int tries = 1;
    while (!lock_block(0)) {
      if (++tries > kLockTries) return fail(BtStatus::kWriteFailed);
    }
    // The flush must come first: `load_header` overwrites `header_` and would lose a free head not
    // yet written.
    if (!flush() || !load_header()) {
      unlock_block(0);
      return false;
    }
  }
  ++lock_count_;
  return true;
}

bool DBase::unlock() {
  if (!is_open() || lock_count_ == 0) return false;
  // An inner level writes nothing, so a failed write shows only at the outermost `unlock`.
  if (--lock_count_ != 0) return true;
  const bool written = flush();
  return (unlock_block(0) || fail(BtStatus::kWriteFailed)) && written;
}

// The free list

std::optional<u32> DBase::next_free(u32 number) {
  Record record(block_size());
  if (!read_block(number, record)) return std::nullopt;
  return record_from<DbHeader>(record).free_head;
}

// Starts with all records but 0 marked and clears those that the list passes; a link to one
// already cleared is a loop. With 6 blocks and a list of 4, then 2, the marks left are 1, 3 and 5.
std::optional<std::vector<bool>> DBase::off_free_list() {
  std::vector<bool> off(block_count(), true);
  if (off.empty()) return std::nullopt;
  off[0] = false;
  // An empty `link` also differs from 0, so a failed read enters the body and is caught there.
  for (std::optional<u32> link = header_.free_head; link != 0; link = next_free(*link)) {
    if (!link || *link >= off.size() || !off[*link]) return std::nullopt;
    off[*link] = false;
  }
  return off;
}

std::optional<std::vector<bool>> DBase::records_in_use() {
  std::optional<std::vector<bool>> in_use = off_free_list();
  if (!in_use) return std::nullopt;
  Record record(block_size());
  // One that cannot be read may hold a record.
  for (u32 number = 1; number < in_use->size(); ++number) {
    if ((*in_use)[number] && read_block(number, record) && is_blank(record)) {
      (*in_use)[number] = false;
    }
  }
  return in_use;
}

/// When in doubt, it does.
bool DBase::holds_records() {
  const std::optional<std::vector<bool>> in_use = records_in_use();
  return !in_use || std::ranges::find(*in_use, true) != in_use->end();
}

u32 DBase::new_record() {
  if (header_.free_head == 0) {
    // The file's size is asked once, then the numbers run on from memory: blocks 0 to 4 give
    // record 5, then 6.
    if (next_record_ == 0) next_record_ = block_count();
    if (next_record_ != 0) return next_record_++;
  } else if (free_list_checked_ || off_free_list()) {
    // Nothing marks a record as free, so a loop must be found before it hands out one in use.
    free_list_checked_ = true;
    // With head 4 linking to 2, record 4 is handed out and 2 becomes the head. A failed read
    // leaves the head where it was.
    if (const std::optional<u32> next = next_free(header_.free_head)) {
      return std::exchange(header_.free_head, *next);
    }
  }
  fail(BtStatus::kReadFailed);
  return 0;
}

bool DBase::free_record(u32 number) {
  Record record(block_size());
  // The old head becomes this record's link. `header_` moves only after the write, so a failed one
  // does not change the head.
  std::ranges::copy(bytes_of(header_), record.begin());
  if (!write_block(number, record)) return fail(BtStatus::kWriteFailed);
  header_.free_head = number;
  return true;
}

// Searching

bool DBase::read_record(u32 number, MutableBytes record) {
  VELMORA_ASSERT(record.size() >= block_size());
  return (number != 0 && read_block(number, record) && is_sound(record)) ||
         fail(BtStatus::kReadFailed);
}

ConstBytes DBase::field_of(ConstBytes record, std::size_t i) const {
  return record.subspan(key_fields_[i].offset, key_fields_[i].size);
}

std::vector<ConstBytes> DBase::keys_of(ConstBytes record) const {
  VELMORA_ASSERT(record.size() >= block_size());
  std::vector<ConstBytes> keys(key_fields_.size());
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = field_of(record, i);
  return keys;
}

bool DBase::is_sound(ConstBytes record) const {
  for (std::size_t i = 0; i < key_fields_.size(); ++i) {
    if (key_fields_[i].check != nullptr && !key_fields_[i].check(field_of(record, i))) return false;
  }
  return true;
}

bool DBase::keys_match(DbKeys keys, ConstBytes record) const {
  // A key not given matches anything, so an empty list matches every record; values beyond the key
  // fields are ignored.
  for (std::size_t i = 0; i < std::min(keys.size(), key_fields_.size()); ++i) {
    if (!keys[i].empty() && key_fields_[i].compare2(keys[i], field_of(record, i)) != 0) {
      return false;
    }
  }
  return true;
}

bool DBase::scan(DbKeys keys, PaList* path, MutableBytes record, u32& number, std::size_t index) {
  if (path == nullptr) {
    PaList fresh;
    return scan(keys, &fresh, record, number, index);
  }
  ConstBytes probe;
  // The first key given picks the index and overrides `index`: an empty value followed by "x"
  // looks for "x" in index 1. With none given the probe stays empty and the walk takes in the
  // whole index.
  if (const auto given = std::ranges::find_if_not(keys, &ConstBytes::empty); given != keys.end()) {
    probe = *given;
    index = static_cast<std::size_t>(given - keys.begin());
  }
  status_ = BtStatus::kOk;
  if (index >= indexes_.size()) return false;
  VELMORA_ASSERT(record.size() >= block_size());

  BTree& tree = indexes_[index];
  // The index settles one field, so the record itself has to confirm the others.
  for (ConstBytes key = tree.lookup(probe, path); !key.empty(); key = tree.lookup(probe, path)) {
    number = record_number_of(key);
    if (!read_record(number, record)) return false;
    if (keys_match(keys, record)) return true;
  }
  // False either way: a fault is copied from the tree, while a plain end leaves `kOk`.
  return is_fault(tree.status()) && fail(tree.status());
}

bool DBase::find(DbKeys keys, PaList* path, MutableBytes record, std::size_t index) {
  u32 number = 0;
  return scan(keys, path, record, number, index);
}

// Changes. One that fails half-way takes back what it has done, as far as it can.

bool DBase::may_enter(ConstBytes record) {
  if (is_blank(record.first(block_size()))) return false;
  Record stored(block_size());
  // Only a match on all key fields is a double: beside a stored (A, 1), (A, 2) may enter and
  // another (A, 1) may not.
  if (find(keys_of(record), nullptr, stored)) return fail(BtStatus::kDuplicate);
  // A key that looks like damage would make its whole node unreadable.
  return !is_fault(status_) && (is_sound(record) || fail(BtStatus::kWriteFailed));
}

bool DBase::add_key(ConstBytes record, u32 number, std::size_t i) {
  const le32 link = number;
  BTree& tree = indexes_[i];
  std::vector<std::byte> key(tree.key_size());
  std::ranges::copy(bytes_of(link), std::ranges::copy(field_of(record, i), key.begin()).out);
  return tree.insert(key, kInsertDuplicates) != 0 || fail(tree.status());
}

bool DBase::drop_key(ConstBytes record, u32 number, std::size_t i) {
  BTree& tree = indexes_[i];
  // A comparison that wraps around can hide a key from the search, but not from a plain walk.
  for (const ConstBytes probe : {field_of(record, i), ConstBytes()}) {
    PaList path;
    // Several records can share a field's value, so the walk goes on until the number fits. `path`
    // then stands at that key for `remove_at`.
    ConstBytes key = tree.lookup(probe, &path);
    while (!key.empty() && record_number_of(key) != number) key = tree.lookup(probe, &path);
    if (!key.empty()) return tree.remove_at(path) || fail(tree.status());
    if (is_fault(tree.status())) return fail(tree.status());
  }
  // A stored record should have a key here, so its absence is reported as damage.
  return fail(BtStatus::kReadFailed);
}

bool DBase::add_record(ConstBytes record) {
  const std::pair before(header_, next_record_);
  const u32 number = new_record();
  if (number == 0) return false;
  if (!reserve_block(number) || !write_block(number, record)) {
    std::tie(header_, next_record_) = before;
    return fail(BtStatus::kWriteFailed);
  }
  std::size_t indexed = 0;
  while (indexed < indexes_.size() && add_key(record, number, indexed)) ++indexed;
  if (indexed == indexes_.size()) return true;

  while (indexed != 0 && drop_key(record, number, indexed - 1)) --indexed;
  // Freed only once none of its keys is left, or an index would name a record on the free list.
  if (indexed == 0) free_record(number);
  return false;
}

bool DBase::drop_record(ConstBytes record, u32 number) {
  // The record is freed last, so its number cannot be reused while an index names it. If the third
  // index fails, `dropped` is 2, and the keys of indexes 1 and 0 are put back.
  std::size_t dropped = 0;
  while (dropped < indexes_.size() && drop_key(record, number, dropped)) ++dropped;
  if (dropped == indexes_.size() && free_record(number)) return true;

  while (dropped != 0) add_key(record, number, --dropped);
  return false;
}

bool DBase::insert(ConstBytes record) {
  return attempt([&] { return may_enter(record) && locked([&] { return add_record(record); }); });
}

bool DBase::remove(DbKeys keys) {
  return attempt([&] {
    Record stored(block_size());
    u32 number = 0;
    // A list of empty values is not an empty list: it matches the first record along index 0.
    return !keys.empty() && scan(keys, nullptr, stored, number, 0) &&
           locked([&] { return drop_record(stored, number); });
  });
}

bool DBase::update(ConstBytes old_record, ConstBytes new_record) {
  return locked([&] {
    Record stored(block_size());
    u32 number = 0;
    if (!scan(keys_of(old_record), nullptr, stored, number, 0)) return false;
    // The old record leaves first, or `may_enter` would refuse a new one with the same keys. The
    // outer lock keeps the nested `insert` from flushing in between.
    if (!drop_record(stored, number)) return false;
    if (insert(new_record)) return true;
    // `add_record` does not reset the status, so after a refused insert it still says why, such as
    // `kDuplicate`.
    add_record(stored);
    return false;
  });
}

}  // namespace velmora
