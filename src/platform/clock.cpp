/*
 * Answers time queries and sleeps from the system clocks or from two plain counters, chosen by one
 * flag that the calls check. Sleeping on the counters only adds to the millisecond one; the time
 * of day stays as set.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat {

namespace {
bool test_mode = false;
uint32_t test_now = 0;
uint32_t test_tod = 0;
const auto real_start = std::chrono::steady_clock::now();
}  // namespace

uint32_t clock_ms() {
    if (test_mode) return test_now;
    auto d = std::chrono::steady_clock::now() - real_start;
    // Wraps to 0 after 2^32 ms, about 49.7 days, so compare readings by difference, as
    // FrameLimiter::wait does.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void sleep_ms(uint32_t ms) {
    if (test_mode) {
        test_now += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t time_of_day() {
    if (test_mode) return test_tod;
    return static_cast<uint32_t>(std::time(nullptr));
}

void use_test_clock(uint32_t start_ms, uint32_t tod) {
    test_mode = true;
    test_now = start_ms;
    test_tod = tod;
}

void use_real_clock() { test_mode = false; }
bool test_clock_active() { return test_mode; }
void advance_test_clock(uint32_t ms) {
    if (test_mode) test_now += ms;
}

}  // namespace plat
