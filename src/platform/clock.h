#pragma once
// The one seam for time: the millisecond clock, sleeps and the time-of-day seed. Tests install the
// test clock, whose sleeps return at once and advance it, so blocking screens run without waiting.
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start (the role of the multimedia timer).
uint32_t clock_ms();
// Blocks for the given milliseconds (on the test clock: advances it and returns).
void sleep_ms(uint32_t ms);
// Seconds since the epoch, used once to seed the random generator.
uint32_t time_of_day();

// Switches to the test clock, starting at start_ms with the time of day tod; sleeps advance it.
void use_test_clock(uint32_t start_ms = 0, uint32_t tod = 0);
// Switches back to the real clock.
void use_real_clock();
bool test_clock_active();
// Moves the test clock forward (no effect on the real clock).
void advance_test_clock(uint32_t ms);

}  // namespace plat
