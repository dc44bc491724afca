/*
 * Builds small TGA map pictures and a tile sheet on disk, creates a TileMapAtlas from them and
 * checks what comes out. A map pixel's red value picks the sheet tile and red 0 leaves the cell
 * empty, so quads exist just for the cells that had a tile at creation. The tests follow that path
 * from pixel to quad corners, texture coordinates and drawn colours, then through setTile and
 * releaseMap. The fixture writes the sheet and puts a scene on stage before a test body creates
 * its map.
 */
#include "engine/platform/image/TGAlib.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/tilemap/TileMapAtlas.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempResourceRoot.h"
#include "support/TmxFixtures.h"

#include <string>
#include <vector>

namespace {

using namespace veved2d;
using testsupport::tileSheetColour;

class TileMapAtlasGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = Scene::create();
        director->runWithScene(scene);
        // The scene is put on stage by a frame, so a test that adds a map to it can draw straight
        // away.
        frame();
        // Eight 8 x 8 tiles per row, two rows.
        ASSERT_TRUE(testsupport::writeTileSheetPNG(root.tmp / "sheet.png", 8, 2, 8, 8));
    }

    void TearDown() override
    {
        frame();
        GLTestFixture::TearDown();
    }

    // A map file of width x height cells whose red values are given (green
    // and blue carry the cell number).
    std::string writeMap(const std::string& name, int width, int height, const std::vector<int>& reds, int depth = 24)
    {
        // Pixels run along the bottom row first, so cell (x, y) is pixel y * width + x. With a
        // width of 4, cell (3, 1) is pixel 7 and holds (red, 7, 107).
        std::vector<unsigned char> pixels;
        for (size_t i = 0; i < reds.size(); ++i) {
            pixels.push_back(static_cast<unsigned char>(reds[i]));
            pixels.push_back(static_cast<unsigned char>(i));
            pixels.push_back(static_cast<unsigned char>(100 + i));
            if (depth == 32)
                pixels.push_back(255);
            // Two bytes per pixel are wanted here, so the blue byte is dropped again.
            if (depth == 16)
                pixels.pop_back();
        }
        return root.tmp.write(name, testsupport::tgaBytes(width, height, depth, pixels));
    }

    TileMapAtlas* make(const std::string& map) { return keep(TileMapAtlas::create("sheet.png", map, 8, 8)); }

    // The quad's corners and its texture's left and top.
    static std::vector<float> corners(const PosColorTexQuad& q)
    {
        // Texture v grows downwards, so the top left corner holds the smallest u and v and the
        // bottom right the largest.
        return {q.bl.vertices.x, q.bl.vertices.y, q.tr.vertices.x, q.tr.vertices.y, q.tl.texCoords.u,
                q.tl.texCoords.v, q.br.texCoords.u, q.br.texCoords.v};
    }

    bool shows(int x, int y, int tile)
    {
        // The colour is packed with red in the top byte, then green, then blue; the lowest byte is
        // not compared.
        const uint32_t c = tileSheetColour(tile);
        return near(pixel(x, y), static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xff),
                    static_cast<int>((c >> 8) & 0xff));
    }

    testsupport::TempResourceRoot root;
    Scene* scene = nullptr;
};

TEST_F(TileMapAtlasGL, ItemsKeysQuadsAndSheetCells)
{
    TileMapAtlas* map = make(writeMap("map.tga", 4, 2, {1, 0, 0, 0, 0, 0, 0, 10}));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getItemsToRender(), 2);
    // The size counts empty cells too: 4 x 8 by 2 x 8.
    EXPECT_EQ(map->getContentSize(), Size(32, 16));
    const ValueMap& keys = map->getPositionToAtlasIndex();
    ASSERT_EQ(keys.size(), 2u);
    // The value is the quad's index, not the cell's: cell 7 is the second one filled, so it maps
    // to 1.
    EXPECT_EQ(keys.at("0,0").asInt(), 0);
    EXPECT_EQ(keys.at("3,1").asInt(), 1);

    TextureAtlas* atlas = map->getTextureAtlas();
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(map->getQuadsToDraw(), 2);
    // Red 1: sheet column 1, row 0; red 10: column 2, row 1 (64 x 16 sheet).
    EXPECT_EQ(corners(atlas->getQuads()[0]), (std::vector<float>{0, 0, 8, 8, 0.125f, 0, 0.25f, 0.5f}));
    // Red 10 is 10 % 8 = column 2 and 10 / 8 = row 1, so u runs from 16/64 to 24/64 and v from
    // 8/16 to 16/16.
    EXPECT_EQ(corners(atlas->getQuads()[1]), (std::vector<float>{24, 8, 32, 16, 0.25f, 0.5f, 0.375f, 1}));
    EXPECT_EQ(map->getTileAt(Vec2(3, 1)), Color3B(10, 7, 107));
    // Fractions are dropped, so any point inside a cell names that cell.
    EXPECT_EQ(map->getTileAt(Vec2(3.7f, 1.2f)), Color3B(10, 7, 107));
}

