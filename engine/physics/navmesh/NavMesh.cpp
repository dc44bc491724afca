/*
 * Loads a Detour navigation mesh with its tile cache from one file and the off-mesh connections
 * from another, then moves a crowd of agents and applies obstacles on it. Agents and obstacles sit
 * in fixed slot lists that hold a reference to each, and they are tied to the crowd, query or tile
 * cache only while they hold a slot. update calls their hooks before and after the Detour steps.
 * findPath turns a polygon corridor into closely spaced points, and debugDraw gathers shapes into
 * one buffer and draws it. Loading has to succeed before the other operations have an effect.
 */
#include "engine/physics/navmesh/NavMesh.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshFile.h"
#include "engine/physics/navmesh/NavMeshObstacle.h"
#include "engine/physics/navmesh/NavMeshUtils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace veved2d {

using navmesh_file::headerUsable;
using navmesh_file::kNavFileMagic;
using navmesh_file::kNavFileVersion;
using navmesh_file::layerGridsUsable;
using navmesh_file::layerHeaderUsable;
using navmesh_file::NavFileHeader;
using navmesh_file::TileRecordHeader;

namespace {

constexpr int kScratchBytes = 32000;
// The node pool of the query. A search that uses it up ends with the best partial corridor found
// so far.
constexpr int kMaxQueryNodes = 2048;

// The free slot an item may take: null when the item is already in a slot
// or every slot is taken.
template <class T>
T** freeSlotFor(std::vector<T*>& slots, T* item)
{
    T** free = nullptr;
    for (T*& slot : slots) {
        if (slot == item)
            return nullptr;
        // The search goes on after a free slot is found, because the item may still turn up in a
        // later one and must not be added twice.
        if (!slot && !free)
            free = &slot;
    }
    return free;
}

// Empties the item's slot; false when it has none.
template <class T>
bool leaveSlot(std::vector<T*>& slots, T* item)
{
    // Free slots hold null, so a null item would match one and the callers would go on to use it.
    if (!item)
        return false;
    for (T*& slot : slots) {
        if (slot == item) {
            slot = nullptr;
            return true;
        }
    }
    return false;
}

} // namespace

// Unpacks the tile once as a trial, so that a bad one is turned away before it enters the tile
// cache. The header is checked before Detour reads it, and the grids only after a successful
// unpack. The scratch allocator is reset before and after, so nothing of the trial stays in it.
// The data still belongs to the caller, whatever the result.
bool NavMesh::tileDataUsable(unsigned char* data, int size)
{
    if (!layerHeaderUsable(data))
        return false;
    _allocator->reset();
    dtTileCacheLayer* layer = nullptr;
    const bool usable = dtStatusSucceed(dtDecompressTileCacheLayer(_allocator, _compressor, data, size, &layer))
                        && layer && layerGridsUsable(*layer);
    if (layer)
        dtFreeTileCacheLayer(_allocator, layer);
    _allocator->reset();
    return usable;
}

// Null when the node is null or not in a scene, otherwise whatever mesh the scene has, which may
// also be null.
NavMesh* NavMesh::ofNode(Node* node)
{
    Scene* scene = node ? node->getScene() : nullptr;
    return scene ? scene->getNavMesh() : nullptr;
}

