#include "engine/platform/files/FileUtilsWin32.h"
#include "engine/platform/win32/MessageBox.h"
#include "engine/platform/win32/WideText.h"

#include <gtest/gtest.h>

#include <string>

TEST(Win32Helpers, TextConversions)
{
    const std::string utf8 = "a\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const std::wstring wide = veved2d::convertUtf8ToWide(utf8);
    // Three code points of one, three and four bytes become three wide characters, with no
    // surrogate pair.
    EXPECT_EQ(wide, (std::wstring{L'a', wchar_t(0x4E2D), wchar_t(0x1F600)}));
    EXPECT_EQ(veved2d::convertWideToUtf8(wide), utf8);
    EXPECT_EQ(veved2d::convertUtf8ToWide(""), L"");
    EXPECT_EQ(veved2d::convertUtf8ToWide("\xC3"), L"") << "an incomplete character";
    // A lone surrogate has no UTF-8 form, so the result is empty.
    EXPECT_EQ(veved2d::convertWideToUtf8(std::wstring(1, wchar_t(0xD800))), "");
    EXPECT_EQ(veved2d::convertUtf8ToAnsi(utf8), utf8);
    EXPECT_EQ(veved2d::toUnixPath("C:\\a\\b/c"), "C:/a/b/c");
}

TEST(Win32Helpers, MessageBoxAndLuaLogWriteLogLines)
{
    testing::internal::CaptureStdout();
    veved2d::MessageBox("Can't create window", "Error launch application");
    veved2d::LuaLog("from script");
    veved2d::MessageBox(nullptr, nullptr);
    // The title is printed before the text, and null arguments print as empty, leaving only the
    // separator.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error launch application: Can't create window\nfrom script\n: \n");
}
