/*
 * Feeds small TMX maps to TMXMapInfo and checks the structures it builds: tilesets, layers, object
 * groups, properties and tile GIDs. Most maps are assembled as strings from the fixture builders
 * and go through the fixture's parse(), while the tests about paths and external tilesets write
 * files under a temporary resource root and load them by name. Expected values pin down
 * conversions as well as contents, such as truncation to int, the flip of the y axis and the
 * fitting of tile data to the layer size. Malformed input is tested next to good input, to show
 * that the damage stays within one element and, in several tests, costs exactly one log line. The
 * last test needs no map and checks the tile rectangle arithmetic of TMXTilesetInfo alone.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include "support/LogCapture.h"
#include "support/TempResourceRoot.h"
#include "support/TmxFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veved2d {
namespace {

using testsupport::TmxEncoding;
using testsupport::tmxData;
using testsupport::tmxLayer;
using testsupport::tmxMap;
using testsupport::tmxTileset;

// Holds what the map tests share. Parsed maps are kept as raw pointers and never released by the
// tests, so they must not be used after TearDown has cleared the pool.
class TMXMapInfoTest : public ::testing::Test {
protected:
    // The scale factor lives in the Director singleton and outlasts a test.
    // ObjectsAreFlippedAndScaledPointsAreNot sets it to 2, and without the reset here later tests
    // would read halved coordinates.
    void TearDown() override
    {
        Director::getInstance()->setContentScaleFactor(1.0f);
        pool.clear();
    }

    // Passes the temporary root as the resource directory, so relative image and tileset paths
    // resolve there and not against the working directory.
    TMXMapInfo* parse(const std::string& xml) { return TMXMapInfo::createWithXML(xml, root.tmp.path()); }

    // Copies the raw tile array into a vector, so that it can be compared with an expected list in
    // one step. A null layer and a layer without tiles both give an empty vector; tests that must
    // tell them apart check _tiles directly.
    std::vector<uint32_t> tilesOf(const TMXLayerInfo* layer)
    {
        std::vector<uint32_t> out;
        if (!layer || !layer->_tiles)
            return out;
        // The product is computed in float, which is exact for the small layers passed in here,
        // for example 3 x 2 = 6. Above 2^24 it may be off by one, so the large-layer test indexes
        // _tiles itself with integer arithmetic.
        const size_t n = static_cast<size_t>(layer->_layerSize.width * layer->_layerSize.height);
        out.assign(layer->_tiles, layer->_tiles + n);
        return out;
    }

    // Members are destroyed in reverse order, so the pool goes before the temporary directory.
    testsupport::TempResourceRoot root;
    AutoreleasePool pool;
};

TEST_F(TMXMapInfoTest, MapAttributes)
{
    // The ints are the raw enum values: hexagonal 1, isometric 2, staggered 3; axis x 0 and y 1;
    // index odd 0 and even 1. The third row gives no stagger attributes and so shows their
    // defaults, 1 and 1. A hex side of 6.9 must come out as 6, which tells truncation from
    // rounding, as rounding would give 7.
    struct Case {
        std::string extra;
        int orientation, axis, index, hexSide;
    } cases[] = {
        {"orientation=\"hexagonal\" staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"6.9\"", 1, 0, 1, 6},
        {"orientation=\"isometric\" staggeraxis=\"y\" staggerindex=\"odd\"", 2, 1, 0, 0},
        {"orientation=\"staggered\"", 3, 1, 1, 0},
        // Unknown values leave the defaults.
        {"orientation=\"diagonal\" staggeraxis=\"z\" staggerindex=\"none\"", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // The size attributes follow the varying ones and are the same for each case, so an
        // unknown orientation is also shown not to disturb the attributes after it.
        TMXMapInfo* info = parse("<map " + c.extra + " width=\"12\" height=\"7\" tilewidth=\"32\" tileheight=\"16\"></map>");
        ASSERT_NE(info, nullptr) << c.extra;
        EXPECT_EQ(info->getOrientation(), c.orientation) << c.extra;
        EXPECT_EQ(info->getStaggerAxis(), c.axis) << c.extra;
        EXPECT_EQ(info->getStaggerIndex(), c.index) << c.extra;
        EXPECT_EQ(info->getHexSideLength(), c.hexSide) << c.extra;
        EXPECT_EQ(info->getMapSize().width, 12.0f);
        EXPECT_EQ(info->getMapSize().height, 7.0f);
        EXPECT_EQ(info->getTileSize().width, 32.0f);
        EXPECT_EQ(info->getTileSize().height, 16.0f);
    }
}

TEST_F(TMXMapInfoTest, MissingFileAndEmptyTextGiveNull)
{
    // Both ways of creating a map report failure by returning null, not by returning an empty map,
    // so callers have to test the result.
    EXPECT_EQ(TMXMapInfo::create("nowhere.tmx"), nullptr);
    EXPECT_EQ(TMXMapInfo::createWithXML("", root.tmp.path()), nullptr);
}

TEST_F(TMXMapInfoTest, EmbeddedTilesetsAndImagePaths)
{
    // The first tileset has a negative first GID, spacing, margin and a tile offset; the second
    // has none of these and an image in a subfolder. The same text is parsed below from a file and
    // from memory, where only the image paths should differ.
    const std::string body =
        tmxTileset(-5, "neg", 32, 32, "a.png", 64, 64, "spacing=\"2\" margin=\"1\"",
                   " <tileoffset x=\"3.5\" y=\"-4\"/>\n") +
        tmxTileset(17, "second", 16, 8, "img/b.png", 64, 64);
    const std::string xml = tmxMap("orthogonal", 2, 2, 32, 32, body);

    // As a file in a folder: images beside the map.
    const std::string file = root.tmp.write("maps/m.tmx", xml);
    TMXMapInfo* fromFile = TMXMapInfo::create("maps/m.tmx");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getTMXFileName(), file);
    ASSERT_EQ(fromFile->getTilesets().size(), 2);
    TMXTilesetInfo* first = fromFile->getTilesets().at(0);
    EXPECT_EQ(first->_name, "neg");
    // The first GID of -5 is raised to 0, since GIDs are unsigned and cannot start below zero.
    EXPECT_EQ(first->_firstGid, 0);
    EXPECT_EQ(first->_spacing, 2);
    EXPECT_EQ(first->_margin, 1);
    EXPECT_EQ(first->_tileOffset, Vec2(3.5f, -4.0f));
    // The path in the map is joined to the folder of the map file, giving maps/a.png under the
    // root, while _originSourceImage keeps the text as it was written.
    EXPECT_EQ(first->_sourceImage, root.tmp.path() + "maps/a.png");
    EXPECT_EQ(first->_originSourceImage, "a.png");
    TMXTilesetInfo* second = fromFile->getTilesets().at(1);
    EXPECT_EQ(second->_firstGid, 17);
    EXPECT_EQ(second->_tileSize, Size(16, 8));
    EXPECT_EQ(second->_sourceImage, root.tmp.path() + "maps/img/b.png");

    // As text: against the resource directory, or bare without one.
    TMXMapInfo* fromText = TMXMapInfo::createWithXML(xml, "res");
    ASSERT_NE(fromText, nullptr);
    // A slash is put between directory and image when the directory is given without one. With an
    // empty directory, as below, no slash may be added, or "img/b.png" would turn into an absolute
    // path.
    EXPECT_EQ(fromText->getTilesets().at(1)->_sourceImage, "res/img/b.png");
    TMXMapInfo* bare = TMXMapInfo::createWithXML(xml, "");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getTilesets().at(1)->_sourceImage, "img/b.png");
}

TEST_F(TMXMapInfoTest, ExternalTilesetsTakeTheirFirstGidAndResolveImagesBesideThemselves)
{
    // The tile with id 3 carries a property, which is looked up further down under its GID. The
    // image is named without a folder, so its resolved path shows which folder was used as the
    // base.
    root.tmp.write("maps/sets/ground.tsx",
                   testsupport::tmxTilesetFile("ground", 32, 32, "ground.png", 128, 64,
                                               " <tile id=\"3\"><properties><property name=\"kind\" value=\"rock\"/>"
                                               "</properties></tile>\n"));
    // A file that names itself is read once.
    root.tmp.write("maps/sets/loop.tsx", "<tileset name=\"loop\" tilewidth=\"8\" tileheight=\"8\">"
                                         "<tileset firstgid=\"1\" source=\"loop.tsx\"/>"
                                         "<image source=\"loop.png\"/></tileset>");
    // The order matters: the embedded tileset comes after two external ones, so any base folder or
    // first GID left over from them would show up in it.
    const std::string body = "<tileset firstgid=\"1\" source=\"sets/ground.tsx\"/>\n"
                             "<tileset firstgid=\"-3\" source=\"sets/loop.tsx\"/>\n" +
                             tmxTileset(100, "local", 16, 16, "local.png", 32, 32);
    root.tmp.write("maps/m.tmx", tmxMap("orthogonal", 2, 2, 32, 32, body));

    TMXMapInfo* info = nullptr;
    // The self-reference in loop.tsx must neither recurse without end nor fail the map. The whole
    // load is allowed a single log line.
    const std::string log = testsupport::logOf([&] { info = TMXMapInfo::create("maps/m.tmx"); });
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    // The map names three tilesets, and the nested element inside loop.tsx adds no fourth.
    ASSERT_EQ(info->getTilesets().size(), 3);
    const auto& sets = info->getTilesets();
    EXPECT_EQ(sets.at(0)->_name, "ground");
    EXPECT_EQ(sets.at(0)->_firstGid, 1);
    EXPECT_EQ(sets.at(0)->_sourceImage, root.tmp.path() + "maps/sets/ground.png");
    EXPECT_EQ(sets.at(1)->_name, "loop");
    // The first GID comes from the referring element in the map. Its -3 becomes 0, and the
    // firstgid of 1 on the nested self-reference does not replace it.
    EXPECT_EQ(sets.at(1)->_firstGid, 0);
    EXPECT_EQ(sets.at(1)->_sourceImage, root.tmp.path() + "maps/sets/loop.png");
    // Embedded after the external ones: beside the map again, own first GID.
    EXPECT_EQ(sets.at(2)->_firstGid, 100);
    EXPECT_EQ(sets.at(2)->_sourceImage, root.tmp.path() + "maps/local.png");
    // The name stays that of the last external tileset, as written in the map, even though an
    // embedded tileset was read after it.
    EXPECT_EQ(info->getExternalTilesetFileName(), "sets/loop.tsx");

    // Tile properties of the external file under first GID + id.
    ASSERT_EQ(info->getTileProperties().count(4), 1u);
    EXPECT_EQ(info->getTileProperties()[4].asValueMap()["kind"].asString(), "rock");

    // A map given as text finds its external tilesets in the resource
    // directory.
    TMXMapInfo* fromText = nullptr;
    // The same body holds the same self-reference, so its log output is captured and dropped. Only
    // the paths matter in this part.
    testsupport::logOf([&] {
        fromText = TMXMapInfo::createWithXML(tmxMap("orthogonal", 2, 2, 32, 32, body), root.tmp.path() + "maps");
    });
    ASSERT_NE(fromText, nullptr);
    ASSERT_EQ(fromText->getTilesets().size(), 3);
    EXPECT_EQ(fromText->getTilesets().at(0)->_sourceImage, root.tmp.path() + "maps/sets/ground.png");
    EXPECT_EQ(fromText->getTilesets().at(2)->_sourceImage, root.tmp.path() + "maps/local.png");
}

TEST_F(TMXMapInfoTest, LayerAttributes)
{
    // Opacity is scaled to 0..255 and truncated: 0.5 x 255 = 127.5 gives 127. With no attributes a
    // layer is visible and fully opaque, and an opacity of 0 leaves the visible flag alone.
    struct Case {
        std::string extra;
        bool visible;
        int opacity;
    } cases[] = {
        {"", true, 255},
        {"visible=\"0\" opacity=\"0.5\"", false, 127},
        {"visible=\"1\" opacity=\"1\"", true, 255},
        {"opacity=\"0\"", true, 0},
    };
    for (const Case& c : cases) {
        TMXMapInfo* info = parse(tmxMap("orthogonal", 2, 1, 8, 8,
                                        tmxLayer("L", 2, 1, tmxData({1, 2}, TmxEncoding::Xml), c.extra + " x=\"1.5\" y=\"-2\"")));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1);
        TMXLayerInfo* layer = info->getLayers().at(0);
        EXPECT_EQ(layer->_name, "L");
        EXPECT_EQ(layer->_visible, c.visible) << c.extra;
        EXPECT_EQ(layer->_opacity, c.opacity) << c.extra;
        // A layer's offset is kept in the units of the file. The tiles are 8 x 8, yet 1.5 stays
        // 1.5, unlike the position of an object group, which is multiplied by the tile size.
        EXPECT_EQ(layer->_offset, Vec2(1.5f, -2.0f));
        EXPECT_EQ(layer->_layerSize, Size(2, 1));
        // After parsing, the layer info still owns its tile array; nothing has taken it over yet.
        EXPECT_TRUE(layer->_ownTiles);
    }
}

TEST_F(TMXMapInfoTest, EveryEncodingGivesTheSameGidsFlagsIncluded)
{
    // The top three bits are flags: 0x80000000 flips horizontally, 0x40000000 vertically and
    // 0x20000000 diagonally. The last entry is GID 5 with all three set. Values from 0x80000000 up
    // do not fit a signed 32-bit int, so a reader going through int would spoil them.
    const std::vector<uint32_t> gids = {1, 0, 0x80000002u, 0x40000003u, 0x20000004u, 0xE0000005u};
    // The attributes form a bit set. Bit 1 is expected for each encoding, 2 for base64, 4 for
    // gzip, 8 for zlib and 16 for CSV, so gzip data gives 1 | 2 | 4 = 7.
    struct Case {
        TmxEncoding encoding;
        int attribs;
    } cases[] = {
        {TmxEncoding::Xml, 1},
        {TmxEncoding::Csv, 1 | 16},
        {TmxEncoding::Base64, 1 | 2},
        {TmxEncoding::Zlib, 1 | 2 | 8},
        {TmxEncoding::Gzip, 1 | 2 | 4},
    };
    for (const Case& c : cases) {
        TMXMapInfo* info = parse(tmxMap("orthogonal", 3, 2, 8, 8, tmxLayer("L", 3, 2, tmxData(gids, c.encoding, 3))));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1);
        EXPECT_EQ(tilesOf(info->getLayers().at(0)), gids) << static_cast<int>(c.encoding);
        EXPECT_EQ(info->getLayerAttribs(), c.attribs) << static_cast<int>(c.encoding);
        // The parser collects the text of a data element in a buffer while this flag is on. Both
        // must be back at rest after parsing, or text would leak into the next element.
        EXPECT_FALSE(info->isStoringCharacters());
        EXPECT_EQ(info->getCurrentString(), "");
    }
}

TEST_F(TMXMapInfoTest, EachDataElementIsReadByItsOwnEncoding)
{
    // The encodings change from layer to layer, with plain XML tiles after CSV and uncompressed
    // base64 after that. A decoder that went by flags gathered so far would try to inflate the
    // last layer, since the first one was zlib.
    const std::string body = tmxLayer("a", 2, 1, tmxData({1, 2}, TmxEncoding::Zlib)) +
                             tmxLayer("b", 2, 1, tmxData({3, 4}, TmxEncoding::Csv, 2)) +
                             tmxLayer("c", 2, 1, tmxData({5, 6}, TmxEncoding::Xml)) +
                             tmxLayer("d", 2, 1, tmxData({7, 8}, TmxEncoding::Base64));
    TMXMapInfo* info = parse(tmxMap("orthogonal", 2, 1, 8, 8, body));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 4);
    EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(tilesOf(info->getLayers().at(1)), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(tilesOf(info->getLayers().at(2)), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(tilesOf(info->getLayers().at(3)), (std::vector<uint32_t>{7, 8}));
    // The map-wide attributes do accumulate: zlib adds 2 and 8, CSV adds 16. Bit 4 stays clear
    // because no layer here is gzip.
    EXPECT_EQ(info->getLayerAttribs(), 1 | 2 | 8 | 16);
}

TEST_F(TMXMapInfoTest, TileDataIsFittedToTheLayerSize)
{
    // Each layer has room for four GIDs. Surplus ones are dropped and missing ones become 0. In
    // "7, x9," the second cell is not a number and the third is empty, so both read as 0, while
    // the line break after "1,2," adds no cell. The ragged stream holds 5 in its first four bytes,
    // and the three left over must not be read as a GID. Its literal contains zero bytes, so the
    // length of 7 has to be given explicitly.
    struct Case {
        const char* what;
        std::string data;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"five tiles", tmxData({1, 2, 3, 4, 5}, TmxEncoding::Xml), {1, 2, 3, 4}},
        {"three tiles", tmxData({1, 2, 3}, TmxEncoding::Xml), {1, 2, 3, 0}},
        {"two csv lines", "<data encoding=\"csv\">\n1,2,\n3,4\n</data>", {1, 2, 3, 4}},
        {"short csv", "<data encoding=\"csv\">7, x9,</data>", {7, 0, 0, 0}},
        {"long csv", "<data encoding=\"csv\">1,2,3,4,5,6</data>", {1, 2, 3, 4}},
        {"long base64", tmxData({9, 8, 7, 6, 5}, TmxEncoding::Base64), {9, 8, 7, 6}},
        // Seven bytes: one whole GID.
        {"ragged zlib",
         "<data encoding=\"base64\" compression=\"zlib\">" +
             testsupport::tmxBase64(testsupport::tmxDeflate(std::string("\x05\0\0\0\x06\0\0", 7), false)) + "</data>",
         {5, 0, 0, 0}},
    };
    // Uncompressed base64 with a fifth GID is cut to size here, whereas a zlib stream with a fifth
    // GID is refused altogether in the test on compressed data.
    for (const Case& c : cases) {
        TMXMapInfo* info = parse(tmxMap("orthogonal", 2, 2, 8, 8, tmxLayer("L", 2, 2, c.data)));
        ASSERT_NE(info, nullptr) << c.what;
        ASSERT_EQ(info->getLayers().size(), 1) << c.what;
        EXPECT_EQ(tilesOf(info->getLayers().at(0)), c.expected) << c.what;
    }
}

// An odd count past 2^24 is not exact in a float: every tile the layer
// indexes must be there (read past the end under the sanitizer otherwise).
TEST_F(TMXMapInfoTest, LargeLayersHoldEveryTile)
{
    // One CSV cell is enough: the remaining tiles are filled with zeros, which keeps the text
    // short for a layer of 16,785,409 tiles.
    TMXMapInfo* info = parse(tmxMap("orthogonal", 4097, 4097, 8, 8,
                                    tmxLayer("L", 4097, 4097, "<data encoding=\"csv\">3</data>")));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 1);
    const TMXLayerInfo* layer = info->getLayers().at(0);
    ASSERT_NE(layer->_tiles, nullptr);
    EXPECT_EQ(layer->_tiles[0], 3u);
    // This is index 16,785,408. The nearest float to the true count is 16,785,408 too, so an array
    // sized from a float product would end just before this element.
    EXPECT_EQ(layer->_tiles[4097 * 4097 - 1], 0u);
}

// A compressed layer states its size (width x height GIDs): a stream that
// inflates past it is refused, not inflated to its end.
TEST_F(TMXMapInfoTest, CompressedDataPastTheLayerSizeIsRefusedWithOneLogLine)
{
    // One mebibyte of zeros compresses to very little, so a short text stands for far more data
    // than a 2 x 2 layer, which needs only 4 x 4 = 16 bytes.
    const std::string zeros(1 << 20, '\0');
    // The first stream exceeds the limit by a single GID, 20 bytes against 16, and the second by a
    // wide margin. They also cover zlib and gzip.
    const std::string past[] = {
        tmxData({1, 2, 3, 4, 5}, TmxEncoding::Zlib),
        "<data encoding=\"base64\" compression=\"gzip\">" +
            testsupport::tmxBase64(testsupport::tmxDeflate(zeros, true)) + "</data>",
    };
    for (const std::string& data : past) {
        // The second layer inflates to exactly 16 bytes, so the limit itself must still be
        // accepted, and a refusal must not affect the next layer.
        const std::string body = tmxLayer("big", 2, 2, data) + tmxLayer("fits", 2, 2, tmxData({1, 2, 3, 4}, TmxEncoding::Zlib));
        TMXMapInfo* info = nullptr;
        const std::string log = testsupport::logOf([&] { info = parse(tmxMap("orthogonal", 2, 2, 8, 8, body)); });
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        EXPECT_NE(log.find("\"big\""), std::string::npos) << log;
        ASSERT_EQ(info->getLayers().size(), 2);
        // The refused layer stays in the list without tiles, so the positions of the other layers
        // do not shift.
        EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
        EXPECT_EQ(tilesOf(info->getLayers().at(1)), (std::vector<uint32_t>{1, 2, 3, 4}));
    }
}

TEST_F(TMXMapInfoTest, UndecodableDataLeavesTheLayerWithoutTilesAndParsingGoesOn)
{
    // The first two layers fail at different stages, inflating and base64 decoding. Base64 works
    // in groups of four characters, which the five in the second layer cannot fill.
    const std::string body =
        tmxLayer("badzlib", 2, 1, "<data encoding=\"base64\" compression=\"zlib\">AAAAAAAAAAA=</data>") +
        tmxLayer("badbase64", 2, 1, "<data encoding=\"base64\">QUJDR</data>") +
        tmxLayer("good", 2, 1, tmxData({3, 4}, TmxEncoding::Csv, 2));
    TMXMapInfo* info = nullptr;
    testsupport::logOf([&] { info = parse(tmxMap("orthogonal", 2, 1, 8, 8, body)); });
    ASSERT_NE(info, nullptr);
    // A decoding failure costs a layer its tiles but not its place: three layers go in and three
    // come out. Compare the impossible sizes below, where the layer itself is dropped.
    ASSERT_EQ(info->getLayers().size(), 3);
    EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
    EXPECT_EQ(info->getLayers().at(1)->_tiles, nullptr);
    EXPECT_EQ(tilesOf(info->getLayers().at(2)), (std::vector<uint32_t>{3, 4}));
}

TEST_F(TMXMapInfoTest, LayersOfImpossibleSizeAreDroppedWithOneLogLine)
{
    // The sizes are negative, too large and not a number. 70000 x 70000 is 4,900,000,000, more
    // than 32 bits can count, so a wrapped product could look like a plausible size. NaN fails
    // every ordered comparison, so a plain "less than zero" check would let it through.
    for (const char* size : {"width=\"-2\" height=\"2\"", "width=\"70000\" height=\"70000\"", "width=\"nan\" height=\"1\""}) {
        // The bad layer carries a property and tile data and sits between two good layers. Its
        // children are still met by the parser and must be discarded, not applied to the layer
        // before it.
        const std::string body = tmxLayer("first", 2, 1, tmxData({1, 2}, TmxEncoding::Xml)) +
                                 "<layer name=\"bad\" " + size + "><properties><property name=\"p\" value=\"v\"/>"
                                 "</properties>" + tmxData({7, 7}, TmxEncoding::Xml) + "</layer>\n" +
                                 tmxLayer("last", 2, 1, tmxData({3, 4}, TmxEncoding::Base64));
        TMXMapInfo* info = nullptr;
        const std::string log = testsupport::logOf([&] { info = parse(tmxMap("orthogonal", 2, 1, 8, 8, body)); });
        ASSERT_NE(info, nullptr) << size;
        EXPECT_EQ(testsupport::lineCount(log), 1) << size << ": " << log;
        ASSERT_EQ(info->getLayers().size(), 2) << size;
        // Nothing of the dropped layer reaches its neighbours.
        EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<uint32_t>{1, 2}));
        EXPECT_TRUE(info->getLayers().at(0)->getProperties().empty());
        EXPECT_EQ(tilesOf(info->getLayers().at(1)), (std::vector<uint32_t>{3, 4}));
    }
}

TEST_F(TMXMapInfoTest, ObjectsAreFlippedAndScaledPointsAreNot)
{
    // The map is 10 tiles of 32 high, so 320 pixels. The second object has a polygon with a
    // negative y, and the polyline's last point lacks its y.
    const std::string body =
        "<objectgroup name=\"things\" x=\"0.5\" y=\"1\">\n"
        " <object name=\"box\" type=\"crate\" id=\"4\" x=\"10\" y=\"32\" width=\"20\" height=\"16\" rotation=\"12.5\"/>\n"
        " <object x=\"0\" y=\"0\"><polygon points=\"0,0 10,-5\"/></object>\n"
        " <object x=\"0\" y=\"0\"><polyline points=\"1,2 3\"/></object>\n"
        "</objectgroup>\n"
        "<objectgroup name=\"poly\" x=\"0.115625\"><object x=\"0\" y=\"0\"><polygon points=\"0,0 10,-5\"/></object>"
        "</objectgroup>\n";
    const std::string xml = tmxMap("orthogonal", 4, 10, 32, 32, body);

    TMXMapInfo* info = parse(xml);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getObjectGroups().size(), 2);
    TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->getGroupName(), "things");
    // Group positions are given in tiles and stored in pixels: 0.5 x 32 = 16 and 1 x 32 = 32.
    EXPECT_EQ(group->getPositionOffset(), Vec2(16.0f, 32.0f));
    ASSERT_EQ(group->getObjects().size(), 3u);
    ValueMap box = group->getObject("box");
    // The group offset is added to x: 10 + 16 = 26.
    EXPECT_EQ(box["x"].asFloat(), 26.0f);
    // The file measures y downwards from the top to the object's upper edge, the engine upwards to
    // its lower edge. So the object's y, the group offset and the object's height are all taken
    // from the map height: 320 - 32 - 32 - 16 = 240.
    EXPECT_EQ(box["y"].asFloat(), 320.0f - 32.0f - 32.0f - 16.0f);
    EXPECT_EQ(box["width"].asFloat(), 20.0f);
    EXPECT_EQ(box["height"].asFloat(), 16.0f);
    EXPECT_EQ(box["rotation"].asDouble(), 12.5);
    EXPECT_EQ(box["type"].asString(), "crate");
    EXPECT_EQ(box["id"].asString(), "4");
    // An object without a gid attribute yields a null value, which callers can tell from a real
    // GID.
    EXPECT_TRUE(box["gid"].isNull());
    EXPECT_TRUE(group->getObject("nobody").empty());

    // Points: relative, in pixels, with the offset truncated in.
    const ValueMap& polygonObject = group->getObjects()[1].asValueMap();
    const ValueVector& polygon = polygonObject.at("points").asValueVector();
    ASSERT_EQ(polygon.size(), 2u);
    // The group offset is added without a flip: x is 10 + 16 = 26 and y is -5 + 32 = 27.
    EXPECT_EQ(polygon[1].asValueMap().at("x").asInt(), 26);
    EXPECT_EQ(polygon[1].asValueMap().at("y").asInt(), 27);
    const ValueVector& polyline = group->getObjects()[2].asValueMap().at("polylinePoints").asValueVector();
    ASSERT_EQ(polyline.size(), 2u);
    // The point "3" has only an x, so the y key is absent, not zero. Code reading points has to
    // allow for that; x is 3 + 16 = 19.
    EXPECT_EQ(polyline[1].asValueMap().count("y"), 0u);
    EXPECT_EQ(polyline[1].asValueMap().at("x").asInt(), 19);

    // An offset of 3.7 (0.115625 x 32) gives x 3 and 13.
    const ValueVector& exact = info->getObjectGroups().at(1)->getObjects()[0].asValueMap().at("points").asValueVector();
    // The sum is truncated, not rounded: 0 + 3.7 gives 3 and 10 + 3.7 = 13.7 gives 13.
    EXPECT_EQ(exact[0].asValueMap().at("x").asInt(), 3);
    EXPECT_EQ(exact[1].asValueMap().at("x").asInt(), 13);
    EXPECT_EQ(exact[1].asValueMap().at("y").asInt(), -5);

    // A content scale factor of 2 halves coordinates and sizes.
    Director::getInstance()->setContentScaleFactor(2.0f);
    // The factor is set before this parse because the values are converted while reading. The
    // group has no position, so no offset enters.
    TMXMapInfo* scaled = parse(tmxMap("orthogonal", 4, 10, 32, 32,
                                      "<objectgroup><object name=\"o\" x=\"10\" y=\"32\" width=\"20\" height=\"16\"/>"
                                      "</objectgroup>"));
    ASSERT_NE(scaled, nullptr);
    ValueMap o = scaled->getObjectGroups().at(0)->getObject("o");
    EXPECT_EQ(o["x"].asFloat(), 5.0f);
    // The flip is done first and the result halved: (320 - 32 - 16) / 2 = 136.
    EXPECT_EQ(o["y"].asFloat(), 136.0f);
    EXPECT_EQ(o["width"].asFloat(), 10.0f);
}

TEST_F(TMXMapInfoTest, PropertiesGoToTheirParentWithTheirPrecedence)
{
    // Each kind of parent gets the same property name twice, so the value that survives shows
    // which one wins. The object also has a property called x, which collides with its x
    // attribute.
    const std::string body =
        "<properties><property name=\"p\" value=\"first\"/><property name=\"p\" value=\"second\"/></properties>\n" +
        tmxTileset(10, "ts", 8, 8, "t.png", 16, 16, "",
                   " <tile id=\"2\"><properties><property name=\"p\" value=\"a\"/><property name=\"p\" value=\"b\"/>"
                   "</properties></tile>\n <tile id=\"2\"><properties><property name=\"q\" value=\"c\"/></properties></tile>\n") +
        tmxLayer("L", 1, 1,
                 "<properties><property name=\"p\" value=\"l1\"/><property name=\"p\" value=\"l2\"/></properties>" +
                     tmxData({1}, TmxEncoding::Xml)) +
        "<objectgroup name=\"g\"><properties><property name=\"p\" value=\"g1\"/><property name=\"p\" value=\"g2\"/>"
        "</properties>\n <object name=\"o\" x=\"1\" y=\"0\"><properties><property name=\"p\" value=\"o1\"/>"
        "<property name=\"p\" value=\"o2\"/><property name=\"x\" value=\"99\"/></properties></object></objectgroup>\n";
    TMXMapInfo* info = parse(tmxMap("orthogonal", 1, 1, 8, 8, body));
    ASSERT_NE(info, nullptr);
    // On maps, layers and object groups the first value is kept and a repeated name is ignored.
    EXPECT_EQ(info->getProperties()["p"].asString(), "first");
    EXPECT_EQ(info->getLayers().at(0)->getProperties()["p"].asString(), "l1");
    TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->getProperty("p").asString(), "g1");
    EXPECT_TRUE(group->getProperty("none").isNull());
    ValueMap object = group->getObject("o");
    // Objects work the other way round: the last value wins, and a property even replaces an
    // attribute, so x is 99 and no longer the converted position.
    EXPECT_EQ(object["p"].asString(), "o2");
    EXPECT_EQ(object["x"].asString(), "99");
    // A repeated tile element starts its properties again.
    ValueMap& tile = info->getTileProperties()[12].asValueMap();
    EXPECT_EQ(tile.count("p"), 0u);
    EXPECT_EQ(tile["q"].asString(), "c");
}

TEST_F(TMXMapInfoTest, ATileGidPastIntsRangeIsSkippedWithOneLogLine)
{
    // The first GID is the largest 32-bit int. Tile 0 lands exactly on it and is kept, while tile
    // 1 would need 2147483648, which an int key cannot hold. Wrapping would file its properties
    // under a negative GID.
    const std::string body =
        tmxTileset(2147483647, "ts", 8, 8, "t.png", 16, 16, "",
                   " <tile id=\"0\"><properties><property name=\"p\" value=\"last\"/></properties></tile>\n"
                   " <tile id=\"1\"><properties><property name=\"p\" value=\"past\"/></properties></tile>\n") +
        tmxLayer("L", 1, 1, tmxData({1}, TmxEncoding::Xml));
    TMXMapInfo* info = nullptr;
    const std::string log = testsupport::logOf([&] { info = parse(tmxMap("orthogonal", 1, 1, 8, 8, body)); });
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_NE(log.find("firstgid + id"), std::string::npos) << log;
    // Only the tile that does not fit is skipped; the valid one before it keeps its properties.
    ASSERT_EQ(info->getTileProperties().size(), 1u);
    EXPECT_EQ(info->getTileProperties()[2147483647].asValueMap()["p"].asString(), "last");
}

TEST_F(TMXMapInfoTest, TruncatedTextLeavesNoHalfReadLayer)
{
    const std::string xml = tmxMap("isometric", 2, 2, 8, 8,
                                   tmxTileset(1, "ts", 8, 8, "t.png", 16, 16) +
                                       tmxLayer("L", 2, 2, tmxData({1, 2, 3, 4}, TmxEncoding::Zlib)));
    // The cuts fall near the end of the text, shortly after the compression attribute, and inside
    // the layer's tag name.
    for (size_t cut : {xml.size() - 8, xml.find("compression") + 30, xml.find("<layer") + 3}) {
        TMXMapInfo* info = nullptr;
        testsupport::logOf([&] { info = parse(xml.substr(0, cut)); });
        // Returning no map is an acceptable answer to cut text. If there is a map, each layer in
        // it must have either no tiles or the full 2 x 2 = 4.
        if (!info)
            continue;
        for (TMXLayerInfo* layer : info->getLayers())
            EXPECT_TRUE(layer->_tiles == nullptr || tilesOf(layer).size() == 4u);
    }
}

TEST(TMXTilesetInfoTest, RectForGID)
{
    // With spacing 2 and margin 1, four columns take 4 x 32 + 3 x 2 + 2 x 1 = 136 of the 137
    // pixels. GID 5 has index 4, so it starts the second row at x 1, y 1 + 34 = 35, and GID 4 is
    // the last of the first row at x 1 + 3 x 34 = 103. The flag bits must be masked off before
    // this. An image narrower than a tile counts as one column, as a count of zero could not be
    // divided by; GID 3 then lies at y 2 x 32 = 64.
    struct Case {
        uint32_t gid;
        int spacing, margin;
        float imageWidth;
        Vec2 origin;
    } cases[] = {
        {5, 2, 1, 137, {1, 35}},
        {5 | 0xE0000000u, 2, 1, 137, {1, 35}},
        {4, 2, 1, 137, {103, 1}},
        {1, 0, 0, 64, {0, 0}},
        {3, 0, 0, 64, {0, 32}},
        // No whole column: one column.
        {3, 0, 0, 20, {0, 64}},
        {3, 0, 0, 0, {0, 64}},
    };
    for (const Case& c : cases) {
        // Made with new, so the test owns it and releases it at the end of the loop. The checks
        // between are EXPECT, which do not return early, so release() is still reached when one
        // fails.
        auto* tileset = new TMXTilesetInfo();
        tileset->_firstGid = 1;
        tileset->_tileSize = Size(32, 32);
        tileset->_spacing = c.spacing;
        tileset->_margin = c.margin;
        tileset->_imageSize = Size(c.imageWidth, 64);
        const Rect rect = tileset->getRectForGID(c.gid);
        EXPECT_EQ(rect.origin, c.origin) << c.gid << " in " << c.imageWidth;
        EXPECT_EQ(rect.size, Size(32, 32));
        tileset->release();
    }
}

} // namespace
} // namespace veved2d
