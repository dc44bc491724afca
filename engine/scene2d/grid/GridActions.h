#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/grid/GridBase.h"

namespace veved2d {

class NodeGrid;

// Deforms the grid of a node grid. The start installs a new active grid of
// the action's kind and size, or keeps the present one when its reuse count
// is positive. On any other target it logs once and changes nothing; the
// ticks touch only a grid of their kind and size.
class GridAction : public ActionInterval {
public:
    bool initWithDuration(float duration, const Size& gridSize);

    // A new autoreleased grid for the grid node; none here.
    virtual GridBase* getGrid();

    // The action played backwards over a copy.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    GridAction() = default;

    // True for a grid of the kind and size the ticks work on.
    virtual bool fitsGrid(const GridBase* grid) const;
    bool sameGridSize(const GridBase* grid) const;
    // The grid node's rectangle; the zero one before a start.
    Rect nodeGridRect() const;
    // A fresh draw rand() mod (2 range) - range; 0 without a draw for range 0.
    static float randomOffset(int range);

    Size _gridSize;
    WeakRef<NodeGrid> _gridNodeTarget;
};

// Works on the shared vertices of a Grid3D.
class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    // Zeros, and no write, with a log line when the grid node has no vertex
    // grid or the position lies outside it.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getBaseVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);
    // The zero rectangle without a grid.
    Rect getGridRect() const;

protected:
    Grid3DAction() = default;

    bool fitsGrid(const GridBase* grid) const override;
    // The grid node's grid when the ticks may deform it, else null.
    Grid3D* targetGrid() const;
    // The grid node's grid when it is a Grid3D, else null after a log line.
    Grid3D* accessorGrid(const char* caller) const;
};

// Works on the tiles of a TiledGrid3D.
class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    Quad3 getTile(const Vec2& position) const;
    Quad3 getBaseTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& coords);

protected:
    TiledGrid3DAction() = default;

    bool fitsGrid(const GridBase* grid) const override;
    TiledGrid3D* targetGrid() const;
    TiledGrid3D* accessorGrid(const char* caller) const;
};

// An effect whose strength is its amplitude times its amplitude rate; the
// rate lets another action scale it and starts at 1.
template <class Base>
class AmplitudeGridAction : public Base {
public:
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

protected:
    bool initWithAmplitude(float duration, const Size& gridSize, float amplitude)
    {
        if (!GridAction::initWithDuration(duration, gridSize))
            return false;
        _amplitude = amplitude;
        _amplitudeRate = 1.0f;
        return true;
    }

    float _amplitude = 0.0f;
    float _amplitudeRate = 0.0f;
};

// An effect that moves coordinates by random integers from -range to
// range - 1, z only when asked; range 0 moves nothing and draws no number.
template <class Base>
class RandomRangeGridAction : public Base {
public:
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
    {
        if (!GridAction::initWithDuration(duration, gridSize))
            return false;
        _randrange = range;
        _shakeZ = shakeZ;
        return true;
    }

protected:
    float nextOffset() const { return GridAction::randomOffset(_randrange); }

    int _randrange = 0;
    bool _shakeZ = false;
};

// Switches the grid node's grid off; it stays installed.
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();

    void startWithTarget(Node* target) override;
    StopGrid* clone() const override;
    StopGrid* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    StopGrid() = default;

    WeakRef<NodeGrid> _gridNodeTarget;
};

// Raises the reuse count of an active grid by its times.
class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    bool initWithTimes(int times);

    void startWithTarget(Node* target) override;
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ReuseGrid() = default;

    WeakRef<NodeGrid> _gridNodeTarget;
    int _times = 0;
};

} // namespace veved2d
