#include "users/in_place.h"

#include <algorithm>
#include <vector>

#include "support/program.h"
#include "users/privilege.h"
#include "users/user_file.h"
#include "users/work_file.h"

namespace velmora::users {
namespace {

constexpr Format<> kCannotOpenToChange = "Error opening USER.DB for read/write!  Aborting...\n";

/// The records that a rewrite keeps in the work file at a time. Each batch waits four times for the
/// disk.
constexpr i32 kRecordsInHand = 256;

std::unique_ptr<UserDb> open_users(Format<> failure) {
  std::unique_ptr<UserDb> db = usr_open("user", kOpenReadWrite);
  if (!db) fatal(failure);
  return db;
}

[[noreturn]] void fail_to_read() { fatal("Error reading USER.BBS!  Aborting...\n"); }

/// What sets one switch that rewrites every record apart.
struct Rewrite {
  char letter;
  Format<> cannot_open;
  /// With the name of the changed record.
  Format<std::string_view> cannot_rewrite;
  /// Refuses a file, before any record changes; may be null.
  void (*check)(UserDb& db);
  /// Changes a record; false when it is to stay as it is, as a failure.
  bool (*change)(UserRecord& user, i32 number);
  /// A record is counted before it is rewritten, not after.
  bool counts_first = false;
};

/// Users who have no alias stay as they are.
bool swap_name_and_alias(UserRecord& user, i32 /*number*/) {
  print("Updating user '%s' (%s)\n", user.name, user.alias);
  if (user.alias.empty()) return true;
  const UserRecord before = user;
  user.name = before.alias.view();
  user.alias = before.name.view();
  return user.alias.view() == before.name.view();  // else the name was too long for an alias
}

/// Every user must have a slot of his own, the last one too.
void require_slots(UserDb& db) { require_slot_for(i64{usr_count(&db)} - 1); }

bool renumber(UserRecord& user, i32 number) {
  user.lastread_slot = static_cast<u16>(number);
  user.format_mark = kUserFormatMark;
  return true;
}

void require_a_user(UserDb& db) {
  if (usr_count(&db) <= 0) fatal("Error attemping user find\n");
}

bool derive(UserRecord& user, i32 /*number*/) {
  derive_levels(user);
  return true;
}

constexpr Rewrite kRewrites[] = {
    {'s', kCannotOpenToChange, "Error updating user '%s'!\n", nullptr, swap_name_and_alias},
    {'l', kCannotOpenToChange, "Error updating user record for \"%s\"!\n", require_slots, renumber},
    {'3', "Error opening user.bbs for write!\n", "Error writing record for '%s'\n", require_a_user,
     derive, /*counts_first=*/true},
};

const Rewrite& rewrite_of(char letter) {
  const auto* found = std::ranges::find(kRewrites, letter, &Rewrite::letter);
  if (found == std::end(kRewrites)) work_file_damaged();
  return *found;
}

/// The records from that number on, as many as a batch holds; none at the end of the file.
std::vector<UserRecord> read_batch(UserDb& db, i32 first) {
  const i32 count = usr_count(&db);
  if (count < 0) fail_to_read();
  std::vector<UserRecord> batch(
      static_cast<std::size_t>(std::clamp(count - first, 0, kRecordsInHand)));
  if (!batch.empty() && !db.records.read_at(user_record_offset(first), bytes_of(batch))) {
    fail_to_read();
  }
  return batch;
}

/// A record of the batch that an earlier run had in hand, as it is to be written: as it stands now,
/// with the bytes that the change makes of it as it was. Nodes go on while the run is cut short, so
/// a user whom one of them rewrote since, before or after the earlier run came to him, keeps that
/// change, and is still changed once.
UserRecord with_change(UserRecord now, const UserRecord& before, const UserRecord& changed) {
  const ConstBytes was = bytes_of(before);
  const ConstBytes becomes = bytes_of(changed);
  const MutableBytes into = bytes_of(now);
  for (std::size_t at = 0; at < into.size(); ++at) {
    if (was[at] != becomes[at]) into[at] = becomes[at];
  }
  return now;
}

/// Changes every record in file order, from the batch that an earlier run had in hand, if any.
/// The work file keeps each batch as it was until the batch is done and on the disk; should the
/// run be cut short, the next one starts again from that batch as it was, so that every record is
/// changed once (see `with_change`).
void rewrite_all(Run& run, const Rewrite& how, const Unfinished* earlier) {
  std::unique_ptr<UserDb> db = open_users(how.cannot_open);
  if (how.check != nullptr) how.check(*db);

  i32 number = 0;
  std::vector<UserRecord> batch;
  if (earlier != nullptr) {
    number = static_cast<i32>(earlier->header.first);
    batch = earlier->before;
    // The next batch was being written over them, so they were done.
    if (batch.empty()) number += static_cast<i32>(earlier->header.count);
    if (i64{number} + std::ssize(batch) > usr_count(db.get())) {
      fatal("Error!  USER.BBS holds fewer users than USER$$$.WRK says.  Aborting...\n");
    }
    print("Finishing an earlier -%c, which was cut short after %d users.\n", how.letter, number);
  }
  WorkFile work = earlier != nullptr ? WorkFile(*earlier) : WorkFile(how.letter);

  Progress progress(number);
  for (bool saved = !batch.empty();; saved = false) {
    // The earlier batch, as its records stand now; none for a batch of this run.
    std::vector<UserRecord> now;
    if (saved) {
      now = read_batch(*db, number);
    } else {
      batch = read_batch(*db, number);
      if (batch.empty()) break;
      work.save_records(number, batch);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      UserRecord& user = batch[i];
      const UserRecord before = user;
      if (how.counts_first) progress.advance();
      const bool changed = how.change(user, number);
      const UserRecord written = now.empty() ? user : with_change(now[i], before, user);
      if (!changed || !usr_update_at(*db, number, written)) {
        print(how.cannot_rewrite, user.name);
        run.rewrite_failed = true;
      }
      if (!how.counts_first) progress.advance();
      ++number;
    }
    // Before the next batch takes this one's place in the work file.
    if (!db->records.commit() || !db->index.commit())
      fatal("Error writing USER.BBS!  Aborting...\n");
  }
  if (!usr_close(db)) fatal("Error writing USER.BBS!  Aborting...\n");
  report_end(progress);
  work.remove();
}

}  // namespace

void swap_names(Run& run) { rewrite_all(run, rewrite_of('s'), nullptr); }

void renumber_slots(Run& run) { rewrite_all(run, rewrite_of('l'), nullptr); }

void recompute_levels(Run& run) { rewrite_all(run, rewrite_of('3'), nullptr); }

bool finish_rewrite(Run& run, const Unfinished& earlier) {
  rewrite_all(run, rewrite_of(static_cast<char>(earlier.header.letter)), &earlier);
  return true;
}

void list_users(Run& run) {
  const std::unique_ptr<UserDb> db = open_users("Error opening USER.DB for read!\n");
  print("Name                  City                      Priv   Lread\n");
  print("--------------------- ------------------------- ------ -----\n");
  const UserKey start = run.switch_text.empty() ? kAnyUser : run.switch_text;
  if (const std::unique_ptr<UserDbFind> walk = usr_find_open(db.get(), start, start)) {
    do {
      const UserRecord& user = walk->record;
      print("%-21.21s %-25.25s %-6u %d\n", user.name, user.city, user.privilege,
            static_cast<i16>(user.lastread_slot));
    } while (usr_find_next(walk.get(), kAnyUser, kAnyUser));
  }
  if (db->failed) fail_to_read();
}

}  // namespace velmora::users
