#include "users/new_user_file.h"

#include <cerrno>
#include <iterator>
#include <new>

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

/// One step of an install: a rename.
struct Step {
  std::string_view from;
  std::string_view to;
  /// The file is to go, and is only set aside until the new file is in place.
  bool sets_aside = false;
};

/// How a new user file takes the place of the old one, and every rename that this program makes.
/// Nothing is given up before the new file is in place: the earlier backup and the old index are
/// only set aside, so that a failure anywhere on the way brings back all that was there. The old
/// index goes first and the new one comes last: wherever the power fails, no records are left with
/// the other file's index, and a missing index is made anew by the next open.
///
/// A step is taken when the file that it renames is there; the first one only when there is an old
/// user file to take the backup's place. The work file names the steps before the first is taken,
/// so that the next run can finish an install that was cut short, or take it back.
constexpr Step kInstall[] = {
    {kBackup, kOldBackup, /*sets_aside=*/true},
    {kUserIndex, kOldIndex, /*sets_aside=*/true},
    {kUserRecords, kBackup},
    {kNewRecords, kUserRecords},
    {kNewIndex, kUserIndex},
};
constexpr std::size_t kSteps = std::size(kInstall);

/// The steps of one install, a bit for each, as `kInstall` orders them.
using Plan = u8;
static_assert(kSteps <= 8 * sizeof(Plan));

bool takes(Plan plan, std::size_t step) { return (plan >> step & 1U) != 0; }

/// True when the plan has no step from number `taken` on.
bool all_taken(Plan plan, std::size_t taken) { return (plan >> taken) == 0; }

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

/// The steps that the files here call for. Ends the run, with nothing changed, when DOS would
/// refuse to delete a file that is to be set aside.
Plan plan_install() {
  Plan plan = 0;
  const bool replacing = file_exists(kUserRecords);
  for (std::size_t step = 0; step < kSteps; ++step) {
    const Step& it = kInstall[step];
    if (step == 0 && !replacing) continue;
    if (it.sets_aside && is_protected(it.from)) fail_to_remove(it.from);
    if (file_exists(it.from)) plan |= static_cast<Plan>(1U << step);
  }
  return plan;
}

/// How many steps of the plan were taken, seen in the files, from the last step back. A step that
/// sets a file aside was taken when the file is there under its new name, which only that step
/// gives it. Any other step was taken when its file is gone from its old name, where only a later
/// step brings another file.
std::size_t steps_taken(Plan plan) {
  for (std::size_t step = kSteps; step > 0; --step) {
    const Step& it = kInstall[step - 1];
    const bool taken = it.sets_aside ? file_exists(it.to) : !file_exists(it.from);
    if (takes(plan, step - 1) && taken) return step;
  }
  return 0;
}

/// True when every step taken left its file under the new name. A file set aside may be gone once
/// every step is taken.
bool files_fit(Plan plan, std::size_t taken) {
  for (std::size_t step = 0; step < taken; ++step) {
    const Step& it = kInstall[step];
    const bool may_be_gone = it.sets_aside && all_taken(plan, taken);
    if (takes(plan, step) && !may_be_gone && !file_exists(it.to)) return false;
  }
  return true;
}

/// Renames the file of a step, or of a step taken back. An index that is in the way was made anew
/// from the records by a node that opened the user file while it had none, and is deleted: the one
/// that takes its name belongs to the records that are in place then.
bool move_file(std::string_view from, std::string_view to) {
  if (to == kUserIndex && !remove_if_present(to)) return false;
  return file_rename(from, to) == 0;
}

enum class Outcome {
  kDone,
  kTakenBack,
  kStuck,  ///< a file could not be renamed back: the steps up to it are still taken, and named
  /// DOS had no memory to look for a name, and so could take no step back either. The files are as
  /// a run that was cut short there leaves them.
  kNoMemory,
};

