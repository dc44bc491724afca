#pragma once

// A clock that tests drive by hand, installed for the life of the object.

#include "engine/base/Clock.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace testsupport {

class TestClock : public veved2d::Clock {
public:
    TestClock() { veved2d::Clock::setInstance(this); }
    ~TestClock() override { veved2d::Clock::setInstance(nullptr); }

    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void advanceMicroseconds(int64_t us) { nanoseconds += us * 1000; }

    int64_t nowNanoseconds() override { return nanoseconds; }
    // The scripted values one by one; the last one repeats.
    int64_t counter() override
    {
        if (!counterValues.empty()) {
            lastCounter = counterValues.front();
            counterValues.pop_front();
        }
        return lastCounter;
    }
    int64_t counterFrequency() override { return frequency; }
    void sleepMilliseconds(int64_t milliseconds) override { sleeps.push_back(milliseconds); }

    int64_t nanoseconds = 1000000000;
    int64_t frequency = 10000000;
    std::deque<int64_t> counterValues;
    int64_t lastCounter = 0;
    std::vector<int64_t> sleeps;
};

} // namespace testsupport
