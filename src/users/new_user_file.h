// A user file in the making. It is built as USER$$$.BBS and USER$$$.IDX, and the old user file is
// not touched until the new one is whole and on the disk.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "support/format.h"
#include "users/run.h"
#include "users/user_file.h"
#include "users/work_file.h"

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

  /// Makes this the user file, and the old one, if there is one, USER.BAK; `letter` is the switch
  /// of the conversion. A failure is fatal, and leaves the old one as USER.BBS, with its index and
  /// the earlier backup; what cannot be renamed back is named, and left for the next run. Reports
  /// the end of the conversion once the new file is in place.
  void install(char letter, const Progress& progress);

 private:
  std::unique_ptr<UserDb> db_;
  /// In lower case. Searching the index for each new name would take quadratic time.
  std::unordered_set<std::string> names_;
  bool kept_ = false;  ///< installed, or left for the next run to install or take back
};

/// Finishes the install that an earlier conversion was cut short in, or, when a file is in the way,
/// takes it back; says which. True when the new file is in place.
bool finish_install(const WorkHeader& earlier);

}  // namespace velmora::users