TEST_F(TileMapAtlasGL, SetTileRewritesOnlyItsQuadAndLeavesEmptyCells)
{
    TileMapAtlas* map = make(writeMap("map.tga", 4, 2, {1, 0, 0, 0, 0, 0, 0, 5}));
    ASSERT_NE(map, nullptr);
    TextureAtlas* atlas = map->getTextureAtlas();
    const std::vector<float> first = corners(atlas->getQuads()[0]);

    // (3.5, 1.9) means cell (3, 1). Red 7 is the last column of the top row, so u becomes 56/64 to
    // 1 while the corners stay put.
    map->setTile(Color3B(7, 1, 2), Vec2(3.5f, 1.9f));
    EXPECT_EQ(map->getTileAt(Vec2(3, 1)), Color3B(7, 1, 2));
    EXPECT_EQ(corners(atlas->getQuads()[1]), (std::vector<float>{24, 8, 32, 16, 0.875f, 0, 1, 0.5f}));
    EXPECT_EQ(corners(atlas->getQuads()[0]), first);

    // An empty cell cannot be filled.
    map->setTile(Color3B(3, 3, 3), Vec2(1, 0));
    EXPECT_EQ(map->getTileAt(Vec2(1, 0)), Color3B(0, 1, 101));
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(corners(atlas->getQuads()[0]), first);

    // Outside the map: rejected with a log line, nothing written.
    for (const Vec2& outside : {Vec2(4, 0), Vec2(0, 2), Vec2(-1, 0), Vec2(1e9f, 1e9f)}) {
        const std::string log = testsupport::logOf([&] {
            EXPECT_EQ(map->getTileAt(outside), Color3B(0, 0, 0));
            map->setTile(Color3B(9, 9, 9), outside);
        });
        // One line comes from getTileAt and one from setTile.
        EXPECT_EQ(testsupport::lineCount(log), 2) << log;
    }
    EXPECT_EQ(corners(atlas->getQuads()[0]), first);

    // Released: the quads stay, the cells are gone.
    map->releaseMap();
    EXPECT_EQ(map->getTGAInfo(), nullptr);
    const std::string log = testsupport::logOf([&] {
        EXPECT_EQ(map->getTileAt(Vec2(0, 0)), Color3B(0, 0, 0));
        map->setTile(Color3B(2, 2, 2), Vec2(0, 0));
    });
    EXPECT_EQ(testsupport::lineCount(log), 2) << log;
    EXPECT_EQ(corners(atlas->getQuads()[0]), first);
}

// A script's item size times a cell index is past an int: the quads are
// placed in float instead of from an overflowed product.
TEST_F(TileMapAtlasGL, LargeItemSizesPlaceQuadsWithoutOverflow)
{
    // The second cell starts at 1 x 2147483647 and ends at twice that, which no int can hold.
    TileMapAtlas* map = keep(TileMapAtlas::create("sheet.png", writeMap("wide.tga", 2, 1, {1, 2}), 2147483647, 8));
    ASSERT_NE(map, nullptr);
    const PosColorTexQuad& second = map->getTextureAtlas()->getQuads()[1];
    EXPECT_FLOAT_EQ(second.bl.vertices.x, 2147483647.0f);
    EXPECT_FLOAT_EQ(second.br.vertices.x, 2.0f * 2147483647.0f);
}

TEST_F(TileMapAtlasGL, PixelDepths)
{
    // 32 bits: 4-byte pixels.
    TileMapAtlas* wide = make(writeMap("map32.tga", 3, 1, {0, 2, 3}, 32));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getItemsToRender(), 2);
    EXPECT_EQ(wide->getTileAt(Vec2(2, 0)), Color3B(3, 2, 102));
    EXPECT_EQ(wide->getPositionToAtlasIndex().count("1,0"), 1u);

    // 16 bits: refused with one line.
    const std::string path = writeMap("map16.tga", 2, 1, {1, 0}, 16);
    TileMapAtlas* narrow = nullptr;
    const std::string log = testsupport::logOf([&] { narrow = make(path); });
    EXPECT_EQ(narrow, nullptr);
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;

    testsupport::logOf([&] { EXPECT_EQ(make("missing.tga"), nullptr); });
    // A 4 x 4 map of 24 bits needs 48 bytes of pixels and gets 3, so loading it must give null.
    root.tmp.write("short.tga", testsupport::tgaBytes(4, 4, 24, {1, 2, 3}));
    testsupport::logOf([&] { EXPECT_EQ(make("short.tga"), nullptr); });
}

TEST_F(TileMapAtlasGL, DrawsTheCellsTiles)
{
    // Bottom row: tile 1, empty, tile 9. Top row: tile 4, tile 15, empty.
    TileMapAtlas* map = make(writeMap("map.tga", 3, 2, {1, 0, 9, 4, 15, 0}));
    ASSERT_NE(map, nullptr);
    map->setPosition(Vec2(40, 20));
    scene->addChild(map);
    frame();
    // Cell (x, y) covers 40 + 8x ... and 20 + 8y ... from the bottom left.
    EXPECT_TRUE(shows(44, 24, 1));
    // An empty cell has no quad, so the black clear colour shows through.
    EXPECT_TRUE(near(pixel(52, 24), 0, 0, 0));
    EXPECT_TRUE(shows(60, 24, 9));
    EXPECT_TRUE(shows(44, 32, 4));
    EXPECT_TRUE(shows(52, 32, 15));
    EXPECT_TRUE(near(pixel(60, 32), 0, 0, 0));
    // x = 36 is 4 pixels left of the map's edge at 40.
    EXPECT_TRUE(near(pixel(36, 24), 0, 0, 0));

    // Changes a cell already drawn once, so the new texture coordinates must reach the next
    // frame's drawing.
    map->setTile(Color3B(6, 0, 0), Vec2(2, 0));
    frame();
    EXPECT_TRUE(shows(60, 24, 6));
}

} // namespace
