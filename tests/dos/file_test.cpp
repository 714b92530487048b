/*
 * Exercises opening, sharing, locking, cutting, deleting and renaming through the dos:: functions,
 * on a small file that the fixture writes anew for each test. Conflicts are set up between two
 * handles of this process, with a child process, or with a helper that holds the file, and the
 * error returned is then compared. A countdown in the replaced operator new makes a chosen
 * allocation fail. Tests that change the countdown, the loaded state of SHARE or the process's
 * capabilities put them back, since later tests run in the same process.
 */
#include "dos/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <new>

#include "dos/directory.h"
#include "dos/share.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

/// While it is 0, the next allocation of this program fails; below 0, none does.
int allocations_before_failure = -1;

}  // namespace
}  // namespace velmora::test

// Replaces the allocator for the whole program, the test framework included. With the countdown at
// 2, two allocations succeed and the third throws; that step leaves -1, so the ones after it
// succeed again.
void* operator new(std::size_t size) {
  if (velmora::test::allocations_before_failure >= 0 &&
      velmora::test::allocations_before_failure-- == 0) {
    throw std::bad_alloc();
  }
  // malloc may return null for a size of 0, which would look like a lack of memory, so one byte is
  // asked for.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// Memory from the operator above comes from malloc and must go back through free. The library's
// default array forms call these as well.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

namespace velmora::test {
namespace {

using enum dos::Access;

// Leaves nothing open: a successful open is closed at once, and kOk means that both steps worked.
dos::Error try_open(dos::OpenMode mode) {
  const dos::Result<int> handle = dos::open("data", mode);
  return handle ? dos::close(*handle) : handle.error();
}

// Moves the position of the handle, so each call reads from the offset given, whatever was read
// before.
dos::Error read_at(int handle, std::int64_t offset, std::size_t count) {
  std::vector<std::byte> buffer(count);
  EXPECT_TRUE(dos::seek(handle, offset, dos::Origin::kStart));
  return dos::read(handle, buffer).error();
}

class DosFile : public ::testing::Test {
 protected:
  // Each digit equals its offset, so the content left after a cut shows where the cut was made.
  DosFile() { drive.write("data", "0123456789"); }
  TempDrive drive;
};

// Each mode is the access wanted, then the access denied to others. The check runs both ways: a
// first reader that denies writing keeps out a writer, and a second reader that denies writing is
// refused while a writer is already there.
TEST_F(DosFile, AnOpenIsRefusedWhenEitherSideDeniesWhatTheOtherDoes) {
  const struct {
    dos::OpenMode first, second;
    bool allowed;
  } cases[] = {
      {{kReadWrite, kNone}, {kReadWrite, kNone}, true},
      {{kRead, kWrite}, {kRead, kWrite}, true},
      {{kWrite, kWrite}, {kRead, kNone}, true},
      {{kWrite, kRead}, {kWrite, kRead}, true},
      {{kRead, kWrite}, {kWrite, kNone}, false},
      {{kWrite, kRead}, {kReadWrite, kNone}, false},
      {{kRead, kReadWrite}, {kRead, kNone}, false},
      {{kWrite, kNone}, {kRead, kWrite}, false},
      {{kRead, kNone}, {kWrite, kRead}, false},
  };
  for (const auto& row : cases) {
    const int first = *dos::open("data", row.first);
    EXPECT_EQ(try_open(row.second), row.allowed ? dos::kOk : dos::kSharingViolation)
        << "case " << &row - cases;
    dos::close(first);
  }
}

// The child locks bytes 4 and 5 and denies writing. Reading bytes 0 to 3 is allowed, while reading
// 0 to 4 touches the lock and fails.
TEST_F(DosFile, AnotherProcessKeepsItsDenyModeAndLockUntilItIsKilled) {
  ChildProcess holder([] {
    const dos::Result<int> handle = dos::open("DATA", {kReadWrite, kWrite});
    if (handle && dos::lock(*handle, 4, 2) == dos::kOk) ChildProcess::hold();
    return 1;
  });
  // Without this wait the checks could run before the child has its handle and lock.
  ASSERT_TRUE(holder.wait_until_holding());

  const int reader = *dos::open("data", {kRead});
  EXPECT_EQ(try_open({kWrite}), dos::kSharingViolation);
  EXPECT_EQ(dos::lock(reader, 5, 1), dos::kLockViolation);
  EXPECT_EQ(read_at(reader, 0, 5), dos::kLockViolation);
  EXPECT_EQ(read_at(reader, 0, 4), dos::kOk);

  // A killed child runs no close of its own, so its deny mode and lock must vanish with the
  // process.
  holder.kill();
  EXPECT_EQ(try_open({kWrite}), dos::kOk);
  EXPECT_EQ(read_at(reader, 0, 5), dos::kOk);
  EXPECT_EQ(dos::lock(reader, 5, 1), dos::kOk);
  dos::close(reader);
}

// Bytes 0 to 3 are locked first. A lock from 3 overlaps and is refused even to the same handle,
// while byte 4 lies just outside and is free.
TEST_F(DosFile, LocksAreExclusiveBetweenHandlesOfAnyAccessAndReleasedOnlyWhole) {
  for (const dos::Access access : {kRead, kWrite}) {
    const int first = *dos::open("data", {access});
    const int second = *dos::open("data", {access});
    EXPECT_EQ(dos::lock(first, 0, 4), dos::kOk);
    EXPECT_EQ(dos::lock(first, 3, 4), dos::kLockViolation);
    EXPECT_EQ(dos::lock(second, 3, 1), dos::kLockViolation);
    EXPECT_EQ(dos::lock(second, 4, 1), dos::kOk);
    // A range is released only as it was locked; naming a part of it is an error and leaves the
    // whole in place.
    EXPECT_EQ(dos::unlock(first, 0, 1), dos::kLockViolation);
    EXPECT_EQ(dos::unlock(first, 0, 4), dos::kOk);
    EXPECT_EQ(dos::lock(second, 3, 1), dos::kOk);
    // The second handle still holds bytes 3 and 4. Its close must drop them, or the first lock of
    // the next round would fail.
    dos::close(first);
    dos::close(second);
  }
}

TEST_F(DosFile, BytesLockedByAnotherAreNotCutOff) {
  const int holder = *dos::open("data", {kRead});
  const int writer = *dos::open("data", {kWrite});
  // An empty write ends the file at the current position.
  const auto cut_at = [&](int length) {
    EXPECT_TRUE(dos::seek(writer, length, dos::Origin::kStart));
    return dos::write(writer, {}).error();
  };
  EXPECT_EQ(dos::lock(holder, 4, 2), dos::kOk);
  // A cut at 5 would remove locked byte 5. A cut at 6 removes only bytes 6 to 9, behind the lock,
  // and leaves "012345".
  EXPECT_EQ(cut_at(5), dos::kLockViolation);
  EXPECT_EQ(cut_at(6), dos::kOk);
  EXPECT_EQ(drive.read("data"), "012345");
  dos::close(holder);
  dos::close(writer);
}

/// Tries to delete and rename "data", and to rename another file onto it.
void expect_held(const TempDrive& drive) {
  EXPECT_EQ(dos::remove_file("DATA"), dos::kAccessDenied);
  EXPECT_EQ(dos::rename_file("data", "moved"), dos::kAccessDenied);
  EXPECT_EQ(dos::rename_file("other", "Data"), dos::kAccessDenied);
  EXPECT_EQ(drive.read("data"), "0123456789");
  EXPECT_FALSE(drive.exists("moved"));
  EXPECT_EQ(drive.read("other"), "other");
}

TEST_F(DosFile, AFileThatAnyHandleHoldsOpenIsNeitherDeletedNorRenamed) {
  drive.write("other", "other");
  // The second mode denies others everything and the first is a plain reader; either is enough to
  // hold the file.
  for (const dos::OpenMode mode : {dos::OpenMode{kRead}, dos::OpenMode{kWrite, kReadWrite}}) {
    const int handle = *dos::open("data", mode);
    expect_held(drive);
    dos::close(handle);
  }
  {
    const HeldFile holder("data", {{kRead, kNone}});
    expect_held(drive);
  }
  // With every holder gone the same calls succeed, so the refusals came from the open handles.
  EXPECT_EQ(dos::rename_file("data", "moved"), dos::kOk);
  EXPECT_EQ(dos::remove_file("moved"), dos::kOk);
  EXPECT_EQ(drive.list(), std::vector<std::string>{"other"});
}

/// While it lives, this process may write only what the permission bits allow it, as an ordinary
/// user may: the superuser's power to override them is set aside.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    ::syscall(SYS_capget, &header_, saved_.data());
    // Only the effective set loses the power. It stays in the permitted set, which is what lets
    // the destructor raise it again.
    std::array<__user_cap_data_struct, 2> reduced = saved_;
    reduced[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
    ::syscall(SYS_capset, &header_, reduced.data());
  }
  ~AsOrdinaryUser() { ::syscall(SYS_capset, &header_, saved_.data()); }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  // Process number 0 means the caller itself. Version 3 of the interface passes the capabilities
  // in two structures of 32 bits each, hence the array of two.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, 2> saved_{};
};

TEST_F(DosFile, NoHandleOpensAFileWhileItIsBeingDeletedOrRenamed) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "writable");
    if (read_only) drive.make_read_only("data");
    const AsOrdinaryUser user;
    const std::string path = drive.path("data");
    // Confirms the setup before anything rests on it: the file must be writable in the first round
    // and not in the second. AT_EACCESS asks with the effective identity, as a real open would.
    ASSERT_EQ(::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0, !read_only);
    {
      const dos::SoleAccess access(path);
      ASSERT_TRUE(access.granted());
      EXPECT_EQ(try_open({kRead}), dos::kSharingViolation);
      // Sole access excludes a second claim to it as well as an ordinary open.
      EXPECT_FALSE(dos::SoleAccess(path).granted());
    }
    const int holder = *dos::open("data", {kRead});
    EXPECT_FALSE(dos::SoleAccess(path).granted());
    dos::close(holder);
    // The refused claim above must leave nothing behind that blocks a later open.
    EXPECT_EQ(try_open({kRead}), dos::kOk);
  }
}

