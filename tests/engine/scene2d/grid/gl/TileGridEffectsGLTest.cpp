/*
 * Steps tile effects on a small grid and compares the tiles they leave in the mesh with flat ones;
 * no test asks for a frame. An action has to go through started() before update(t), since the
 * start puts the tiled grid on the node and the update rewrites its tiles, which tile() and
 * offTiles() then read. The random effects draw from the C library's global generator, so tests
 * about order seed it with srand just before creating or stepping an action.
 */
#include "engine/scene2d/grid/TileGridEffects.h"

#include "engine/scene2d/grid/gl/GridTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using gridtest::flatTile;
using gridtest::isZeroQuad;
using gridtest::quadNear;
using veved2d::Quad3;
using veved2d::Size;
using veved2d::TiledGrid3D;
using veved2d::Vec2;
using veved2d::Vec3;

// Off from pi by about 5e-8, which shifts a height in the wave check by about 1e-6, well within
// its tolerance of 1e-4.
constexpr double kTileTestPi = 3.1415927;

// A 4 x 3 grid of 10-point tiles: the base tile (x, y) is flatTile(x, y).
class TileGridEffectsGL : public gridtest::GridFixture {
protected:
    // Looks the grid up on every call, because a later start may put a new one on the node. It
    // needs a started tile action: without a tiled grid the cast gives null.
    Quad3 tile(int x, int y) const
    {
        return tiledGrid()->getTile(Vec2(static_cast<float>(x), static_cast<float>(y)));
    }
    // The tiles that are switched off (all zeros), as (x, y) pairs.
    std::set<std::pair<int, int>> offTiles() const
    {
        // The flat tile (0, 0) is not mistaken for one that is off, as only its bottom left corner
        // is zero.
        std::set<std::pair<int, int>> off;
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                if (isZeroQuad(tile(x, y)))
                    off.insert({x, y});
        return off;
    }
    void expectAllFlat(const char* what) const
    {
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                EXPECT_TRUE(quadNear(tile(x, y), flatTile(static_cast<float>(x), static_cast<float>(y))))
                    << what << " at (" << x << ", " << y << ")";
    }
    // Three floats for each corner, so an index with i % 3 == 2 is a z value.
    static std::vector<float> coordinates(const Quad3& q)
    {
        return {q.bl.x, q.bl.y, q.bl.z, q.br.x, q.br.y, q.br.z, q.tl.x, q.tl.y, q.tl.z, q.tr.x, q.tr.y, q.tr.z};
    }
};

TEST_F(TileGridEffectsGL, ShakyAndShatteredOffsetsAreIntegersBelowTheRange)
{
    auto* shaky = started(veved2d::ShakyTiles3D::create(1, Size(4, 3), 3, false));
    shaky->update(0.5f);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const std::vector<float> now = coordinates(tile(x, y));
            const std::vector<float> base =
                coordinates(flatTile(static_cast<float>(x), static_cast<float>(y)));
            for (size_t i = 0; i < now.size(); ++i) {
                const float d = now[i] - base[i];
                // Range 3 allows the six whole numbers from -3 to 2; the upper end is left out.
                // The positions are small whole numbers, so the subtraction is exact and can be
                // compared with floor.
                EXPECT_EQ(d, std::floor(d));
                EXPECT_GE(d, -3);
                EXPECT_LE(d, 2);
                if (i % 3 == 2) {
                    EXPECT_EQ(d, 0) << "z without shake z";
                }
            }
        }
    }

    // Range 0: nothing moves and nothing is drawn.
    for (veved2d::TiledGrid3DAction* still :
         {static_cast<veved2d::TiledGrid3DAction*>(veved2d::ShakyTiles3D::create(1, Size(4, 3), 0, true)),
          static_cast<veved2d::TiledGrid3DAction*>(veved2d::ShatteredTiles3D::create(1, Size(4, 3), 0, true))}) {
        started(still);
        // Shows that the update draws no random number: the value that follows it must be the
        // first one after seed 5, which seeding again produces.
        std::srand(5);
        still->update(0.5f);
        const int next = std::rand();
        std::srand(5);
        EXPECT_EQ(next, std::rand());
        expectAllFlat("range 0");
    }
}

