#pragma once

#include <cstdint>

namespace veved2d {

namespace glbuffer {

// The byte size of count elements, or -1 when it is not positive or does
// not fit a 32-bit int.
int64_t checkedByteSize(int elementSize, int count);

// A new buffer on the target with the size and no data; the target is
// unbound afterwards.
uint32_t create(uint32_t target, int64_t bytes, uint32_t usage);

// Writes count elements from begin (a negative begin counts as 0), cut at
// the end; false without data, for count < 1 or begin at or past the end.
bool update(uint32_t target, uint32_t buffer, int elementSize, int elementCount, const void* data, int count,
            int begin);

// Deletes the buffer when it is one.
void destroy(uint32_t buffer);

} // namespace glbuffer

} // namespace veved2d
