#pragma once

#include <string>

namespace veved2d {

// Conversions between the engine's UTF-8 strings and wide strings (UTF-32 in
// wchar_t here). An empty input, or one that is not valid in its encoding,
// gives an empty output.
std::wstring convertUtf8ToWide(const std::string& str);
std::string convertWideToUtf8(const std::wstring& str);

// The form that the C runtime's file functions take. File names here are
// UTF-8 bytes, so the text comes back unchanged.
std::string convertUtf8ToAnsi(const std::string& str);

} // namespace veved2d
