/*
 * Checks the readers of the widgets built from images: check box, slider, image view and loading
 * bar. Each test takes one reader through converted XML tables, JSON and binary trees, or some of
 * these, and looks at the widget that results. The main subjects are what happens to a key that is
 * missing, since one form may write a default where another keeps the widget's present value, and
 * whether an image name that is no file is looked up among the sprite frames. FrameOnly supplies
 * such a name for the length of a test.
 */
#include "WidgetFormsFixture.h"

#include "engine/editor-support/studio/readers/widgets/CheckBoxReader.h"
#include "engine/editor-support/studio/readers/widgets/ImageViewReader.h"
#include "engine/editor-support/studio/readers/widgets/LoadingBarReader.h"
#include "engine/editor-support/studio/readers/widgets/SliderReader.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/controls/Slider.h"

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using namespace veved2d::ui;

// A sprite frame of the cache that is no file.
class FrameOnly {
public:
    // Registers a 3 by 3 part of the image under the given name, so the name can be found in the
    // frame cache but not on disk.
    FrameOnly(const std::string& png, const char* name)
        : _name(name)
    {
        veved2d::SpriteFrameCache::getInstance()->addSpriteFrame(
            veved2d::SpriteFrame::create(png, veved2d::Rect(0, 0, 3, 3)), name);
    }
    // Removal in the destructor keeps the shared cache free of the frame even when a failed ASSERT
    // leaves the test early.
    ~FrameOnly() { veved2d::SpriteFrameCache::getInstance()->removeSpriteFrameByName(_name); }

private:
    std::string _name;
};

TEST_F(ReadersTest, CheckBoxStatesAndNoFrameFallback)
{
    const std::string png = this->png("c.png", 5, 5);
    FrameOnly frame(png, "cb_frame");
    CheckBoxReader* reader = CheckBoxReader::getInstance();
    // The background gives the frame's name as its path and stays empty, while the cross gives a
    // real file and shows its 5 by 5 size.
    Converted plain = convert(reader, R"(<O><NormalBackFileData Type="Normal" Path="cb_frame"/>
        <NodeNormalFileData Type="Normal" Path=")" + png + R"("/></O>)");
    // The state is stored in the table although the XML does not mention it, so the reader meets a
    // written value and not an absent field.
    EXPECT_TRUE(plain.table->CheckField(CsbCheckBoxProps::VT_CHECKEDSTATE));
    auto* box = keep(static_cast<CheckBox*>(reader->createNodeFromTable(plain.table)));
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(box->isBright());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(veved2d::Size(0, 0), box->getRendererBackground()->getContentSize()) << "no frame fallback";
    EXPECT_EQ(veved2d::Size(5, 5), box->getRendererFrontCross()->getContentSize());

    // DisplayState="False" shows up as a disabled box, and the box can be selected all the same.
    Converted set = convert(reader, R"(<O CheckedState="True" DisplayState="False"/>)");
    box = keep(static_cast<CheckBox*>(reader->createNodeFromTable(set.table)));
    EXPECT_TRUE(box->isSelected());
    EXPECT_FALSE(box->isEnabled());

    // Of the colour only green is given; red and blue are expected at 255.
    Binary bin(R"({"tag":"4","frontCrossData":{"path":")" + png + R"(","plistFile":"","resourceType":"0"},"colorG":"7"})");
    ASSERT_TRUE(bin.loaded);
    box = keep(CheckBox::create());
    reader->setPropsFromBinaryTree(box, &bin.tree, bin.root());
    EXPECT_EQ(4, box->getTag());
    EXPECT_EQ(veved2d::Color3B(255, 7, 255), box->getColor());
    EXPECT_EQ(veved2d::Size(5, 5), box->getRendererFrontCross()->getContentSize());
}

TEST_F(ReadersTest, SliderPercentLastFrameFallbackAndLength)
{
    const std::string png = this->png("s.png", 5, 5);
    FrameOnly frame(png, "sl_frame");
    SliderReader* reader = SliderReader::getInstance();
    // The slider's ball uses a frame name too, but here the frame is found, in contrast to the
    // check box background.
    Converted t = convert(reader, R"(<O><BallNormalData Type="Normal" Path="sl_frame"/></O>)");
    EXPECT_EQ(0, t.as<CsbSliderProps>()->percentInfo());
    auto* slider = keep(static_cast<Slider*>(reader->createNodeFromTable(t.table)));
    EXPECT_EQ(0, slider->getPercent());
    EXPECT_NE(nullptr, slider->getSlidBallNormalRenderer()->getTexture()) << "frame fallback";

    // A table with no fields at all stands against the converted one above: conversion without a
    // percent leads to 0, while an absent field leads to 50. The builder has to outlive the read,
    // because the table lies in its buffer.
    flatbuffers::FlatBufferBuilder b;
    CsbSliderPropsBuilder p(b);
    b.Finish(p.Finish());
    slider = keep(static_cast<Slider*>(reader->createNodeFromTable(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()))));
    EXPECT_EQ(50, slider->getPercent());

    // The slider comes out 290 wide and not 10, so the JSON width does not decide its length here.
    Json json(R"({"scale9Enable":true,"height":12,"width":10})");
    slider = keep(Slider::create());
    reader->setPropsFromJson(slider, json);
    EXPECT_EQ(290.0f, slider->getContentSize().width);

    Binary bin(R"({"tag":"3"})");
    slider = keep(Slider::create());
    // Set beforehand to show that a binary tree without a percent leaves the present one alone,
    // while the tag is still read.
    slider->setPercent(33);
    reader->setPropsFromBinaryTree(slider, &bin.tree, bin.root());
    EXPECT_EQ(33, slider->getPercent());
    EXPECT_EQ(3, slider->getTag());
}

