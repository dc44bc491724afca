/*
 * Draws small tile maps with a real GL context and checks the result by reading pixels, counting
 * GL calls and looking into the layer's quads, buffers and primitives. Each test builds map text,
 * puts the map on a running scene and calls frame(), because changes to tiles or camera show up in
 * quads and pixels only after the next frame. The first group covers the fast layer: its quad
 * building, the hand-over of tiles to sprites, buffer growth and culling. The last group draws the
 * same maps through the sprite-based and the fast implementation and expects the same pixels from
 * both.
 */
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/Primitive.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/FastTMXLayer.h"
#include "engine/scene2d/tilemap/FastTMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"

#include "TMXMapSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

namespace {

namespace GLCallCounter = testsupport::GLCallCounter;
using FastLayer = veved2d::experimental::TMXLayer;
using FastMap = veved2d::experimental::TMXTiledMap;
using veved2d::Vec2;

// Provides a live scene and shortcuts for putting maps on it. Tile colours follow the GIDs, so a
// pixel's colour tells which tile was drawn there.
class FastTMXLayerGL : public testsupport::GLTestFixture {
protected:
    // The clear colour is black, which no tile uses, so a pixel of 0, 0, 0 means that nothing was
    // drawn. One frame is run with the empty scene before a test adds its map.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
    }

    // Map text whose tiles are red, green, blue, white (GIDs 1 to 4).
    std::string text(const std::string& attributes, int w, int h, int tw, int th,
                     const std::vector<tmxtest::LayerText>& layers, bool withImage = true)
    {
        // The tile size is part of the name, so maps with different tile sizes in one test do not
        // overwrite each other's image.
        const std::string image = "tiles-" + std::to_string(tw) + "x" + std::to_string(th) + ".png";
        // Without an image, the text names a file that is never written. The check is an EXPECT
        // because ASSERT macros cannot be used in a function that returns a value.
        if (withImage) {
            EXPECT_TRUE(
                tmxtest::writeTileRowPNG(dir / image, tw, th, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF}));
        }
        return tmxtest::mapText(attributes, w, h, tw, th, withImage ? image : "missing.png", layers);
    }

    // Works for both map classes, since they share the creation and node calls used here. It
    // returns null when the map cannot be created, so callers assert on the result before using
    // it.
    template <class Map>
    Map* onStage(const std::string& mapText, const Vec2& position = Vec2::ZERO)
    {
        Map* map = keep(Map::createWithXML(mapText, dir.path()));
        if (map) {
            map->setPosition(position);
            scene->addChild(map);
        }
        return map;
    }

    // Builds a map with one visible layer called "tiles". The layer body is extra text for the
    // layer element, such as its properties.
    FastLayer* fastLayer(const std::string& attributes, int w, int h, int tw, int th,
                         const std::vector<uint32_t>& gids, const std::string& layerBody = "")
    {
        FastMap* map = onStage<FastMap>(text(attributes, w, h, tw, th, {{"tiles", gids, true, layerBody}}));
        return map ? map->getLayer("tiles") : nullptr;
    }

    testsupport::TempDir dir;
    veved2d::Scene* scene = nullptr;
};

const std::string kOrtho = "orientation=\"orthogonal\"";
const std::string kIso = "orientation=\"isometric\"";

