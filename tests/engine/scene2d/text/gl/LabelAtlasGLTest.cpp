/*
 * Checks LabelAtlas, which draws a string as one textured quad per byte, with cells cut from a
 * grid image. Most tests build a label from a generated strip of ten coloured digit cells, then
 * look at its quads, at the pixels of a rendered frame or at the renderer's vertex count. Since a
 * cell's colour follows from its digit, one pixel tells which character was drawn where. Others
 * feed in description files, cell sizes and strings that must be refused, and expect a short log
 * and an unchanged label. Tests that change the director's content scale set it back to 1
 * themselves.
 */
#include "engine/platform/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/AtlasNode.h"
#include "engine/scene2d/text/LabelAtlas.h"
#include "engine/scene2d/nodes/Scene.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using veved2d::AtlasNode;
using veved2d::Color3B;
using veved2d::Color4B;
using veved2d::LabelAtlas;

// Ten 16 x 24 cells for the digits "0" to "9" on a 160 x 24 image; cell k
// has red k * 25, green 255 - k * 25 and blue 200.
std::vector<unsigned char> digitCells()
{
    std::vector<unsigned char> pixels(160 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x) {
            unsigned char* p = &pixels[static_cast<size_t>(y * 160 + x) * 4];
            // Integer division gives the cell: x from 16 to 31 is cell 1, with colour (25, 230,
            // 200). The largest red is 9 * 25 = 225, so the values fit a byte.
            const int k = x / 16;
            p[0] = static_cast<unsigned char>(k * 25);
            p[1] = static_cast<unsigned char>(255 - k * 25);
            p[2] = 200;
            p[3] = 255;
        }
    return pixels;
}

bool saveDigitCells(const std::string& file)
{
    // Returns whether the file was written, so that a test can stop before it loads a description
    // pointing to it.
    auto pixels = digitCells();
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 160, 24, 8, false);
    const bool saved = image->saveToFile(file, false);
    image->release();
    return saved;
}

veved2d::Texture2D* digitTexture()
{
    // Hands the image to the texture cache under a fixed name. The image can be released at once,
    // as the texture is what the labels use.
    auto pixels = digitCells();
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 160, 24, 8, false);
    auto* texture = veved2d::Director::getInstance()->getTextureCache()->addImage(image, "label-atlas-digits");
    image->release();
    return texture;
}

class LabelAtlasGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base setup comes first because renderer() and director are used right after it. The
        // black clear colour lets pixels outside a label be checked as (0, 0, 0).
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
    }

    LabelAtlas* digits(const std::string& text)
    {
        auto* label = LabelAtlas::create();
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(label->initWithString(text, digitTexture(), 16, 24, '0'));
        return label;
    }

    // Run by the director from SetUp on. A label is drawn by frame() only after a test has added
    // it here.
    veved2d::Scene* scene = nullptr;
};

TEST_F(LabelAtlasGL, TwoDigitsUseTheirCellsAndSizeTheLabel)
{
    auto* label = digits("12");
    // 160 / 16 = 10 cells across and 24 / 24 = 1 down.
    EXPECT_EQ(label->getItemsPerRow(), 10);
    EXPECT_EQ(label->getItemsPerColumn(), 1);
    const veved2d::PosColorTexQuad* quads = label->getTextureAtlas()->getQuads();
    // "1" is cell 1, from 16 / 160 = 0.1 to 32 / 160 = 0.2, and "2" follows up to 0.3. On screen
    // the second quad ends at x = 32, the width of two cells.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.1f);
    EXPECT_FLOAT_EQ(quads[0].tr.texCoords.u, 0.2f);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.u, 0.2f);
    EXPECT_FLOAT_EQ(quads[1].br.texCoords.u, 0.3f);
    EXPECT_FLOAT_EQ(quads[1].br.vertices.x, 32.0f);
    EXPECT_FLOAT_EQ(quads[1].tr.vertices.y, 24.0f);
    EXPECT_EQ(label->getContentSize().width, 32.0f);
    EXPECT_EQ(label->getContentSize().height, 24.0f);
    EXPECT_EQ(label->getQuadsToDraw(), 2);

    label->setTag(5);
    label->setString("42");
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 5, Label = '42'>");

    // An empty string has no width but keeps the height of one cell.
    label->setString("");
    EXPECT_EQ(label->getQuadsToDraw(), 0);
    EXPECT_EQ(label->getContentSize().width, 0.0f);
    EXPECT_EQ(label->getContentSize().height, 24.0f);
}

