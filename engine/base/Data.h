#pragma once

#include <cstdint>
#include <sys/types.h>

namespace veved2d {

// An owned byte buffer. The block always comes from malloc and is released
// with free; a block handed in with fastSet or taken out with takeBuffer
// follows the same rule.
class Data {
public:
    static const Data Null;

    Data();
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Copies size bytes into a fresh block; returns the stored size. A size
    // of 0 or below changes nothing and returns 0.
    ssize_t copy(const unsigned char* bytes, ssize_t size);

    // Adopts the block without copying and without freeing the one held before.
    void fastSet(unsigned char* bytes, ssize_t size);

    void clear();
    bool isNull() const;

    // Hands the block over to the caller, who frees it; the buffer becomes empty.
    unsigned char* takeBuffer(ssize_t* size = nullptr);

private:
    void move(Data& other);

    unsigned char* _bytes;
    ssize_t _size;
};

} // namespace veved2d