/// Takes the steps of the plan from `taken` on. When one fails, takes back every step of the plan
/// that was taken, by this run or by an earlier one.
Outcome take_steps(Plan plan, std::size_t taken) {
  for (; taken < kSteps; ++taken) {
    const Step& it = kInstall[taken];
    if (takes(plan, taken) && !move_file(it.from, it.to)) break;
  }
  if (taken == kSteps) return Outcome::kDone;
  if (errno == dos::kOutOfMemory) return Outcome::kNoMemory;

  const Step& failed = kInstall[taken];
  if (failed.sets_aside) {
    print("Error deleting %s!  Aborting...\n", to_upper(failed.from));
  } else {
    print("Error renaming %s to %s!  Aborting...\n", to_upper(failed.from), to_upper(failed.to));
  }
  for (; taken > 0; --taken) {
    const Step& it = kInstall[taken - 1];
    if (takes(plan, taken - 1) && !move_file(it.to, it.from)) break;
  }
  if (taken == 0) return Outcome::kTakenBack;
  // The steps before this one stay taken too, so that the next run finds the files as a run that
  // was cut short here leaves them, and can go on or take them back.
  for (; taken > 0; --taken) {
    const Step& it = kInstall[taken - 1];
    if (takes(plan, taken - 1)) {
      print("Error!  %s is left under the name %s.\n", to_upper(it.from), to_upper(it.to));
    }
  }
  return Outcome::kStuck;
}

/// Once the new file is in place. What cannot be deleted now, the next conversion deletes first.
void remove_set_aside(Plan plan) {
  for (std::size_t step = 0; step < kSteps; ++step) {
    if (takes(plan, step) && kInstall[step].sets_aside) file_remove(kInstall[step].to);
  }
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
  if (kept_) return;
  file_remove(kNewRecords);
  file_remove(kNewIndex);
}

void NewUserFile::add(const UserRecord& user, Format<std::string_view> not_added) {
  const bool name_is_free = names_.insert(to_lower(user.name.view())).second;
  if (name_is_free && usr_create(*db_, user, /*unique=*/false)) return;
  print(not_added, user.name);
  if (name_is_free) fail_to_write();
}

void NewUserFile::install(char letter, const Progress& progress) {
  if (!db_->records.commit() || !db_->index.commit() || !usr_close(db_)) fail_to_write();

  // Left by a run that put its own new file in place, but could not delete them then.
  for (const std::string_view aside : {kOldBackup, kOldIndex}) {
    if (!remove_if_present(aside)) fail_to_remove(aside);
  }
  const Plan plan = plan_install();
  WorkFile work(letter);
  work.save_install(plan);
  switch (take_steps(plan, 0)) {
    case Outcome::kDone: break;
    case Outcome::kTakenBack: work.remove(); exit_program(1);
    case Outcome::kStuck: kept_ = true; exit_program(1);
    case Outcome::kNoMemory: kept_ = true; throw std::bad_alloc();
  }
  kept_ = true;
  remove_set_aside(plan);
  report_end(progress);
  work.remove();
}

bool finish_install(const WorkHeader& earlier) {
  const Plan plan = earlier.install_steps;
  const std::size_t taken = steps_taken(plan);
  if (!all_taken(plan, kSteps)) work_file_damaged();
  if (!files_fit(plan, taken)) {
    fatal("Error!  The user files here are not as USER$$$.WRK has them.  Aborting...\n");
  }
  switch (take_steps(plan, taken)) {
    case Outcome::kDone: break;
    case Outcome::kTakenBack:
      work_file_remove();
      file_remove(kNewRecords);
      file_remove(kNewIndex);
      print(
          "The user file that an earlier -%c made could not be put in place: the old one is "
          "back.\n",
          earlier.letter);
      return false;
    case Outcome::kStuck: exit_program(1);
    case Outcome::kNoMemory: throw std::bad_alloc();
  }
  remove_set_aside(plan);
  print("The user file that an earlier -%c made is now in place.\n", earlier.letter);
  console_flush();  // before the work file goes, as `report_end` has it
  work_file_remove();
  return true;
}

}  // namespace velmora::users