TEST_F(FastTMXLayerGL, PositionsFollowTheTileToNodeTransform)
{
    FastLayer* ortho = fastLayer(kOrtho, 10, 10, 32, 32, std::vector<uint32_t>(100, 1));
    ASSERT_NE(ortho, nullptr);
    // Row 0 is the top row but node coordinates grow upwards, so y is (10 - 1 - 0) x 32 = 288, and
    // the last row, 9, lies at y 0.
    EXPECT_EQ(ortho->getPositionAt(Vec2(0, 0)), Vec2(0, 288));
    EXPECT_EQ(ortho->getPositionAt(Vec2(3, 9)), Vec2(96, 0));
    EXPECT_EQ(ortho->getContentSize().width, 320.0f);
    FastLayer* iso = fastLayer(kIso, 10, 10, 64, 32, std::vector<uint32_t>(100, 1));
    ASSERT_NE(iso, nullptr);
    // In isometric maps x is half a tile width times (columns + x - y - 1), here 32 x 9 = 288, and
    // y is half a tile height times (2 x rows - x - y - 2), here 16 x 18 = 288. One step in x
    // moves the tile right by 32 and down by 16.
    EXPECT_EQ(iso->getPositionAt(Vec2(0, 0)), Vec2(288, 288));
    EXPECT_EQ(iso->getPositionAt(Vec2(1, 0)), Vec2(320, 272));
    // The size in the text is that of a tile, 64 x 32, not of the layer.
    EXPECT_EQ(iso->getDescription(), "<FastTMXLayer | tag = 0, size = 64,32>");
}

TEST_F(FastTMXLayerGL, FlagsShapeTheQuads)
{
    // 8 x 16 tiles: plain, vertically flipped, diagonally flipped.
    FastLayer* layer = fastLayer(kOrtho, 3, 1, 8, 16, {1, 1u | 0x40000000u, 1u | 0x20000000u});
    ASSERT_NE(layer, nullptr);
    frame();
    const auto& quads = layer->getTotalQuads();
    ASSERT_EQ(quads.size(), 3u);
    // A vertical flip swaps the top and bottom y of the corners and leaves x alone, apart from the
    // step of 8 to the next column.
    EXPECT_EQ(quads[1].bl.vertices.y, quads[0].tl.vertices.y);
    EXPECT_EQ(quads[1].tl.vertices.y, quads[0].bl.vertices.y);
    EXPECT_EQ(quads[1].bl.vertices.x, quads[0].bl.vertices.x + 8);
    const auto& diagonal = quads[2];
    // A diagonal flip swaps the sides, so the 8 x 16 tile spans 16 across and 8 up. Here "bl" lies
    // above "tr", so code must not assume that corner names give the order on screen.
    EXPECT_EQ(diagonal.tr.vertices.x - diagonal.bl.vertices.x, 16.0f);
    EXPECT_EQ(diagonal.bl.vertices.y - diagonal.tr.vertices.y, 8.0f);
}

TEST_F(FastTMXLayerGL, AutomaticVertexZDrawsOneCommandPerRowGroup)
{
    // Ten rows of three tiles, so the numbers of rows, 10, and of quads, 30, cannot be confused in
    // the checks.
    FastLayer* layer = fastLayer(kOrtho, 3, 10, 8, 8, std::vector<uint32_t>(30, 1),
                                 "<properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties>\n");
    ASSERT_NE(layer, nullptr);
    frame();
    // The first frame does the initial building; the counter is reset so that only a settled frame
    // is measured.
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 10);
    const auto& offsets = layer->getVertexZOffsets();
    ASSERT_EQ(offsets.size(), 10u);
    // The map goes from a row's z value to the index of its first quad. Row 0 has -10 and starts
    // at quad 0; row 9 has -1 and starts at quad 9 x 3 = 27.
    EXPECT_EQ(offsets.begin()->first, -10);
    EXPECT_EQ(offsets.begin()->second, 0);
    EXPECT_EQ(offsets.rbegin()->first, -1);
    EXPECT_EQ(offsets.rbegin()->second, 27);
    veved2d::Primitive* row0 = layer->getPrimitives().at(-10);
    EXPECT_EQ(row0->getStart(), 0);
    // Primitives count indices, six to a quad: three tiles make 18, and the last row starts at
    // index 162.
    EXPECT_EQ(row0->getCount(), 18);
    EXPECT_EQ(layer->getPrimitives().at(-1)->getStart(), 27 * 6);
    // The z value is also the global order of the command, so upper rows are drawn first and lower
    // rows cover them.
    EXPECT_EQ(layer->getRenderCommands().front().getGlobalOrder(), -10.0f);
    EXPECT_EQ(layer->getRenderCommands().front().getPrimitive(), row0);
}

