// Running out of memory anywhere below the interface, the DOS layer included. The hooks have a test
// of their own.

#include <cstdlib>
#include <new>

#include "fixture.h"
#include "msgbase/vt_limits.h"
#include "support/file.h"

namespace {

/// While armed, the allocations of the process are counted down, and the one at 0 is refused.
bool armed = false;
// Goes to -1 at the refusal and on down from there, so one allocation fails and later ones
// succeed. A value still at 0 or above after a session means that nothing was refused.
long allocations_left = 0;

void* allocate(std::size_t size) {
  if (armed && allocations_left-- == 0) return nullptr;
  // operator new must give a block even for 0 bytes, where malloc may return null.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

// These replace the operators for the whole program, so while `armed` is false they must behave
// like the usual ones. Every form goes through malloc and free, which lets any delete take a block
// from any new.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return allocate(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept { std::free(block); }

namespace velmora::test {
namespace {

/// Counts down only inside the interface, so that the test's own allocations are never refused.
template <class Call>
auto refusing(Call call) {
  // `armed` is set around the call alone; the result is held until it is cleared again.
  armed = true;
  const auto result = call();
  armed = false;
  return result;
}

class OutOfMemory : public MsgBaseTest, public ::testing::WithParamInterface<u16> {
 protected:
  static bool is_vortel() { return GetParam() == kMapiTypeVortel; }

  /// Creates a base, and works on it, until the allocation at `refused` is refused. False then.
  bool session(long refused) {
    // Set before the strings below are built, which is harmless because they are not counted.
    allocations_left = refused;
    const MsgHeader header = header_to("All");
    const std::string ctrl = terminated("\1MSGID: 1");
    std::string text(20, '?');
    locked = false;
    mapi_error = kMapiOk;
    // False is the right answer for a missing base but also what a failure returns, so only
    // mapi_error tells them apart.
    if (refusing([&] { return mapi_area_exists("base", GetParam()); }) || mapi_error != kMapiOk) {
      return false;
    }
    area = refusing([&] { return mapi_open_area("base", AreaMode::kOpenOrCreate, GetParam()); });
    if (area == nullptr) return false;
    const AreaOps& ops = *area->ops;
    if (refusing([&] { return ops.lock_area(area); }) != 0) return false;
    // Set only after the lock has succeeded, and cleared only after the unlock has, so
    // expect_released() knows whether a lock is left to undo.
    locked = true;
    for (int n = 0; n < 2; ++n) {
      msg = refusing([&] { return ops.open_msg(area, MsgMode::kCreate, kMsgNew); });
      if (msg == nullptr) return false;
      if (refusing([&] { return ops.write_msg(msg, false, &header, "Hello", 5, ctrl); }) != 0 ||
          refusing([&] { return ops.close_msg(std::exchange(msg, nullptr)); }) != 0) {
        return false;
      }
    }
    if (refusing([&] { return ops.kill_msg(area, 1); }) != 0 ||
        refusing([&] { return ops.set_hwm(area, 1); }) != 0 ||
        (is_vortel() && !refusing([&] { return vt_set_limits(area, 5, 1, 30); })) ||
        refusing([&] { return ops.unlock_area(area); }) != 0) {
      return false;
    }
    locked = false;
    // Of the two messages the first was killed. The other is now number 1 in a Vortel base and
    // still number 2 otherwise.
    const u32 left = is_vortel() ? 1 : 2;
    msg = refusing([&] { return ops.open_msg(area, MsgMode::kRead, left); });
    if (msg == nullptr || refusing([&] { return ops.read_msg(msg, nullptr, 0, text, {}); }) != 5 ||
        refusing([&] { return ops.close_msg(std::exchange(msg, nullptr)); }) != 0) {
      return false;
    }
    return refusing([&] { return ops.close_area(std::exchange(area, nullptr)); }) == 0;
  }

  /// What a failed session leaves must be whole, and must not be locked.
  void expect_released() {
    // The area did not open, so there is nothing to close, and a Vortel base must not be left half
    // made.
    if (area == nullptr) {
      if (is_vortel()) {
        EXPECT_THAT(drive.list(), ::testing::IsEmpty()) << "a create leaves files";
      }
      return;
    }
    if (locked) {
      EXPECT_EQ(area->ops->unlock_area(area), 0);
    }
    if (is_vortel()) {
      File data("base.vtd", kOpenReadWrite);
      // Tries the lock through a second handle, which works only if the area has let go of that
      // byte, and gives it back before the closes below.
      EXPECT_TRUE(data.lock(0, 1) && data.unlock(0, 1)) << "the base stays locked";
    }
    if (msg != nullptr) {
      // The message goes before its area, and the bytes are checked once both are closed.
      EXPECT_EQ(area->ops->close_msg(msg), 0);
    }
    EXPECT_EQ(area->ops->close_area(area), 0);
    if (is_vortel()) expect_sound(drive);
  }

  AreaHandle* area = nullptr;
  MsgHandle* msg = nullptr;
  bool locked = false;
};

INSTANTIATE_TEST_SUITE_P(Mapi, OutOfMemory, ::testing::Values(kMapiTypeSdm, kMapiTypeVortel));

TEST_P(OutOfMemory, GivesError3AndLeavesNothingHeldOrHalfMade) {
  long refused = 0;
  for (; !HasFailure(); ++refused) {
    SCOPED_TRACE(refused);
    const bool worked = session(refused);
    // With 30 allocations in a session, a start of 29 refuses the last one and ends at -1, while a
    // start of 30 ends at 0. That session had all it asked for, so it must work and ends the loop.
    if (allocations_left >= 0) {
      EXPECT_TRUE(worked) << "a session that had all the memory it asked for";
      break;
    }
    // A session may also succeed in spite of a refusal; then there is no error to check.
    if (!worked) {
      EXPECT_EQ(mapi_error, kMapiNoMemory);
      expect_released();
    }
    mapi_close();
    // The next session has to create its base again, so that the allocations made on creation are
    // refused in turn.
    for (const std::string& name : drive.list()) std::filesystem::remove_all(drive.path(name));
  }
  // Guards against a countdown that does not reach the code under test.
  EXPECT_GE(refused, 10);
}

}  // namespace
}  // namespace velmora::test