TEST_F(TileGridEffectsGL, ShatteredTilesStayWhereTheFirstTickPutThem)
{
    auto* shattered = started(veved2d::ShatteredTiles3D::create(1, Size(4, 3), 20, true));
    shattered->update(0.1f);
    const std::vector<float> first = coordinates(tile(2, 1));
    // Without this guard, a shatter that moved nothing would also pass the comparison below.
    ASSERT_NE(first, coordinates(flatTile(2, 1)));
    shattered->update(0.6f);
    shattered->update(1);
    EXPECT_EQ(coordinates(tile(2, 1)), first);

    // A start on a new grid shatters that one.
    started(shattered)->update(0.1f);
    // The action has to forget on a start that it has already shattered, or the new grid would
    // stay flat.
    EXPECT_NE(coordinates(tile(2, 1)), coordinates(flatTile(2, 1)));
}

TEST_F(TileGridEffectsGL, ShuffleMovesEveryTileToAnotherTilesPlace)
{
    auto* shuffle = started(veved2d::ShuffleTiles::create(1, Size(4, 3), 7));
    float sumX = 0, sumY = 0;
    std::set<std::pair<int, int>> places;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const Size d = shuffle->getDelta(Size(static_cast<float>(x), static_cast<float>(y)));
            sumX += d.width;
            sumY += d.height;
            // Adds up where each tile lands. Twelve different places, all inside the grid, mean
            // that the offsets are a permutation; a tile with offset zero would be accepted too.
            places.insert({x + static_cast<int>(d.width), y + static_cast<int>(d.height)});
        }
    }
    // In a permutation the offsets cancel out along each axis. They are whole numbers of tiles, so
    // the float sum is exact.
    EXPECT_EQ(sumX, 0);
    EXPECT_EQ(sumY, 0);
    EXPECT_EQ(places.size(), 12u);
    for (const auto& p : places) {
        EXPECT_TRUE(p.first >= 0 && p.first < 4 && p.second >= 0 && p.second < 3);
    }

    shuffle->update(0);
    expectAllFlat("t = 0");
    // At t = 1 each tile has moved by its full offset, d tiles of 10 points, and lies exactly on
    // another flat position.
    shuffle->update(1);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const Size d = shuffle->getDelta(Size(static_cast<float>(x), static_cast<float>(y)));
            EXPECT_TRUE(quadNear(tile(x, y), flatTile(x + d.width, y + d.height)));
        }
    }
    // Half-way the offsets are truncated toward zero.
    shuffle->update(0.5f);
    const Size d = shuffle->getDelta(Size(0, 0));
    EXPECT_FLOAT_EQ(tile(0, 0).bl.x, static_cast<float>(static_cast<int>(10 * d.width * 0.5f)));

    // Before a start there is no order.
    gridtest::LogLines log;
    // This action was created but not started, so getDelta logs an error and answers zero.
    EXPECT_TRUE(veved2d::ShuffleTiles::create(1, Size(4, 3), 7)->getDelta(Size(0, 0)).equals(Size::ZERO));
    EXPECT_EQ(log.count("getDelta error"), 1);
}