TEST_F(FastTMXLayerGL, GetTileAtHidesTheQuadAndKeepsTheGID)
{
    FastLayer* layer = fastLayer(kOrtho, 2, 1, 8, 8, {1, 2});
    ASSERT_NE(layer, nullptr);
    frame();
    ASSERT_EQ(layer->getTotalQuads().size(), 2u);
    // Asking for the sprite moves the tile out of the batch: a child is created, and a second call
    // must return that same child, not another one.
    veved2d::Sprite* tile = layer->getTileAt(Vec2(0, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), tile);
    EXPECT_EQ(tile->getTag(), 0);
    // The GID has to survive the move, since it still says what is on the tile although the batch
    // no longer draws it.
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 1u);
    frame();
    // The quad disappears when the next frame rebuilds the batch, and the tile's entry turns to
    // -1, meaning that it has no quad.
    EXPECT_EQ(layer->getTotalQuads().size(), 1u);
    EXPECT_EQ(layer->getTileToQuadIndex()[0], -1);
    // The sprite draws the tile now.
    EXPECT_TRUE(near(pixel(4, 4), 255, 0, 0));
    EXPECT_TRUE(near(pixel(12, 4), 0, 255, 0));

    // Replacing the sprite's tile re-cuts the sprite.
    layer->setTileGID(3, Vec2(0, 0));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 3u);
    frame();
    EXPECT_TRUE(near(pixel(4, 4), 0, 0, 255));

    // Removing a tile that has a sprite must undo both halves: the GID becomes 0 and the child
    // goes away. Otherwise the sprite would go on drawing a tile the map calls empty.
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), nullptr);
    frame();
    EXPECT_TRUE(near(pixel(4, 4), 0, 0, 0));

    // An empty tile gets a quad again.
    layer->setTileGID(4, Vec2(0, 0));
    frame();
    EXPECT_TRUE(near(pixel(4, 4), 255, 255, 255));
    // The new tile returns to the batch, not to a sprite, so there are two quads again.
    EXPECT_EQ(layer->getTotalQuads().size(), 2u);

    // Coordinates past the edge or below zero are answered with 0 or null, or ignored by the
    // setters, with one log line for each of the four calls.
    const std::string text = testsupport::logOf([&] {
        EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 0)), 0u);
        EXPECT_EQ(layer->getTileAt(Vec2(0, -1)), nullptr);
        layer->setTileGID(1, Vec2(5, 5));
        layer->removeTileAt(Vec2(-3, 0));
    });
    EXPECT_EQ(testsupport::lineCount(text), 4);
}

// Tile sprites removed as children, all at once or one whose tag was
// changed, leave their tiles empty.
TEST_F(FastTMXLayerGL, TileSpritesRemovedAsChildrenLeaveEmptyTiles)
{
    FastLayer* layer = fastLayer(kOrtho, 3, 1, 8, 8, {1, 2, 3});
    ASSERT_NE(layer, nullptr);
    frame();
    ASSERT_NE(layer->getTileAt(Vec2(0, 0)), nullptr);
    ASSERT_NE(layer->getTileAt(Vec2(1, 0)), nullptr);
    // Removal goes through the general node call and not through removeTileAt, so the layer has to
    // notice it by itself and clear the GIDs.
    layer->removeAllChildren();
    veved2d::Sprite* retagged = layer->getTileAt(Vec2(2, 0));
    ASSERT_NE(retagged, nullptr);
    // A sprite's tag starts out as its tile index. After the change the tag 77 points past the
    // three tiles, so the layer has to find the tile in some other way.
    retagged->setTag(77);
    retagged->removeFromParent();
    frame();
    for (float x : {0.f, 1.f, 2.f}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(layer->getTileGIDAt(Vec2(x, 0)), 0u);
        EXPECT_EQ(layer->getTileAt(Vec2(x, 0)), nullptr);
        // Setting a GID again shows that nothing stale from the removed sprite blocks the tile.
        layer->setTileGID(3, Vec2(x, 0));
        EXPECT_EQ(layer->getTileGIDAt(Vec2(x, 0)), 3u);
    }
    frame();
    EXPECT_TRUE(near(pixel(4, 4), 0, 0, 255));
}

