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
/// Where the earlier backup and the old index wait until the new file is in place.
constexpr std::string_view kOldBackup = "user$$$.obk";
constexpr std::string_view kOldIndex = "user$$$.oix";

struct Rename {
  std::string_view from;
  std::string_view to;
  /// The file is to go, and is only set aside until the others are in place.
  bool sets_aside = false;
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

/// False when the file is there and cannot be deleted.
bool remove_if_present(std::string_view name) {
  return file_remove(name) == 0 || errno == dos::kFileNotFound;
}

void print_rename_error(const Rename& rename) {
  if (rename.sets_aside) {
    print("Error deleting %s!  Aborting...\n", to_upper(rename.from));
  } else {
    print("Error renaming %s to %s!  Aborting...\n", to_upper(rename.from), to_upper(rename.to));
  }
}

/// Carries out all of the renames; or takes back those that were done, and ends the run.
void rename_all(std::span<const Rename> renames) {
  std::size_t done = 0;
  while (done < renames.size() && file_rename(renames[done].from, renames[done].to) == 0) ++done;
  if (done == renames.size()) return;

  print_rename_error(renames[done]);
  while (done > 0) {
    const Rename& rename = renames[--done];
    if (file_rename(rename.to, rename.from) != 0) {
      print("Error!  %s is left under the name %s.\n", to_upper(rename.from), to_upper(rename.to));
    }
  }
  exit_program(1);
}

/// Adds the renames that set a file aside, to be deleted once the new user file is in place.
/// Ends the run, with nothing changed, when DOS would refuse to delete it.
void set_aside(std::vector<Rename>& renames, std::string_view name, std::string_view aside) {
  if (is_protected(name)) fail_to_remove(name);
  if (file_exists(name)) renames.push_back({name, aside, /*sets_aside=*/true});
}

}  // namespace

/// Work files that an earlier run left are deleted first, not emptied: one that a process holds
/// stays as it is, and there is no new file.
NewUserFile::NewUserFile() {
  if (remove_if_present(kNewRecords) && remove_if_present(kNewIndex)) {
    db_ = usr_open(kNewBase, kOpenCreate | kOpenTruncate);
  }
}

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

  // Nothing is given up before the new file is in place: the earlier backup and the old index are
  // only set aside, so that a failure anywhere on the way brings back all that was there.
  for (const std::string_view aside : {kOldBackup, kOldIndex}) {
    if (!remove_if_present(aside)) fail_to_remove(aside);  // left by a run that was cut short
  }
  std::vector<Rename> renames;
  const bool replacing = file_exists(kUserRecords);
  if (replacing) set_aside(renames, kBackup, kOldBackup);
  // The old index goes first and the new one comes last. Wherever the power fails, no records are
  // left with the other file's index, and a missing index is made anew by the next open.
  set_aside(renames, kUserIndex, kOldIndex);
  if (replacing) renames.push_back({kUserRecords, kBackup});
  renames.push_back({kNewRecords, kUserRecords});
  renames.push_back({kNewIndex, kUserIndex});
  rename_all(renames);
  // What cannot be deleted now, the next conversion deletes first.
  for (const Rename& rename : renames) {
    if (rename.sets_aside) file_remove(rename.to);
  }
}

}  // namespace velmora::users