// Seeded runs repeat; the all-ones seed leaves the generator as it is.
TEST_F(TileGridEffectsGL, SeedsMakeTheOrderRepeatable)
{
    const auto deltas = [this](unsigned int seed, unsigned int outsideSeed) {
        // Seeds the global generator before the action exists, so a result that changes with
        // outsideSeed shows that the action used the generator as it found it.
        std::srand(outsideSeed);
        auto* shuffle = started(veved2d::ShuffleTiles::create(1, Size(4, 3), seed));
        std::vector<float> all;
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y) {
                const Size d = shuffle->getDelta(Size(static_cast<float>(x), static_cast<float>(y)));
                all.push_back(d.width);
                all.push_back(d.height);
            }
        return all;
    };
    // A seed of its own makes the order independent of the state outside, here 1 against 99.
    EXPECT_EQ(deltas(5, 1), deltas(5, 99));
    // The all-ones seed shuffles with the generator as the caller left it.
    EXPECT_EQ(deltas(4294967295u, 3), deltas(3, 1));
    // The same call after another outside seed has to differ, which rules out a fixed order behind
    // the all-ones seed.
    EXPECT_NE(deltas(4294967295u, 3), deltas(4294967295u, 4));

    // The action is created in the argument, so the srand call on the line before each use takes
    // effect ahead of both creation and start.
    const auto offAtHalf = [this](veved2d::TurnOffTiles* turnOff) {
        started(turnOff)->update(0.5f);
        return offTiles();
    };
    std::srand(1);
    const auto seededEight = offAtHalf(veved2d::TurnOffTiles::create(1, Size(4, 3), 8));
    std::srand(8);
    const auto unseededA = offAtHalf(veved2d::TurnOffTiles::create(1, Size(4, 3), 4294967295u));
    std::srand(9);
    const auto unseededB = offAtHalf(veved2d::TurnOffTiles::create(1, Size(4, 3), 4294967295u));
    // Seeding with 8 from outside gives the same tiles as passing 8 to the action.
    EXPECT_EQ(unseededA, seededEight);
    EXPECT_NE(unseededA, unseededB);
    std::srand(1);
    // Leaving the seed out acts like passing 0, and 0 is a real seed: both runs agree although the
    // outside seeds differ.
    const auto seedZeroA = offAtHalf(veved2d::TurnOffTiles::create(1, Size(4, 3)));
    std::srand(2);
    const auto seedZeroB = offAtHalf(veved2d::TurnOffTiles::create(1, Size(4, 3), 0));
    EXPECT_EQ(seedZeroA, seedZeroB);
}

TEST_F(TileGridEffectsGL, TurnOffTilesSwitchesTilesOffByCount)
{
    auto* turnOff = started(veved2d::TurnOffTiles::create(1, Size(4, 3), 3));
    turnOff->update(0);
    expectAllFlat("t = 0");
    turnOff->update(0.5f);
    const auto half = offTiles();
    // The count is the time multiplied by the 12 tiles: 6 at 0.5 and 9 at 0.75.
    EXPECT_EQ(half.size(), 6u);
    turnOff->update(0.75f);
    const auto more = offTiles();
    EXPECT_EQ(more.size(), 9u);
    // Tiles that are off stay off as time advances, because the order is settled at the start and
    // a later time only goes further along it.
    for (const auto& p : half)
        EXPECT_EQ(more.count(p), 1u);
    turnOff->update(1);
    EXPECT_EQ(offTiles().size(), 12u);

    // Eased or scripted times out of 0..1 (a script may call update): the
    // count is held to the tiles there are; NaN is refused and keeps them.
    const struct {
        float time;
        size_t off;
    } steps[] = {{-0.1f, 0}, {-1e30f, 0}, {1.5f, 12}, {INFINITY, 12}, {-INFINITY, 0}, {std::nanf(""), 0}};
    // The order of the steps matters: NaN keeps the tiles as the step before left them, which is
    // why 0 is expected after -INFINITY.
    for (const auto& step : steps) {
        turnOff->update(step.time);
        EXPECT_EQ(offTiles().size(), step.off) << step.time;
    }
}

TEST_F(TileGridEffectsGL, ShuffleStepsOfAnyTimeStayDefined)
{
    auto* shuffle = started(veved2d::ShuffleTiles::create(1, Size(4, 3), 7));
    // Converting NaN or a float beyond the range of int to int is undefined in C++, and the
    // shuffle truncates its offsets. The positions at these times are not checked.
    for (float time : {1e30f, -1e30f, std::nanf(""), INFINITY, 0.5f})
        shuffle->update(time);
    // Positions are worked out from the base tiles on each update, so nothing of the far times
    // remains.
    shuffle->update(0);
    expectAllFlat("t = 0 after far times");
}