TEST_F(FastTMXLayerGL, SmallViewMovesOnlyRefreshTheIndexBuffer)
{
    FastMap* map = onStage<FastMap>(text(kOrtho, 40, 30, 8, 8, {{"tiles", std::vector<uint32_t>(1200, 1)}}));
    ASSERT_NE(map, nullptr);
    frame();
    veved2d::Camera* camera = scene->getDefaultCamera();
    // Nothing changed since the frame before, so an idle frame must upload nothing at all.
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glBufferSubData"), 0);

    // One group visible: one index upload, no vertex upload.
    camera->setPosition(camera->getPosition() + Vec2(3, 2));
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glBufferSubData"), 1);

    // A tile change rebuilds the quads as well.
    map->getLayer("tiles")->setTileGID(2, Vec2(0, 0));
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glBufferSubData"), 2);
}

TEST_F(FastTMXLayerGL, LayersOfManyTilesUseWideIndices)
{
    // 130 x 130 tiles: the last quad's vertices lie past 65,535.
    std::vector<uint32_t> gids(130 * 130, 2);
    // 16,900 quads have 67,600 vertices, and only the last tile is red. If its indices wrapped at
    // 16 bits, it would be drawn from another quad's vertices.
    gids.back() = 1;
    // The shift brings column 129 to x 80 and the bottom row to y 20, so the last tile covers x 80
    // to 88 and y 20 to 28, with its centre at (84, 24).
    FastMap* map = onStage<FastMap>(text(kOrtho, 130, 130, 8, 8, {{"tiles", gids}}), Vec2(80 - 129 * 8, 20));
    ASSERT_NE(map, nullptr);
    frame();
    FastLayer* layer = map->getLayer("tiles");
    ASSERT_NE(layer->getIndexBuffer(), nullptr);
    EXPECT_EQ(layer->getIndexBuffer()->getType(), veved2d::IndexBuffer::IndexType::INDEX_TYPE_UINT_32);
    EXPECT_TRUE(near(pixel(84, 24), 255, 0, 0));
    EXPECT_TRUE(near(pixel(76, 24), 0, 255, 0));

    // 16 tiles need only 64 vertices, so the narrow index type must still be chosen for small
    // layers.
    FastLayer* small = fastLayer(kOrtho, 4, 4, 8, 8, std::vector<uint32_t>(16, 1));
    frame();
    ASSERT_NE(small->getIndexBuffer(), nullptr);
    EXPECT_EQ(small->getIndexBuffer()->getType(), veved2d::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);
}

TEST_F(FastTMXLayerGL, NewTilesPastTheBufferSizesGrowTheBuffers)
{
    FastLayer* layer = fastLayer(kOrtho, 4, 1, 8, 8, {1, 0, 0, 0});
    ASSERT_NE(layer, nullptr);
    frame();
    ASSERT_NE(layer->getVertexBuffer(), nullptr);
    // The first frame sizes the buffer for the one tile present, four vertices, although the layer
    // has four places.
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 4);
    layer->setTileGID(2, Vec2(1, 0));
    layer->setTileGID(3, Vec2(3, 0));
    frame();
    // Three tiles now need 12 vertices and 18 indices. The vertex count is exact, while the index
    // buffer may be larger.
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 12);
    EXPECT_GE(layer->getIndexBuffer()->getIndexNumber(), 18);
    EXPECT_TRUE(near(pixel(4, 4), 255, 0, 0));
    EXPECT_TRUE(near(pixel(12, 4), 0, 255, 0));
    EXPECT_TRUE(near(pixel(20, 4), 0, 0, 0));
    EXPECT_TRUE(near(pixel(28, 4), 0, 0, 255));
}

