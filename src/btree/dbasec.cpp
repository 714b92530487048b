/*
 * Makes and ends table handles: a table that fails to open is destroyed at once, so db_open
 * returns null or an open table.
 */
#include "btree/dbasec.h"

#include <new>

namespace velmora {

DbHandle db_open(std::string_view path, std::span<const FieldDesc> fields, bool create, u16 order) {
  DbHandle table(new (std::nothrow) DBase);
  if (table && table->open(path, fields, create, order) != 0) table.reset();
  return table;
}

bool db_close(DbHandle& table) {
  if (!table->close()) return false;
  table.reset();
  return true;
}

}  // namespace velmora
