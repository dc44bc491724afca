/*
 * Implements a mutable text object with formatting, number parsing and splitting on top of one
 * std::string. The static creators return autoreleased objects, so a caller that keeps one must
 * retain it. The three formatting methods share appendFormatted and differ in how they treat the
 * old text and a failed allocation.
 */
#include "engine/base/deprecated/__String.h"

#include "engine/base/Utils.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace string_object_detail {

constexpr size_t kMaxFormattedLength = 100 * 1024;

// Appends the formatted text (cut at the buffer size); false when the buffer
// cannot be allocated.
bool appendFormatted(std::string& out, const char* format, va_list args)
{
    char* buffer = static_cast<char*>(std::malloc(kMaxFormattedLength));
    if (!buffer)
        return false;
    // vsnprintf counts the terminator in the limit, so at most 102399 characters come through. out
    // changes only afterwards, so an argument may point into its text.
    std::vsnprintf(buffer, kMaxFormattedLength, format, args);
    out.append(buffer);
    std::free(buffer);
    return true;
}

} // namespace string_object_detail

__String::__String() = default;

__String::__String(const char* str)
    : _string(str ? str : "")
{
}

__String::__String(const std::string& str)
    : _string(str)
{
}

__String::__String(const __String& other)
    : Ref(other)
    , Clonable()
    , _string(other._string)
{
}

__String& __String::operator=(const __String& other)
{
    if (this != &other)
        _string = other._string;
    return *this;
}

__String::~__String() = default;

__String* __String::create(const std::string& str)
{
    auto* ret = new __String(str);
    ret->autorelease();
    return ret;
}

__String* __String::createWithData(const unsigned char* data, size_t length)
{
    if (!data)
        return nullptr;
    char* buffer = static_cast<char*>(std::malloc(length + 1));
    if (!buffer)
        return nullptr;
    // The input need not end in NUL, so a terminated copy is made; the bytes a, b, 0, c give the
    // text ab.
    std::memcpy(buffer, data, length);
    buffer[length] = '\0';
    __String* ret = create(buffer);
    std::free(buffer);
    return ret;
}

__String* __String::createWithFormat(const char* format, ...)
{
    __String* ret = create("");
    va_list args;
    va_start(args, format);
    string_object_detail::appendFormatted(ret->_string, format, args);
    va_end(args);
    return ret;
}

__String* __String::createWithContentsOfFile(const std::string& filename)
{
    return create(FileUtils::getInstance()->getStringFromFile(filename));
}

bool __String::initWithFormat(const char* format, ...)
{
    // Cleared before formatting, so arguments must not point into this object's own text.
    _string.clear();
    va_list args;
    va_start(args, format);
    bool ok = string_object_detail::appendFormatted(_string, format, args);
    va_end(args);
    return ok;
}

void __String::appendWithFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    string_object_detail::appendFormatted(_string, format, args);
    va_end(args);
}

void __String::append(const std::string& str)
{
    _string.append(str);
}

int __String::intValue() const
{
    // atoi stops at the first character that does not fit: 12px gives 12, and text that does not
    // start with a number gives 0.
    return _string.empty() ? 0 : std::atoi(_string.c_str());
}

unsigned int __String::uintValue() const
{
    // A negative value wraps: the text -1 gives the largest unsigned int.
    return static_cast<unsigned int>(intValue());
}

float __String::floatValue() const
{
    return static_cast<float>(doubleValue());
}

double __String::doubleValue() const
{
    return _string.empty() ? 0.0 : utils::atof(_string.c_str());
}

bool __String::boolValue() const
{
    // The comparison is exact, so 0.0 and False count as true.
    return !(_string.empty() || _string == "0" || _string == "false");
}

int __String::compare(const char* str) const
{
    return std::strcmp(getCString(), str);
}

bool __String::isEqual(const Ref* object)
{
    auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

__Array* __String::componentsSeparatedByString(const char* separators)
{
    __Array* result = __Array::create();
    std::string piece;
    auto flush = [&] {
        if (!piece.empty())
            result->addObject(__String::create(piece));
        piece.clear();
    };
    for (char c : _string) {
        // strchr also matches the terminator of separators, so a NUL inside the text is tested
        // first and kept as an ordinary character. With comma and semicolon as separators, a,b;;c
        // gives a, b and c; null separators give the whole text as one piece.
        if (separators && c != '\0' && std::strchr(separators, c))
            flush();
        else
            piece.push_back(c);
    }
    flush();
    return result;
}

__String* __String::clone() const
{
    return create(_string);
}

} // namespace veved2d
