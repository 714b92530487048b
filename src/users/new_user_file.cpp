#include "users/new_user_file.h"

#include <cerrno>
#include <vector>

#include "support/dsearch.h"
#include "support/file.h"
#include "support/files.h"
#include "support/program.h"

namespace velmora::users {
namespace {

constexpr std::string_view kNewBase = "user$$$";
constexpr std::string_view kNewRecords = "user$$$.bbs";
constexpr std::string_view kNewIndex = "user$$$.idx";
constexpr std::string_view kBackup = "user.bak";

struct Rename {
  std::string_view from;
  std::string_view to;
};

[[noreturn]] void fail_to_write() { fatal("Error writing USER$$$.BBS!  Aborting...\n"); }

[[noreturn]] void fail_to_remove(std::string_view name) {
  fatal("Error deleting %s!  Aborting...\n", to_upper(name));
}

/// DOS refuses to delete such a file.
bool is_protected(std::string_view name) {
  const std::unique_ptr<DirSearch> found = dsearch_first(name, dos::kAttrDirectory);
  return found && (found->attribute & (dos::kAttrReadOnly | dos::kAttrDirectory)) != 0;
}

/// True when a handle holds the file open, as a node's may: DOS then refuses to delete or rename
/// it.
bool is_held(std::string_view name) {
  const File probe(name, kOpenReadOnly, kShareDenyReadWrite);
  return !probe && errno == dos::kSharingViolation;
}

void remove_if_present(std::string_view name) {
  if (file_remove(name) != 0 && errno != dos::kFileNotFound) fail_to_remove(name);
}

void print_rename_error(const Rename& rename) {
  print("Error renaming %s to %s!  Aborting...\n", to_upper(rename.from), to_upper(rename.to));
}

[[noreturn]] void fail_to_rename(const Rename& rename) {
  print_rename_error(rename);
  exit_program(1);
}

/// Carries out all of the renames; or takes back those that were done, and ends the run.
void rename_all(std::span<const Rename> renames) {
  std::size_t done = 0;
  while (done < renames.size() && file_rename(renames[done].from, renames[done].to) == 0) ++done;
  if (done == renames.size()) return;

  print_rename_error(renames[done]);
  while (done > 0) {
    const auto& [from, to] = renames[--done];
    if (file_rename(to, from) != 0) {
      print("Error!  %s is left under the name %s.\n", to_upper(from), to_upper(to));
    }
  }
  exit_program(1);
}

}  // namespace

NewUserFile::NewUserFile() : db_(usr_open(kNewBase, kOpenCreate | kOpenTruncate)) {}

NewUserFile::~NewUserFile() {
  usr_close(db_);
  file_remove(kNewRecords);
  file_remove(kNewIndex);
}

void NewUserFile::add(const UserRecord& user, Format<std::string_view> not_added) {
  const bool name_is_free = names_.insert(to_lower(user.name.view())).second;
  if (name_is_free && usr_create(*db_, user, /*unique=*/false)) return;
  print(not_added, user.name);
  if (name_is_free) fail_to_write();
}

void NewUserFile::install() {
  if (!db_->records.commit() || !db_->index.commit() || !usr_close(db_)) fail_to_write();

  // The backup and the index must not be given up for a conversion that is bound to fail.
  if (is_protected(kUserIndex) || is_held(kUserIndex)) fail_to_remove(kUserIndex);
  if (is_held(kUserRecords)) fail_to_rename({kUserRecords, kBackup});

  std::vector<Rename> renames;
  if (file_exists(kUserRecords)) {
    remove_if_present(kBackup);
    renames.push_back({kUserRecords, kBackup});
  }
  // The old index goes first and the new one comes last. Wherever the power fails, no records are
  // left with the other file's index, and a missing index is made anew by the next open.
  remove_if_present(kUserIndex);
  renames.push_back({kNewRecords, kUserRecords});
  renames.push_back({kNewIndex, kUserIndex});
  rename_all(renames);
}

}  // namespace velmora::users
