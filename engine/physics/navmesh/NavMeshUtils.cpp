/*
 * Supplies the helpers Detour's tile cache works with: a parser for off-mesh connections, a bump
 * allocator, a FastLZ compressor and a step that finishes each tile's polygons. The parser fills
 * fixed arrays in the geometry data, and the mesh process later hands pointers to those arrays to
 * Detour while a tile is built. The allocator serves short-lived build memory that is given back
 * all at once by a reset, not block by block.
 */
#include "engine/physics/navmesh/NavMeshUtils.h"

#include "engine/physics/navmesh/FastLZ.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace {

constexpr int kMaxLine = 511;

// Reads up to count numbers after p; returns how many were read.
int readFloats(const char*& p, float* out, int count)
{
    // strtof skips leading blanks and leaves end at p when it finds no number, so p stops at the
    // first text that doesn't parse. The text must end in a zero byte.
    int n = 0;
    for (; n < count; ++n) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p)
            break;
        out[n] = v;
        p = end;
    }
    return n;
}

int readInts(const char*& p, long* out, int count)
{
    int n = 0;
    for (; n < count; ++n) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            break;
        out[n] = v;
        p = end;
    }
    return n;
}

} // namespace

// Appends one connection per line that starts with c: six floats for the two end points, then
// optionally a radius and up to three integers for direction, area and flags. For example "c 1 0 2
// 4 0 2 0.5 1 5 8" links (1,0,2) to (4,0,2) with radius 0.5, direction 1, area 5 and flags 8.
// Missing optional values are 0, and lines with fewer than six coordinates are skipped.
void NavMeshGeomData::parseOffMeshConnections(const char* text, size_t length)
{
    char line[kMaxLine + 1];
    int len = 0;
    bool atStart = true;
    auto flush = [&] {
        line[len] = '\0';
        const bool used = len > 0 && line[0] == 'c';
        len = 0;
        atStart = true;
        if (!used || offMeshConCount >= kMaxOffMeshConnections)
            return;
        const char* p = line + 1;
        float f[7] = {0, 0, 0, 0, 0, 0, 0};
        long i[3] = {0, 0, 0};
        if (readFloats(p, f, 6) < 6)
            return;
        // The integers are read only after a radius, because their meaning depends on position
        // alone.
        if (readFloats(p, f + 6, 1) == 1)
            readInts(p, i, 3);
        // strtof also accepts "nan" and "inf", so the values are checked before a slot is taken.
        for (float v : f)
            if (!std::isfinite(v))
                return;
        const int k = offMeshConCount++;
        std::memcpy(&offMeshConVerts[k * 6], f, sizeof(float) * 6);
        offMeshConRads[k] = f[6];
        offMeshConDirs[k] = static_cast<unsigned char>(i[0]);
        offMeshConAreas[k] = static_cast<unsigned char>(i[1]);
        offMeshConFlags[k] = static_cast<unsigned short>(i[2]);
        offMeshConId[k] = 0;
    };
    for (size_t at = 0; at < length; ++at) {
        const char c = text[at];
        if (c == '\r')
            continue;
        if (c == '\n') {
            flush();
            continue;
        }
        if (atStart && (c == ' ' || c == '\t'))
            continue;
        atStart = false;
        line[len++] = c;
        // Flushing at 511 characters leaves room for the closing zero; whatever follows is treated
        // as a new line.
        if (len == kMaxLine)
            flush();
    }
    // The last line may lack a newline; with nothing pending this call does nothing.
    flush();
}

LinearAllocator::LinearAllocator(int capacity)
{
    resize(capacity);
}

LinearAllocator::~LinearAllocator()
{
    dtFree(_buffer);
}

// Frees the old block before taking the new one, so pointers handed out earlier become invalid. If
// the allocation fails, capacity stays 0 and alloc returns null.
void LinearAllocator::resize(int capacity)
{
    dtFree(_buffer);
    _buffer = nullptr;
    _capacity = 0;
    if (capacity > 0) {
        _buffer = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(capacity), DT_ALLOC_PERM));
        if (_buffer)
            _capacity = capacity;
    }
}

void LinearAllocator::reset()
{
    // The peak is recorded only here, so use since the last reset isn't in it yet.
    _high = std::max(_high, _top);
    _top = 0;
}

void* LinearAllocator::alloc(size_t size)
{
    if (!_buffer)
        return nullptr;
    // Rounds the offset up to a multiple of 16: a top of 20 starts the next block at 32.
    const int start = (_top + 15) & ~15;
    // Comparing size with the space left, rather than adding it to start, keeps a huge size from
    // overflowing.
    if (start >= _capacity || size > static_cast<size_t>(_capacity - start))
        return nullptr;
    _top = start + static_cast<int>(size);
    return _buffer + start;
}

// Single blocks can't be returned; reset makes the space available again.
void LinearAllocator::free(void*)
{
}

int FastLZCompressor::maxCompressedSize(int bufferSize)
{
    // In 64 bits: 5 % more of a size near INT_MAX does not fit an int.
    const int64_t scaled = bufferSize > 0 ? static_cast<int64_t>(bufferSize) * 105 / 100 : 0;
    // 1000 bytes give 1050, while 40 give 42 and are raised to the minimum of 66.
    return static_cast<int>(std::max<int64_t>(std::min<int64_t>(scaled, INT_MAX), 66));
}

dtStatus FastLZCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                    int maxCompressedSize, int* compressedSize)
{
    const int size = fastlz::compress(buffer, bufferSize, compressed, maxCompressedSize);
    if (size < 0)
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    if (compressedSize)
        *compressedSize = size;
    return DT_SUCCESS;
}

dtStatus FastLZCompressor::decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                                      int maxBufferSize, int* bufferSize)
{
    // Bytes past the end of the decoded data read as zero instead of old contents.
    if (buffer && maxBufferSize > 0)
        std::memset(buffer, 0, static_cast<size_t>(maxBufferSize));
    const int size = fastlz::decompress(compressed, compressedSize, buffer, maxBufferSize);
    if (size < 0)
        return DT_FAILURE;
    if (bufferSize)
        *bufferSize = size;
    return DT_SUCCESS;
}

void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags)
{
    // Walkable polygons become area 0 with flag 1, since Detour's default filter rejects polygons
    // without flags. Other areas keep their number and flags.
    for (int i = 0; i < params->polyCount; ++i) {
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA)
            polyAreas[i] = 0;
        if (polyAreas[i] == 0)
            polyFlags[i] = 1;
    }
    if (!_geom)
        return;
    // These are pointers, not copies, so the geometry data must stay alive and unchanged until
    // Detour has built the tile.
    params->offMeshConVerts = _geom->offMeshConVerts;
    params->offMeshConRad = _geom->offMeshConRads;
    params->offMeshConFlags = _geom->offMeshConFlags;
    params->offMeshConAreas = _geom->offMeshConAreas;
    params->offMeshConDir = _geom->offMeshConDirs;
    params->offMeshConUserID = _geom->offMeshConId;
    params->offMeshConCount = _geom->offMeshConCount;
}

} // namespace veved2d