TEST_F(TileGridEffectsGL, FadeTestFunctionsGuardTheirDenominators)
{
    // None of these four is started: testFunc needs only the position, the time and the grid size
    // given to create.
    auto* tr = veved2d::FadeOutTRTiles::create(1, Size(4, 3));
    auto* bl = veved2d::FadeOutBLTiles::create(1, Size(4, 3));
    auto* up = veved2d::FadeOutUpTiles::create(1, Size(4, 3));
    auto* down = veved2d::FadeOutDownTiles::create(1, Size(4, 3));
    struct Case {
        veved2d::FadeOutTRTiles* action;
        Size pos;
        float t;
        double expected;
    };
    // For the 4 x 3 grid at t = 0.5, n is (2, 1.5). The first kind divides the position's sum by
    // n's, 3 / 3.5, and the second does the reverse, 3.5 / 3; the up and down kinds use the height
    // alone. The sixth power then sharpens the edge of the fade.
    const Case cases[] = {
        {tr, Size(2, 1), 0, 1},                          // n = 0
        {tr, Size(0, 0), 0.5f, 0},                       // switched off at once
        {tr, Size(2, 1), 0.5f, std::pow(3 / 3.5, 6)},    // n = (2, 1.5)
        {bl, Size(0, 0), 0.5f, 1},                       // p = 0
        {bl, Size(2, 1), 0.5f, std::pow(3.5 / 3, 6)},
        {up, Size(1, 2), 0, 1},                          // n.height = 0
        {up, Size(1, 2), 0.5f, std::pow(2 / 1.5, 6)},
        {down, Size(1, 0), 0.5f, std::pow(1.5 / 0.1, 6)}, // bottom row divides by 0.1
        {down, Size(1, 2), 0.5f, std::pow(1.5 / 2, 6)},
    };
    // The tolerance grows with the value, since results run from 0 up to 15^6 = 11,390,625; the
    // constant 1e-6 covers the expected zeros.
    for (const Case& c : cases)
        EXPECT_NEAR(c.action->testFunc(c.pos, c.t), c.expected, std::fabs(c.expected) * 1e-5 + 1e-6)
            << c.pos.width << ", " << c.pos.height << " at " << c.t;
}

TEST_F(TileGridEffectsGL, FadesShowSwitchOffAndShrinkTiles)
{
    auto* fade = started(veved2d::FadeOutTRTiles::create(1, Size(4, 3)));
    fade->update(0);
    expectAllFlat("t = 0");

    fade->update(0.5f);
    EXPECT_TRUE(isZeroQuad(tile(0, 0)));
    // (3, 2): d >= 1, whole.
    EXPECT_TRUE(quadNear(tile(3, 2), flatTile(3, 2)));
    // (2, 1): shrunk towards its centre by 5 (1 - d) a side.
    const float d = static_cast<float>(std::pow(3 / 3.5, 6));
    // d is about 0.397 and s about 3.02, so the tile keeps roughly the middle 4 of its 10 points.
    const float s = 5 * (1 - d);
    EXPECT_TRUE(quadNear(tile(2, 1), Quad3{Vec3(20 + s, 10 + s, 0), Vec3(30 - s, 10 + s, 0),
                                           Vec3(20 + s, 20 - s, 0), Vec3(30 - s, 20 - s, 0)},
                         1e-3f));

    // The vertical kinds shrink in y only.
    auto* up = started(veved2d::FadeOutUpTiles::create(1, Size(4, 3)));
    up->update(0.8f);
    // Row 1 is measured against 3 * 0.8 = 2.4, giving about 0.005. That is tiny but not zero, so
    // the tile is squeezed to a height of about 0.05 instead of being switched off.
    const float du = static_cast<float>(std::pow(1 / 2.4, 6));
    const float su = 5 * (1 - du);
    EXPECT_TRUE(quadNear(tile(3, 1), Quad3{Vec3(30, 10 + su, 0), Vec3(40, 10 + su, 0), Vec3(30, 20 - su, 0),
                                           Vec3(40, 20 - su, 0)},
                         1e-3f));
    // The bottom row measures 0 and is off.
    EXPECT_TRUE(isZeroQuad(tile(3, 0)));
}

