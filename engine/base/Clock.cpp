/*
 * Supplies Clock's default time source, read from std::chrono's steady clock, and the process-wide
 * pointer through which setInstance can replace it.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <thread>

namespace veved2d {

namespace clock_detail {

class SteadyClock : public Clock {
public:
    int64_t nowNanoseconds() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Counter units are nanoseconds, so 1000000000 of them make one second, as counterFrequency
    // says.
    int64_t counter() override { return nowNanoseconds(); }
    int64_t counterFrequency() override { return 1000000000; }
    void sleepMilliseconds(int64_t milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

SteadyClock s_steadyClock;
// Null selects s_steadyClock in getInstance.
Clock* s_installedClock = nullptr;

} // namespace clock_detail

Clock* Clock::getInstance()
{
    return clock_detail::s_installedClock ? clock_detail::s_installedClock : &clock_detail::s_steadyClock;
}

void Clock::setInstance(Clock* clock)
{
    clock_detail::s_installedClock = clock;
}

} // namespace veved2d
