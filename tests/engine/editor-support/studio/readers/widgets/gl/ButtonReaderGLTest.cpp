/*
 * Checks what ButtonReader puts into a button from three kinds of input: XML converted to a table,
 * JSON options and a binary tree. The XML goes through convert, and its table is either inspected
 * directly or handed to createNodeFromTable, while the other two forms are read into a widget the
 * test has created first. Many expectations concern keys that the input leaves out, so they pin
 * down defaults. The sprite frame cache is shared, so the frame registered for the image test is
 * taken out again at its end.
 */
#include "WidgetFormsFixture.h"

#include "engine/editor-support/studio/readers/widgets/ButtonReader.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using veved2d::ui::Button;

TEST_F(ReadersTest, ButtonXmlNineSliceSizeOnlyWithScale9)
{
    struct Case {
        const char* xml;
        veved2d::Size scale9Size;
        veved2d::Size content;
    };
    // The nine-slice size is filled in for the exact spelling "True"; a missing attribute and the
    // lower-case "true" both leave it at 0 by 0. The button still comes out 60 by 30 in each row,
    // because its content size follows Size either way.
    const Case cases[] = {
        {R"(<O Scale9Enable="True"><Size X="60" Y="30"/></O>)", {60, 30}, {60, 30}},
        {R"(<O><Size X="60" Y="30"/></O>)", {0, 0}, {60, 30}},
        {R"(<O Scale9Enable="true"><Size X="60" Y="30"/></O>)", {0, 0}, {60, 30}},
    };
    for (const Case& c : cases) {
        Converted t = convert(ButtonReader::getInstance(), c.xml);
        const auto* p = t.as<CsbButtonProps>();
        EXPECT_EQ(c.scale9Size, veved2d::Size(p->scale9Size()->width(), p->scale9Size()->height())) << c.xml;
        // No row mentions fonts, outline or colours, so these values are what the conversion
        // writes by default.
        EXPECT_EQ(14, p->fontSize());
        EXPECT_EQ(1, p->outlineSize());
        EXPECT_TRUE(p->displayState());
        EXPECT_EQ(0, p->outlineColor()->r());
        EXPECT_EQ(255, p->textColor()->g());
        auto* button = keep(static_cast<Button*>(ButtonReader::getInstance()->createNodeFromTable(t.table)));
        EXPECT_EQ(c.content, button->getContentSize()) << c.xml;
    }
}

TEST_F(ReadersTest, ButtonTableImagesFontsAndEffects)
{
    const std::string png = this->png("b.png", 6, 6);
    const std::string ttf = std::string(VEVED_TEST_FIXTURES) + "/fonts/";
    // The frame covers 4 by 4 of a 6 by 6 image, so a renderer's size tells whether it got the
    // frame or the whole file.
    auto* frame = veved2d::SpriteFrame::create(png, veved2d::Rect(0, 0, 4, 4));
    veved2d::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "btn_frame");
    // Normal and pressed state both give the frame's name as if it were a file path. The normal
    // state finds the frame in the cache, the pressed state stays empty, and the disabled state
    // loads the real file.
    const std::string xml = R"(<O FontName="Arial" OutlineEnabled="True" ShadowEnabled="True" ButtonText="hi">
        <NormalFileData Type="Normal" Path="btn_frame"/><PressedFileData Type="Normal" Path="btn_frame"/>
        <DisabledFileData Type="Normal" Path=")" + png + R"("/><FontResource Type="Normal" Path="none.ttf"/>
        <TextColor R="200" G="10" B="20"/><Size X="50" Y="40"/></O>)";
    Converted t = convert(ButtonReader::getInstance(), xml);
    auto* button = keep(static_cast<Button*>(ButtonReader::getInstance()->createNodeFromTable(t.table)));
    EXPECT_EQ(veved2d::Size(4, 4), button->getRendererNormal()->getOriginalSize()) << "frame fallback";
    EXPECT_EQ(veved2d::Size(0, 0), button->getRendererClicked()->getOriginalSize()) << "no fallback";
    EXPECT_EQ(veved2d::Size(6, 6), button->getRendererDisabled()->getOriginalSize());
    EXPECT_EQ("Arial", button->getTitleFontName()) << "a missing font file keeps the name";
    EXPECT_EQ("hi", button->getTitleText());
    EXPECT_EQ(veved2d::Color3B(200, 10, 20), button->getTitleColor());
    EXPECT_EQ(veved2d::Size(50, 40), button->getContentSize());
    ASSERT_NE(nullptr, button->getTitleRenderer());
    EXPECT_TRUE(button->getTitleRenderer()->isShadowEnabled());
    EXPECT_EQ(veved2d::Size(2, -2), button->getTitleRenderer()->getShadowOffset());
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrameByName("btn_frame");
}

TEST_F(ReadersTest, ButtonJsonAndBinaryDefaults)
{
    ButtonReader* reader = ButtonReader::getInstance();
    {
        // A nine-slice width of 99 without a matching height is not applied, so the size stays 30
        // by 20. Of the text colour only red is given, and green and blue become 255.
        Json json(R"({"width":30,"height":20,"scale9Enable":true,"scale9Width":99,"textColorR":5,"text":"t"})");
        auto* button = keep(Button::create());
        reader->setPropsFromJson(button, json);
        EXPECT_EQ(veved2d::Size(30, 20), button->getContentSize()) << "scale9Width alone";
        EXPECT_EQ(14.0f, button->getTitleFontSize());
        EXPECT_EQ(veved2d::Color3B(5, 255, 255), button->getTitleColor());
        EXPECT_EQ("t", button->getTitleText());
    }
    {
        Binary bin(R"({"width":"30","height":"20","scale9Enable":"1","scale9Width":"70","scale9Height":"35",
                      "text":"b","colorR":"9","fontSize":"20"})");
        ASSERT_TRUE(bin.loaded);
        auto* button = keep(Button::create());
        // The title starts in a colour other than white, so finding white afterwards proves that
        // the reader sets it even with no text colour key.
        button->setTitleColor(veved2d::Color3B(1, 2, 3));
        reader->setPropsFromBinaryTree(button, &bin.tree, bin.root());
        EXPECT_EQ(veved2d::Color3B(255, 255, 255), button->getTitleColor());
        // With both nine-slice sides present, 70 by 35 replaces the plain 30 by 20.
        EXPECT_EQ(veved2d::Size(70, 35), button->getContentSize());
        EXPECT_EQ(veved2d::Color3B(9, 255, 255), button->getColor());
        EXPECT_EQ(20.0f, button->getTitleFontSize());
        EXPECT_EQ("b", button->getTitleText());
    }
    {
        // Another class: nothing applied, nothing broken.
        Json json(R"({"name":"x"})");
        auto* widget = keep(veved2d::ui::Widget::create());
        reader->setPropsFromJson(widget, json);
        // The name is still read from JSON into a plain widget; the table path below leaves it at
        // "x" although the XML says "y".
        EXPECT_EQ("x", widget->getName());
        Converted t = convert(reader, "<O Name=\"y\"/>");
        reader->setPropsFromTable(widget, t.table);
        EXPECT_EQ("x", widget->getName());
    }
}

} // namespace
} // namespace readerstest
