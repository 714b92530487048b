#include "users/in_place.h"

#include "support/program.h"
#include "users/privilege.h"
#include "users/user_file.h"

namespace velmora::users {
namespace {

constexpr Format<> kCannotOpenToChange = "Error opening USER.DB for read/write!  Aborting...\n";

std::unique_ptr<UserDb> open_users(Format<> failure) {
  std::unique_ptr<UserDb> db = usr_open("user", kOpenReadWrite);
  if (!db) fatal(failure);
  return db;
}

/// Hands `visit` each record with its number, from the first whose name and alias are `start` on.
template <class Visit>
void walk_users(UserDb& db, UserKey start, Visit visit) {
  if (const std::unique_ptr<UserDbFind> walk = usr_find_open(&db, start, start)) {
    do {
      visit(walk->record, walk->current);
    } while (usr_find_next(walk.get(), kAnyUser, kAnyUser));
  }
  if (db.failed) fatal("Error reading USER.BBS!  Aborting...\n");
}

void report_failure(Run& run, Format<std::string_view> message, std::string_view name) {
  print(message, name);
  run.rewrite_failed = true;
}

void finish(std::unique_ptr<UserDb>& db, const Progress& progress) {
  if (!usr_close(db)) fatal("Error writing USER.BBS!  Aborting...\n");
  progress.finish();
}

}  // namespace

void swap_names(Run& run) {
  std::unique_ptr<UserDb> db = open_users(kCannotOpenToChange);
  Progress progress;
  walk_users(*db, kAnyUser, [&](const UserRecord& user, i32 number) {
    print("Updating user '%s' (%s)\n", user.name, user.alias);
    UserRecord swapped = user;
    bool name_fits = true;
    if (!user.alias.empty()) {
      swapped.name = user.alias.view();
      swapped.alias = user.name.view();
      name_fits = swapped.alias.view() == user.name.view();
    }
    if (!name_fits || !usr_update_at(*db, number, swapped)) {
      report_failure(run, "Error updating user '%s'!\n", swapped.name);
    }
    progress.advance();
  });
  finish(db, progress);
}

void renumber_slots(Run& run) {
  std::unique_ptr<UserDb> db = open_users(kCannotOpenToChange);
  // Before any record changes: the last one must have a slot too.
  require_slot_for(i64{usr_count(db.get())} - 1);
  Progress progress;
  walk_users(*db, kAnyUser, [&](UserRecord& user, i32 number) {
    user.lastread_slot = static_cast<u16>(number);
    user.format_mark = kUserFormatMark;
    if (!usr_update_at(*db, number, user)) {
      report_failure(run, "Error updating user record for \"%s\"!\n", user.name);
    }
    progress.advance();
  });
  finish(db, progress);
}

void recompute_levels(Run& run) {
  std::unique_ptr<UserDb> db = open_users("Error opening user.bbs for write!\n");
  Progress progress;
  walk_users(*db, kAnyUser, [&](UserRecord& user, i32 number) {
    progress.advance();
    derive_levels(user);
    if (!usr_update_at(*db, number, user)) {
      report_failure(run, "Error writing record for '%s'\n", user.name);
    }
  });
  if (progress.count() == 0) fatal("Error attemping user find\n");
  finish(db, progress);
}

void list_users(Run& run) {
  const std::unique_ptr<UserDb> db = open_users("Error opening USER.DB for read!\n");
  print("Name                  City                      Priv   Lread\n");
  print("--------------------- ------------------------- ------ -----\n");
  const UserKey start = run.switch_text.empty() ? kAnyUser : run.switch_text;
  walk_users(*db, start, [](const UserRecord& user, i32 /*number*/) {
    print("%-21.21s %-25.25s %-6u %d\n", user.name, user.city, user.privilege,
          static_cast<i16>(user.lastread_slot));
  });
}

}  // namespace velmora::users