TEST_F(DosFile, WithoutShareNothingIsDeniedOrLocked) {
  // Opened while SHARE is still loaded, so the rename and the deletion below must succeed despite
  // a handle made under its rules.
  const int announced = *dos::open("data", {kRead});
  dos::set_share_loaded(false);
  // Denies others everything, which has no effect now: the next open for reading and writing
  // succeeds.
  const int handle = *dos::open("data", {kReadWrite, kReadWrite});
  EXPECT_EQ(try_open({kReadWrite}), dos::kOk);
  EXPECT_EQ(dos::lock(handle, 0, 1), dos::kInvalidFunction);
  EXPECT_EQ(dos::rename_file("data", "moved"), dos::kOk);
  EXPECT_EQ(dos::remove_file("moved"), dos::kOk);
  dos::close(handle);
  dos::close(announced);
  dos::set_share_loaded(true);
}

TEST_F(DosFile, AnOpenThatRunsOutOfMemoryAnywhereLeavesNothingOpen) {
  EXPECT_EQ(try_open({kRead}), dos::kOk);  // the way to the file is remembered from here on
  // Each round lets one more allocation through. If the open needs three, the rounds with 0, 1 and
  // 2 fail at successive places and the round with 3 succeeds and ends the loop.
  for (int allowed = 0;; ++allowed) {
    allocations_before_failure = allowed;
    try {
      const dos::Result<int> handle = dos::open("DATA", {kRead, kReadWrite});
      // Switched off before the assertion, whose own allocations must not fail.
      allocations_before_failure = -1;
      ASSERT_TRUE(handle);
      dos::close(*handle);
      break;
    } catch (const std::bad_alloc&) {
      allocations_before_failure = -1;
      // The failed open had asked to deny all access, so anything it left registered would refuse
      // this one.
      EXPECT_EQ(try_open({kWrite}), dos::kOk) << "after " << allowed << " allocations";
    }
  }
  EXPECT_EQ(dos::remove_file("data"), dos::kOk);
}

