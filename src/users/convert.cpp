/*
 * Converts a user file of another format, record by record, into a new one. The entry points
 * choose the record type, the source and a check for each record, then meet in convert, which
 * reads, inspects, maps with to_user and adds until the source ends. Only then is the new file
 * installed, so a refused question or a read error ends the run before that step.
 */
#include "users/convert.h"

#include <cerrno>

#include "support/files.h"
#include "support/program.h"
#include "users/new_user_file.h"
#include "users/source_records.h"

namespace velmora::users {
namespace {

constexpr std::size_t kMaxAnswerLength = 79;

struct Source {
  std::string_view name;
  File file;
};

/// The messages in which the conversions of foreign and of older files differ.
struct Wording {
  Format<> cannot_create;
  Format<std::string_view> not_added;
};

constexpr Wording kForeignWording = {"Error opening USER.DB for write!  Aborting...\n",
                                     "Error writing user record for '%s'\n"};
constexpr Wording kOlderWording = {"Error opening USER$$$.BBS for write!  Aborting...\n",
                                   "Error writing user record for %s\n"};

bool operator_agrees(std::string_view question) {
  print_text(question);
  // No input counts as an empty answer, and so as a no, like anything that does not begin with y
  // or Y.
  return starts_with_nocase(console_read_line(kMaxAnswerLength).value_or(""), "y");
}

void confirm_overwrite() {
  // Either file alone is enough to ask, since the conversion makes both anew.
  if (!file_exists(kUserRecords) && !file_exists(kUserIndex)) return;
  const bool agreed = operator_agrees("Warning!  USER.BBS already exists.  Overwrite [y,N]? ");
  print("\n");
  if (!agreed) fatal("Aborted!\n");
}

void confirm_despite_format_mark() {
  const bool agreed = operator_agrees(
      "Warning!  USER.BBS appears to already be a Vel 3.01 format user\n"
      "file.  Do you still wish to proceed with the conversion [y,N]? ");
  if (!agreed) fatal("Aborted.\n");
}

Source open_source(std::string_view name) {
  Source source{name, File(name, kOpenReadOnly | kOpenBinary)};
  if (!source.file) fatal("Error opening %s for read!  Aborting...\n", to_upper(name));
  return source;
}

/// False when no whole record is left.
bool read_record(Source& source, MutableBytes record) {
  if (source.file.read_exact(record)) return true;
  // After a read that falls short, errno tells a fault, which ends the run, from the end of the
  // file.
  if (errno != 0) fatal("Error reading %s!  Aborting...\n", to_upper(source.name));
  return false;
}

/// `inspect` sees each record first, with its ordinal, and may end the run.
template <class Record, class Inspect>
void convert(const Run& run, Source source, const Wording& wording, Inspect inspect) {
  NewUserFile target;
  if (!target.is_open()) fatal(wording.cannot_create);

  // Taken once, so that all records of a run are converted with the same time.
  const DosStamp now = date_now_stamp();
  Progress progress;
  for (Record record; read_record(source, bytes_of(record));) {
    // Inspection comes before the record is added, and sees the same ordinal, counted from 0, that
    // to_user gets; the count advances only afterwards.
    inspect(record, progress.count());
    const UserRecord user = to_user(record, {static_cast<u16>(progress.count()), now});
    progress.advance();
    target.add(user, wording.not_added);
  }
  // Closed before the install, because in an older conversion the source is the very user file
  // that is being replaced.
  source.file.close();
  target.install(run.letter, progress);
}

template <class Record>
void convert_foreign(const Run& run, std::string_view name) {
  // Opened before the question, so a missing source ends the run without asking about an
  // overwrite.
  Source source = open_source(name);
  confirm_overwrite();
  convert<Record>(run, std::move(source), kForeignWording,
                  [](const Record&, i32 ordinal) { require_slot_for(ordinal); });
}

// Asks nothing about overwriting, as the existing user file is itself the source.
template <class Record, class Inspect>
void convert_older(const Run& run, Inspect inspect) {
  convert<Record>(run, open_source(kUserRecords), kOlderWording, inspect);
}

}  // namespace

void convert_qbbs(Run& run) { convert_foreign<QbbsRecord>(run, "users.bbs"); }

void convert_opus(Run& run) { convert_foreign<OpusRecord>(run, "user.dat"); }

void convert_vel1(Run& run) {
  convert_older<Vel1Record>(run, [](const Vel1Record& record, i32 ordinal) {
    // Only the first record's mark is looked at, so the question comes at most once, before any
    // record is added.
    if (ordinal == 0 && record.format_mark == kUserFormatMark) confirm_despite_format_mark();
    require_slot_for(ordinal);
  });
}

void convert_vel2(Run& run) {
  convert_older<Vel2Record>(run, [&](const Vel2Record& record, i32 /*ordinal*/) {
    // Every record is tested until the operator agrees once. The answer is kept in the run and not
    // in the lambda, so it also holds for a later call with the same run.
    if (run.vel2_mark_accepted || record.format_mark != kUserFormatMark) return;
    confirm_despite_format_mark();
    run.vel2_mark_accepted = true;
  });
}

// Passes on only the header that the earlier run left; no record is converted again.
bool finish_conversion(Run& /*run*/, const Unfinished& earlier) {
  return finish_install(earlier.header);
}

}  // namespace velmora::users
