#pragma once

#include <cstdint>

namespace veved2d {

// The time source of the frame loop: a monotonic clock in nanoseconds for
// the director, a counter with its frequency and a coarse sleep for the
// application's run loop. The default reads the system's steady clock;
// tests install their own so that frame loops run exactly.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time in nanoseconds.
    virtual int64_t nowNanoseconds() = 0;
    // Monotonic counter value and its units per second.
    virtual int64_t counter() = 0;
    virtual int64_t counterFrequency() = 0;
    virtual void sleepMilliseconds(int64_t milliseconds) = 0;

    // The installed clock, else the system clock.
    static Clock* getInstance();
    // Not owned; null restores the system clock.
    static void setInstance(Clock* clock);
};

} // namespace veved2d