// The host lets the superuser pass over permission bits, so these refusals have to hold without
// them.
TEST_F(DosFile, AccessModeAndReadOnlyAttributeBindEvenTheSuperuser) {
  const int writer = *dos::open("data", {kWrite});
  EXPECT_EQ(read_at(writer, 0, 1), dos::kAccessDenied);
  dos::close(writer);

  drive.make_read_only("data");
  EXPECT_EQ(try_open({kReadWrite}), dos::kAccessDenied);
  const int reader = *dos::open("data", {kRead});
  // The position is 0, so an empty write that went through would empty the file; the content is
  // compared below.
  EXPECT_EQ(dos::write(reader, {}).error(), dos::kAccessDenied);
  dos::close(reader);
  EXPECT_EQ(drive.read("data"), "0123456789");
}

TEST_F(DosFile, AFullDiskIsAShortWriteAndThenAFailedOne) {
  const int handle = *dos::open("data", {kWrite});
  const std::vector<std::byte> bytes(20);
  {
    // Stands in for a full disk: of 20 bytes 12 fit, and the next write, which can place none,
    // reports the error.
    const FileSizeLimit full(12);
    EXPECT_EQ(*dos::write(handle, bytes), 12U);
    EXPECT_EQ(dos::write(handle, bytes).error(), dos::kDiskFull);
  }
  // The position is 12 after the short write, so going back 13 would end before the start. The
  // next seek would pass what 32 bits can hold, as 12 + 4294967295 is 4294967307.
  EXPECT_EQ(dos::seek(handle, -13, dos::Origin::kCurrent).error(), dos::kSeekError);
  EXPECT_EQ(dos::seek(handle, 0xFFFFFFFF, dos::Origin::kEnd).error(), dos::kSeekError);
  dos::close(handle);
}

}  // namespace
}  // namespace velmora::test