NavMesh* NavMesh::create(const std::string& navFilePath, const std::string& geomFilePath)
{
    auto* mesh = new NavMesh();
    if (mesh->initWithFiles(navFilePath, geomFilePath)) {
        mesh->autorelease();
        return mesh;
    }
    // A load can fail halfway; the destructor then frees whatever had been made by that point.
    delete mesh;
    return nullptr;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh()
{
    // The components outlive the mesh: take them out of the crowd and the
    // tile cache first, so they keep no pointer into either.
    for (NavMeshAgent*& agent : _agentList) {
        if (!agent)
            continue;
        agent->removeFromCrowd(_crowd);
        agent->setNavMeshQuery(nullptr);
        agent->release();
        agent = nullptr;
    }
    for (NavMeshObstacle*& obstacle : _obstacleList) {
        if (!obstacle)
            continue;
        obstacle->removeFromTileCache(_tileCache);
        obstacle->release();
        obstacle = nullptr;
    }
    // The Detour objects go before the allocator, compressor and mesh process that the tile cache
    // was set up with. The geometry data goes last because the mesh process was built on it.
    dtFreeTileCache(_tileCache);
    dtFreeCrowd(_crowd);
    dtFreeNavMesh(_navMesh);
    dtFreeNavMeshQuery(_navMeshQuery);
    delete _allocator;
    delete _compressor;
    delete _meshProcess;
    delete _geomData;
}

bool NavMesh::initWithFiles(const std::string& navFilePath, const std::string& geomFilePath)
{
    _navFilePath = navFilePath;
    _geomFilePath = geomFilePath;
    // The order matters: the mesh process needs the geometry data, and loadNavMeshFile refuses to
    // run without it.
    return loadGeomFile() && loadNavMeshFile();
}

bool NavMesh::loadGeomFile()
{
    const Data data = FileUtils::getInstance()->getDataFromFile(_geomFilePath);
    if (data.isNull())
        return false;
    delete _geomData;
    _geomData = new NavMeshGeomData();
    _geomData->parseOffMeshConnections(reinterpret_cast<const char*>(data.getBytes()),
                                       static_cast<size_t>(data.getSize()));
    return true;
}

// Builds the objects in order of dependence: mesh, tile cache, tiles, crowd, query and last the
// slot lists. A failure returns at once and leaves what was made to the destructor. Once a mesh is
// allocated, further calls are refused, so a failed load can't be repeated on the same object.
bool NavMesh::loadNavMeshFile()
{
    if (_navMesh || !_geomData)
        return false;
    const Data data = FileUtils::getInstance()->getDataFromFile(_navFilePath);
    if (data.isNull() || data.getSize() < kFileHeaderSize)
        return false;
    const unsigned char* bytes = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());

    NavFileHeader header;
    // Copied out rather than cast, so the alignment of the file buffer doesn't matter.
    std::memcpy(&header, bytes, sizeof(header));
    if (header.magic != kNavFileMagic || header.version != kNavFileVersion || !headerUsable(header))
        return false;

    _navMesh = dtAllocNavMesh();
    if (!_navMesh || dtStatusFailed(_navMesh->init(&header.meshParams)))
        return false;

    _tileCache = dtAllocTileCache();
    if (!_tileCache)
        return false;
    _allocator = new LinearAllocator(kScratchBytes);
    _compressor = new FastLZCompressor();
    _meshProcess = new MeshProcess(_geomData);
    if (dtStatusFailed(_tileCache->init(&header.cacheParams, _allocator, _compressor, _meshProcess)))
        return false;

    // Walks the tile records, checking the bytes left before each advance of at. A damaged or
    // cut-off record ends the loop, since the start of the next one can't be trusted, but the
    // tiles read so far stay and the load goes on. A record whose size is sound but whose tile is
    // unusable is just skipped.
    size_t at = sizeof(header);
    for (int i = 0; i < header.numTiles; ++i) {
        TileRecordHeader record;
        if (size - at < sizeof(record))
            break;
        std::memcpy(&record, bytes + at, sizeof(record));
        at += sizeof(record);
        if (!record.tileRef || record.dataSize <= 0)
            break;
        const size_t dataSize = static_cast<size_t>(record.dataSize);
        if (dataSize > size - at || dataSize < sizeof(dtTileCacheLayerHeader))
            break;
        // Allocated with dtAlloc because the flag given to addTile makes the tile cache free the
        // block itself. Until addTile succeeds the block is still owned here.
        auto* tileData = static_cast<unsigned char*>(dtAlloc(dataSize, DT_ALLOC_PERM));
        if (!tileData)
            break;
        std::memcpy(tileData, bytes + at, dataSize);
        at += dataSize;
        dtCompressedTileRef tile = 0;
        if (!tileDataUsable(tileData, record.dataSize)
            || dtStatusFailed(_tileCache->addTile(tileData, record.dataSize, DT_COMPRESSEDTILE_FREE_DATA, &tile))) {
            dtFree(tileData);
            continue;
        }
        _tileCache->buildNavMeshTile(tile, _navMesh);
    }

    _crowd = dtAllocCrowd();
    // The walkable radius of the tile cache serves as the largest agent radius the crowd expects.
    if (!_crowd || !_crowd->init(kMaxAgents, header.cacheParams.walkableRadius, _navMesh))
        return false;
    _navMeshQuery = dtAllocNavMeshQuery();
    if (!_navMeshQuery || dtStatusFailed(_navMeshQuery->init(_navMesh, kMaxQueryNodes)))
        return false;

    // The lists get their full length here and keep it: one slot for each agent the crowd can take
    // and one for each obstacle the file allows.
    _agentList.assign(kMaxAgents, nullptr);
    _obstacleList.assign(static_cast<size_t>(header.cacheParams.maxObstacles), nullptr);
    return true;
}

