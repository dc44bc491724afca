/*
 * Manages one malloc block and its length, with copies going through copy() and moves through
 * move(). A copy gets a fresh block; a move frees the target's old block, takes the source's and
 * leaves the source empty, so the source's destructor frees nothing.
 */
#include "engine/base/Data.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <cstring>

namespace veved2d {

const Data Data::Null;

Data::Data() : _bytes(nullptr), _size(0) {}

Data::Data(const Data& other) : _bytes(nullptr), _size(0)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(nullptr), _size(0)
{
    move(other);
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this == &other)
        return *this;
    // copy() keeps the old bytes for an empty source; an assignment must not.
    if (other.isNull())
        clear();
    else
        copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other)
        move(other);
    return *this;
}

void Data::move(Data& other)
{
    // A block that both sides hold must survive here, because it is adopted next.
    if (_bytes != other._bytes)
        std::free(_bytes);
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
}

ssize_t Data::copy(const unsigned char* bytes, ssize_t size)
{
    if (size <= 0)
        return 0;
    if (bytes != _bytes) {
        // The old block goes before the allocation, so a failed malloc leaves the buffer empty and
        // returns 0.
        clear();
        auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (!block) {
            log("Data::copy: out of memory for %lld bytes", static_cast<long long>(size));
            return 0;
        }
        std::memcpy(block, bytes, static_cast<size_t>(size));
        _bytes = block;
    }
    _size = size;
    return _size;
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    _bytes = bytes;
    _size = size;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

bool Data::isNull() const
{
    // Either a missing block or a size of 0 counts as null.
    return _bytes == nullptr || _size == 0;
}

unsigned char* Data::takeBuffer(ssize_t* size)
{
    unsigned char* block = _bytes;
    if (size)
        *size = _size;
    _bytes = nullptr;
    _size = 0;
    return block;
}

} // namespace veved2d
