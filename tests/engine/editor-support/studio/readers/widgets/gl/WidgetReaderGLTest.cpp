/*
 * Checks the reader for properties common to widgets, such as size, visibility, colour, callbacks,
 * layout parameters and resource paths, in its table, JSON and binary forms. The reader is one
 * shared instance: a size from one binary read carries into the next, so the order of reads
 * matters. Resource paths also depend on a prefix held by GUIReader, which has to be set before
 * and cleared after. The last test hands the reader a node that is no options node at all.
 */
#include "WidgetFormsFixture.h"

#include "engine/base/Director.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"
#include "engine/ui/layout/LayoutComponent.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/widget/Widget.h"

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using veved2d::ui::Widget;

// Alpha 300 is kept in one byte, so it wraps to 300 - 256 = 44. TopEdge is no horizontal edge and
// gives NONE, FlipX written in lowercase stays false, and the Visible and Rotation attributes
// leave the widget visible and unrotated.
TEST_F(ReadersTest, WidgetXmlTableCarriesCallbacksAlphaAndEdges)
{
    WidgetReader* reader = WidgetReader::getInstance();
    Converted t = convert(reader, R"(<O Name="w" Alpha="300" CallBackType="Click" CallBackName="onTap"
        HorizontalEdge="TopEdge" VerticalEdge="BottomEdge" FlipX="true" Rotation="45" Visible="False"/>)");
    const auto* props = t.as<CsbNodeProps>();
    EXPECT_EQ(44, props->alpha());
    EXPECT_EQ(1.0f, props->scale()->scaleX());
    EXPECT_EQ(255, props->cColor()->r());
    EXPECT_TRUE(props->visibleForFrame());
    EXPECT_FALSE(props->flipX());
    EXPECT_FALSE(props->ignoreSize());

    auto* widget = keep(Widget::create());
    widget->addComponent(ComExtensionData::create());
    reader->setPropsFromTable(widget, t.table);
    EXPECT_EQ("Click", widget->getCallbackType());
    EXPECT_EQ("onTap", widget->getCallbackName());
    EXPECT_EQ(44, widget->getOpacity());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(0.0f, widget->getRotationSkewX());
    auto* layout = veved2d::ui::LayoutComponent::bindLayoutComponent(widget);
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(veved2d::ui::LayoutComponent::HorizontalEdge::NONE, layout->getHorizontalEdge());
    EXPECT_EQ(veved2d::ui::LayoutComponent::VerticalEdge::BOTTOM, layout->getVerticalEdge());
}

