#pragma once

// The navigation file the mesh loads: its header and tile records, and the
// checks of the fields Detour would take from them without checking.

#include "engine/physics/navmesh/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

namespace veved2d {
namespace navmesh_file {

constexpr int kNavFileMagic = 'T' << 24 | 'S' << 16 | 'E' << 8 | 'T';  // the bytes "TEST"
constexpr int kNavFileVersion = 1;

struct NavFileHeader {
    int magic;
    int version;
    int numTiles;
    dtNavMeshParams meshParams;
    dtTileCacheParams cacheParams;
};
static_assert(sizeof(NavFileHeader) == NavMesh::kFileHeaderSize, "the file's header layout");

struct TileRecordHeader {
    dtCompressedTileRef tileRef;
    int dataSize;
};

// The header fields Detour would take without checking them.
bool headerUsable(const NavFileHeader& h);
// Detour builds a tile from its layer header without checking it: a
// sub-region outside the grid or inverted bounds make it read past the
// layer.
bool layerHeaderUsable(const unsigned char* data);
// Detour walks the regions of a layer along its cells' connection bits
// without bounds checks: a connection must lead to a cell of the grid that
// connects back.
bool layerGridsUsable(const dtTileCacheLayer& layer);

} // namespace navmesh_file
} // namespace veved2d