TEST_F(ReadersTest, ImageViewNineSliceInEachForm)
{
    const std::string png = this->png("i.png", 8, 8);
    ImageViewReader* reader = ImageViewReader::getInstance();
    // Without Scale9Enable the nine-slice size stays 0, yet the image view still takes 40 by 20
    // from Size.
    Converted plain = convert(reader, R"(<O><Size X="40" Y="20"/><FileData Type="Normal" Path=")" + png + R"("/></O>)");
    EXPECT_EQ(0.0f, plain.as<CsbImageViewProps>()->scale9Size()->width());
    auto* image = keep(static_cast<ImageView*>(reader->createNodeFromTable(plain.table)));
    EXPECT_EQ(veved2d::Size(40, 20), image->getContentSize());

    Converted nine = convert(reader, R"(<O Scale9Enable="True" Scale9OriginX="1" Scale9OriginY="2" Scale9Width="3"
        Scale9Height="4"><Size X="60" Y="50"/><FileData Type="Normal" Path=")" + png + R"("/></O>)");
    image = keep(static_cast<ImageView*>(reader->createNodeFromTable(nine.table)));
    EXPECT_EQ(veved2d::Size(60, 50), image->getContentSize());
    EXPECT_EQ(veved2d::Rect(1, 2, 3, 4), image->getCapInsets());

    // Nine-slice is on but no sizes or insets are given, so the defaults show: a content size of
    // 80 by 80 and insets of 1 by 1 at the origin. The texture loaded beforehand must survive the
    // empty path.
    Json json(R"({"fileNameData":{"path":"","resourceType":0},"scale9Enable":true})");
    image = keep(ImageView::create());
    image->loadTexture(png);
    reader->setPropsFromJson(image, json);
    EXPECT_EQ(veved2d::Size(8, 8), image->getVirtualRendererSize()) << "an empty path keeps the image";
    EXPECT_EQ(veved2d::Size(80, 80), image->getContentSize());
    EXPECT_EQ(veved2d::Rect(0, 0, 1, 1), image->getCapInsets());

    // Only the left inset is given, and the other three read as 0. The JSON form above ends with
    // an inset width and height of 1 instead.
    Binary bin(R"({"scale9Enable":"1","scale9Width":"30","scale9Height":"25","capInsetsX":"2","ignoreSize":"0"})");
    image = keep(ImageView::create());
    reader->setPropsFromBinaryTree(image, &bin.tree, bin.root());
    EXPECT_EQ(veved2d::Rect(2, 0, 0, 0), image->getCapInsets());
}

TEST_F(ReadersTest, LoadingBarDirectionAndPercents)
{
    LoadingBarReader* reader = LoadingBarReader::getInstance();
    struct Case {
        const char* xml;
        LoadingBar::Direction direction;
        float percent;
    };
    // The direction is LEFT for a missing attribute or the exact text "Left_To_Right"; the
    // lower-case spelling counts as a different text and gives RIGHT. A missing ProgressInfo gives
    // 80.
    const Case cases[] = {
        {"<O/>", LoadingBar::Direction::LEFT, 80},
        {R"(<O ProgressType="Left_To_Right" ProgressInfo="30"/>)", LoadingBar::Direction::LEFT, 30},
        {R"(<O ProgressType="left_to_right"/>)", LoadingBar::Direction::RIGHT, 80},
        {R"(<O ProgressType="Right_To_Left"/>)", LoadingBar::Direction::RIGHT, 80},
    };
    for (const Case& c : cases) {
        Converted t = convert(reader, c.xml);
        auto* bar = keep(static_cast<LoadingBar*>(reader->createNodeFromTable(t.table)));
        EXPECT_EQ(c.direction, bar->getDirection()) << c.xml;
        EXPECT_EQ(c.percent, bar->getPercent()) << c.xml;
    }
    // The size stays 70 by 9 although adaptScreen is true, so the bar does not take the window
    // size.
    Json json(R"({"ignoreSize":false,"adaptScreen":true,"width":70,"height":9})");
    auto* bar = keep(LoadingBar::create());
    reader->setPropsFromJson(bar, json);
    EXPECT_EQ(100.0f, bar->getPercent());
    EXPECT_EQ(veved2d::Size(70, 9), bar->getContentSize());

    Binary keepPercent(R"({"direction":"1"})");
    bar = keep(LoadingBar::create());
    // The binary form has no percent here, so 42 must remain after the direction has been read.
    bar->setPercent(42);
    reader->setPropsFromBinaryTree(bar, &keepPercent.tree, keepPercent.root());
    EXPECT_EQ(42.0f, bar->getPercent());
    EXPECT_EQ(LoadingBar::Direction::RIGHT, bar->getDirection());
    // Read into the same bar as before. The fraction is cut off and not rounded, so 55.9 becomes
    // 55 and not 56.
    Binary fraction(R"({"percent":"55.9"})");
    reader->setPropsFromBinaryTree(bar, &fraction.tree, fraction.root());
    EXPECT_EQ(55.0f, bar->getPercent());
}

} // namespace
} // namespace readerstest
