// Short waits by the time of day, in hundredths of a second within the hour.
#pragma once

#include "dos/clock.h"
#include "support/record.h"

namespace velmora::langc {

/// The deadline that lies so far ahead. It may be beyond the end of the hour.
i32 timer_set(i32 duration, dos::TimeOfDay now = dos::time_of_day());

bool timer_expired(i32 deadline, dos::TimeOfDay now = dos::time_of_day());

/// Sleeps until the duration has passed.
void timer_wait(i32 duration);

}  // namespace velmora::langc