TEST_F(TileGridEffectsGL, WavesAndJumpsMoveWholeTilesInZ)
{
    auto* waves = started(veved2d::WavesTiles3D::create(1, Size(4, 3), 2, 6));
    for (float t : {0.0f, 0.3f, 1.0f}) {
        waves->update(t);
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 3; ++y) {
                // The phase comes from the tile's bottom left corner, and the four corners share
                // the result, so tiles stay level. At t = 0 tile (3, 2) sits at 6 sin(0.5), about
                // 2.88.
                const float z = static_cast<float>(std::sin(t * kTileTestPi * 2 * 2 + (10 * x + 10 * y) * 0.01) * 6);
                const Quad3 q = tile(x, y);
                for (float cz : {q.bl.z, q.br.z, q.tl.z, q.tr.z})
                    EXPECT_NEAR(cz, z, 1e-4) << t;
            }
        }
    }

    auto* jumps = started(veved2d::JumpTiles3D::create(1, Size(4, 3), 1, 5));
    jumps->update(0.25f);
    // At a quarter of one jump the sine is 1: tiles with an even x + y rise by the amplitude 5 and
    // the others sink by 5.
    EXPECT_NEAR(tile(0, 0).tr.z, 5, 1e-4);
    EXPECT_NEAR(tile(1, 0).bl.z, -5, 1e-4);
    EXPECT_NEAR(tile(1, 1).br.z, 5, 1e-4);
    EXPECT_NEAR(tile(3, 2).tl.z, -5, 1e-4);
    // Half the rate halves the height to 2.5. The second update starts from the base tile again,
    // so it does not add to the 5 already there.
    jumps->setAmplitudeRate(0.5f);
    jumps->update(0.25f);
    EXPECT_NEAR(tile(0, 0).tr.z, 2.5, 1e-4);
}

TEST_F(TileGridEffectsGL, SplitsMoveAlternateRowsAndColumnsApart)
{
    // The window is 160 x 120 pixels.
    auto* cols = started(veved2d::SplitCols::create(1, 3));
    // The action chooses the grid size, one tile for each column. It is asserted because reads
    // outside a grid return zeros and would make the checks below misleading.
    ASSERT_TRUE(tiledGrid()->getGridSize().equals(Size(3, 1)));
    cols->update(1);
    // The columns are 40 / 3, about 13.3 points wide, so flatTile does not fit here.
    const float colWidth = kRectWidth / 3;
    for (int i = 0; i < 3; ++i) {
        // At t = 1 a column has moved by the full window height of 120, the odd one up and the
        // even ones down, which takes it wholly outside the window.
        const float dy = i == 1 ? 120.0f : -120.0f;
        const Quad3 q = tiledGrid()->getTile(Vec2(static_cast<float>(i), 0));
        EXPECT_NEAR(q.bl.y, dy, 1e-3) << i;
        EXPECT_NEAR(q.tr.y, kRectHeight + dy, 1e-3) << i;
        EXPECT_NEAR(q.bl.x, i * colWidth, 1e-3) << i;
    }

    // Starting this action replaces the 3 x 1 grid of the columns with one of 1 x 3.
    auto* rows = started(veved2d::SplitRows::create(1, 3));
    ASSERT_TRUE(tiledGrid()->getGridSize().equals(Size(1, 3)));
    rows->update(0.5f);
    for (int j = 0; j < 3; ++j) {
        // Half-way in time means half the window's width: 160 * 0.5 = 80.
        const float dx = j == 1 ? 80.0f : -80.0f;
        const Quad3 q = tiledGrid()->getTile(Vec2(0, static_cast<float>(j)));
        EXPECT_NEAR(q.bl.x, dx, 1e-3) << j;
        EXPECT_NEAR(q.br.x, kRectWidth + dx, 1e-3) << j;
    }
}

} // namespace
