#include "engine/physics/navmesh/NavMeshObstacle.h"

#include "engine/base/Log.h"
#include "engine/base/math/Mat4.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

NavMeshObstacle* NavMeshObstacle::create(float radius, float height)
{
    auto* obstacle = new NavMeshObstacle();
    if (obstacle->initWith(radius, height)) {
        obstacle->autorelease();
        return obstacle;
    }
    delete obstacle;
    return nullptr;
}

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName()
{
    static const std::string name = "___NavMeshObstacleComponent___";
    return name;
}

bool NavMeshObstacle::initWith(float radius, float height)
{
    _radius = radius;
    _height = height;
    setName(getNavMeshObstacleComponentName());
    return true;
}

// Membership follows the tile cache rather than the id: an obstacle whose
// add was refused is in the mesh with id -1 until a later add succeeds.
void NavMeshObstacle::onEnter()
{
    if (_tileCache)
        return;
    Component::onEnter();
    if (NavMesh* mesh = NavMesh::ofNode(_owner))
        mesh->addNavMeshObstacle(this);
}

void NavMeshObstacle::onExit()
{
    if (!_tileCache)
        return;
    Component::onExit();
    if (NavMesh* mesh = NavMesh::ofNode(_owner))
        mesh->removeNavMeshObstacle(this);
}

void NavMeshObstacle::onRemove()
{
    if (_tileCache)
        if (NavMesh* mesh = NavMesh::ofNode(_owner))
            mesh->removeNavMeshObstacle(this);
    Component::onRemove();
}

const dtTileCacheObstacle* NavMeshObstacle::liveObstacle() const
{
    if (!_tileCache || _obstacleID == kNoObstacle)
        return nullptr;
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    return obstacle && obstacle->state != DT_OBSTACLE_EMPTY ? obstacle : nullptr;
}

// The tile cache walks every tile under the cylinder's bounds and marks
// layer cells by its height: a radius beyond a few tiles (it carves at most
// DT_MAX_TOUCHED_TILES of them) or a height beyond a layer's span of 255
// cells does nothing more and, when huge, makes that walk endless.
namespace {
constexpr float kMaxRadiusInTiles = 2.0f;
constexpr float kMaxLayerCells = 255.0f;
} // namespace

bool NavMeshObstacle::cylinderForTileCache(float& radius, float& height) const
{
    const dtTileCacheParams* params = _tileCache->getParams();
    const float maxRadius = kMaxRadiusInTiles * params->cs * static_cast<float>(std::max(params->width, params->height));
    const float maxHeight = kMaxLayerCells * params->ch;
    radius = std::isfinite(_radius) ? std::max(0.0f, std::min(_radius, maxRadius)) : 0.0f;
    height = std::isfinite(_height) ? std::max(0.0f, std::min(_height, maxHeight)) : 0.0f;
    return radius != _radius || height != _height;
}

void NavMeshObstacle::addObstacle()
{
    Vec3 position;
    if (_owner)
        _owner->getNodeToWorldTransform().getTranslation(&position);
    const float pos[3] = {position.x, position.y, position.z};
    float radius = 0.0f, height = 0.0f;
    if (cylinderForTileCache(radius, height))
        log("NavMeshObstacle: radius %g and height %g out of range; the tile cache uses %g and %g", _radius, _height,
            radius, height);
    dtObstacleRef ref = 0;
    if (dtStatusSucceed(_tileCache->addObstacle(pos, radius, height, &ref)))
        _obstacleID = ref;
    else
        _obstacleID = kNoObstacle;
}

void NavMeshObstacle::addToTileCache(dtTileCache* tileCache)
{
    _tileCache = tileCache;
    _obstacleID = kNoObstacle;
    if (_tileCache)
        addObstacle();
}

void NavMeshObstacle::removeFromTileCache(dtTileCache* tileCache)
{
    if (tileCache && _obstacleID != kNoObstacle)
        tileCache->removeObstacle(_obstacleID);
    _tileCache = nullptr;
    _obstacleID = kNoObstacle;
}

void NavMeshObstacle::preUpdate(float)
{
    // The tile cache takes a bounded number of requests per update: a
    // refused add is tried again here.
    if (_tileCache && _obstacleID == kNoObstacle) {
        addObstacle();
        return;
    }
    if (_syncFlag & 1)
        syncToObstacle();
}

void NavMeshObstacle::postUpdate(float)
{
    if (_syncFlag & 2)
        syncToNode();
}

void NavMeshObstacle::syncToObstacle()
{
    const dtTileCacheObstacle* obstacle = liveObstacle();
    if (!obstacle)
        return;
    Vec3 position;
    if (_owner)
        _owner->getNodeToWorldTransform().getTranslation(&position);
    const float* pos = obstacle->cylinder.pos;
    float radius = 0.0f, height = 0.0f;
    cylinderForTileCache(radius, height);
    if (pos[0] == position.x && pos[1] == position.y && pos[2] == position.z && obstacle->cylinder.radius == radius
        && obstacle->cylinder.height == height)
        return;
    // A refused removal keeps the old obstacle; the move waits for the next
    // update.
    if (dtStatusFailed(_tileCache->removeObstacle(_obstacleID)))
        return;
    addObstacle();
}

void NavMeshObstacle::syncToNode()
{
    const dtTileCacheObstacle* obstacle = liveObstacle();
    if (!obstacle || !_owner)
        return;
    Vec3 position(obstacle->cylinder.pos[0], obstacle->cylinder.pos[1], obstacle->cylinder.pos[2]);
    if (const Node* parent = _owner->getParent())
        parent->getNodeToWorldTransform().getInversed().transformPoint(&position);
    _owner->setPosition3D(position);
    // The tile cache holds the bounded form of what the script set; the
    // component keeps the values as set unless the cache holds others.
    float radius = 0.0f, height = 0.0f;
    cylinderForTileCache(radius, height);
    if (obstacle->cylinder.radius != radius)
        _radius = obstacle->cylinder.radius;
    if (obstacle->cylinder.height != height)
        _height = obstacle->cylinder.height;
}

} // namespace veved2d
