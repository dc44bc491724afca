#pragma once

// The plug-ins of Detour's tile cache: scratch memory, tile compression and
// the post-process of built tiles; and the off-mesh connections they add.

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstdint>

namespace veved2d {

// The off-mesh connections read from a geometry file, as parallel arrays.
struct NavMeshGeomData {
    static constexpr int kMaxOffMeshConnections = 256;

    float offMeshConVerts[kMaxOffMeshConnections * 3 * 2];
    float offMeshConRads[kMaxOffMeshConnections];
    unsigned char offMeshConDirs[kMaxOffMeshConnections];
    unsigned char offMeshConAreas[kMaxOffMeshConnections];
    unsigned short offMeshConFlags[kMaxOffMeshConnections];
    unsigned int offMeshConId[kMaxOffMeshConnections];
    int offMeshConCount = 0;

    // Reads the "c" lines of the text: start x y z, end x y z, radius,
    // direction, area, flags. Lines are cut at 511 characters; carriage
    // returns are dropped and leading blanks skipped. A line with fewer than
    // six coordinates or a non-finite number adds nothing; a missing radius,
    // direction, area or flags is 0. Connections past the 256th are ignored.
    void parseOffMeshConnections(const char* text, size_t length);
};

// Hands out memory from one buffer until reset; free does nothing. Each
// allocation starts on a 16-byte boundary.
class LinearAllocator : public dtTileCacheAlloc {
public:
    explicit LinearAllocator(int capacity);
    ~LinearAllocator() override;

    // Frees the old buffer and makes one of the new capacity; top stays.
    void resize(int capacity);
    void reset() override;
    void* alloc(size_t size) override;
    void free(void* ptr) override;

    int getCapacity() const { return _capacity; }
    int getTop() const { return _top; }
    int getHighWaterMark() const { return _high; }

private:
    unsigned char* _buffer = nullptr;
    int _capacity = 0;
    int _top = 0;
    int _high = 0;
};

// Tiles are stored in the FastLZ block format.
class FastLZCompressor : public dtTileCacheCompressor {
public:
    // 5% more than the input, and at least 66 bytes.
    int maxCompressedSize(int bufferSize) override;
    // Fails when the result would exceed maxCompressedSize.
    dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                      int maxCompressedSize, int* compressedSize) override;
    // Fails on any malformed stream; the part of the buffer a short stream
    // does not reach is zero.
    dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                        int maxBufferSize, int* bufferSize) override;
};

// Walkable polygons get flag 1; the tile gets the off-mesh connections.
class MeshProcess : public dtTileCacheMeshProcess {
public:
    explicit MeshProcess(NavMeshGeomData* geom) : _geom(geom) {}

    void process(struct dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override;

private:
    NavMeshGeomData* _geom;
};

} // namespace veved2d