// Runs all the hooks before the step, then the crowd, then the tile cache, then all the hooks
// after it. The crowd therefore moves on the mesh as the previous update left it, and obstacle
// changes made in a hook before the step are taken up by the tile cache in the same call.
void NavMesh::update(float delta)
{
    if (!_crowd || !_tileCache)
        return;
    // A move callback that updates again would run a crowd update inside
    // this one: dropped, not deferred.
    if (_updating) {
        log("NavMesh::update: an update asked for while the mesh updates is dropped");
        return;
    }
    _updating = true;
    // A hook may drop the mesh itself (a scene given another mesh): it is
    // held for the whole update. A hook may also take its own or another
    // component out of the mesh: each is held while its hook runs, and an
    // emptied slot is skipped.
    retain();
    // Goes by index and reads the slot afresh, because a hook can add or remove components while
    // the loop runs.
    for (size_t i = 0; i < _agentList.size(); ++i) {
        if (NavMeshAgent* agent = _agentList[i]) {
            agent->retain();
            agent->preUpdate(delta);
            agent->release();
        }
    }
    for (size_t i = 0; i < _obstacleList.size(); ++i) {
        if (NavMeshObstacle* obstacle = _obstacleList[i]) {
            obstacle->retain();
            obstacle->preUpdate(delta);
            obstacle->release();
        }
    }
    _crowd->update(delta, nullptr);
    // Detour rebuilds at most one tile in a call, so an obstacle that touches several tiles needs
    // several updates to show fully in the mesh.
    _tileCache->update(delta, _navMesh);
    for (size_t i = 0; i < _agentList.size(); ++i) {
        if (NavMeshAgent* agent = _agentList[i]) {
            agent->retain();
            agent->postUpdate(delta);
            agent->release();
        }
    }
    for (size_t i = 0; i < _obstacleList.size(); ++i) {
        if (NavMeshObstacle* obstacle = _obstacleList[i]) {
            obstacle->retain();
            obstacle->postUpdate(delta);
            obstacle->release();
        }
    }
    _updating = false;
    // Last: this may free the mesh.
    release();
}

void NavMesh::addNavMeshAgent(NavMeshAgent* agent)
{
    if (!agent || !_crowd)
        return;
    // An agent that already has a slot, or that finds the list full, is ignored without a message.
    NavMeshAgent** slot = freeSlotFor(_agentList, agent);
    if (!slot)
        return;
    agent->retain();
    *slot = agent;
    agent->addToCrowd(_crowd);
    agent->setNavMeshQuery(_navMeshQuery);
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent)
{
    // The slot is emptied first, so an update in progress no longer meets the agent. The release
    // comes last because it may free it.
    if (!leaveSlot(_agentList, agent))
        return;
    agent->removeFromCrowd(_crowd);
    agent->setNavMeshQuery(nullptr);
    agent->release();
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle)
{
    if (!obstacle || !_tileCache)
        return;
    // As with agents, a second add of the same obstacle or one beyond the file's maximum does
    // nothing.
    NavMeshObstacle** slot = freeSlotFor(_obstacleList, obstacle);
    if (!slot)
        return;
    obstacle->retain();
    *slot = obstacle;
    obstacle->addToTileCache(_tileCache);
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle)
{
    if (!leaveSlot(_obstacleList, obstacle))
        return;
    obstacle->removeFromTileCache(_tileCache);
    obstacle->release();
}

