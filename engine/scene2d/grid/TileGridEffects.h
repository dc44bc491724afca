#pragma once

#include "engine/scene2d/grid/GridActions.h"

#include <vector>

namespace veved2d {

// The effects that move the tiles of a TiledGrid3D. Every tick starts again
// from the base tiles. The random ones draw from the C library's shared
// generator; the shuffling ones seed it at their start unless their seed is
// 4294967295.

// Random integer offsets of every corner (none for range 0), each tick anew.
class ShakyTiles3D : public RandomRangeGridAction<TiledGrid3DAction> {
public:
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    void update(float time) override;
    ShakyTiles3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ShakyTiles3D() = default;

};

// Shakes the tiles on the first tick after a start and leaves them there.
class ShatteredTiles3D : public RandomRangeGridAction<TiledGrid3DAction> {
public:
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    ShatteredTiles3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ShatteredTiles3D() = default;

    bool _once = false;
};

// Moves every tile towards the place of another one.
class ShuffleTiles : public TiledGrid3DAction {
public:
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);

    // The displacement in tiles of the tile at a position to its shuffled
    // place; zero with a log line before the start or outside the grid.
    Size getDelta(const Size& pos) const;

    void startWithTarget(Node* target) override;
    void update(float time) override;
    ShuffleTiles* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ShuffleTiles() = default;

    struct Tile {
        Vec2 position;
        Vec2 startPosition;
        Size delta;
    };

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
    std::vector<Tile> _tiles;
};

// Fades the tiles out from the bottom left towards the top right.
class FadeOutTRTiles : public TiledGrid3DAction {
public:
    static FadeOutTRTiles* create(float duration, const Size& gridSize);

    // 1 shows the tile whole, 0 switches it off, in between it shrinks.
    virtual float testFunc(const Size& pos, float time);
    virtual void transformTile(const Vec2& pos, float distance);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

    void update(float time) override;
    FadeOutTRTiles* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeOutTRTiles() = default;
};

// From the top right towards the bottom left.
class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    FadeOutBLTiles* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeOutBLTiles() = default;
};

// Row by row from the bottom up, shrinking vertically.
class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    void transformTile(const Vec2& pos, float distance) override;
    FadeOutUpTiles* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeOutUpTiles() = default;
};

// Row by row from the top down.
class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    FadeOutDownTiles* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeOutDownTiles() = default;
};

// Switches the tiles off one by one in a random order.
class TurnOffTiles : public TiledGrid3DAction {
public:
    // Seed 0.
    static TurnOffTiles* create(float duration, const Size& gridSize);
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);

    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    TurnOffTiles* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    TurnOffTiles() = default;

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
};

// Waves the tiles in z.
class WavesTiles3D : public AmplitudeGridAction<TiledGrid3DAction> {
public:
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);


    void update(float time) override;
    WavesTiles3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    WavesTiles3D() = default;

    unsigned int _waves = 0;
};

// Neighbouring tiles jump in z in opposite phase.
class JumpTiles3D : public AmplitudeGridAction<TiledGrid3DAction> {
public:
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);


    void update(float time) override;
    JumpTiles3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    JumpTiles3D() = default;

    unsigned int _jumps = 0;
};

// Rows slide out sideways, odd ones right, even ones left.
class SplitRows : public TiledGrid3DAction {
public:
    static SplitRows* create(float duration, unsigned int rows);
    bool initWithDuration(float duration, unsigned int rows);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    SplitRows* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    SplitRows() = default;

    unsigned int _rows = 0;
    Size _winSize;
};

// Columns slide out, odd ones up, even ones down.
class SplitCols : public TiledGrid3DAction {
public:
    static SplitCols* create(float duration, unsigned int cols);
    bool initWithDuration(float duration, unsigned int cols);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    SplitCols* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    SplitCols() = default;

    unsigned int _cols = 0;
    Size _winSize;
};

} // namespace veved2d
