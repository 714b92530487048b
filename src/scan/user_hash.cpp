#include "scan/user_hash.h"

#include <algorithm>

#include "support/program.h"
#include "users/user_file.h"

namespace velmora::scan {

void hash_user_file(ScanContext& context) {
  print("(hashing user file)");
  console_flush();

  const auto users = usr_open(context.user_file_name, kOpenReadOnly);
  if (!users) fatal("\nError opening user file %s for read!\n", context.user_file_name);
  if (const auto walk = usr_find_open(users.get(), kAnyUser, kAnyUser)) {
    do {
      context.hashes.push_back(scan_name_hash(walk->record.name));
      context.hashes.push_back(scan_name_hash(walk->record.alias));
    } while (usr_find_next(walk.get(), kAnyUser, kAnyUser));
  }
  // Mail to a user who was missed now would be passed over by every later scan as well.
  if (users->failed) fatal("\nError reading user file %s!\n", context.user_file_name);
  std::ranges::sort(context.hashes);

  print("\r                   \r");
  console_flush();
}

bool is_user_name(const ScanContext& context, std::string_view name) {
  return std::ranges::binary_search(context.hashes, scan_name_hash(name));
}

}  // namespace velmora::scan