// Refills the buffer on each call, so nothing from the last frame is drawn again. Depth writes are
// off for the mesh, agents and connections, and are turned on again before the buffer is drawn.
void NavMesh::debugDraw(Renderer* renderer)
{
    if (!_isDebugDrawEnabled || !_navMesh || !_navMeshQuery || !renderer)
        return;
    _debugDraw.clear();
    drawObstacles();
    _debugDraw.depthMask(false);
    // The closed list shows the polygons visited by the latest search of the shared query, so it
    // changes with calls to findPath.
    duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                     DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    drawAgents();
    drawOffMeshConnections();
    _debugDraw.depthMask(true);
    _debugDraw.draw(renderer);
}

void NavMesh::drawObstacles()
{
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (!obstacle || obstacle->getObstacleID() == NavMeshObstacle::kNoObstacle)
            continue;
        const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(obstacle->getObstacleID());
        // A reference to an obstacle that has since been removed no longer resolves, and gives
        // null here.
        if (!ob || ob->state == DT_OBSTACLE_EMPTY)
            continue;
        float bmin[3], bmax[3];
        _tileCache->getObstacleBounds(ob, bmin, bmax);
        unsigned int col = 0;
        // Yellow while the tiles are being rebuilt, orange once the obstacle is in the mesh, red
        // while it is being removed.
        if (ob->state == DT_OBSTACLE_PROCESSING)
            col = duRGBA(255, 255, 0, 128);
        else if (ob->state == DT_OBSTACLE_PROCESSED)
            col = duRGBA(255, 192, 0, 192);
        else if (ob->state == DT_OBSTACLE_REMOVING)
            col = duRGBA(220, 0, 0, 128);
        duDebugDrawCylinder(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], col);
        duDebugDrawCylinderWire(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], duDarkenCol(col),
                                2.0f);
    }
}

namespace {

// The last argument of duLerpCol runs from 0 to 255, so 32 tints the grey by an eighth and 128 by
// about half. The red part goes from 220 to 208 for a queued request and to 173 while waiting for
// a path. The alpha stays as given.
unsigned int agentStateColour(const dtCrowdAgent* ag, int alpha)
{
    const unsigned int base = duRGBA(220, 220, 220, alpha);
    switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        return duLerpCol(base, duRGBA(128, 0, 255, alpha), 32);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return duLerpCol(base, duRGBA(128, 0, 255, alpha), 128);
    case DT_CROWDAGENT_TARGET_FAILED:
        return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_VELOCITY:
        return duLerpCol(base, duRGBA(64, 255, 0, alpha), 128);
    default:
        return base;
    }
}

} // namespace

void NavMesh::drawAgents()
{
    // Draws the bodies in one pass and the rings and arrows in a second, so the markers of all
    // agents come after all the bodies in the buffer.
    for (NavMeshAgent* agent : _agentList) {
        if (!agent || agent->getAgentID() < 0)
            continue;
        const dtCrowdAgent* ag = _crowd->getAgent(agent->getAgentID());
        if (!ag || !ag->active)
            continue;
        const float* pos = ag->npos;
        const float r = agent->getRadius();
        const float height = agent->getHeight();
        duDebugDrawCircle(&_debugDraw, pos[0], pos[1], pos[2], r, duRGBA(0, 0, 0, 32), 2.0f);
        // The base is lifted by a tenth of the radius, which keeps it clear of the ring drawn at
        // foot height.
        duDebugDrawCylinder(&_debugDraw, pos[0] - r, pos[1] + r * 0.1f, pos[2] - r, pos[0] + r, pos[1] + height,
                            pos[2] + r, agentStateColour(ag, 128));
    }
    for (NavMeshAgent* agent : _agentList) {
        if (!agent || agent->getAgentID() < 0)
            continue;
        const dtCrowdAgent* ag = _crowd->getAgent(agent->getAgentID());
        if (!ag || !ag->active)
            continue;
        const float* pos = ag->npos;
        const float* vel = ag->vel;
        const float top = pos[1] + ag->params.height;
        duDebugDrawCircle(&_debugDraw, pos[0], top, pos[2], ag->params.radius, agentStateColour(ag, 192), 2.0f);
        // The arrow ends where the agent would be after one second at its present velocity.
        duDebugDrawArrow(&_debugDraw, pos[0], top, pos[2], pos[0] + vel[0], top + vel[1], pos[2] + vel[2], 0.0f, 0.4f,
                         duRGBA(0, 0, 0, 160), 2.0f);
    }
}