TEST_F(LabelAtlasGL, DrawsEachByteFromItsCellInItsOwnRegion)
{
    auto* label = digits("19");
    // With the anchor at the corner the label covers x from 30 to 62 and y from 40 to 64. The
    // points checked are the cell centres, 30 + 8 and 30 + 24 across at 40 + 12, and spots just
    // outside.
    label->setAnchorPoint(veved2d::Vec2(0, 0));
    label->setPosition(30, 40);
    scene->addChild(label);
    frame();
    EXPECT_TRUE(near(pixel(38, 52), 25, 230, 200, 2));  // "1"
    EXPECT_TRUE(near(pixel(54, 52), 225, 30, 200, 2));  // "9"
    EXPECT_TRUE(near(pixel(28, 52), 0, 0, 0));          // left of the label
    EXPECT_TRUE(near(pixel(64, 52), 0, 0, 0));          // right of it
    EXPECT_TRUE(near(pixel(38, 66), 0, 0, 0));          // above it

    // A longer string grows the atlas and draws its new bytes.
    label->setString("1234");
    frame();
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 4);
    EXPECT_TRUE(near(pixel(86, 52), 100, 155, 200, 2)); // "4"
}

// 20,000 digits take two quad commands: the last one shows.
TEST_F(LabelAtlasGL, ALongStringDrawsUpToItsLastDigit)
{
    auto* label = digits(std::string(19999, '1') + "9");
    label->setAnchorPoint(veved2d::Vec2(0, 0));
    // Moves the label left by 19,999 cells, so that the last one starts at x = 30. Then 38 lies in
    // the "9", 22 in the "1" before it and 50 past the end at 46.
    label->setPosition(30.f - 16.f * 19999.f, 40);
    scene->addChild(label);
    frame();
    EXPECT_TRUE(near(pixel(38, 52), 225, 30, 200, 2)); // the last "9"
    EXPECT_TRUE(near(pixel(22, 52), 25, 230, 200, 2)); // a "1" before it
    EXPECT_TRUE(near(pixel(50, 52), 0, 0, 0));         // right of the label
}

TEST_F(LabelAtlasGL, OpacityPremultipliesTheVertexColourOnce)
{
    // A premultiplied texture keeps opacity modifying RGB on.
    auto* texture = spritetest::twoColourTexture("label-atlas-white", 160, 24, Color4B(255, 255, 255, 255),
                                                 Color4B(255, 255, 255, 255), true);
    auto* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("12", texture, 16, 24, '0'));
    ASSERT_TRUE(label->isOpacityModifyRGB());
    // White at opacity 128 is stored as 255 * 128 / 255 = 128 in every channel. Multiplying twice
    // would give about 64, which is what the exact values rule out.
    label->setOpacity(128);
    label->setColor(Color3B(255, 255, 255));
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(label->getDisplayedColor(), Color3B(128, 128, 128));
    const Color4B c = label->getTextureAtlas()->getQuads()[0].tl.colors;
    EXPECT_EQ(c, Color4B(128, 128, 128, 128));
    // New quads take the displayed colour as it is; changing the text must not darken it again.
    label->setString("34");
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[1].br.colors, Color4B(128, 128, 128, 128));

    // Turning it off keeps the colour that was read before.
    label->setOpacityModifyRGB(false);
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255));

    // A parent that fades its children premultiplies the quads as well,
    // its colour included.
    auto* faded = LabelAtlas::create();
    ASSERT_TRUE(faded->initWithString("12", texture, 16, 24, '0'));
    auto* parent = veved2d::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 255));
    parent->addChild(faded);
    // The parent's (255, 0, 255) at opacity 128 reaches the child's quads as (128, 0, 128, 128).
    parent->setOpacity(128);
    EXPECT_EQ(faded->getTextureAtlas()->getQuads()[1].tr.colors, Color4B(128, 0, 128, 128));
    // Back at full opacity the quads have their full colour again, so they are worked out from the
    // label's own values and not from the darkened quads.
    parent->setOpacity(255);
    EXPECT_EQ(faded->getTextureAtlas()->getQuads()[1].tr.colors, Color4B(255, 0, 255, 255));
    faded->setOpacity(128);
    EXPECT_EQ(faded->getTextureAtlas()->getQuads()[0].bl.colors, Color4B(128, 0, 128, 128));
    // The parent's colour changes what is displayed, while the label's own colour stays white.
    EXPECT_EQ(faded->getColor(), Color3B(255, 255, 255));
}

