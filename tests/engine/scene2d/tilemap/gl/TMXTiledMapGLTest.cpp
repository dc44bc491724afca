/*
 * Builds small tile maps in a real GL context and checks what the map and its layers make of them:
 * positions, atlas quads, tile sprites, depths, log lines and drawn pixels. Most tests get a layer
 * from the fixture, which writes a tile image to a temporary directory, builds the map text and
 * loads it. They then change tiles and compare four records that must move together: the tile
 * array, the sorted keys, the atlas quads and the child sprites. The sprite-batch layer is the
 * main subject; the experimental classes are checked beside it for load errors and for who owns
 * the tiles.
 */
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/FastTMXLayer.h"
#include "engine/scene2d/tilemap/FastTMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include "TMXMapSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using veved2d::Sprite;
using veved2d::TMXLayer;
using veved2d::TMXTiledMap;
using veved2d::Vec2;

// The TMX flip flags, held in the top bits of a 32-bit GID: horizontal, vertical and diagonal.
// They are or-ed onto the plain tile number, so 1u | kH is tile 1 mirrored left to right.
constexpr uint32_t kH = 0x80000000u;
constexpr uint32_t kV = 0x40000000u;
constexpr uint32_t kD = 0x20000000u;

// Fixture that runs an empty scene on a black background and makes maps on demand. A map is not
// added to the scene, so a test that looks at pixels has to add it first.
class TMXTiledMapGL : public testsupport::GLTestFixture {
protected:
    // The base set-up goes first, because the renderer and the director used below belong to it.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
    }

    // A map of solid tiles red, green, blue, white (GIDs 1 to 4).
    TMXTiledMap* map(const std::string& attributes, int w, int h, int tw, int th,
                     const std::vector<tmxtest::LayerText>& layers, const std::string& mapExtra = "")
    {
        // The tile size is part of the file name, so maps of different tile sizes in one test do
        // not overwrite each other's image. Two maps of the same size share a file with the same
        // content.
        const std::string image = "tiles-" + std::to_string(tw) + "x" + std::to_string(th) + ".png";
        EXPECT_TRUE(tmxtest::writeTileRowPNG(dir / image, tw, th, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF}));
        // The result may be null when the map can't be made; layer() below passes that on, and
        // callers assert on it.
        return keep(TMXTiledMap::createWithXML(tmxtest::mapText(attributes, w, h, tw, th, image, layers, mapExtra),
                                               dir.path()));
    }

    // Makes a map with the single visible layer "tiles" and returns that layer, or null if either
    // is missing. The layer belongs to its map, so use it only while the fixture keeps the map.
    TMXLayer* layer(const std::string& attributes, int w, int h, int tw, int th, const std::vector<uint32_t>& gids,
                    const std::string& layerBody = "", const std::string& layerAttributes = "")
    {
        TMXTiledMap* m = map(attributes, w, h, tw, th, {{"tiles", gids, true, layerBody, layerAttributes}});
        return m ? m->getLayer("tiles") : nullptr;
    }

    // The atlas, the atlas index array, the tiles and the tile sprites
    // agree with each other.
    static void expectConsistent(TMXLayer* layer)
    {
        // Keys are read here as column + row * width, so this check suits only layers visited in
        // plain row order. Hexagonal layers staggered along x number their tiles differently and
        // are checked by hand in their own test.
        const std::vector<int>& keys = *layer->getAtlasIndexArray();
        const auto width = static_cast<int>(layer->getLayerSize().width);
        const auto tileCount = width * static_cast<int>(layer->getLayerSize().height);
        // One quad per key. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(layer->getTextureAtlas()->getTotalQuads(), static_cast<ssize_t>(keys.size()));
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        // With the keys sorted, as many keys as used tiles, and a used tile under each key below,
        // no used tile is left out unless a key occurs twice.
        EXPECT_EQ(std::count_if(layer->getTiles(), layer->getTiles() + tileCount, [](uint32_t t) { return t != 0; }),
                  static_cast<long>(keys.size()));
        const veved2d::PosColorTexQuad* quads = layer->getTextureAtlas()->getQuads();
        for (size_t i = 0; i < keys.size(); ++i) {
            // Turns a key back into a tile: with width 4, key 5 is column 1, row 1.
            const Vec2 tile(static_cast<float>(keys[i] % width), static_cast<float>(keys[i] / width));
            EXPECT_NE(layer->getTiles()[keys[i]], 0u) << "key " << keys[i];
            const Vec2 at = layer->getPositionAt(tile);
            EXPECT_EQ(quads[i].bl.vertices.x, at.x) << "quad " << i;
            EXPECT_EQ(quads[i].bl.vertices.y, at.y) << "quad " << i;
        }
        // Only tiles that were asked for have a sprite, so there may be fewer children than keys,
        // or none.
        for (veved2d::Node* child : layer->getChildren()) {
            auto* sprite = static_cast<Sprite*>(child);
            // The range is checked first because the index is then used to look into the keys.
            ASSERT_GE(sprite->getAtlasIndex(), 0);
            ASSERT_LT(sprite->getAtlasIndex(), static_cast<ssize_t>(keys.size()));
            // The tag holds the tile's index and stays put, while the atlas index shifts as other
            // tiles come and go; the key at that atlas index must lead back to the tag.
            EXPECT_EQ(keys[static_cast<size_t>(sprite->getAtlasIndex())], sprite->getTag());
        }
    }

    testsupport::TempDir dir;
    // Set in SetUp and run by the director. What is added to it is drawn by the next frame().
    veved2d::Scene* scene = nullptr;
};

