// Small system services.
#pragma once

#include <span>

#include "support/record.h"

namespace velmora {

/// Region locks are attempted only when this is true.
bool sys_share_loaded();

/// Raises the limit on open files to the request, or to 101 if that is more; returns the limit.
int sys_raise_handles(int wanted);

/// As `fio_read` and `fio_write`, but `errno` is left alone.
i64 sys_read_far(int handle, MutableBytes buffer);
i64 sys_write_far(int handle, ConstBytes bytes);

/// Moves as much of the source as the destination holds; the two may overlap.
void sys_far_move(MutableBytes destination, ConstBytes source);

/// Sleeps, in whole ticks of 10 ms: 15 ms is one tick, 5 ms none.
void sys_delay_ms(int milliseconds);

/// Sorts in ascending order of the signed values.
void sort_words(std::span<i16> words);

}  // namespace velmora