// Appends all connections as one batch of lines. The geometry data needs no null check, because
// debugDraw returns early without a mesh and a mesh is only made once that data exists.
void NavMesh::drawOffMeshConnections()
{
    const unsigned int conColour = duRGBA(192, 0, 128, 192);
    const unsigned int baseColour = duRGBA(0, 0, 0, 64);
    _debugDraw.begin(DU_DRAW_LINES, 2.0f);
    for (int i = 0; i < _geomData->offMeshConCount; ++i) {
        // Each connection takes six floats, its start point and then its end point, so connection
        // 2 begins at index 12.
        const float* v = &_geomData->offMeshConVerts[i * 6];
        const float rad = _geomData->offMeshConRads[i];
        _debugDraw.vertex(v[0], v[1], v[2], baseColour);
        _debugDraw.vertex(v[0], v[1] + 0.2f, v[2], baseColour);
        _debugDraw.vertex(v[3], v[4], v[5], baseColour);
        _debugDraw.vertex(v[3], v[4] + 0.2f, v[5], baseColour);
        duAppendCircle(&_debugDraw, v[0], v[1] + 0.1f, v[2], rad, baseColour);
        duAppendCircle(&_debugDraw, v[3], v[4] + 0.1f, v[5], rad, baseColour);
        // The arc has an arrowhead at its end, and one at its start too when the lowest direction
        // bit says it can be used both ways.
        duAppendArc(&_debugDraw, v[0], v[1], v[2], v[3], v[4], v[5], 0.25f,
                    (_geomData->offMeshConDirs[i] & 1) ? 0.6f : 0.0f, 0.6f, conColour);
    }
    _debugDraw.end();
}

namespace {

constexpr int kMaxPathPolys = 256;
// With steps of half a unit, 2048 points cover roughly 1024 units of walking; a longer path is cut
// off there.
constexpr int kMaxSmoothPoints = 2048;
constexpr float kStepSize = 0.5f;
constexpr float kSlop = 0.01f;

// Distance on the ground and height are tested separately, and both limits are exclusive.
bool inRange(const float* a, const float* b, float r, float h)
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    const float dz = b[2] - a[2];
    return (dx * dx + dz * dz) < r * r && std::fabs(dy) < h;
}

// Merges the polygons a move visited into the front of the corridor.
int mergeVisited(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    // Finds the polygon furthest along the corridor that the move also visited, and replaces
    // everything up to it with the visited ones in reverse. Corridor 1, 2, 3, 4 and visited 1, 2,
    // 5 give 5, 2, 3, 4, so the front is again the polygon the position is in. With nothing in
    // common the corridor stays as it is.
    int furthestPath = -1;
    int furthestVisited = -1;
    for (int i = npath - 1; i >= 0 && furthestPath < 0; --i) {
        for (int j = nvisited - 1; j >= 0; --j) {
            if (path[i] == visited[j]) {
                furthestPath = i;
                furthestVisited = j;
            }
        }
    }
    if (furthestPath < 0)
        return npath;
    const int req = nvisited - furthestVisited;
    const int orig = std::min(furthestPath + 1, npath);
    int size = std::max(0, npath - orig);
    // When the result would be too long, polygons are dropped from the far end, never from the
    // front.
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, sizeof(dtPolyRef) * static_cast<size_t>(size));
    for (int i = 0; i < req; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return req + size;
}

