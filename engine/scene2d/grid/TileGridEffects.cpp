/*
 * Animates the tiles of a tiled grid: shaking, shuffling, fading, switching off, waving, jumping
 * and splitting them as an action's time advances. The create functions store the parameters
 * through initWithDuration, startWithTarget prepares what depends on the grid or the window, and
 * update turns a time into new tile corners. Corners are worked out from the grid's base tiles,
 * not from the last result, so changes do not add up between updates. The shuffled effects need
 * startWithTarget before update, since it builds their tile order from the C library's shared
 * random generator.
 */
#include "engine/scene2d/grid/TileGridEffects.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace veved2d {

namespace {

constexpr float kTilePi = 3.1415927f;
// The value -1 takes as a 32-bit unsigned int. As a seed it means that the generator is left in
// whatever state it is in.
constexpr unsigned int kUnseeded = 4294967295u;

float tileSin(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

// Calls change(x, y, tile) for every tile of the grid, x outer, with the
// base tile, and writes the result.
template <class Change>
void eachTile(TiledGrid3D* grid, Change change)
{
    // The bounds come from the grid itself, not from the action's own size. Callers with per-tile
    // records rely on the visiting order, y running fastest.
    const int columns = static_cast<int>(grid->getGridSize().width);
    const int rows = static_cast<int>(grid->getGridSize().height);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            Quad3 tile = grid->getBaseTile(position);
            change(x, y, tile);
            grid->setTile(position, tile);
        }
    }
}

// Every x, then every y, then (when asked) every z gets its own offset.
template <class Offset>
void shakeTile(Quad3& tile, bool shakeZ, Offset offset)
{
    // The offset function is called 8 times per tile, or 12 with shakeZ. As the calls may draw
    // random numbers, changing the order of these loops changes the picture a given seed produces.
    Vec3* corners[4] = {&tile.bl, &tile.br, &tile.tl, &tile.tr};
    for (Vec3* c : corners)
        c->x += offset();
    for (Vec3* c : corners)
        c->y += offset();
    if (shakeZ) {
        for (Vec3* c : corners)
            c->z += offset();
    }
}

void seedUnlessAllOnes(unsigned int seed)
{
    // std::srand reseeds the generator for the whole program, so other users of std::rand are
    // affected too. The same seed gives the same tile order again for the same grid size.
    if (seed != kUnseeded)
        std::srand(seed);
}

// 0 .. count - 1 in the shared generator's shuffled order.
void shuffledTileOrder(std::vector<unsigned int>& order, unsigned int count)
{
    order.resize(count);
    for (unsigned int i = 0; i < count; ++i)
        order[i] = i;
    // A Fisher-Yates shuffle from the back: entry i swaps with one at 0..i, so the list stays a
    // permutation and no tile is lost or doubled. The test comes before the decrement, so i runs
    // from count - 1 down to 0 and a count of 0 skips the loop instead of wrapping round.
    for (unsigned int i = count; i-- > 0;) {
        const unsigned int j = static_cast<unsigned int>(std::rand()) % (i + 1);
        std::swap(order[i], order[j]);
    }
}

// Moves all four corners by the same amount, so the tile keeps its shape and size.
void addToCorners(Quad3& tile, float dx, float dy, float dz)
{
    for (Vec3* c : {&tile.bl, &tile.br, &tile.tl, &tile.tr}) {
        c->x += dx;
        c->y += dy;
        c->z += dz;
    }
}

} // namespace

// ShakyTiles3D

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    return initAutoreleased(new ShakyTiles3D(),
                            [&](ShakyTiles3D* a) { return a->initWithDuration(duration, gridSize, range, shakeZ); });
}

// The time is ignored: each update draws fresh offsets around the base tiles, which makes the
// tiles jitter in place instead of drifting away.
void ShakyTiles3D::update(float)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    eachTile(grid, [&](int, int, Quad3& tile) {
        shakeTile(tile, _shakeZ, [&] { return nextOffset(); });
    });
}

ShakyTiles3D* ShakyTiles3D::clone() const
{
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

// ShatteredTiles3D

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ)
{
    return initAutoreleased(new ShatteredTiles3D(), [&](ShatteredTiles3D* a) {
        return a->initWithDuration(duration, gridSize, range, shatterZ);
    });
}