TEST_F(LabelAtlasGL, TheDescriptionFileGivesCellsInPixels)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(saveDigitCells(dir / "digits.png"));
    // The cells are declared 32 wide, twice the width of the drawn ones, so the count of 160 / 32
    // = 5 can come only from the file.
    const std::string plist = dir.write(
        "digits.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>textureFilename</key><string>digits.png</string>"
                        "<key>itemWidth</key><integer>32</integer><key>itemHeight</key><integer>24</integer>"
                        "<key>firstChar</key><integer>48</integer></dict></plist>\n");

    auto* label = LabelAtlas::create("07", plist);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemWidth(), 32);
    EXPECT_EQ(label->getItemsPerRow(), 5);
    EXPECT_EQ(label->getString(), "07");

    // The file's sizes are pixels: at scale 2, 32 x 24 becomes 16 x 12 points. The scale is set
    // back before the checks, so a failing ASSERT cannot leave it at 2.
    director->setContentScaleFactor(2.0f);
    auto* halved = LabelAtlas::create("07", plist);
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(halved, nullptr);
    EXPECT_EQ(halved->getItemWidth(), 16);
    EXPECT_EQ(halved->getItemHeight(), 12);

    EXPECT_EQ(LabelAtlas::create("07", dir / "missing.plist"), nullptr);
}

// A cell size must come out as a positive int in points; firstChar as an
// int. Anything else refuses the file with one line naming the field.
TEST_F(LabelAtlasGL, DescriptionFieldsThatAreNotSizesOrIntegersRefuseTheFile)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(saveDigitCells(dir / "digits.png"));
    // Writes a description in which one field has the given value and the other two are sound. An
    // empty field name matches none, which gives a fully sound file. The file name is the same
    // each time, so a call replaces the previous file.
    const auto plist = [&](const std::string& field, const std::string& value) {
        std::string body;
        for (const auto& entry : std::vector<std::pair<std::string, std::string>>{
                 {"itemWidth", "<integer>16</integer>"},
                 {"itemHeight", "<integer>24</integer>"},
                 {"firstChar", "<integer>48</integer>"}})
            body += "<key>" + entry.first + "</key>" + (entry.first == field ? value : entry.second);
        return dir.write("cells.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                        "<key>textureFilename</key><string>digits.png</string>"
                                            + body + "</dict></plist>\n");
    };
    // The scale is the content scale during the load. A size is divided by it: 1 / 2 = 0.5 is no
    // whole point, and 2,000,000,000 / 0.25 = 8e9 is past the int maximum of 2,147,483,647.
    const struct {
        const char* field;
        const char* value;
        float scale;
    } cases[] = {
        {"itemWidth", "<integer>-8</integer>", 1.0f},
        {"itemWidth", "<integer>0</integer>", 1.0f},
        {"itemHeight", "<integer>-8</integer>", 1.0f},
        {"itemWidth", "<real>nan</real>", 1.0f},
        {"itemHeight", "<string>inf</string>", 1.0f},
        {"itemWidth", "<real>1e30</real>", 1.0f},
        {"itemWidth", "<real>-3e9</real>", 1.0f},
        {"itemWidth", "<integer>1</integer>", 2.0f},           // half a point
        {"itemHeight", "<integer>2000000000</integer>", 0.25f}, // 8e9 points
        {"firstChar", "<real>-1e30</real>", 1.0f},
    };
    for (const auto& c : cases) {
        const std::string file = plist(c.field, c.value);
        // Set after the file is written and undone before the checks, so that it covers nothing
        // but the load.
        director->setContentScaleFactor(c.scale);
        const std::string text = testsupport::logOf([&] { EXPECT_EQ(LabelAtlas::create("07", file), nullptr); });
        director->setContentScaleFactor(1.0f);
        EXPECT_EQ(testsupport::lineCount(text), 1) << c.field << " " << c.value << ": " << text;
        EXPECT_NE(text.find(c.field), std::string::npos) << text;
    }
    // The same file with sound fields loads.
    auto* label = LabelAtlas::create("07", plist("", ""));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemWidth(), 16);
}

