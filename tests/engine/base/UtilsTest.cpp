/*
 * Checks text to double conversion: digits past the seventh decimal are dropped, not rounded, and
 * null or non-numeric text gives 0.
 */
#include "engine/base/Utils.h"

#include <gtest/gtest.h>

#include <string>

TEST(UtilsAtof, KeepsAtMostSevenFractionDigits)
{
    EXPECT_DOUBLE_EQ(veved2d::utils::atof("3.141592653589"), 3.1415926);
    EXPECT_DOUBLE_EQ(veved2d::utils::atof("2"), 2.0);
    EXPECT_DOUBLE_EQ(veved2d::utils::atof("-0.5e"), -0.5);
    EXPECT_DOUBLE_EQ(veved2d::utils::atof(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(veved2d::utils::atof("abc"), 0.0);

    // A very long text is cut at 255 characters without overrunning.
    std::string longText(400, '1');
    // 255 ones are about 1.1e254, still above the bound.
    EXPECT_GT(veved2d::utils::atof(longText.c_str()), 1e250);
}