void ShatteredTiles3D::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    // The start may have installed a whole grid: it is shattered again.
    _once = false;
}

void ShatteredTiles3D::update(float)
{
    if (_once)
        return;
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    eachTile(grid, [&](int, int, Quad3& tile) {
        shakeTile(tile, _shakeZ, [&] { return nextOffset(); });
    });
    // Set only after a grid was found and shattered, so an update that comes without a grid does
    // not use up the single run.
    _once = true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const
{
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

// ShuffleTiles

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    return initAutoreleased(new ShuffleTiles(),
                            [&](ShuffleTiles* a) { return a->initWithDuration(duration, gridSize, seed); });
}

// Both lists are emptied because they belong to the old grid size. If an earlier start left a
// nonzero _tilesCount, update sees the mismatch and does nothing until startWithTarget fills the
// lists again.
bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    _tilesOrder.clear();
    _tiles.clear();
    return true;
}

// Gives the way from a tile to its shuffled place, in whole tiles. The position becomes an index,
// x * height + y, and the order entry found there is split back into column and row. With a height
// of 3, position (1, 2) is index 5; if entry 5 holds 7, the destination is (7 / 3, 7 % 3) = (2, 1)
// and the delta is (1, -1).
Size ShuffleTiles::getDelta(const Size& pos) const
{
    const auto height = static_cast<unsigned int>(static_cast<int>(_gridSize.height));
    const double index = static_cast<double>(pos.width) * _gridSize.height + pos.height;
    // Written as a negated comparison so that a NaN index is refused as well. The height test
    // guards the division and the remainder below.
    if (height == 0 || !(index >= 0) || index >= static_cast<double>(_tilesOrder.size())) {
        log("ShuffleTiles::getDelta error: no tile at (%g, %g)", static_cast<double>(pos.width),
            static_cast<double>(pos.height));
        return Size::ZERO;
    }
    const unsigned int v = _tilesOrder[static_cast<size_t>(index)];
    return Size(static_cast<float>(static_cast<int>(static_cast<float>(v / height) - pos.width)),
                static_cast<float>(static_cast<int>(static_cast<float>(v % height) - pos.height)));
}

void ShuffleTiles::startWithTarget(Node* target)
{
    // The base start comes first, as it may install the grid that targetGrid looks for below. The
    // order must then be shuffled before the records are made, because getDelta reads it.
    TiledGrid3DAction::startWithTarget(target);
    seedUnlessAllOnes(_seed);
    _tiles.clear();
    // Without a grid to move there is nothing to shuffle (and the action's
    // size is only known to be sane once a grid of that size exists).
    _tilesCount = targetGrid() ? static_cast<unsigned int>(_gridSize.width * _gridSize.height) : 0;
    shuffledTileOrder(_tilesOrder, _tilesCount);

    _tiles.reserve(_tilesCount);
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // Records are added with x outer and y inner, the order in which eachTile visits, so update
    // can match them to tiles with a plain counter.
    for (int x = 0; x < columns && _tilesCount; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            _tiles.push_back(Tile{position, position, getDelta(Size(position.x, position.y))});
        }
    }
}

void ShuffleTiles::update(float time)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid || _tiles.size() != _tilesCount)
        return;
    // A script may step the action with any number: NaN and infinities are
    // refused, offsets past the int range held at its ends.
    if (!std::isfinite(time)) {
        log("ShuffleTiles::update: time %g refused", static_cast<double>(time));
        return;
    }
    const Vec2 step = grid->getStep();
    size_t i = 0;
    eachTile(grid, [&](int, int, Quad3& tile) {
        Tile& record = _tiles[i++];
        // The offset in tiles: zero at time 0, the whole delta at time 1. Multiplied by the grid
        // step it becomes a distance: a delta of 2 tiles at time 0.25 is 0.5 tile, or 16 with a
        // step of 32.
        record.position = Vec2(record.delta.width * time, record.delta.height * time);
        // whole pixels, held to int's range
        addToCorners(
            tile, static_cast<float>(checked::clamp<int>(step.x * record.position.x, INT_MIN, INT_MAX).value_or(0)),
            static_cast<float>(checked::clamp<int>(step.y * record.position.y, INT_MIN, INT_MAX).value_or(0)), 0.0f);
    });
}

