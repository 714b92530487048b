// A table of fixed-length records: a data file (path + ".db") and one B-tree for each key field
// (path + ".i00", ".i01", ...). An index key is the field's bytes followed by the record number.
//
// A record of zeros is free, whether or not the list of free records holds it: the file grows by
// zeros before a new record is written there, and a run cut short can leave them (see
// `BlkIoBuf::reserve_block`).
//
// The lock guards the data file alone, so one process at a time may change a table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"

namespace velmora {

/// One field of a table. The record length is the sum of the sizes, and the rows before the first
/// one without `compare` are the key fields. The routines get bytes that begin with the field's.
struct FieldDesc {
  std::string_view name;
  u16 offset = 0;
  u16 size = 0;
  KeyCompare compare = nullptr;   ///< the order of the index
  KeyCompare compare2 = nullptr;  ///< matching, in the same order
  KeyCheck check = nullptr;       ///< optional: tells a damaged value
};

/// The start of record 0, whose rest is zero, and of every free record.
struct DbHeader {
  le32 free_head;  ///< the first free record, or the next one; 0 ends the list
};
static_assert(sizeof(DbHeader) == 4);

/// The record that a key of an index names.
u32 record_number_of(ConstBytes index_key);

/// The files of the record table at `path`: its data file, and the index of each key field.
std::string table_data_file(std::string_view path);
std::string table_index_file(std::string_view path, std::size_t key);

/// A value for each key field, in order. One that is empty, or left off the end, is not given.
using DbKeys = std::span<const ConstBytes>;

// Why `DBase::open` failed.
inline constexpr int kDbNoKeyField = -1;
inline constexpr int kDbDataFileFailed = -2;
inline constexpr int kDbIndexFailed = -3;  ///< less the number of the index
inline constexpr int kDbNoMemory = -50;
inline constexpr int kDbAlreadyOpen = -100;

/// Records are passed as their bytes, and are at least the record length long.
class DBase : public BlkIoBuf {
 public:
  DBase() : BlkIoBuf(kCachedRecords) {}
  ~DBase() override { DBase::close(); }

  /// 0, or one of the codes above. `create` makes the files that are missing, but never an empty
  /// index beside records, nor an empty data file beside indexed keys.
  int open(std::string_view path, std::span<const FieldDesc> fields, bool create, u16 order);

  /// Releases the files, and tells whether every change has been written.
  bool close() override;

  /// Calls nest. Taking the lock brings in other processes' changes to the data file; giving it
  /// back writes ours, and fails when they could not be written.
  [[nodiscard]] bool lock();
  bool unlock();

  /// Refuses a record whose key fields all match those of a stored one, and a record of zeros,
  /// which would read as room that no record took: that refusal leaves the status `kOk`.
  bool insert(ConstBytes record);
  /// Replaces the record that has the old one's keys. It stays when the new one cannot go in.
  bool update(ConstBytes old_record, ConstBytes new_record);
  /// Removes the first record that matches. Fails without any list of keys.
  bool remove(DbKeys keys);

  /// The next record that matches, along the index of the first key given; with none given, along
  /// `index`. Without a path the search starts afresh.
  bool find(DbKeys keys, PaList* path, MutableBytes record, std::size_t index = 0);
  /// `find`, also telling the record's number.
  bool scan(DbKeys keys, PaList* path, MutableBytes record, u32& number, std::size_t index);
  bool keys_match(DbKeys keys, ConstBytes record) const;

  /// Why the last of those failed: a fault, `kDuplicate`, or `kOk` when there was no such record.
  BtStatus status() const { return is_open() ? status_ : BtStatus::kClosedOrEmpty; }

  u32 count() const { return is_open() ? indexes_.front().count() : 0; }
  std::span<BTree> indexes() { return indexes_; }

  /// Record n is in use when it is neither record 0, nor on the free list, nor a record of zeros.
  /// None when the free list cannot be read, loops or leaves the file. Memory that runs out is
  /// thrown.
  std::optional<std::vector<bool>> records_in_use();
  /// Reads a record in use, and fails for one that can only come from damage.
  bool read_record(u32 number, MutableBytes record);

  std::span<const FieldDesc> key_fields() const { return key_fields_; }
  ConstBytes field_of(ConstBytes record, std::size_t i) const;

  /// A record from the free list, else from the end of the file; 0 on failure.
  u32 new_record();

 private:
  static constexpr std::size_t kCachedRecords = 32;

  bool is_open() const { return !indexes_.empty(); }

  bool fail(BtStatus status);
  template <class Operation>
  bool attempt(Operation operation);
  template <class Operation>
  bool locked(Operation operation);

  int open_files(std::string_view path, std::size_t record_length, bool create, u16 order);
  bool open_data_file(std::string_view path, std::size_t record_length, bool create, u16 order);
  bool open_index(BTree& index, std::string_view path, std::size_t i, bool create, u16 order);
  bool load_header();
  bool flush();

  std::optional<u32> next_free(u32 number);
  std::optional<std::vector<bool>> off_free_list();
  bool holds_records();
  bool free_record(u32 number);

  std::vector<ConstBytes> keys_of(ConstBytes record) const;
  bool is_sound(ConstBytes record) const;
  bool may_enter(ConstBytes record);

  bool add_key(ConstBytes record, u32 number, std::size_t i);
  bool drop_key(ConstBytes record, u32 number, std::size_t i);
  bool add_record(ConstBytes record);
  bool drop_record(ConstBytes record, u32 number);

  std::vector<FieldDesc> key_fields_;
  std::vector<BTree> indexes_;
  BtStatus status_ = BtStatus::kOk;
  DbHeader header_;
  DbHeader header_on_disk_;
  bool free_list_checked_ = false;
  u32 next_record_ = 0;  ///< 0 until it is first needed
  unsigned lock_count_ = 0;
};

}  // namespace velmora