// Drops the corridor's start when a neighbour of its first polygon lies a
// few polygons ahead.
int shortcut(dtPolyRef* path, int npath, const dtNavMesh* mesh)
{
    // Removes small detours that merging can leave. If A in the corridor A, B, C, D touches D, the
    // cut is 3, two polygons go and A, D remains.
    if (npath < 3)
        return npath;
    constexpr int kMaxNeighbours = 16;
    dtPolyRef neighbours[kMaxNeighbours];
    int count = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(path[0], &tile, &poly)))
        return npath;
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtLink& link = tile->links[k];
        if (link.ref && count < kMaxNeighbours)
            neighbours[count++] = link.ref;
    }
    int cut = 0;
    // Tries the furthest candidate first, at most index 5, to cut as much as possible. Index 1 is
    // left out because it follows the first polygon anyway.
    for (int i = std::min(6, npath) - 1; i > 1 && cut == 0; --i) {
        for (int j = 0; j < count; ++j) {
            if (path[i] == neighbours[j]) {
                cut = i;
                break;
            }
        }
    }
    if (cut > 1) {
        const int offset = cut - 1;
        npath -= offset;
        for (int i = 1; i < npath; ++i)
            path[i] = path[i + offset];
    }
    return npath;
}

// Gives the next corner to walk to, skipping corners already reached on the ground. The start of
// an off-mesh connection is returned even when the position is on it, so that the caller can
// cross. False means no corner is left to steer to.
bool steerTarget(const dtNavMeshQuery* query, const float* start, const float* end, const dtPolyRef* path,
                 int npath, float* steerPos, unsigned char& steerFlag, dtPolyRef& steerRef)
{
    constexpr int kMaxCorners = 3;
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int ncorners = 0;
    query->findStraightPath(start, end, path, npath, corners, flags, polys, &ncorners, kMaxCorners);
    if (!ncorners)
        return false;
    int ns = 0;
    while (ns < ncorners) {
        // The height limit of 1000 in effect leaves height out of the test, since corner heights
        // may differ from the surface.
        if ((flags[ns] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) || !inRange(&corners[ns * 3], start, kSlop, 1000.0f))
            break;
        ++ns;
    }
    if (ns >= ncorners)
        return false;
    dtVcopy(steerPos, &corners[ns * 3]);
    // Taking the start's height keeps the step level; findPath gets the real height from the mesh
    // after the move.
    steerPos[1] = start[1];
    steerFlag = flags[ns];
    steerRef = polys[ns];
    return true;
}

} // namespace