ShuffleTiles* ShuffleTiles::clone() const
{
    return create(_duration, _gridSize, _seed);
}

// FadeOutTRTiles and its kinds

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize)
{
    return initAutoreleased(new FadeOutTRTiles(),
                            [&](FadeOutTRTiles* a) { return a->initWithDuration(duration, gridSize); });
}

// Returns how much of a tile is left: 0 is gone, 1 or more is whole. The fade starts at tile (0,
// 0) and spreads towards larger x + y. On a 10 x 10 grid at time 0.5 the divisor is 5 + 5 = 10, so
// tile (3, 2) gives 0.5 to the sixth power, about 0.016, while tile (6, 6) gives more than 1 and
// is untouched. At time 0 the divisor is zero, and the early return keeps every tile whole.
float FadeOutTRTiles::testFunc(const Size& pos, float time)
{
    const Size n = _gridSize * time;
    if (n.width + n.height == 0.0f)
        return 1.0f;
    return std::pow((pos.width + pos.height) / (n.width + n.height), 6.0f);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos)
{
    setTile(pos, getBaseTile(pos));
}

void FadeOutTRTiles::turnOffTile(const Vec2& pos)
{
    // Four identical corners leave the tile without area, so nothing of it is drawn.
    setTile(pos, Quad3());
}

// Shrinks the tile about its centre to the fraction given by distance. Each side moves in by half
// a step times (1 - distance): with a step of 20 and a distance of 0.25 that is 7.5 from both
// sides, leaving a width of 5. Expects a distance between 0 and 1; update sends other values
// elsewhere.
void FadeOutTRTiles::transformTile(const Vec2& pos, float distance)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    Quad3 coords = grid->getBaseTile(pos);
    const Vec2 step = grid->getStep();
    const float dx = (step.x / 2) * (1.0f - distance);
    const float dy = (step.y / 2) * (1.0f - distance);
    coords.bl.x += dx;
    coords.bl.y += dy;
    coords.br.x -= dx;
    coords.br.y += dy;
    coords.tl.x += dx;
    coords.tl.y -= dy;
    coords.tr.x -= dx;
    coords.tr.y -= dy;
    grid->setTile(pos, coords);
}

void FadeOutTRTiles::update(float time)
{
    if (!targetGrid())
        return;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Vec2 pos(static_cast<float>(x), static_cast<float>(y));
            // testFunc decides when a tile fades and transformTile how it shrinks, so a new kind
            // of fade can reuse this loop. Every tile is rewritten on each update, so stepping
            // back in time restores tiles. A NaN distance fails both comparisons and leaves the
            // tile whole.
            const float distance = testFunc(Size(pos.x, pos.y), time);
            if (distance == 0.0f)
                turnOffTile(pos);
            else if (distance < 1.0f)
                transformTile(pos, distance);
            else
                turnOnTile(pos);
        }
    }
}

FadeOutTRTiles* FadeOutTRTiles::clone() const
{
    return create(_duration, _gridSize);
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize)
{
    return initAutoreleased(new FadeOutBLTiles(),
                            [&](FadeOutBLTiles* a) { return a->initWithDuration(duration, gridSize); });
}

// The ratio is upside down compared with FadeOutTRTiles, so the fade starts at the largest x + y.
// On a 10 x 10 grid at time 0.5, tile (9, 9) gives (10 / 18) to the sixth power, about 0.03, while
// tile (3, 2) gives 64 and stays whole. Tile (0, 0) returns early because its sum would be a zero
// divisor.
float FadeOutBLTiles::testFunc(const Size& pos, float time)
{
    const Size n = _gridSize * (1.0f - time);
    if (pos.width + pos.height == 0.0f)
        return 1.0f;
    return std::pow((n.width + n.height) / (pos.width + pos.height), 6.0f);
}

FadeOutBLTiles* FadeOutBLTiles::clone() const
{
    return create(_duration, _gridSize);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize)
{
    return initAutoreleased(new FadeOutUpTiles(),
                            [&](FadeOutUpTiles* a) { return a->initWithDuration(duration, gridSize); });
}