// Checks tile positions, layer offsets and content sizes against numbers worked out by hand. Rows
// count from the top but y grows upwards, so in the orthogonal map tile (0, 0) lies at y = (10 - 0
// - 1) * 32 = 288, and an offset of 2 rows gives -64.
TEST_F(TMXTiledMapGL, PositionsOffsetsAndContentSizesOfEveryOrientation)
{
    // Layers offset by (1, 2) tiles.
    struct Case {
        const char* attributes;
        int tw, th;
        Vec2 tile, position, offset;
        veved2d::Size contentSize;
    };
    // Hexagonal rows or columns lie (32 + 16) / 2 = 24 pixels apart along the stagger axis. For
    // staggeraxis y and index odd, tile (1, 1) is at x = 32 + 16 = 48 and y = 8 * 24 = 192; the
    // content is 10 * 32 + 16 = 336 wide and 10 * 24 = 240 high.
    const Case cases[] = {
        {"orientation=\"orthogonal\"", 32, 32, Vec2(0, 0), Vec2(0, 288), Vec2(32, -64), {320, 320}},
        {"orientation=\"orthogonal\"", 32, 32, Vec2(9, 9), Vec2(288, 0), Vec2(32, -64), {320, 320}},
        {"orientation=\"isometric\"", 64, 32, Vec2(0, 0), Vec2(288, 288), Vec2(-32, -48), {640, 320}},
        {"orientation=\"staggered\"", 32, 32, Vec2(2, 1), Vec2(80, 128), Vec2(32, -32), {320, 320}},
        {"orientation=\"hexagonal\" staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"16\"", 32, 32, Vec2(1, 1),
         Vec2(48, 192), Vec2(32, -48), {336, 240}},
        {"orientation=\"hexagonal\" staggeraxis=\"y\" staggerindex=\"even\" hexsidelength=\"16\"", 32, 32, Vec2(1, 1),
         Vec2(16, 192), Vec2(48, -48), {336, 240}},
        {"orientation=\"hexagonal\" staggeraxis=\"x\" staggerindex=\"odd\" hexsidelength=\"16\"", 32, 32, Vec2(1, 1),
         Vec2(24, 240), Vec2(24, -48), {240, 336}},
        {"orientation=\"hexagonal\" staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"16\"", 32, 32, Vec2(1, 1),
         Vec2(24, 272), Vec2(24, -64), {240, 336}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        TMXLayer* l = layer(c.attributes, 10, 10, c.tw, c.th, std::vector<uint32_t>(100, 1), "", "x=\"1\" y=\"2\"");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getPositionAt(c.tile), c.position);
        EXPECT_EQ(l->getPosition(), c.offset);
        EXPECT_EQ(l->getContentSize().width, c.contentSize.width);
        EXPECT_EQ(l->getContentSize().height, c.contentSize.height);
    }
}

