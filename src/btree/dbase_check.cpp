/*
 * Compares each index of a table with the records in use, in both directions. A walk over the keys
 * marks the records they name, and a pass over the records then looks for those left unmarked.
 * Both rely on the free list, so a broken one ends the check at once. Findings are remembered in
 * one flag, which gives the result and, when only the first is wanted, stops the loops.
 */
#include "btree/dbase_check.h"

#include <optional>
#include <string>
#include <vector>

#include "support/console.h"

namespace velmora {
namespace {

std::string_view text_at(ConstBytes field) { return until_nul(text_of(field)); }

class TableCheck {
 public:
  TableCheck(DBase& table, Findings findings)
      : table_(table), findings_(findings), record_(table.block_size()) {}

  bool run() {
    const std::optional<std::vector<bool>> in_use = table_.records_in_use();
    if (!in_use) {
      add("Error!  The list of free records is broken!\n");
      return false;
    }
    for (std::size_t i = 0; i < table_.indexes().size() && !done(); ++i) {
      // Fresh for each index, since each has to name every record in use by itself.
      std::vector<bool> named(in_use->size());
      // What a walk that was cut short did not reach cannot be told from what the index lacks.
      if (check_keys(i, *in_use, named)) check_records(i, *in_use, named);
    }
    return !found_;
  }

 private:
  void add(const std::string& finding) {
    if (findings_ == Findings::kPrinted) print_text(finding);
    found_ = true;
  }

  bool done() const { return found_ && findings_ == Findings::kFirstOnly; }

  std::string_view name_of(std::size_t i) const { return table_.key_fields()[i].name; }

  /// Marks the records that the keys of index i name. False when the walk was cut short.
  bool check_keys(std::size_t i, const std::vector<bool>& in_use, std::vector<bool>& named) {
    BTree& tree = table_.indexes()[i];
    u32 keys = 0;
    PaList path;
    // The empty probe matches every key, and `path` carries the position from one lookup to the
    // next.
    for (ConstBytes key = tree.lookup({}, &path); !key.empty() && !done();
         key = tree.lookup({}, &path)) {
      ++keys;
      const u32 number = record_number_of(key);
      // The size is tested first, as a damaged key can name a record past the end of the file. A
      // key that names record 0 is caught too, because 0 is never in use.
      if (number >= in_use.size() || !in_use[number]) {
        add(format_text("Error!  The index of %s names record %lu, which is not in use!\n",
                        name_of(i), number));
      } else if (named[number]) {
        add(format_text("Error!  The index of %s names record %lu twice!\n", name_of(i), number));
      } else {
        // Marked even if `check_key` then finds fault with the key, so that `check_records` does
        // not also report the record as missing.
        named[number] = true;
        check_key(i, key, number);
      }
    }
    if (is_fault(tree.status())) {
      add(format_text("Error!  The index of %s cannot be read to its end!\n", name_of(i)));
      return false;
    }
    // After an early stop `keys` covers just part of the index, so comparing it with the count
    // would prove nothing.
    if (!done() && keys != tree.count()) {
      add(format_text("Error!  The index of %s counts %lu keys, but holds %lu!\n", name_of(i),
                      tree.count(), keys));
    }
    return !done();
  }

  /// Reports a key of index i, which names a record in use, that does not lead to that record.
  void check_key(std::size_t i, ConstBytes key, u32 number) {
    const FieldDesc& field = table_.key_fields()[i];
    if (!table_.read_record(number, record_)) {
      add(format_text("Error!  Record %lu cannot be read!\n", number));
    } else if (field.compare2(key, table_.field_of(record_, i)) != 0) {
      // The key is cut to the field's size, which leaves the record number at its end out of the
      // text.
      add(format_text("Error!  The index of %s holds \"%s\" for record %lu, which holds \"%s\"!\n",
                      field.name, text_at(key.first(field.size)), number,
                      text_at(table_.field_of(record_, i))));
    }
  }

  /// Reports the records in use that index i does not name.
  void check_records(std::size_t i, const std::vector<bool>& in_use,
                     const std::vector<bool>& named) {
    for (u32 number = 1; number < in_use.size() && !done(); ++number) {
      if (!in_use[number] || named[number]) continue;
      if (table_.read_record(number, record_)) {
        // The record is shown by its first key field, whichever index lacks it.
        add(format_text("Error!  Record %lu (\"%s\") is not in the index of %s!\n", number,
                        text_at(table_.field_of(record_, 0)), name_of(i)));
      } else {
        add(format_text("Error!  Record %lu cannot be read, and is not in the index of %s!\n",
                        number, name_of(i)));
      }
    }
  }

  DBase& table_;
  Findings findings_;
  // One buffer for all reads: text taken from it must be used before the next record is read.
  std::vector<std::byte> record_;
  bool found_ = false;
};

}  // namespace

bool check_table(DBase& table, Findings findings) {
  // A closed table has no indexes, and fails here instead of passing for want of findings.
  return !table.indexes().empty() && TableCheck(table, findings).run();
}

}  // namespace velmora
