/*
 * Checks through captured stdout that log formats its arguments, ends each call with one newline
 * and passes UTF-8 bytes on unchanged.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>

TEST(Log, WritesOneLinePerCall)
{
    testing::internal::CaptureStdout();
    veved2d::log("value %d, %s", 42, "text");
    veved2d::log("%s", "\xe4\xb8\xad");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 42, text\n\xe4\xb8\xad\n");
}

TEST(Log, LongerThanTheFirstBufferIsWrittenWhole)
{
    // The bar after the 40000 characters shows that the tail is not cut off.
    std::string big(40000, 'x');
    testing::internal::CaptureStdout();
    veved2d::log("%s|", big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), big + "|\n");
}
