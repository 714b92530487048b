#include "maint/mendmark.h"

#include "support/bfile.h"
#include "support/strings.h"
#include "users/user_record.h"

namespace velmora {
namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr Format<> kCannotRead = "Can't read user file\n";
constexpr Format<> kCannotWrite = "Can't write user file!\n";

struct UserFile {
  BFile& file;
  i64 count = 0;
  u16 highest_slot = 0;
};

bool seek_user(BFile& file, i64 number) {
  return bfile_seek(file, user_record_offset(number), kBFileFromStart) >= 0;
}

bool read_user(BFile& file, UserRecord& user) {
  return bfile_read(file, bytes_of(user)) == i64{sizeof user};
}

bool write_user(BFile& file, const UserRecord& user) {
  return bfile_write(file, bytes_of(user)) == i64{sizeof user};
}

/// Reads the whole file. Any slot might belong to a user who cannot be read, so that is fatal.
UserFile survey(BFile& file) {
  const i64 length = bfile_seek(file, 0, kBFileFromEnd);
  if (length < 0 || !seek_user(file, 0)) fatal(kCannotRead);
  UserFile users{file};
  for (UserRecord user; read_user(file, user); ++users.count) {
    users.highest_slot = std::max<u16>(users.highest_slot, user.lastread_slot);
  }
  if (user_record_offset(users.count + 1) <= length) fatal(kCannotRead);
  return users;
}

/// False, after a message, when the user did not get a new slot.
bool give_fresh_slot(UserFile& users, i64 number) {
  UserRecord user;
  const bool exists = number >= 0 && number < users.count;
  if (!exists || !seek_user(users.file, number) || !read_user(users.file, user)) {
    print(kCannotRead);
    return false;
  }

  print("User #%d - old lastread %5d - ", number, user.lastread_slot);
  if (users.highest_slot == kLastreadSlots - 1) {
    print("no lastread slot is left!\n");
    return false;
  }
  user.lastread_slot = ++users.highest_slot;
  print("new lastread %5d\n", user.lastread_slot);

  if (seek_user(users.file, number) && write_user(users.file, user)) return true;
  print(kCannotWrite);
  return false;
}

}  // namespace

int mendmark_main(Args args) {
  if (args.size() < 2) fatal("Usage:\n  mendmark <userbbs_path> <user#> [<user#> ...]\n");
  // The records are written through a buffer: a stop signal waits until the file is whole.
  SignalHold hold;
  const std::unique_ptr<BFile> file =
      bfile_open(args[0], kBFileRead | kBFileWrite, kBFileDenyNone, kBufferSize);
  if (!file) fatal("Error opening user file!\n");

  UserFile users = survey(*file);
  print("Highest lastread pointer is %d\n", users.highest_slot);

  int status = 0;
  for (const std::string& number : args.subspan(1)) {
    if (!give_fresh_slot(users, parse_decimal(number))) status = 1;
  }
  if (bfile_close(*file) != 0) fatal(kCannotWrite);
  hold.end();
  return status;
}

}  // namespace velmora