// When columns are staggered along x, the lower columns of a row overlap the raised ones and must
// be drawn after them. Keys therefore number tiles in visiting order, which differs from the tile
// index.
TEST_F(TMXTiledMapGL, HexagonalLayersStaggeredAlongXVisitShiftedColumnsLast)
{
    struct Case {
        const char* index;
        std::vector<int> columns;
    };
    // With index odd, columns 1 and 3 are the lowered ones and come last; with even, columns 0, 2
    // and 4 are.
    for (const Case& c : {Case{"odd", {0, 2, 4, 1, 3}}, Case{"even", {1, 3, 0, 2, 4}}}) {
        SCOPED_TRACE(c.index);
        const std::string attributes = std::string("orientation=\"hexagonal\" staggeraxis=\"x\" staggerindex=\"")
            + c.index + "\" hexsidelength=\"16\"";
        TMXLayer* l = layer(attributes, 5, 2, 32, 32, std::vector<uint32_t>(10, 1));
        ASSERT_NE(l, nullptr);
        const std::vector<int> keys(l->getAtlasIndexArray()->begin(), l->getAtlasIndexArray()->end());
        // A full layer uses every key, so the keys alone say nothing about the order. The x of the
        // first row's quads below shows which column each key stands for.
        EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        const veved2d::PosColorTexQuad* quads = l->getTextureAtlas()->getQuads();
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(quads[i].bl.vertices.x, l->getPositionAt(Vec2(static_cast<float>(c.columns[i]), 0)).x);
    }

    // The tile operations find each tile's quad under its visiting key.
    TMXLayer* l = layer("orientation=\"hexagonal\" staggeraxis=\"x\" staggerindex=\"odd\" hexsidelength=\"16\"", 5, 2,
                        32, 32, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_NE(l, nullptr);
    Sprite* column1 = l->getTileAt(Vec2(1, 0));
    ASSERT_NE(column1, nullptr);
    // The tag is the tile index, 1, but the atlas index is 3, since columns 0, 2 and 4 come before
    // column 1.
    EXPECT_EQ(column1->getTag(), 1);
    EXPECT_EQ(column1->getAtlasIndex(), 3);
    l->removeTileAt(Vec2(3, 0));
    EXPECT_EQ(l->getTiles()[3], 0u);
    // Column 3 is the fifth one visited, so key 4 goes, although the tile array is cleared at
    // index 3.
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
    l->setTileGID(2, Vec2(3, 0));
    EXPECT_EQ(l->getTiles()[3], 2u);
    EXPECT_EQ(l->getAtlasIndexArray()->size(), 10u);
    // Column 1 has key 3, below the removed and re-added key 4, so neither step moves its quad.
    EXPECT_EQ(column1->getAtlasIndex(), 3);
    // Removing a tile's sprite as a child also clears the tile: index 1 in the tile array, key 3
    // in the keys.
    l->removeChild(column1, true);
    EXPECT_EQ(l->getTiles()[1], 0u);
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
}

// A sprite has no diagonal flip, so combinations with kD become a quarter turn, with a horizontal
// flip where needed. kD alone swaps the tile's axes: flipped in x, then turned by 270 degrees.
TEST_F(TMXTiledMapGL, FlagsBecomeRotationAndFlips)
{
    struct Case {
        uint32_t flags;
        float rotation;
        bool flippedX, flippedY;
        Vec2 anchor;
    };
    // One case for each of the six tiles in the row; x steps along with the cases.
    const Case cases[] = {
        {kH, 0, true, false, Vec2(0, 0)},           {kV, 0, false, true, Vec2(0, 0)},
        {kH | kD, 90, false, false, Vec2(0.5f, 0.5f)}, {kV | kD, 270, false, false, Vec2(0.5f, 0.5f)},
        {kH | kV | kD, 90, true, false, Vec2(0.5f, 0.5f)}, {kD, 270, true, false, Vec2(0.5f, 0.5f)},
    };
    TMXLayer* l = layer("orientation=\"orthogonal\"", 6, 1, 8, 8, std::vector<uint32_t>(6, 1));
    ASSERT_NE(l, nullptr);
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The sprite is fetched before the GID changes, so the checks show that setTileGID updates
        // the existing sprite.
        Sprite* tile = l->getTileAt(Vec2(x, 0));
        ASSERT_NE(tile, nullptr);
        l->setTileGID(2, Vec2(x, 0), c.flags);
        EXPECT_EQ(tile->getRotation(), c.rotation);
        EXPECT_EQ(tile->isFlippedX(), c.flippedX);
        EXPECT_EQ(tile->isFlippedY(), c.flippedY);
        EXPECT_EQ(tile->getAnchorPoint(), c.anchor);
        uint32_t flags = 0;
        // The GID comes back without its flag bits, which are returned separately.
        EXPECT_EQ(l->getTileGIDAt(Vec2(x, 0), &flags), 2u);
        EXPECT_EQ(flags, c.flags);
        x += 1;
    }
    // The diagonal flag centres the sprite on its tile.
    EXPECT_EQ(l->getTileAt(Vec2(2, 0))->getPosition(), Vec2(16 + 4, 4));

    // Flags in the map data shape the quads: a horizontal flip swaps the
    // texture's left and right.
    TMXLayer* flipped = layer("orientation=\"orthogonal\"", 1, 1, 8, 8, {1u | kH});
    ASSERT_NE(flipped, nullptr);
    const veved2d::PosColorTexQuad& quad = flipped->getTextureAtlas()->getQuads()[0];
    // Unflipped, u grows from left to right. No sprite was asked for here, so the flip is in the
    // layer's own quad.
    EXPECT_GT(quad.bl.texCoords.u, quad.br.texCoords.u);
}

