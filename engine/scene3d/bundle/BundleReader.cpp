/*
 * Serves reads from a caller-owned memory block by moving one int32 position over it. init
 * supplies the block and must come first; until then reads return 0 and seek, rewind and readLine
 * report failure. The typed, string and matrix reads all go through the counted read, which asks
 * remaining() how much it may copy. seek may leave the position outside the data, where reads copy
 * nothing.
 */
#include "engine/scene3d/bundle/BundleReader.h"

#include <cstring>

namespace veved2d {

BundleReader::BundleReader() = default;

BundleReader::~BundleReader() = default;

void BundleReader::init(char* buffer, ssize_t length)
{
    // The buffer is neither copied nor freed here, so it must stay alive for as long as the reader
    // is used.
    _buffer = buffer;
    _length = static_cast<int32_t>(length);
    _position = 0;
}

size_t BundleReader::remaining() const
{
    if (!_buffer || _position < 0 || _position >= _length)
        return 0;
    return static_cast<size_t>(_length - _position);
}

size_t BundleReader::read(void* ptr, size_t size, size_t count)
{
    const size_t left = remaining();
    if (left == 0)
        return 0;
    char* out = static_cast<char*>(ptr);
    const char* from = _buffer + _position;
    // size * count in 64 bits: a product past 32 bits is simply more than is left.
    const uint64_t needed = static_cast<uint64_t>(size) * static_cast<uint64_t>(count);
    if (needed <= left) {
        if (needed)
            std::memcpy(out, from, static_cast<size_t>(needed));
        _position += static_cast<int32_t>(needed);
        return count;
    }
    // size cannot be 0 here, since a zero product takes the branch above, so the division is
    // defined. With 10 bytes left, three 4-byte elements need 12: whole is 2, wholeBytes 8,
    // partial 2, and the result is 3.
    const size_t whole = left / size;
    const size_t wholeBytes = whole * size;
    std::memcpy(out, from, wholeBytes);
    _position += static_cast<int32_t>(wholeBytes);
    const size_t partial = left - wholeBytes;
    if (partial > 0) {
        std::memcpy(out + wholeBytes, from + wholeBytes, partial);
        _position += static_cast<int32_t>(partial);
        return whole + 1;
    }
    return whole;
}

char* BundleReader::readLine(int num, char* line)
{
    if (!_buffer)
        return nullptr;
    if (num <= 0)
        return line;
    const size_t left = remaining();
    const char* from = left ? _buffer + _position : nullptr;
    size_t copied = 0;
    while (copied + 1 < static_cast<size_t>(num) && copied < left && from[copied] != '\n') {
        line[copied] = from[copied];
        ++copied;
    }
    line[copied] = '\0';
    // The newline stays ahead of the position: the caller must step over it, or the next call
    // gives an empty line.
    _position += static_cast<int32_t>(copied);
    return line;
}

bool BundleReader::eof()
{
    return !_buffer || _position >= _length;
}

ssize_t BundleReader::length()
{
    return _length;
}

ssize_t BundleReader::tell()
{
    return _buffer ? _position : -1;
}

bool BundleReader::seek(long int offset, int origin)
{
    if (!_buffer)
        return false;
    // Wrapping 32-bit arithmetic, done unsigned: the position may leave the data.
    const uint32_t by = static_cast<uint32_t>(static_cast<int32_t>(offset));
    switch (origin) {
    case 0:
        _position = static_cast<int32_t>(by);
        return true;
    case 1:
        _position = static_cast<int32_t>(static_cast<uint32_t>(_position) + by);
        return true;
    case 2:
        _position = static_cast<int32_t>(static_cast<uint32_t>(_length) + by);
        return true;
    default:
        return false;
    }
}

bool BundleReader::rewind()
{
    if (!_buffer)
        return false;
    _position = 0;
    return true;
}

template <typename T>
bool BundleReader::read(T* ptr)
{
    return read(ptr, sizeof(T), 1) == 1;
}

// The template body is in this file, so a further type needs a line here and its extern twin in
// the header to link elsewhere.
template bool BundleReader::read<uint8_t>(uint8_t* ptr);
template bool BundleReader::read<uint32_t>(uint32_t* ptr);
template bool BundleReader::read<float>(float* ptr);

std::string BundleReader::readString()
{
    uint32_t count = 0;
    // remaining() is taken after the count's own 4 bytes are consumed. Checking it before the
    // string is built keeps a corrupt count from asking for up to 4 GB.
    if (read(&count, 4, 1) != 1 || count == 0 || count > remaining())
        return std::string();
    std::string text(count, '\0');
    if (read(&text[0], 1, count) != count)
        return std::string();
    return text;
}

bool BundleReader::readMatrix(float* m)
{
    return read(m, 4, 16) == 16;
}

} // namespace veved2d