// The table asks for ignoreSize, yet the read ends with the size 30 by 20 applied. The extension
// data the widget had gives way to a new component, which carries the user data and the action
// tag.
TEST_F(ReadersTest, WidgetTableEndsWithAdaptationOffAndReplacesTheExtensionData)
{
    flatbuffers::FlatBufferBuilder b;
    const CsbFlatSize size(30, 20);
    // Alpha comes first in CsbColor, so this is the colour 1, 2, 3 at alpha 255.
    const CsbColor color(255, 1, 2, 3);
    const CsbScale scale(1, 1);
    // FlatBuffers does not allow a string to be created while a table is being built, so this has
    // to come before the props builder.
    auto ud = b.CreateString("user");
    CsbNodePropsBuilder p(b);
    p.add_ignoreSize(true);
    p.add_size(&size);
    p.add_cColor(&color);
    p.add_scale(&scale);
    p.add_userData(ud);
    p.add_actionTag(77);
    b.Finish(p.Finish());
    auto* widget = keep(Widget::create());
    auto* old = ComExtensionData::create();
    old->setCustomProperty("old");
    widget->addComponent(old);
    WidgetReader::getInstance()->setPropsFromTable(widget, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    EXPECT_FALSE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(veved2d::Size(30, 20), widget->getContentSize());
    EXPECT_EQ(veved2d::Color3B(1, 2, 3), widget->getColor());
    auto* ext = dynamic_cast<ComExtensionData*>(widget->getComponent(ComExtensionData::COMPONENT_NAME));
    ASSERT_NE(nullptr, ext);
    EXPECT_NE(old, ext);
    EXPECT_EQ("user", ext->getCustomProperty());
    EXPECT_EQ(77, ext->getActionTag());
}

TEST_F(ReadersTest, WidgetJsonDefaultsColourAndLayoutParameters)
{
    WidgetReader* reader = WidgetReader::getInstance();
    const veved2d::Size win = veved2d::Director::getInstance()->getWinSize();
    struct Case {
        const char* json;
        const char* name;
        float scaleX;
        veved2d::Size size;
        veved2d::Color3B color;
        veved2d::Vec2 anchor;
        veved2d::ui::LayoutParameter::Type parameter;
    };
    using T = veved2d::ui::LayoutParameter::Type;
    // adaptScreen replaces the written 10 by 5 with the window size. colorR alone leaves green and
    // blue at 255, anchorPointY alone keeps the preset x of 0.25, and the layout type 5 counts as
    // NONE.
    const Case cases[] = {
        {R"({"width":10,"height":5})", "default", 1, {10, 5}, {255, 255, 255}, {0.25f, 0.75f}, T::NONE},
        {R"({"adaptScreen":true,"width":10,"height":5,"name":"n","scaleX":2})", "n", 2, win, {255, 255, 255},
         {0.25f, 0.75f}, T::NONE},
        {R"({"colorR":10,"anchorPointY":0.1,"layoutParameter":{"type":1,"gravity":2,"marginLeft":3}})", "default", 1,
         {0, 0}, {10, 255, 255}, {0.25f, 0.1f}, T::LINEAR},
        {R"({"layoutParameter":{"type":2,"relativeName":"r","align":3}})", "default", 1, {0, 0}, {255, 255, 255},
         {0.25f, 0.75f}, T::RELATIVE},
        {R"({"layoutParameter":{"type":5}})", "default", 1, {0, 0}, {255, 255, 255}, {0.25f, 0.75f}, T::NONE},
    };
    for (const Case& c : cases) {
        Json json(c.json);
        auto* widget = keep(Widget::create());
        // The widget starts almost black, so white in the results must have been written by the
        // reader.
        widget->setColor(veved2d::Color3B(1, 1, 1));
        widget->setAnchorPoint(veved2d::Vec2(0.25f, 0.75f));
        reader->setPropsFromJson(widget, json);
        reader->setColorPropsFromJson(widget, json);
        EXPECT_EQ(c.name, widget->getName()) << c.json;
        EXPECT_EQ(c.scaleX, widget->getScaleX()) << c.json;
        EXPECT_EQ(c.size, widget->getContentSize()) << c.json;
        EXPECT_EQ(c.color, widget->getColor()) << c.json;
        EXPECT_EQ(c.anchor, widget->getAnchorPoint()) << c.json;
        auto* lp = widget->getLayoutParameter();
        EXPECT_EQ(c.parameter, lp ? lp->getLayoutType() : T::NONE) << c.json;
        if (c.parameter == T::LINEAR) {
            EXPECT_EQ(3.0f, lp->getMargin().left);
        }
    }
}

// As a flag, the text 1 reads as true but the text true reads as false. The reads must stay in
// this order, since the second one relies on the size the first left in the shared reader.
TEST_F(ReadersTest, WidgetBinaryFlagsSizesAndCarryOver)
{
    WidgetReader* reader = WidgetReader::getInstance();
    Binary first(R"({"ignoreSize":"0","name":"","visible":"true","width":"40","height":"30","x":"5","opacity":"10"})");
    ASSERT_TRUE(first.loaded);
    auto* a = keep(Widget::create());
    reader->setPropsFromBinaryTree(a, &first.tree, first.root());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ("default", a->getName());
    EXPECT_EQ(veved2d::Size(40, 30), a->getContentSize());
    EXPECT_EQ(5.0f, a->getPositionX());
    EXPECT_EQ(255, a->getOpacity()) << "the plain widget leaves the colour keys to the class readers";

    // Without size keys the second widget takes the first one's.
    Binary second(R"({"visible":"1","layoutParameter":{"type":"2","relativeName":"r","marginTop":"4"}})");
    auto* b = keep(Widget::create());
    // The second dictionary has no ignoreSize key, so adaptation is turned off by hand to let the
    // carried 40 by 30 show.
    b->ignoreContentAdaptWithSize(false);
    reader->setPropsFromBinaryTree(b, &second.tree, second.root());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(veved2d::Size(40, 30), b->getContentSize());
    auto* lp = dynamic_cast<veved2d::ui::RelativeLayoutParameter*>(b->getLayoutParameter());
    ASSERT_NE(nullptr, lp);
    EXPECT_EQ("r", lp->getRelativeName());
    EXPECT_EQ(4.0f, lp->getMargin().top);

    Binary ignoring(R"({"ignoreSize":"1","width":"90","height":"90"})");
    auto* c = keep(Widget::create());
    c->setContentSize(veved2d::Size(7, 7));
    reader->setPropsFromBinaryTree(c, &ignoring.tree, ignoring.root());
    EXPECT_TRUE(c->isIgnoreContentAdaptWithSize());
    // With ignoreSize on, the written 90 by 90 must not reach the widget.
    EXPECT_NE(veved2d::Size(90, 90), c->getContentSize());
}

// For type 0 the binary form drops the two-character path ab but accepts abc and puts the prefix
// before it. Type 1 returns the path as written, type 2 gives nothing, and a missing type reads as
// 0.
TEST_F(ReadersTest, WidgetResourcePathsOfTheOlderForms)
{
    WidgetReader* reader = WidgetReader::getInstance();
    GUIReader::getInstance()->setFilePath("ui/");
    struct Case {
        const char* json;
        int type;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"d":{"path":"abc","plistFile":"","resourceType":0}})", 0, "ui/abc"},
        {R"({"d":{"path":"abc","plistFile":"","resourceType":1}})", 1, "abc"},
        {R"({"d":{"path":"ab","plistFile":"","resourceType":0}})", 0, ""},
        {R"({"d":{"path":"abc","plistFile":"","resourceType":2}})", 2, ""},
        {R"({"d":{"path":"abc"}})", 0, "ui/abc"},
    };
    for (const Case& c : cases) {
        Binary bin(c.json);
        ASSERT_TRUE(bin.loaded);
        const BinaryNode* node = bin.root()->getChild(&bin.tree, 0);
        EXPECT_EQ(c.type, reader->binaryResourceType(&bin.tree, node)) << c.json;
        EXPECT_EQ(c.expected, reader->getResourcePath(&bin.tree, node, reader->binaryResourceType(&bin.tree, node)))
            << c.json;
    }
    Json json(R"({"path":"ab"})");
    EXPECT_EQ("ui/ab", reader->getResourcePath(json, "path", 0)) << "the JSON form has no length rule";
    EXPECT_EQ("", reader->getResourcePath(json, "none", 1));
    // The prefix lives in the shared GUIReader, so it is cleared before other tests run.
    GUIReader::getInstance()->setFilePath("");
}

} // namespace
} // namespace readerstest

namespace readerstest {
namespace {

// If the reader took the element's type 6 as a number of children, it would read nodes that do not
// belong to this element.
TEST_F(ReadersTest, WidgetBinaryArrayElementAsOptionsNodeSetsNothing)
{
    // An element's count byte holds its type (6 for a number), not children.
    Binary bin(R"({"items":[5]})");
    ASSERT_TRUE(bin.loaded);
    // Two steps down: child 0 of the root is items, and its child 0 is the number 5.
    const vevedstudio::BinaryNode* element = bin.root()->getChild(&bin.tree, 0)->getChild(&bin.tree, 0);
    ASSERT_NE(nullptr, element);
    auto* widget = keep(veved2d::ui::Widget::create());
    // With 3 set beforehand, a tag written by the reader would show up, even a default one.
    widget->setTag(3);
    vevedstudio::WidgetReader::getInstance()->setPropsFromBinaryTree(widget, &bin.tree, element);
    EXPECT_EQ(3, widget->getTag());
}

} // namespace
} // namespace readerstest