// Only the row counts, so a whole row fades together, lower rows first. Row 0 gives 0 as soon as
// the time is above zero; at time 0 the early return avoids dividing by zero.
float FadeOutUpTiles::testFunc(const Size& pos, float time)
{
    const Size n = _gridSize * time;
    if (n.height == 0.0f)
        return 1.0f;
    return std::pow(pos.height / n.height, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    Quad3 coords = grid->getBaseTile(pos);
    // Only the y coordinates move: the tile keeps its full width and closes like a blind onto its
    // horizontal middle line.
    const float dy = (grid->getStep().y / 2) * (1.0f - distance);
    coords.bl.y += dy;
    coords.br.y += dy;
    coords.tl.y -= dy;
    coords.tr.y -= dy;
    grid->setTile(pos, coords);
}

FadeOutUpTiles* FadeOutUpTiles::clone() const
{
    return create(_duration, _gridSize);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize)
{
    return initAutoreleased(new FadeOutDownTiles(),
                            [&](FadeOutDownTiles* a) { return a->initWithDuration(duration, gridSize); });
}

float FadeOutDownTiles::testFunc(const Size& pos, float time)
{
    const Size n = _gridSize * (1.0f - time);
    // Row 0 divides by 0.1 in place of zero. With 10 rows, row 5 starts to shrink after time 0.5,
    // when the remaining height drops below 5, and row 0 only after about 0.99, when it drops
    // below 0.1.
    return std::pow(n.height / (pos.height > 0.0f ? pos.height : 0.1f), 6.0f);
}

FadeOutDownTiles* FadeOutDownTiles::clone() const
{
    return create(_duration, _gridSize);
}

// TurnOffTiles

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize)
{
    // Seed 0 is a real seed, not the value that skips seeding, so this form reseeds the generator
    // at each start.
    return create(duration, gridSize, 0);
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed)
{
    return initAutoreleased(new TurnOffTiles(),
                            [&](TurnOffTiles* a) { return a->initWithDuration(duration, gridSize, seed); });
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    _tilesOrder.clear();
    return true;
}

void TurnOffTiles::turnOnTile(const Vec2& pos)
{
    setTile(pos, getBaseTile(pos));
}

void TurnOffTiles::turnOffTile(const Vec2& pos)
{
    setTile(pos, Quad3());
}

void TurnOffTiles::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    seedUnlessAllOnes(_seed);
    _tilesCount = targetGrid() ? static_cast<unsigned int>(_gridSize.height * _gridSize.width) : 0;
    shuffledTileOrder(_tilesOrder, _tilesCount);
}

void TurnOffTiles::update(float time)
{
    if (!targetGrid() || _tilesOrder.size() != _tilesCount)
        return;
    const auto height = static_cast<unsigned int>(_gridSize.height);
    // Eased or scripted times leave 0..1: the count turned off is kept to
    // the tiles there are; NaN turns nothing.
    const std::optional<unsigned int> off = checked::clamp<unsigned int>(static_cast<float>(_tilesCount) * time, 0u, _tilesCount);
    if (!off) {
        log("TurnOffTiles::update: time %g refused", static_cast<double>(time));
        return;
    }
    // The first l entries of the shuffled order are off and the rest are on: with 12 tiles at time
    // 0.5 that is 6 of each. As the order stays fixed during a run, a growing time only adds tiles
    // to those already off.
    const unsigned int l = *off;
    for (unsigned int i = 0; i < _tilesCount; ++i) {
        const unsigned int v = _tilesOrder[i];
        // Splits the entry back into a position: with a height of 3, entry 7 is column 2, row 1.
        const Vec2 pos(static_cast<float>(static_cast<unsigned int>(static_cast<float>(v) / _gridSize.height)),
                       static_cast<float>(v % height));
        if (i < l)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

TurnOffTiles* TurnOffTiles::clone() const
{
    return create(_duration, _gridSize, _seed);
}

// WavesTiles3D

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    return initAutoreleased(new WavesTiles3D(), [&](WavesTiles3D* a) {
        return a->initWithDuration(duration, gridSize, waves, amplitude);
    });
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _waves = waves;
    return true;
}

void WavesTiles3D::update(float time)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    // Over times 0 to 1 the phase runs through _waves full sine periods, so the motion ends where
    // it began.
    const float phase = time * kTilePi * static_cast<float>(_waves) * 2.0f;
    eachTile(grid, [&](int, int, Quad3& tile) {
        // The phase shift comes from the bottom-left corner of the base tile, one radian per 100
        // units of x + y. All four corners get this one height, so each tile stays flat and steps
        // up or down against its neighbours.
        const float z = tileSin(phase + (tile.bl.x + tile.bl.y) * 0.01f) * _amplitude * _amplitudeRate;
        tile.bl.z = z;
        tile.br.z = z;
        tile.tl.z = z;
        tile.tr.z = z;
    });
}