TEST_F(FastTMXLayerGL, AViewFarPastTheLayerSelectsNoTiles)
{
    // The view lies some 10^11 tiles past the layer's far corner.
    FastMap* map = onStage<FastMap>(text(kOrtho, 4, 4, 8, 8, {{"tiles", std::vector<uint32_t>(16, 1)}}),
                                    Vec2(-1e12f, 1e12f));
    ASSERT_NE(map, nullptr);
    // Tile numbers of this size do not fit an int, and converting such a float to int is undefined
    // in C++, so the range has to be limited before the conversion.
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 0);
    map->setPosition(Vec2::ZERO);
    // Moving the map back must bring the tiles back, so the empty selection may not stick.
    frame();
    EXPECT_TRUE(near(pixel(4, 4), 255, 0, 0));
}

TEST_F(FastTMXLayerGL, ALayerWithoutTextureNeitherDrawsNorMakesSprites)
{
    std::string mapText;
    testsupport::logOf([&] {
        mapText = text(kOrtho, 2, 2, 8, 8, {{"a", {1, 2, 3, 4}}, {"hidden", {1, 1, 1, 1}, false}, {"b", {0, 0, 0, 0}}},
                       false);
    });
    FastMap* map = nullptr;
    testsupport::logOf([&] { map = onStage<FastMap>(mapText); });
    ASSERT_NE(map, nullptr);
    // Only "a" becomes a child: the second layer is hidden, and "b" has nothing but empty tiles.
    // This is why getLayer("b") is null at the end.
    ASSERT_EQ(map->getChildrenCount(), 1);
    EXPECT_EQ(map->getDescription(), "<FastTMXTiledMap | Tag = -1, Layers = 1");
    FastLayer* layer = map->getLayer("a");
    ASSERT_NE(layer, nullptr);
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 0);
    // There is no texture to cut a sprite from, so no sprite is made, yet the GIDs can still be
    // read.
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 4u);
    EXPECT_EQ(map->getLayer("b"), nullptr);
}

// Both layer kinds draw orthogonal and isometric maps at the same pixels.
class TMXMapsDrawGL : public FastTMXLayerGL {
protected:
    // Returns void because it uses ASSERT_NE, which returns from the function on failure.
    template <class Map>
    void drawsTilesAtTheirPixels()
    {
        // Orthogonal 4 x 3 tiles of 8 x 8 at (10, 10): tile (x, y) covers
        // x 10 + 8x .. , y 10 + 8(2 - y) ..
        ASSERT_NE(onStage<Map>(text(kOrtho, 4, 3, 8, 8, {{"o", {1, 2, 0, 3, 4, 1, 2, 0, 0, 0, 3, 4}}}), Vec2(10, 10)),
                  nullptr);
        // Isometric 2 x 2 tiles of 16 x 8 at (60, 10): tile (0, 0) at
        // (8, 8), (1, 0) at (16, 4), (0, 1) at (0, 4), (1, 1) at (8, 0).
        ASSERT_NE(onStage<Map>(text(kIso, 2, 2, 16, 8, {{"i", {1, 2, 3, 4}}}), Vec2(60, 10)), nullptr);
        frame();
        frame();
        struct Probe {
            int x, y, r, g, b;
        };
        // The row of GIDs 4, 1, 2, 0 puts white at (14, 22) and red at (22, 22). Isometric tiles
        // overlap as rectangles, so their four points are chosen where just one tile reaches: (76,
        // 24) lies above the neighbours, which end at y 22, and (88, 18) lies right of tile (0,
        // 0), which ends at x 84.
        const Probe probes[] = {
            {14, 30, 255, 0, 0},   {22, 30, 0, 255, 0},     {30, 30, 0, 0, 0},     {38, 30, 0, 0, 255},
            {14, 22, 255, 255, 255}, {22, 22, 255, 0, 0},   {38, 14, 255, 255, 255}, {14, 14, 0, 0, 0},
            {76, 24, 255, 0, 0},   {88, 18, 0, 255, 0},     {63, 18, 0, 0, 255},   {76, 12, 255, 255, 255},
        };
        for (const Probe& p : probes)
            EXPECT_TRUE(near(pixel(p.x, p.y), p.r, p.g, p.b)) << "at " << p.x << ", " << p.y;
    }

