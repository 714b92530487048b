// The record table as plain functions over a handle.
#pragma once

#include <memory>

#include "btree/dbase.h"

namespace velmora {

using DbHandle = std::unique_ptr<DBase>;

/// Null on any failure.
DbHandle db_open(std::string_view path, std::span<const FieldDesc> fields, bool create, u16 order);

/// Ends the handle. After a failure it stays, though the table's files are closed.
bool db_close(DbHandle& table);

inline bool db_insert(DBase& table, ConstBytes record) { return table.insert(record); }
inline bool db_update(DBase& table, ConstBytes old_record, ConstBytes new_record) {
  return table.update(old_record, new_record);
}
inline bool db_delete(DBase& table, DbKeys keys) { return table.remove(keys); }

inline bool db_find(DBase& table, DbKeys keys, PaList* path, MutableBytes record) {
  return table.find(keys, path, record);
}
inline bool db_find_in(DBase& table, DbKeys keys, PaList* path, MutableBytes record,
                       std::size_t index) {
  return table.find(keys, path, record, index);
}

inline bool db_lock(DBase& table) { return table.lock(); }
inline bool db_unlock(DBase& table) { return table.unlock(); }
inline u32 db_count(const DBase& table) { return table.count(); }

}  // namespace velmora