WavesTiles3D* WavesTiles3D::clone() const
{
    // The amplitude rate is not handed on; the copy gets only the amplitude.
    return create(_duration, _gridSize, _waves, _amplitude);
}

// JumpTiles3D

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude)
{
    return initAutoreleased(new JumpTiles3D(), [&](JumpTiles3D* a) {
        return a->initWithDuration(duration, gridSize, numberOfJumps, amplitude);
    });
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps,
                                   float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _jumps = numberOfJumps;
    return true;
}

void JumpTiles3D::update(float time)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    const float jumps = static_cast<float>(_jumps);
    const float sinz = tileSin(time * kTilePi * jumps * 2.0f) * _amplitude * _amplitudeRate;
    // Half a period away from sinz, so neighbouring tiles move in opposite directions like a
    // chequerboard. With one jump at time 0.25 and a rate of 1, tiles with an even x + y are
    // raised by the amplitude and the others lowered by it.
    const float sinz2 = tileSin(kTilePi * (time * jumps * 2.0f + 1.0f)) * _amplitude * _amplitudeRate;
    eachTile(grid, [&](int x, int y, Quad3& tile) {
        addToCorners(tile, 0.0f, 0.0f, (x + y) % 2 == 0 ? sinz : sinz2);
    });
}

JumpTiles3D* JumpTiles3D::clone() const
{
    return create(_duration, _gridSize, _jumps, _amplitude);
}

// SplitRows, SplitCols

SplitRows* SplitRows::create(float duration, unsigned int rows)
{
    return initAutoreleased(new SplitRows(), [&](SplitRows* a) { return a->initWithDuration(duration, rows); });
}

bool SplitRows::initWithDuration(float duration, unsigned int rows)
{
    _rows = rows;
    // A grid one column wide makes tile (0, j) a complete row.
    return GridAction::initWithDuration(duration, Size(1.0f, static_cast<float>(rows)));
}

void SplitRows::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    // Read once per start: a window resized during the run does not change the distance until the
    // next start.
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    for (unsigned int j = 0; j < _rows; ++j) {
        const Vec2 pos(0.0f, static_cast<float>(j));
        Quad3 coords = grid->getBaseTile(pos);
        // Even rows slide towards negative x and odd rows towards positive x, by a full window
        // width at time 1. With a width of 960 at time 0.25, row 0 is shifted by -240 and row 1 by
        // 240.
        const float direction = (j % 2 == 0) ? -1.0f : 1.0f;
        addToCorners(coords, direction * _winSize.width * time, 0.0f, 0.0f);
        grid->setTile(pos, coords);
    }
}

SplitRows* SplitRows::clone() const
{
    return create(_duration, _rows);
}

SplitCols* SplitCols::create(float duration, unsigned int cols)
{
    return initAutoreleased(new SplitCols(), [&](SplitCols* a) { return a->initWithDuration(duration, cols); });
}

bool SplitCols::initWithDuration(float duration, unsigned int cols)
{
    _cols = cols;
    // One row high, so that tile (i, 0) is a complete column.
    return GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1.0f));
}

void SplitCols::startWithTarget(Node* target)
{
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time)
{
    TiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    for (unsigned int i = 0; i < _cols; ++i) {
        const Vec2 pos(static_cast<float>(i), 0.0f);
        Quad3 coords = grid->getBaseTile(pos);
        // Even columns move towards negative y and odd ones towards positive y, reaching a full
        // window height at time 1.
        const float direction = (i % 2 == 0) ? -1.0f : 1.0f;
        addToCorners(coords, 0.0f, direction * _winSize.height * time, 0.0f);
        grid->setTile(pos, coords);
    }
}

SplitCols* SplitCols::clone() const
{
    return create(_duration, _cols);
}

} // namespace veved2d