TEST_F(TMXTiledMapGL, TileOperationsKeepAtlasIndicesAndChildrenConsistent)
{
    // Row 0 is 1, 0, 2, 0 and row 1 is 0, 3, 0, 4, so the used tiles are at indices 0, 2, 5 and 7.
    TMXLayer* l = layer("orientation=\"orthogonal\"", 4, 2, 8, 8, {1, 0, 2, 0, 0, 3, 0, 4});
    ASSERT_NE(l, nullptr);
    expectConsistent(l);
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, 2, 5, 7}));

    Sprite* s = l->getTileAt(Vec2(2, 0));
    Sprite* t = l->getTileAt(Vec2(3, 1));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    // The first call makes the sprite and later ones return the same; an empty tile has none.
    EXPECT_EQ(l->getTileAt(Vec2(2, 0)), s);
    EXPECT_EQ(l->getTileAt(Vec2(1, 0)), nullptr);
    // The atlas index is the place of the tile's key: key 2 is second and key 7 fourth.
    EXPECT_EQ(s->getAtlasIndex(), 1);
    EXPECT_EQ(t->getAtlasIndex(), 3);
    expectConsistent(l);

    // Insert into an empty tile: later children move up.
    l->setTileGID(2, Vec2(1, 0));
    // Key 1 goes in before key 2, so both sprites move up by one quad.
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, 1, 2, 5, 7}));
    EXPECT_EQ(s->getAtlasIndex(), 2);
    EXPECT_EQ(t->getAtlasIndex(), 4);
    expectConsistent(l);

    // The same GID and flags change nothing.
    const veved2d::PosColorTexQuad before = l->getTextureAtlas()->getQuads()[1];
    l->setTileGID(2, Vec2(1, 0));
    EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 5);
    EXPECT_EQ(l->getTextureAtlas()->getQuads()[1].tl.texCoords.u, before.tl.texCoords.u);

    // Replacing a tile without a sprite rewrites its quad; with a sprite,
    // the sprite's rectangle.
    const float oldU = l->getTextureAtlas()->getQuads()[0].tl.texCoords.u;
    l->setTileGID(3, Vec2(0, 0));
    EXPECT_NE(l->getTextureAtlas()->getQuads()[0].tl.texCoords.u, oldU);
    EXPECT_EQ(l->getTileGIDAt(Vec2(0, 0)), 3u);
    l->setTileGID(1, Vec2(2, 0));
    // GID 1 is the first tile of the image, so its rectangle starts at x = 0.
    EXPECT_EQ(s->getTextureRect().origin.x, 0.0f);
    EXPECT_EQ(l->getTileGIDAt(Vec2(2, 0)), 1u);
    expectConsistent(l);

    // Removing: a plain tile moves later children down; a sprite tile
    // goes with its sprite.
    l->removeTileAt(Vec2(1, 0));
    EXPECT_EQ(s->getAtlasIndex(), 1);
    EXPECT_EQ(t->getAtlasIndex(), 3);
    expectConsistent(l);
    // Setting GID 0 removes the tile along with its sprite, so t is not used after this.
    l->setTileGID(0, Vec2(3, 1));
    EXPECT_EQ(l->getChildrenCount(), 1);
    EXPECT_EQ(l->getTileGIDAt(Vec2(3, 1)), 0u);
    expectConsistent(l);
    l->removeChild(s, true);
    EXPECT_EQ(l->getTileGIDAt(Vec2(2, 0)), 0u);
    // Key 2 goes with s; tiles 0 and 5, which never had sprites, remain.
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, 5}));
    expectConsistent(l);

    // Nodes enter only as tiles.
    testsupport::logOf([&] { l->addChild(Sprite::create(), 0, 99); });
    EXPECT_EQ(l->getChildrenCount(), 0);
    frame();
}

