#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace veved2d {

class __Array;

// A reference-counted string object of the older container interface.
class __String : public Ref, public Clonable {
public:
    __String();
    explicit __String(const char* str);
    explicit __String(const std::string& str);
    __String(const __String& other);
    __String& operator=(const __String& other);
    ~__String() override;

    // All autoreleased.
    static __String* create(const std::string& str);
    // The bytes up to the first NUL; null for a null buffer.
    static __String* createWithData(const unsigned char* data, size_t length);
    static __String* createWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static __String* createWithContentsOfFile(const std::string& filename);

    // Formatted through a 100 KiB buffer; longer output is cut.
    bool initWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void appendWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void append(const std::string& str);

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False only for "", "0" and "false".
    bool boolValue() const;

    const char* getCString() const { return _string.c_str(); }
    int length() const { return static_cast<int>(_string.length()); }
    int compare(const char* str) const;

    // True for another __String with the same text.
    virtual bool isEqual(const Ref* object);

    // Pieces cut at every character of separators; empty pieces are dropped.
    __Array* componentsSeparatedByString(const char* separators);

    __String* clone() const override;

    std::string _string;
};

} // namespace veved2d
