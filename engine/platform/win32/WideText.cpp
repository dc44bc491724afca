/*
 * Converts between UTF-8 and wide strings by way of std::u32string.
 */
#include "engine/platform/win32/WideText.h"

#include "engine/base/text/TextUtils.h"

// The conversions copy element by element; a 16-bit wchar_t would cut code points above 0xFFFF.
static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide strings hold UTF-32 on this platform");

namespace veved2d {

std::wstring convertUtf8ToWide(const std::string& str)
{
    std::u32string utf32;
    if (str.empty() || !TextUtils::UTF8ToUTF32(str, utf32))
        return std::wstring();
    return std::wstring(utf32.begin(), utf32.end());
}

std::string convertWideToUtf8(const std::wstring& str)
{
    std::string utf8;
    if (str.empty() || !TextUtils::UTF32ToUTF8(std::u32string(str.begin(), str.end()), utf8))
        return std::string();
    return utf8;
}

std::string convertUtf8ToAnsi(const std::string& str)
{
    return str;
}

} // namespace veved2d
