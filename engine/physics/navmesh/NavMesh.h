#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Vec3.h"
#include "engine/physics/navmesh/NavMeshDebugDraw.h"

#include <string>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtTileCache;

namespace veved2d {

class FastLZCompressor;
class LinearAllocator;
class MeshProcess;
class NavMeshAgent;
class NavMeshObstacle;
class Node;
class Renderer;
struct NavMeshGeomData;

// The navigation mesh of a 3D scene: a prebuilt compressed tile cache with
// cylinder obstacles, a crowd of up to 128 agents and a path query.
class NavMesh : public Ref {
public:
    static constexpr int kMaxAgents = 128;

    // The mesh of the scene a node is in; null for none.
    static NavMesh* ofNode(Node* node);

    // Null when either file cannot be loaded.
    static NavMesh* create(const std::string& navFilePath, const std::string& geomFilePath);

    // Not loaded: every operation but the loaders does nothing.
    NavMesh();
    ~NavMesh() override;

    bool initWithFiles(const std::string& navFilePath, const std::string& geomFilePath);

    // Agents' and obstacles' pre-updates, the crowd, the tile cache, then
    // the post-updates.
    void update(float delta);
    void debugDraw(Renderer* renderer);
    void setDebugDrawEnable(bool enable) { _isDebugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }

    // Into the first empty slot; nothing when full or already in one.
    void addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    void addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);

    // A smoothed path from start to end along the mesh; nothing when either
    // end is off the mesh or no polygon path joins them.
    void findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>& pathPoints);

    dtNavMesh* getDetourNavMesh() const { return _navMesh; }
    dtNavMeshQuery* getNavMeshQuery() const { return _navMeshQuery; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }
    const NavMeshGeomData* getGeomData() const { return _geomData; }
    const std::vector<NavMeshAgent*>& getAgents() const { return _agentList; }
    const std::vector<NavMeshObstacle*>& getObstacles() const { return _obstacleList; }
    NavMeshDebugDraw& getDebugDraw() { return _debugDraw; }
    const LinearAllocator* getAllocator() const { return _allocator; }

    // Header fields of the tile-cache file.
    static constexpr int kFileHeaderSize = 92;

private:
    bool loadNavMeshFile();
    bool loadGeomFile();
    // The record's layer header and grids are safe for Detour's tile builder.
    bool tileDataUsable(unsigned char* data, int size);
    void drawObstacles();
    void drawAgents();
    void drawOffMeshConnections();

    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    LinearAllocator* _allocator = nullptr;
    FastLZCompressor* _compressor = nullptr;
    MeshProcess* _meshProcess = nullptr;
    NavMeshGeomData* _geomData = nullptr;
    // Plain: retained slots, an empty one null; the removals and the
    // destructor release them.
    std::vector<NavMeshAgent*> _agentList;
    // Plain: as _agentList.
    std::vector<NavMeshObstacle*> _obstacleList;
    NavMeshDebugDraw _debugDraw;
    std::string _navFilePath;
    std::string _geomFilePath;
    bool _isDebugDrawEnabled = false;
    bool _updating = false;
};

} // namespace veved2d