    // A layer draws from one tileset: the last whose first GID its first
    // tile reaches; GIDs below that are not drawn.
    template <class Map>
    void drawsOnlyItsTileset()
    {
        // Called only to write the image file tiles-8x8.png; the returned map text is dropped,
        // because this map needs two tilesets.
        text(kOrtho, 1, 1, 8, 8, {});
        const std::string image = "tiles-8x8.png";
        // The first tile, 6, reaches the second tileset's first GID of 5, so the layer uses that
        // one and draws image tile 6 - 5 = 1, which is green. GID 1 is below 5 and must stay
        // black, not be drawn from the wrong place.
        const std::string mapText = testsupport::tmxMap(
            "orthogonal", 2, 1, 8, 8,
            testsupport::tmxTileset(1, "first", 8, 8, image, 32, 8) + testsupport::tmxTileset(5, "second", 8, 8, image, 32, 8)
                + testsupport::tmxLayer("l", 2, 1, testsupport::tmxData({6, 1}, testsupport::TmxEncoding::Csv, 2)));
        ASSERT_NE(onStage<Map>(mapText), nullptr);
        frame();
        frame();
        EXPECT_TRUE(near(pixel(4, 4), 0, 255, 0));
        EXPECT_TRUE(near(pixel(12, 4), 0, 0, 0));
    }
};

TEST_F(TMXMapsDrawGL, SpriteBatchLayers)
{
    // Both maps stay on the scene together. The first starts at (10, 10) and the second covers
    // only y 0 to 8, so neither disturbs the other's probes.
    drawsTilesAtTheirPixels<veved2d::TMXTiledMap>();
    drawsOnlyItsTileset<veved2d::TMXTiledMap>();
}

TEST_F(TMXMapsDrawGL, FastLayers)
{
    drawsTilesAtTheirPixels<FastMap>();
    drawsOnlyItsTileset<FastMap>();
}

TEST_F(TMXMapsDrawGL, TheFastLayerScrollsWithTheCamera)
{
    // 40 x 30 tiles of 8 x 8: columns below 20 red, the others green.
    std::vector<uint32_t> gids(1200);
    // Tiles are stored row by row, so i % 40 is the column. Red ends at x 20 x 8 = 160.
    for (size_t i = 0; i < gids.size(); ++i)
        gids[i] = i % 40 < 20 ? 1 : 2;
    ASSERT_NE(onStage<FastMap>(text(kOrtho, 40, 30, 8, 8, {{"tiles", gids}})), nullptr);
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(155, 60), 255, 0, 0));

    veved2d::Camera* camera = scene->getDefaultCamera();
    camera->setPosition(camera->getPosition() + Vec2(150, 8));
    frame();
    // The camera moved by (150, 8), so pixel x 4 now shows map x 154, column 19, the last red one,
    // and pixel 80 shows 230, column 28.
    EXPECT_TRUE(near(pixel(4, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(80, 60), 0, 255, 0));
    // Tiles that were outside the first view.
    EXPECT_TRUE(near(pixel(155, 60), 0, 255, 0));
    EXPECT_TRUE(near(pixel(155, 116), 0, 255, 0));
}

} // namespace
