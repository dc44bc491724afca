/*
 * Builds vertex grids and tile grids over known rectangles and checks what the mesh holds: texture
 * size, step, positions, indices and texture coordinates, then what the accessors, reuse,
 * activation and blitting do with it. Most tests read the mesh back through its getters, while the
 * blit and activation tests read the renderer's counters, the director's matrix stack or GL
 * itself. Failures reported by the grid code are counted through LogLines; its lines sit in one
 * static store that each new instance empties, so a count covers only what was logged since then.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/grid/GridBase.h"

#include "engine/scene2d/grid/gl/GridTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using gridtest::LogLines;
using veved2d::Grid3D;
using veved2d::Rect;
using veved2d::Size;
using veved2d::TiledGrid3D;
using veved2d::Vec2;
using veved2d::Vec3;

class GridMeshGL : public testsupport::GLTestFixture {};

bool sameMatrix(const veved2d::Mat4& a, const veved2d::Mat4& b)
{
    // Compares the floats exactly, with no tolerance, so a projection passes only if it is applied
    // again with identical values.
    return std::equal(a.m, a.m + 16, b.m);
}

// The window is 160 x 120; the content scale factor makes it as many pixels
// as each case needs.
TEST_F(GridMeshGL, ScreenTextureIsTheWindowRoundedUpToPowersOfTwo)
{
    struct Case {
        float scale;
        float textureWidth;
        float textureHeight;
    };
    // 160 * 6.40625 is 1025, one pixel past 1024, so the width jumps to 2048, while 768.75 still
    // fits in 1024. That scale is 6 + 13/32, which a float holds exactly, so the extra pixel does
    // not depend on rounding.
    const Case cases[] = {
        {1.0f, 256, 128},       // 160 x 120
        {6.0f, 1024, 1024},     // 960 x 720
        {6.4f, 1024, 1024},     // 1024 x 768: a power of two stays
        {6.40625f, 2048, 1024}, // 1025 x 768.75
    };
    for (const Case& c : cases) {
        director->setContentScaleFactor(c.scale);
        Grid3D* grid = Grid3D::create(Size(4, 2));
        ASSERT_NE(grid, nullptr) << c.scale;
        // The empty rectangle covers the whole texture, in points.
        EXPECT_FLOAT_EQ(grid->getGridRect().size.width, c.textureWidth / c.scale) << c.scale;
        EXPECT_FLOAT_EQ(grid->getGridRect().size.height, c.textureHeight / c.scale) << c.scale;
        // The step is the rectangle divided by the cell counts: at scale 1 it is 256 / 4 = 64 by
        // 128 / 2 = 64 points.
        EXPECT_FLOAT_EQ(grid->getStep().x, c.textureWidth / c.scale / 4) << c.scale;
        EXPECT_FLOAT_EQ(grid->getStep().y, c.textureHeight / c.scale / 2) << c.scale;
        EXPECT_FALSE(grid->isActive());
        EXPECT_EQ(grid->getReuseGrid(), 0);
    }
}

TEST_F(GridMeshGL, RectanglesWithinEpsilonOfZeroCoverTheWholeTexture)
{
    const float eps = std::numeric_limits<float>::epsilon();
    // Each value is at most one epsilon from zero, on either side, and so counts as zero. The
    // rectangle is then replaced by the texture's 256 x 128.
    Grid3D* almostZero = Grid3D::create(Size(2, 2), Rect(eps, -eps, eps * 0.5f, 0));
    ASSERT_NE(almostZero, nullptr);
    EXPECT_TRUE(almostZero->getGridRect().equals(Rect(0, 0, 256, 128)));

    // 1e-5 is about 84 epsilons, so this rectangle counts as given even though its height is zero.
    // The mesh is still made, with a vertical step of 0 / 2 = 0.
    TiledGrid3D* given = TiledGrid3D::create(Size(2, 2), Rect(0, 0, 1e-5f, 0));
    ASSERT_NE(given, nullptr);
    EXPECT_FLOAT_EQ(given->getGridRect().size.width, 1e-5f);
    EXPECT_FLOAT_EQ(given->getStep().y, 0.0f);
}

TEST_F(GridMeshGL, VertexGridLayout)
{
    Grid3D* grid = Grid3D::create(Size(4, 3), Rect(5, 0, 40, 30));
    ASSERT_NE(grid, nullptr);
    // 5 x 4 vertices, 12 cells.
    EXPECT_EQ(grid->getTextureCoordinates().size(), 20u * 2);
    EXPECT_EQ(grid->getIndices().size(), 12u * 6);

    // Cell (1, 2) is cell number 2 * 4 + 1; its corners a, b, c, d are the
    // vertices 6, 10, 11, 7.
    const std::vector<uint16_t> cell(grid->getIndices().begin() + 9 * 6, grid->getIndices().begin() + 10 * 6);
    // Cells are numbered along rows (y * 4 + x) but vertices up columns (x * 4 + y): 6 is (1, 2),
    // 10 is (2, 2), 11 is (2, 3) and 7 is (1, 3). The two triangles are a b d and b c d, sharing
    // the diagonal b d.
    EXPECT_EQ(cell, (std::vector<uint16_t>{6, 10, 7, 10, 11, 7}));

    // The vertex at (2, 1), element 2 * 4 + 1, offset by the rectangle.
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(2, 1)), Vec3(25, 10, 0)));
    EXPECT_TRUE(gridtest::vec3Near(grid->getBaseVertex(Vec2(4, 3)), Vec3(45, 30, 0)));
    // Each vertex has two floats, so vertex 9 starts at float 18. Coordinates are the position
    // over the texture size, not over the rectangle, which is why the offset of 5 shows up in 25 /
    // 256.
    EXPECT_FLOAT_EQ(grid->getTextureCoordinates()[9 * 2], 25.0f / 256);
    EXPECT_FLOAT_EQ(grid->getTextureCoordinates()[9 * 2 + 1], 10.0f / 128);

    // Flipping mirrors y about the height of the texture, 128, not about the rectangle's 30, and
    // leaves x as it was.
    grid->setTextureFlipped(true);
    EXPECT_FLOAT_EQ(grid->getTextureCoordinates()[9 * 2], 25.0f / 256);
    EXPECT_FLOAT_EQ(grid->getTextureCoordinates()[9 * 2 + 1], (128.0f - 10) / 128);
}

TEST_F(GridMeshGL, TileGridLayout)
{
    TiledGrid3D* grid = TiledGrid3D::create(Size(4, 3), Rect(0, 0, 40, 30));
    ASSERT_NE(grid, nullptr);
    // Tiles share no corners, so that each can move alone: four vertices of two floats make eight
    // floats a tile.
    EXPECT_EQ(grid->getTextureCoordinates().size(), 12u * 8);
    ASSERT_EQ(grid->getIndices().size(), 12u * 6);
    for (uint16_t i = 0; i < 12; ++i) {
        const std::vector<uint16_t> tile(grid->getIndices().begin() + i * 6, grid->getIndices().begin() + i * 6 + 6);
        const auto b = static_cast<uint16_t>(4 * i);
        // The corners are stored as bl, br, tl, tr, so the triangles are bl br tl and br tl tr.
        // Adding to a uint16_t gives an int, which a braced list will not narrow, hence the casts.
        EXPECT_EQ(tile, (std::vector<uint16_t>{b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1),
                                               uint16_t(b + 2), uint16_t(b + 3)}));
    }
    // Tile (1, 2) is element 1 * 3 + 2.
    EXPECT_TRUE(gridtest::quadNear(grid->getTile(Vec2(1, 2)), gridtest::flatTile(1, 2)));
    EXPECT_TRUE(gridtest::quadNear(grid->getBaseTile(Vec2(3, 0)), gridtest::flatTile(3, 0)));
    const float* tc = &grid->getTextureCoordinates()[5 * 8];
    const float expected[8] = {10.0f / 256, 20.0f / 128, 20.0f / 256, 20.0f / 128,
                               10.0f / 256, 30.0f / 128, 20.0f / 256, 30.0f / 128};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(tc[i], expected[i]) << i;

    grid->setTextureFlipped(true);
    EXPECT_FLOAT_EQ(tc[1], (128.0f - 20) / 128);
    EXPECT_FLOAT_EQ(tc[5], (128.0f - 30) / 128);
}

TEST_F(GridMeshGL, FlippingRecalculatesOnlyOnAChange)
{
    Grid3D* grid = Grid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    ASSERT_NE(grid, nullptr);
    // The odd position serves as a marker: calculating the mesh again would put (10, 10, 0) back.
    grid->setVertex(Vec2(1, 1), Vec3(99, 99, 99));
    grid->setTextureFlipped(false);
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(1, 1)), Vec3(99, 99, 99)));
    grid->setTextureFlipped(true);
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(1, 1)), Vec3(10, 10, 0)));
    EXPECT_TRUE(grid->isTextureFlipped());
}

TEST_F(GridMeshGL, ReuseWithZeroAndPositiveCounts)
{
    Grid3D* grid = Grid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    TiledGrid3D* tiles = TiledGrid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    ASSERT_TRUE(grid && tiles);
    const veved2d::Quad3 moved{Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9), Vec3(10, 11, 12)};
    grid->setVertex(Vec2(1, 1), Vec3(7, 8, 9));
    tiles->setTile(Vec2(1, 0), moved);

    // The reuse count is still 0 here, so the base mesh keeps its flat positions although the
    // current ones have moved.
    grid->reuse();
    tiles->reuse();
    EXPECT_TRUE(gridtest::vec3Near(grid->getBaseVertex(Vec2(1, 1)), Vec3(10, 10, 0)));
    EXPECT_TRUE(gridtest::quadNear(tiles->getBaseTile(Vec2(1, 0)), gridtest::flatTile(1, 0)));

    // With a positive count, reuse takes the current positions over as the new base and counts
    // down by one: 2 becomes 1 and 1 becomes 0.
    grid->setReuseGrid(2);
    tiles->setReuseGrid(1);
    grid->reuse();
    tiles->reuse();
    EXPECT_TRUE(gridtest::vec3Near(grid->getBaseVertex(Vec2(1, 1)), Vec3(7, 8, 9)));
    EXPECT_TRUE(gridtest::quadNear(tiles->getBaseTile(Vec2(1, 0)), moved));
    EXPECT_EQ(grid->getReuseGrid(), 1);
    EXPECT_EQ(tiles->getReuseGrid(), 0);
}

TEST_F(GridMeshGL, SizesTheMeshCannotHoldFailWithOneLogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These cover less than one cell on a side, sizes with a fraction, and NaN, for which every
    // ordered comparison is false, so a plain "less than one" check would let it through.
    const Size badSizes[] = {Size(0, 3), Size(3, 0.5f), Size(-1, 2), Size(2.5f, 2), Size(nan, 2)};
    for (const Size& size : badSizes) {
        // Made anew for each size, which empties the store, so the count of 2 is one line from
        // each kind of grid.
        LogLines log;
        EXPECT_EQ(Grid3D::create(size), nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(TiledGrid3D::create(size), nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(log.count("initWithSize error"), 2);
    }

    // 256 x 256 = 65,536 vertices and 128 x 128 = 16,384 tiles are the most.
    EXPECT_NE(Grid3D::create(Size(255, 255)), nullptr);
    EXPECT_NE(TiledGrid3D::create(Size(128, 128)), nullptr);
    LogLines log;
    // One step past the limits: 257 x 256 gives 65,792 vertices, and 129 x 128 tiles of four
    // corners give 66,048, both beyond the 65,536 values of a 16-bit index.
    EXPECT_EQ(Grid3D::create(Size(256, 255)), nullptr);
    EXPECT_EQ(TiledGrid3D::create(Size(129, 128)), nullptr);
    EXPECT_EQ(log.count("more than 16-bit indices reach"), 2);

    EXPECT_EQ(Grid3D::create(Size(2, 2), nullptr, false), nullptr);
    EXPECT_EQ(log.count("needs a texture"), 1);
}

TEST_F(GridMeshGL, AccessorsOutsideTheGridReadZerosAndWriteNothing)
{
    Grid3D* grid = Grid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    TiledGrid3D* tiles = TiledGrid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    ASSERT_TRUE(grid && tiles);
    LogLines log;
    // With two cells a side the vertices run from 0 to 2 but the tiles only from 0 to 1, so (3, 0)
    // is the first vertex outside and (2, 0) the first tile outside.
    EXPECT_TRUE(grid->getVertex(Vec2(3, 0)).isZero());
    EXPECT_TRUE(grid->getBaseVertex(Vec2(0, -1)).isZero());
    grid->setVertex(Vec2(0, 3), Vec3(5, 5, 5));
    EXPECT_TRUE(gridtest::isZeroQuad(tiles->getTile(Vec2(2, 0))));
    EXPECT_TRUE(gridtest::isZeroQuad(tiles->getBaseTile(Vec2(0, 2))));
    tiles->setTile(Vec2(-1, 0), veved2d::Quad3{});
    EXPECT_EQ(log.gridLines(), 6u);
    // The last vertex and the last tile are inside.
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(2, 2)), Vec3(20, 20, 0)));
    EXPECT_TRUE(gridtest::quadNear(tiles->getTile(Vec2(1, 1)), gridtest::flatTile(1, 1)));
    // Still six: a read inside the grid adds no line.
    EXPECT_EQ(log.gridLines(), 6u);
}

// setGridSize only stores the size: the mesh keeps the cells it was made
// with until it is calculated again.
TEST_F(GridMeshGL, AccessorsAndBlitStayInsideTheMeshAfterSetGridSize)
{
    Grid3D* grid = Grid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    TiledGrid3D* tiles = TiledGrid3D::create(Size(2, 2), Rect(0, 0, 20, 20));
    ASSERT_TRUE(grid && tiles);
    grid->setGridSize(Size(8, 8));
    tiles->setGridSize(Size(8, 8));
    {
        LogLines log;
        // The bounds have to come from the mesh as made, not from the stored size. By the new
        // size, (8, 8) would be element 8 * 9 + 8 = 80 of a mesh that holds nine vertices.
        EXPECT_TRUE(grid->getVertex(Vec2(8, 8)).isZero());
        EXPECT_TRUE(grid->getBaseVertex(Vec2(3, 0)).isZero());
        grid->setVertex(Vec2(7, 8), Vec3(5, 5, 5));
        EXPECT_TRUE(gridtest::isZeroQuad(tiles->getTile(Vec2(7, 7))));
        EXPECT_TRUE(gridtest::isZeroQuad(tiles->getBaseTile(Vec2(2, 0))));
        tiles->setTile(Vec2(3, 3), gridtest::flatTile(0, 0));
        EXPECT_EQ(log.gridLines(), 6u);
    }
    // The counters add up over draws, so they are cleared to leave only this blit: four tiles of
    // six indices, not the 64 tiles of the stored size.
    renderer()->clearDrawStats();
    tiles->blit();
    EXPECT_EQ(renderer()->getDrawnVertices(), 4 * 6);

    // Calculating again builds the mesh of the new size.
    grid->setTextureFlipped(true);
    tiles->setTextureFlipped(true);
    EXPECT_EQ(grid->getIndices().size(), 64u * 6);
    // The step of 20 / 2 = 10 points from creation is kept, so eight cells reach 80 and the mesh
    // extends past its 20 x 20 rectangle.
    EXPECT_TRUE(gridtest::vec3Near(grid->getVertex(Vec2(8, 8)), Vec3(80, 80, 0)));
    EXPECT_TRUE(gridtest::quadNear(tiles->getTile(Vec2(7, 7)), gridtest::flatTile(7, 7)));
    // A size no mesh can have is refused and the mesh stays.
    LogLines log;
    grid->setGridSize(Size(-1, 2));
    // 200 x 200 is 40,000 tiles, above the 16,384 that 16-bit indices allow. Setting the size is
    // accepted in silence; the refusal comes with the next calculation, one line for each grid.
    tiles->setGridSize(Size(200, 200));
    grid->setTextureFlipped(false);
    tiles->setTextureFlipped(false);
    EXPECT_EQ(log.gridLines(), 2u);
    EXPECT_EQ(grid->getIndices().size(), 64u * 6);
    EXPECT_EQ(tiles->getIndices().size(), 64u * 6);
}

// Grids made without an initialiser (as a script's constructor does) have
// no texture and no mesh.
class MeshlessGrid3D : public Grid3D {};
class MeshlessTiledGrid3D : public TiledGrid3D {};

TEST_F(GridMeshGL, GridsWithoutATextureMakeNoMesh)
{
    // Made with new rather than create, so the test gives them back itself with the release calls
    // at the end.
    auto* grid = new MeshlessGrid3D();
    auto* tiles = new MeshlessTiledGrid3D();
    grid->setGridSize(Size(2, 2));
    tiles->setGridSize(Size(2, 2));
    LogLines log;
    grid->setTextureFlipped(true);
    tiles->setTextureFlipped(true);
    // The flag changes even though no mesh could be calculated.
    EXPECT_TRUE(grid->isTextureFlipped());
    EXPECT_EQ(log.count("no texture"), 2);
    EXPECT_TRUE(grid->getIndices().empty());
    EXPECT_TRUE(gridtest::isZeroQuad(tiles->getTile(Vec2(0, 0))));
    // Nothing is asserted about these two calls; they have to return without reading a mesh that
    // does not exist.
    grid->blit();
    tiles->blit();
    grid->release();
    tiles->release();
}

TEST_F(GridMeshGL, SwitchingOffAppliesTheDirectorsProjectionAgain)
{
    using Stack = veved2d::Director::MATRIX_STACK_TYPE;
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(grid, nullptr);
    director->setProjection(veved2d::Director::Projection::_2D);
    // Taken as a copy, because the top of the stack is overwritten on the next line.
    const veved2d::Mat4 projection = director->getMatrix(Stack::MATRIX_STACK_PROJECTION);

    // Identity marks the stack: switching on has to leave it alone, and switching off has to
    // replace it with the director's projection.
    director->loadIdentityMatrix(Stack::MATRIX_STACK_PROJECTION);
    grid->setActive(true);
    EXPECT_TRUE(sameMatrix(director->getMatrix(Stack::MATRIX_STACK_PROJECTION), veved2d::Mat4::IDENTITY));
    grid->setActive(false);
    EXPECT_TRUE(sameMatrix(director->getMatrix(Stack::MATRIX_STACK_PROJECTION), projection));
    // Guards the check above, which would prove nothing if the projection were identity itself.
    EXPECT_FALSE(sameMatrix(projection, veved2d::Mat4::IDENTITY));
}

// A depth-tested blit restores what it found, in GL and in the default
// render-state block.
TEST_F(GridMeshGL, DepthTestedBlitRestoresTheDepthState)
{
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(grid, nullptr);
    grid->setNeedDepthTestForBlit(true);
    auto* defaults = veved2d::RenderState::StateBlock::_defaultState;
    ASSERT_NE(defaults, nullptr);

    // Both starting states are needed. The blit turns testing and writing on, so starting from
    // true alone would not show a missing restore.
    for (bool before : {false, true}) {
        if (before)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(before ? GL_TRUE : GL_FALSE);
        // The state block keeps its own record of the depth state, so it is set to agree with GL
        // before the blit begins.
        defaults->setDepthTest(before);
        defaults->setDepthWrite(before);

        grid->beforeBlit();
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(mask);
        EXPECT_TRUE(defaults->getDepthTest());
        EXPECT_TRUE(defaults->getDepthWrite());

        grid->afterBlit();
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, before);
        EXPECT_EQ(mask == GL_TRUE, before);
        EXPECT_EQ(defaults->getDepthTest(), before);
        EXPECT_EQ(defaults->getDepthWrite(), before);
    }
    // The last pass leaves depth testing on, so GL's initial values, test off and writing on, are
    // put back.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

TEST_F(GridMeshGL, TileBlitCountsOneDrawCall)
{
    TiledGrid3D* tiles = TiledGrid3D::create(Size(3, 2));
    Grid3D* grid = Grid3D::create(Size(3, 2));
    ASSERT_TRUE(tiles && grid);
    renderer()->clearDrawStats();
    // A vertex grid's blit leaves the batch counter at 0, whereas the tile grid's adds one batch
    // of 6 tiles * 6 indices = 36.
    grid->blit();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
    tiles->blit();
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 6 * 6);
}

} // namespace
