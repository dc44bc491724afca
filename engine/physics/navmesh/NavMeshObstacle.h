#pragma once

#include "engine/scene2d/nodes/Component.h"

#include <DetourTileCache.h>

#include <string>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

// A vertical cylinder carved out of the navigation mesh of its node's
// scene. Sync flag 1 moves the obstacle to the node before the tile cache
// updates, flag 2 the node to the obstacle after it.
class NavMeshObstacle : public Component {
public:
    static constexpr dtObstacleRef kNoObstacle = static_cast<dtObstacleRef>(-1);

    static NavMeshObstacle* create(float radius, float height);
    static const std::string& getNavMeshObstacleComponentName();

    bool initWith(float radius, float height);

    void onEnter() override;
    void onExit() override;
    // Taken off a node in a scene: leaves the tile cache as on exit.
    void onRemove() override;

    float getRadius() const { return _radius; }
    float getHeight() const { return _height; }
    void setRadius(float radius) { _radius = radius; }
    void setHeight(float height) { _height = height; }
    int getSyncFlag() const { return _syncFlag; }
    void setSyncFlag(int flag) { _syncFlag = flag; }

    void syncToObstacle();
    void syncToNode();

    // Used by the navigation mesh.
    void addToTileCache(dtTileCache* tileCache);
    void removeFromTileCache(dtTileCache* tileCache);
    void preUpdate(float delta);
    void postUpdate(float delta);

    dtObstacleRef getObstacleID() const { return _obstacleID; }
    dtTileCache* getTileCache() const { return _tileCache; }

protected:
    template <class>
    friend struct binder::Construct;
    NavMeshObstacle() = default;

private:
    // The tile cache's obstacle for the id, null when it has none.
    const dtTileCacheObstacle* liveObstacle() const;
    // Adds the cylinder at the owner's world position; the id stays -1
    // when the tile cache refuses (full request queue or obstacle table).
    void addObstacle();
    // The radius and height as the tile cache takes them; true when they
    // differ from the obstacle's.
    bool cylinderForTileCache(float& radius, float& height) const;

    float _radius = 0.0f;
    float _height = 0.0f;
    int _syncFlag = 3;
    dtObstacleRef _obstacleID = kNoObstacle;
    // Plain: it points into the navigation mesh that lists this obstacle,
    // which clears it when it lets the obstacle go and when it is destroyed.
    dtTileCache* _tileCache = nullptr;
};

} // namespace veved2d