// The atlas refuses more than 2^20 quads: the label keeps the string it
// had (a part of the new one would show a wrong text) and its quads.
TEST_F(LabelAtlasGL, AStringPastTheAtlasBoundKeepsTheOldString)
{
    auto* label = digits("12");
    scene->addChild(label);
    // One character past the bound: 1,048,577.
    const std::string tooLong((1 << 20) + 1, '3');
    const std::string text = testsupport::logOf([&] { label->setString(tooLong); });
    EXPECT_NE(text.find("LabelAtlas::setString"), std::string::npos) << text;
    EXPECT_EQ(label->getString(), "12");
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(label->getContentSize().width, 32.0f);
    // The capacity is still that of "12", so the refused string did not grow the atlas on the way.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 2);
    frame();
    // Two quads of two triangles each: 2 * 6 = 12 vertices.
    EXPECT_EQ(renderer()->getDrawnVertices(), 12u);
    // The refusal leaves the label usable; the next string that fits is taken as usual.
    label->setString("345");
    EXPECT_EQ(label->getString(), "345");
    EXPECT_EQ(label->getQuadsToDraw(), 3);

    // On a label without an older string the same refusal fails the initialisation and leaves no
    // texture atlas behind.
    auto* fresh = LabelAtlas::create();
    testsupport::logOf([&] { EXPECT_FALSE(fresh->initWithString(tooLong, digitTexture(), 16, 24, '0')); });
    EXPECT_EQ(fresh->getTextureAtlas(), nullptr);
}

TEST_F(LabelAtlasGL, BadInputsFailWithOneLogLine)
{
    std::string text = testsupport::logOf([] { EXPECT_EQ(AtlasNode::create("no-such-tile.png", 16, 16, 4), nullptr); });
    EXPECT_NE(text.find("no-such-tile.png"), std::string::npos);
    veved2d::Texture2D* texture = digitTexture();
    // A width of zero and a negative height. Each is tried on a new label, so that one failure
    // cannot affect the next.
    for (const auto& size : {std::pair<int, int>{0, 16}, {16, -1}}) {
        auto* node = LabelAtlas::create();
        text = testsupport::logOf(
            [&] { EXPECT_FALSE(node->initWithString("1", texture, size.first, size.second, '0')); });
        EXPECT_EQ(testsupport::lineCount(text), 1) << text;
    }
    // Created but never initialised, so there is no atlas to write to: setString logs one line and
    // the string stays empty.
    auto* blank = LabelAtlas::create();
    text = testsupport::logOf([&] { blank->setString("12"); });
    EXPECT_EQ(testsupport::lineCount(text), 1);
    EXPECT_EQ(blank->getString(), "");
    // An uninitialised label in a scene draws nothing and does not crash.
    scene->addChild(blank);
    frame();
}