TEST_F(TMXTiledMapGL, TilesOutsideTheLayerAndAfterReleaseMapAreIgnored)
{
    TMXLayer* l = layer("orientation=\"orthogonal\"", 2, 2, 8, 8, {1, 2, 3, 4});
    ASSERT_NE(l, nullptr);
    // Each call is outside the 2 x 2 layer on some side, with column 2 and row 2 just past the
    // end, and each logs one line.
    const std::string text = testsupport::logOf([&] {
        EXPECT_EQ(l->getTileGIDAt(Vec2(-1, 0)), 0u);
        EXPECT_EQ(l->getTileAt(Vec2(2, 0)), nullptr);
        l->setTileGID(1, Vec2(0, 2));
        l->removeTileAt(Vec2(5, 5));
    });
    EXPECT_EQ(testsupport::lineCount(text), 4);
    expectConsistent(l);

    // The layer's parent is the map; it is added to the scene so that the frame at the end draws
    // it.
    scene->addChild(l->getParent());
    // Drops the tile array and the keys but not the quads. Tile queries and changes then only log,
    // even for tiles inside the layer.
    l->releaseMap();
    EXPECT_EQ(l->getTiles(), nullptr);
    EXPECT_EQ(l->getAtlasIndexArray(), nullptr);
    const std::string released = testsupport::logOf([&] {
        EXPECT_EQ(l->getTileGIDAt(Vec2(0, 0)), 0u);
        EXPECT_EQ(l->getTileAt(Vec2(0, 0)), nullptr);
        l->setTileGID(1, Vec2(1, 1));
        l->removeTileAt(Vec2(0, 0));
    });
    EXPECT_EQ(testsupport::lineCount(released), 4);
    // It still draws.
    frame();
    // Tile (0, 0) is red and covers x 0 to 8 and y 8 to 16 counted from the bottom, so (4, 12) is
    // its centre.
    EXPECT_TRUE(near(pixel(4, 12), 255, 0, 0));
}

// An invisible layer takes no number. A visible layer without tiles takes one but does not become
// a child, so "a" is 0, "empty" uses up 1 and "d" is 2.
TEST_F(TMXTiledMapGL, LayersAreNumberedAmongVisibleOnes)
{
    const std::vector<uint32_t> tiles{1, 2, 3, 4};
    TMXTiledMap* m = map("orientation=\"orthogonal\"", 2, 2, 8, 8,
                         {{"a", tiles}, {"hidden", tiles, false}, {"empty", {0, 0, 0, 0}}, {"d", tiles}},
                         " <properties><property name=\"kind\" value=\"test\"/></properties>\n");
    ASSERT_NE(m, nullptr);
    // Three numbers were given out, yet only two layers exist as children.
    EXPECT_EQ(m->getLayerNum(), 3);
    ASSERT_EQ(m->getChildrenCount(), 2);
    EXPECT_EQ(m->getLayer("a")->getTag(), 0);
    EXPECT_EQ(m->getLayer("d")->getTag(), 2);
    EXPECT_EQ(m->getLayer("d")->getLocalZOrder(), 2);
    EXPECT_EQ(m->getLayer("hidden"), nullptr);
    EXPECT_EQ(m->getLayer("empty"), nullptr);
    EXPECT_EQ(m->getLayer("no such layer"), nullptr);
    EXPECT_EQ(m->getObjectGroup("none"), nullptr);
    EXPECT_EQ(m->getProperty("kind").asString(), "test");
    EXPECT_TRUE(m->getProperty("other").isNull());
    EXPECT_EQ(m->getContentSize().width, 16.0f);
    EXPECT_EQ(m->getMapSize().width, 2.0f);
    EXPECT_EQ(m->getDescription(), "<TMXTiledMap | Tag = -1, Layers = 2");
    EXPECT_EQ(m->getLayer("a")->getDescription(), "<TMXLayer | tag = 0, size = 8,8>");

    EXPECT_EQ(TMXTiledMap::create(dir / "missing.tmx"), nullptr);
    EXPECT_EQ(TMXTiledMap::createWithXML("", dir.path()), nullptr);
}

