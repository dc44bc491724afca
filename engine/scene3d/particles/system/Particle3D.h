#pragma once

#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace veved2d {

// One particle of a 3D particle system.
class Particle3D {
public:
    Particle3D() = default;
    virtual ~Particle3D() = default;

    Vec3 position;
    Quaternion orientation;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 lb_uv{0.0f, 0.0f};
    Vec2 rt_uv{1.0f, 1.0f};
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;
    std::unordered_map<std::string, int32_t> userValues;
};

// Recycles the records of a system: live ones in the active list, the others
// in the free list. Owns every record of both lists once removeAllDatas runs.
class ParticlePool {
public:
    using PoolList = std::list<Particle3D*>;

    ParticlePool() = default;
    // Copies both lists of pointers; the copy's walk starts anew.
    ParticlePool(const ParticlePool& other) : _active(other._active), _free(other._free) {}
    ParticlePool& operator=(const ParticlePool& other);

    void addData(Particle3D* data) { _free.push_back(data); }
    // The first free record moved to the end of the active list; null when
    // none is free.
    Particle3D* createData();

    // The cursor walk over the active list. Records appended while walking
    // (emission during the walk) are reached.
    Particle3D* getFirst();
    Particle3D* getNext();
    // Frees the record at the cursor; the next getNext returns the one that
    // followed it.
    void lockLatestData();
    void lockAllDatas();
    // Deletes every record.
    void removeAllDatas();

    bool empty() const { return _active.empty(); }
    size_t getActiveCount() const { return _active.size(); }
    size_t getFreeCount() const { return _free.size(); }
    const PoolList& getActiveDataList() const { return _active; }
    const PoolList& getUnActiveDataList() const { return _free; }

private:
    enum class Cursor { AtEnd, BeforeFirst, At };

    PoolList _active;
    PoolList _free;
    PoolList::iterator _cursor = _active.end();
    Cursor _cursorState = Cursor::AtEnd;
};

} // namespace veved2d