TEST_F(LabelAtlasGL, AnAtlasNodeMeasuresItsGridInPointsOrPixels)
{
    auto* texture = spritetest::twoColourTexture("atlas-node-256", 256, 64, Color4B(0, 0, 0, 255),
                                                 Color4B(0, 0, 0, 255));
    auto* node = AtlasNode::create("", 16, 16, 4);
    EXPECT_EQ(node, nullptr);
    auto* label = LabelAtlas::create();
    // The empty string is fine here, since just the grid is of interest: 256 / 16 = 16 cells
    // across and 64 / 16 = 4 down.
    ASSERT_TRUE(label->initWithString("", texture, 16, 16, 0));
    EXPECT_EQ(label->getItemsPerRow(), 16);
    EXPECT_EQ(label->getItemsPerColumn(), 4);

    // At content scale 2 the texture is 128 x 32 points: pixels double the grid.
    director->setContentScaleFactor(2.0f);
    auto* scaled = spritetest::twoColourTexture("atlas-node-256-hd", 256, 64, Color4B(0, 0, 0, 255),
                                                Color4B(0, 0, 0, 255));
    auto* hd = LabelAtlas::create();
    ASSERT_TRUE(hd->initWithString("", scaled, 16, 16, 0));
    // 128 points / 16 = 8 cells across. Measuring in pixels counts again from the full 256 x 64.
    EXPECT_EQ(hd->getItemsPerRow(), 8);
    hd->setMeasureInPixels(true);
    EXPECT_EQ(hd->getItemsPerRow(), 16);
    EXPECT_EQ(hd->getItemsPerColumn(), 4);
    director->setContentScaleFactor(1.0f);
}

// Near a content scale of 0 a texture is astronomically many points
// wide: the grid has no items rather than an undefined count.
TEST_F(LabelAtlasGL, AGridPastIntsRangeHasNoItems)
{
    // 256 / 1e-30 is about 2.6e32 points, and a sixteenth of that is still far beyond int. The
    // label is made all the same, with one line in the log.
    director->setContentScaleFactor(1e-30f);
    auto* texture = spritetest::twoColourTexture("atlas-node-tiny-scale", 256, 64, Color4B(0, 0, 0, 255),
                                                 Color4B(0, 0, 0, 255));
    auto* label = LabelAtlas::create();
    const std::string text =
        testsupport::logOf([&] { EXPECT_TRUE(label->initWithString("12", texture, 16, 16, '0')); });
    EXPECT_EQ(testsupport::lineCount(text), 1) << text;
    EXPECT_EQ(label->getItemsPerRow(), 0);
    // Pixel sizes do not depend on the content scale, so the ordinary 256 / 16 = 16 comes back.
    label->setMeasureInPixels(true);
    EXPECT_EQ(label->getItemsPerRow(), 16);
    director->setContentScaleFactor(1.0f);
}

TEST_F(LabelAtlasGL, NoQuadsToDrawStillIssuesOneEmptyCommand)
{
    auto* label = digits("12");
    scene->addChild(label);
    label->setQuadsToDraw(0);
    frame();
    EXPECT_EQ(renderer()->getDrawnVertices(), 0u);
    // Raising the count is enough to draw again; the quads were kept and no new string is needed.
    label->setQuadsToDraw(2);
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 12u);
}

// The atlas of "12" holds two quads; no count draws more, none draws less
// than nothing.
TEST_F(LabelAtlasGL, QuadsToDrawAreBoundedByTheAtlas)
{
    auto* label = digits("12");
    scene->addChild(label);
    // Two quads give at most 12 vertices, for 3 as for 1000, and a negative count draws nothing.
    const struct {
        ssize_t asked;
        unsigned drawnVertices;
    } cases[] = {{1000, 12}, {3, 12}, {-3, 0}};
    for (const auto& c : cases) {
        label->setQuadsToDraw(c.asked);
        frame();
        EXPECT_EQ(renderer()->getDrawnVertices(), c.drawnVertices) << c.asked;
        // The getter returns the number that was asked for: the bound applies when drawing and
        // does not change the stored count.
        EXPECT_EQ(label->getQuadsToDraw(), c.asked);
    }
}

} // namespace
