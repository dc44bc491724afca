#pragma once

// What the engine logs (to standard output) while a call runs.

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

template <class Fn>
std::string logOf(Fn fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

inline int lineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace testsupport
