#pragma once

// What a call prints to the log (standard output), and its line count.

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

template <class Fn>
std::string capturedLog(Fn fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

inline int logLineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace testsupport
