// Stopping a process at one of its writes, to see what a run that is cut short leaves behind.
//
// A write is any call that changes a file: `write` to an ordinary file, `pwrite`, `ftruncate`,
// `unlink` and `rename` in their forms. The signal is raised as the call returns, so the process is
// stopped at its Nth write with that write done. A failure is given in place of the call. A program
// is trapped through `RunOptions::trap`, which preloads the trap into it; a forked child of a test
// that links the `write_trap` library is trapped with `arm_write_trap`.
#pragma once

namespace velmora::test {

/// Raises the signal as the process's `at`th write from now returns; 0 only counts.
void arm_write_trap(int at, int signal);

/// Fails the process's `at`th write from now with the error (ENOSPC, EIO), without making it; with
/// `for_good`, every later write as well. A write trap in force is disarmed.
void arm_write_failure(int at, int error, bool for_good = false);

/// The writes counted since the trap was last armed.
int writes_counted();

/// Raises the signal as the process's `at`th release of a region lock from now returns; 0 disarms.
/// Unlike writes, releases are counted only in a forked child of a test.
void arm_unlock_trap(int at, int signal);

}  // namespace velmora::test
