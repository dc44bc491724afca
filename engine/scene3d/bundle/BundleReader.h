#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace veved2d {

// A cursor over a borrowed byte buffer: scalars, arrays, strings and matrices
// copied out in file order (no byte-order conversion). Every read stays
// inside the buffer; failures show as short counts, false or empty strings.
class BundleReader : public Ref {
public:
    BundleReader();
    ~BundleReader() override;

    // Points the reader at the buffer, position 0.
    void init(char* buffer, ssize_t length);

    // Copies up to count elements of size bytes; a partial last element
    // counts as read. Returns the elements read.
    size_t read(void* ptr, size_t size, size_t count);
    // Copies at most num - 1 bytes up to a newline (left unread) and ends
    // them with a zero; null without a buffer.
    char* readLine(int num, char* line);
    bool eof();
    ssize_t length();
    // The position, -1 without a buffer.
    ssize_t tell();
    // Origin 0 from the start, 1 from the position, 2 from the end; the new
    // position is not limited to the data.
    bool seek(long int offset, int origin);
    bool rewind();

    template <typename T>
    bool read(T* ptr);
    // A uint32 byte count and that many bytes; empty when they are not there.
    std::string readString();
    bool readMatrix(float* m);

    // Bytes from the position to the end, 0 outside the data.
    size_t remaining() const;

private:
    int32_t _position = 0;
    int32_t _length = 0;
    char* _buffer = nullptr;
};

extern template bool BundleReader::read<uint8_t>(uint8_t* ptr);
extern template bool BundleReader::read<uint32_t>(uint32_t* ptr);
extern template bool BundleReader::read<float>(float* ptr);

} // namespace veved2d
