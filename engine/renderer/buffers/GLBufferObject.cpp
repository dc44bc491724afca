/*
 * Shared helpers that size, allocate, fill and delete one GL buffer object. Callers check the size
 * first, create the storage with it, and write elements into it later.
 */
#include "engine/renderer/buffers/GLBufferObject.h"

#include "engine/platform/view/GL.h"

#include <cstdint>
#include <limits>

namespace veved2d {

namespace glbuffer {

int64_t checkedByteSize(int elementSize, int count)
{
    if (elementSize <= 0 || count <= 0)
        return -1;
    // Widened before multiplying, so 4 * 600000000 gives 2400000000 and is refused instead of
    // wrapping.
    const int64_t bytes = static_cast<int64_t>(elementSize) * count;
    return bytes > std::numeric_limits<int32_t>::max() ? -1 : bytes;
}

uint32_t create(uint32_t target, int64_t bytes, uint32_t usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    // A null pointer reserves the storage and leaves its contents undefined until update writes
    // them.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, usage);
    glBindBuffer(target, 0);
    return buffer;
}

bool update(uint32_t target, uint32_t buffer, int elementSize, int elementCount, const void* data, int count,
            int begin)
{
    if (count < 1 || !data)
        return false;
    if (begin < 0)
        begin = 0;
    if (begin >= elementCount)
        return false;
    // With 100 elements, begin 90 and count 20, only 10 are written. Subtracting avoids the
    // overflow that begin + count could have.
    if (count > elementCount - begin)
        count = elementCount - begin;
    glBindBuffer(target, buffer);
    glBufferSubData(target, static_cast<GLintptr>(begin) * elementSize, static_cast<GLsizeiptr>(count) * elementSize,
                    data);
    glBindBuffer(target, 0);
    return true;
}

void destroy(uint32_t buffer)
{
    if (buffer && glIsBuffer(buffer))
        glDeleteBuffers(1, &buffer);
}

} // namespace glbuffer

} // namespace veved2d