// Both map classes: a map file that cannot be loaded is one line naming it
// as given and why; a missing external tileset keeps its own line; a good
// map logs nothing.
TEST_F(TMXTiledMapGL, AMapThatCannotBeLoadedIsNamedInOneLine)
{
    ASSERT_TRUE(tmxtest::writeTileRowPNG(dir / "tiles.png", 8, 8, {0xFF0000FF}));
    const std::string good = dir.write(
        "good.tmx", tmxtest::mapText("orientation=\"orthogonal\"", 2, 2, 8, 8, "tiles.png", {{"a", {1, 1, 1, 1}}}));
    // The external tileset is never written. The map is still made, and the only sign is the log
    // line.
    const std::string noTileset = dir.write(
        "no-tsx.tmx", testsupport::tmxMap("orthogonal", 2, 2, 8, 8, "<tileset firstgid=\"1\" source=\"gone.tsx\"/>\n"));
    // A full path to a missing file and a bare name that can't be found give different reasons in
    // the log, so both are tried.
    const std::string absent = dir / "nomap.tmx";
    const struct {
        std::string file;
        bool made;
        std::string line;
    } cases[] = {
        {good, true, ""},
        {noTileset, true, "TMXMapInfo: external tileset \"gone.tsx\" could not be read\n"},
        {absent, false, "TMXMapInfo: can not load the map \"" + absent + "\": no such file\n"},
        {"nomap.tmx", false, "TMXMapInfo: can not load the map \"nomap.tmx\": not in the search paths\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        veved2d::Node* made = nullptr;
        // The whole log is compared, so an additional line fails the check just as a missing one
        // does.
        EXPECT_EQ(testsupport::logOf([&] { made = keep(TMXTiledMap::create(c.file)); }), c.line);
        EXPECT_EQ(made != nullptr, c.made);
        made = nullptr;
        EXPECT_EQ(testsupport::logOf([&] { made = keep(veved2d::experimental::TMXTiledMap::create(c.file)); }),
                  c.line);
        EXPECT_EQ(made != nullptr, c.made);
    }
}

TEST_F(TMXTiledMapGL, VertexZFromTheLayerProperty)
{
    TMXLayer* automatic = layer("orientation=\"orthogonal\"", 2, 3, 8, 8, std::vector<uint32_t>(6, 1),
                                "  <properties><property name=\"cc_vertexz\" value=\"automatic\"/>"
                                "<property name=\"cc_alpha_func\" value=\"0.5\"/></properties>\n");
    ASSERT_NE(automatic, nullptr);
    // Automatic depth runs from minus the number of rows at the top to -1 at the bottom: with 3
    // rows, row 0 gets 0 - 3 = -3 and row 2 gets 2 - 3 = -1. Lower rows are thus nearer.
    EXPECT_EQ(automatic->getTileAt(Vec2(0, 0))->getPositionZ(), -3.0f);
    EXPECT_EQ(automatic->getTileAt(Vec2(1, 2))->getPositionZ(), -1.0f);
    // The alpha test discards see-through pixels, which would otherwise still write depth and hide
    // tiles behind them.
    EXPECT_EQ(automatic->getGLProgram(),
              veved2d::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest"));

    TMXLayer* fixed = layer("orientation=\"isometric\"", 2, 2, 16, 8, std::vector<uint32_t>(4, 1),
                            "  <properties><property name=\"cc_vertexz\" value=\"7\"/></properties>\n");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getTileAt(Vec2(1, 1))->getPositionZ(), 7.0f);
    // Quad 0 belongs to tile (0, 0), which has no sprite, so the fixed depth is in the plain quads
    // too.
    EXPECT_EQ(fixed->getTextureAtlas()->getQuads()[0].bl.vertices.z, 7.0f);
}

// A layer takes over the tile array of its layer info, leaving the info without tiles. Two layers
// must never hold the same array, or it would be freed twice.
TEST_F(TMXTiledMapGL, ALayerInfoGivesItsTilesToOneLayerOnly)
{
    ASSERT_TRUE(tmxtest::writeTileRowPNG(dir / "tiles.png", 8, 8, {0xFF0000FF}));
    const std::string text = tmxtest::mapText("orientation=\"orthogonal\"", 2, 1, 8, 8, "tiles.png", {{"l", {1, 1}}});
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast layer" : "sprite-batch layer");
        // Each kind gets a freshly parsed info, because making a layer uses up its tiles.
        veved2d::TMXMapInfo* info = keep(veved2d::TMXMapInfo::createWithXML(text, dir.path()));
        ASSERT_NE(info, nullptr);
        veved2d::TMXLayerInfo* layerInfo = info->getLayers().at(0);
        veved2d::TMXTilesetInfo* tileset = info->getTilesets().at(0);
        // Remembered now, since the info's own pointer is null once the first layer is made.
        uint32_t* tiles = layerInfo->_tiles;
        ASSERT_NE(tiles, nullptr);
        // The tiles of a new layer of the kind; null when none was made.
        auto tilesOfNewLayer = [&]() -> uint32_t* {
            if (fast) {
                auto* made = keep(veved2d::experimental::TMXLayer::create(tileset, layerInfo, info));
                return made ? made->getTiles() : nullptr;
            }
            TMXLayer* made = keep(TMXLayer::create(tileset, layerInfo, info));
            return made ? made->getTiles() : nullptr;
        };
        uint32_t* first = tilesOfNewLayer();
        uint32_t* second = tilesOfNewLayer();
        // Freed once, by the first layer.
        EXPECT_EQ(first, tiles);
        // Null either because no second layer was made or because it has no tiles; both are
        // accepted.
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(layerInfo->_tiles, nullptr);
        EXPECT_FALSE(layerInfo->_ownTiles);
    }
}

