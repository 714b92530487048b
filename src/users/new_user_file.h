// A user file in the making. It is built as USER$$$.BBS and USER$$$.IDX, and the old user file is
// not touched until the new one is whole and on the disk.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "support/format.h"
#include "users/user_file.h"

namespace velmora::users {

/// The pair that a new file replaces, in the current directory.
inline constexpr std::string_view kUserRecords = "user.bbs";
inline constexpr std::string_view kUserIndex = "user.idx";

/// Unless it has been installed, its files are deleted when it goes.
class NewUserFile {
 public:
  NewUserFile();
  ~NewUserFile();
  NewUserFile(const NewUserFile&) = delete;
  NewUserFile& operator=(const NewUserFile&) = delete;

  bool is_open() const { return db_ != nullptr; }

  /// Appends a user, unless one of that name is there already. The message, with the name, reports
  /// a user who was not added; after a failed write the run then ends.
  void add(const UserRecord& user, Format<std::string_view> not_added);

  /// Makes this the user file, and the old one, if there is one, USER.BAK. A failure is fatal, and
  /// leaves the old one as USER.BBS, with its index and the earlier backup.
  void install();

 private:
  std::unique_ptr<UserDb> db_;
  /// In lower case. Searching the index for each new name would take quadratic time.
  std::unordered_set<std::string> names_;
};

}  // namespace velmora::users