// Finds a polygon corridor and then walks along it in short steps, adding a point for each. Points
// are added after those already in pathPoints, and nothing is added when there is no mesh or an
// end has no polygon near it.
void NavMesh::findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>& pathPoints)
{
    if (!_navMesh || !_navMeshQuery)
        return;
    const dtQueryFilter filter;
    // Half sizes of the search box: 2 units to each side and 4 up and down.
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    const float startPos[3] = {start.x, start.y, start.z};
    const float endPos[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    _navMeshQuery->findNearestPoly(startPos, extents, &filter, &startRef, nullptr);
    _navMeshQuery->findNearestPoly(endPos, extents, &filter, &endRef, nullptr);
    if (!startRef || !endRef)
        return;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    _navMeshQuery->findPath(startRef, endRef, startPos, endPos, &filter, polys, &npolys, kMaxPathPolys);
    if (npolys <= 0)
        return;

    float iterPos[3], targetPos[3];
    _navMeshQuery->closestPointOnPoly(startRef, startPos, iterPos, nullptr);
    // The corridor may stop short of the end when it can't be reached or has more than 256
    // polygons. The target is therefore the point of the last polygon nearest to the end.
    _navMeshQuery->closestPointOnPoly(polys[npolys - 1], endPos, targetPos, nullptr);
    // Counts the points of this call only, as the caller's list may already hold others.
    int written = 0;
    auto append = [&](const float* p) {
        pathPoints.emplace_back(p[0], p[1], p[2]);
        ++written;
    };
    append(iterPos);

    while (npolys > 0 && written < kMaxSmoothPoints) {
        float steerPos[3];
        unsigned char steerFlag = 0;
        dtPolyRef steerRef = 0;
        if (!steerTarget(_navMeshQuery, iterPos, targetPos, polys, npolys, steerPos, steerFlag, steerRef))
            break;
        const bool endOfPath = (steerFlag & DT_STRAIGHTPATH_END) != 0;
        const bool offMeshConnection = (steerFlag & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0;

        float delta[3];
        dtVsub(delta, steerPos, iterPos);
        float len = std::sqrt(dtVdot(delta, delta));
        // From here len is a scale for delta. A final corner or link start nearer than 0.5 is
        // taken in full, otherwise the step is 0.5 long: a corner 2 away gives 0.25, one 0.2 away
        // gives 2.5 and is overshot. Division by zero can't happen, since steerTarget skips other
        // corners closer than 0.01.
        if ((endOfPath || offMeshConnection) && len < kStepSize)
            len = 1.0f;
        else
            len = kStepSize / len;
        float moveTarget[3];
        dtVmad(moveTarget, iterPos, delta, len);

        float result[3];
        constexpr int kMaxVisited = 16;
        dtPolyRef visited[kMaxVisited];
        int nvisited = 0;
        _navMeshQuery->moveAlongSurface(polys[0], iterPos, moveTarget, &filter, result, visited, &nvisited,
                                        kMaxVisited);
        // The corridor must be mended before the height is read, because polys[0] has to be the
        // polygon that holds the moved position. moveAlongSurface itself does not set the result
        // to the surface height.
        npolys = mergeVisited(polys, npolys, kMaxPathPolys, visited, nvisited);
        npolys = shortcut(polys, npolys, _navMesh);
        float h = 0.0f;
        _navMeshQuery->getPolyHeight(polys[0], result, &h);
        result[1] = h;
        dtVcopy(iterPos, result);

        if (endOfPath && inRange(iterPos, steerPos, kSlop, 1.0f)) {
            // Ends on the exact target instead of a point within the slop of it. The loop
            // condition has already made sure there is room for it.
            dtVcopy(iterPos, targetPos);
            append(iterPos);
            break;
        }
        if (offMeshConnection && inRange(iterPos, steerPos, kSlop, 1.0f)) {
            dtPolyRef prevRef = 0;
            dtPolyRef polyRef = polys[0];
            int npos = 0;
            // Walks up to the connection's polygon and remembers the one before it. With corridor
            // A, B, L, C and steerRef L it stops at npos 3 with prevRef B, and only C is left as
            // the new corridor.
            while (npos < npolys && polyRef != steerRef) {
                prevRef = polyRef;
                polyRef = polys[npos];
                ++npos;
            }
            for (int i = npos; i < npolys; ++i)
                polys[i - npos] = polys[i];
            npolys -= npos;
            float linkStart[3], linkEnd[3];
            // The previous polygon tells Detour the direction of travel, so linkStart is the near
            // end even on a connection used backwards.
            if (dtStatusSucceed(_navMesh->getOffMeshConnectionPolyEndPoints(prevRef, polyRef, linkStart, linkEnd))) {
                if (written < kMaxSmoothPoints) {
                    append(linkStart);
                    // The link start is added twice when the count would be odd: with 4 points
                    // before, it becomes points 5 and 6. The landing point then opens a new pair,
                    // so points read in pairs show no segment across the link.
                    if ((written & 1) && written < kMaxSmoothPoints)
                        append(linkStart);
                }
                // The position jumps to the far end without a surface move, and its height then
                // comes from the first polygon after the link.
                dtVcopy(iterPos, linkEnd);
                if (npolys > 0) {
                    _navMeshQuery->getPolyHeight(polys[0], iterPos, &h);
                    iterPos[1] = h;
                }
            }
        }
        // Checked again because the link points may have used up the room since the loop condition
        // was tested.
        if (written < kMaxSmoothPoints)
            append(iterPos);
    }
}

} // namespace veved2d