// Past 2^24 tiles a float no longer holds every tile index: keys are exact.
TEST_F(TMXTiledMapGL, TileKeysOfLayersBeyondFloatPrecision)
{
    // Starts from a 1 x 1 layer, which already has quad and key 0, and then swaps in a much larger
    // tile array.
    TMXLayer* l = layer("orientation=\"orthogonal\"", 1, 1, 8, 8, {1});
    ASSERT_NE(l, nullptr);
    const int width = 4096;
    const int height = 4097;
    // Allocated with calloc to match the free used for the old array; the zeros mean empty tiles.
    auto* tiles = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
    ASSERT_NE(tiles, nullptr);
    // Matches the quad and key the layer already has, so that tiles, keys and atlas agree before
    // the first change.
    tiles[0] = 1;
    // From here until setTiles the layer points to freed memory, so no tile operation may come in
    // between.
    std::free(l->getTiles());
    // The tiles take the layer size of the call.
    l->setLayerSize(veved2d::Size(width, height));
    l->setTiles(tiles);

    // 4096 * 4097 - 1 = 16781311, above 2^24 = 16777216. Floats there hold only even integers, so
    // this index would round to 16781312, one past the end of the array.
    const int last = width * height - 1;
    l->setTileGID(2, Vec2(width - 1, height - 1));
    l->setTileGID(3, Vec2(width - 2, height - 1));
    EXPECT_EQ(tiles[last], 2u);
    EXPECT_EQ(tiles[last - 1], 3u);
    // The second tile set has the lower key, so it goes between 0 and last and the last tile's
    // quad moves to index 2.
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, last - 1, last}));
    Sprite* sprite = l->getTileAt(Vec2(width - 1, height - 1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTag(), last);
    EXPECT_EQ(sprite->getAtlasIndex(), 2);
    l->removeTileAt(Vec2(width - 2, height - 1));
    EXPECT_EQ(tiles[last - 1], 0u);
    EXPECT_EQ(tiles[last], 2u);
    EXPECT_EQ(*l->getAtlasIndexArray(), (std::vector<int>{0, last}));
    // Removing the neighbour moves the sprite down by one quad; a rounded key could have hit the
    // wrong tile.
    EXPECT_EQ(sprite->getAtlasIndex(), 1);
}

TEST_F(TMXTiledMapGL, SetupTilesWithoutAnAtlasLogs)
{
    // Made directly instead of through create, so the layer has no tileset, tiles or atlas when
    // setupTiles runs; it has to log one line and return.
    struct BareLayer : TMXLayer {};
    auto* bare = new BareLayer();
    EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { bare->setupTiles(); })), 1);
    // An object made with new starts with one reference, which this gives up.
    bare->release();
}

} // namespace
