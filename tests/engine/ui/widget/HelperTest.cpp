/*
 * Checks the static functions of Helper one by one against tables of inputs and expected results.
 * The widget searches run on a small tree with repeated tags and names, the substring and
 * cap-inset functions on plain values. The last test needs a director with a headless view,
 * because the conversion to window pixels uses the design size and the window size. Tests that
 * create nodes put them in a pool of their own and clear it before they give up the director.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/widget/Widget.h"

#include "support/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <string>

namespace helpertest {

using veved2d::Rect;
using veved2d::Size;
using veved2d::ui::Helper;

TEST(HelperTest, SearchesArePreOrderThroughWidgetsOnly)
{
    using veved2d::ui::Widget;
    // This pool takes the widgets and nodes created below, so clearing it at the end drops the
    // whole tree.
    veved2d::AutoreleasePool pool;
    // root > a (> b), plain node (> c), b2: the first "b" met is a's child.
    auto widget = [](veved2d::Node* parent, int tag, const char* name, int actionTag) {
        Widget* w = Widget::create();
        w->setTag(tag);
        w->setName(name);
        w->setActionTag(actionTag);
        if (parent)
            parent->addChild(w);
        return w;
    };
    Widget* root = widget(nullptr, 1, "root", 0);
    Widget* a = widget(root, 2, "a", 5);
    Widget* b = widget(a, 3, "b", 6);
    veved2d::Node* plain = veved2d::Node::create();
    // The widget below this plain node is what the searches must not find: its tag 4, name "c" and
    // action tag 7 all expect null.
    root->addChild(plain);
    widget(plain, 4, "c", 7);
    Widget* b2 = widget(root, 3, "b", 5);
    // "roots" begins with "root", and the cases also ask for "roo", so a match on part of a name
    // would show.
    Widget* deep = widget(b2, 8, "roots", 9);

    enum Kind { TAG, NAME, ACTION };
    struct Case {
        Kind kind;
        int number;
        const char* name;
        Widget* expected;
    };
    // Tag 3 and name "b" each fit two widgets, and the one under a comes first because a's subtree
    // is finished before b2. Action tag 5 fits a and b2, and a is met first.
    const Case cases[] = {
        {TAG, 1, "", root},   {TAG, 3, "", b},       {TAG, 4, "", nullptr},    {TAG, 8, "", deep},
        {NAME, 0, "b", b},    {NAME, 0, "c", nullptr}, {NAME, 0, "roo", nullptr}, {NAME, 0, "root", root},
        {ACTION, 5, "", a},   {ACTION, 6, "", b},    {ACTION, 7, "", nullptr}, {ACTION, 42, "", nullptr},
    };
    for (const Case& c : cases) {
        Widget* found = c.kind == TAG      ? Helper::seekWidgetByTag(root, c.number)
                        : c.kind == NAME   ? Helper::seekWidgetByName(root, c.name)
                                           : Helper::seekActionWidgetByActionTag(root, c.number);
        EXPECT_EQ(found, c.expected) << c.kind << " " << c.number << " " << c.name;
    }
    EXPECT_EQ(Helper::seekWidgetByTag(nullptr, 1), nullptr);
    EXPECT_EQ(Helper::seekWidgetByName(nullptr, "root"), nullptr);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(nullptr, 0), nullptr);
    // The tree goes while the director still exists; only then is the director released.
    pool.clear();
    veved2d::Director::getInstance()->release();
}

TEST(HelperTest, SubStringCountsCharactersNotBytes)
{
    // "é" and "ü" take two bytes, "€" three, "😀" four.
    struct Case {
        // start and length count characters, so in "aéü" start 2 means the ü, although it begins
        // at byte 3.
        const char* text;
        std::string::size_type start, length;
        const char* expected;
    };
    // A length past the end is cut to what is there, and a start at or past the end gives an empty
    // string. Invalid bytes empty the whole result, even when the characters asked for come before
    // them.
    const Case cases[] = {
        {"aéü", 1, 5, "éü"},
        {"aéü", 4, 1, ""},
        {"aéü", 3, 1, ""},
        {"aéü", 0, 0, ""},
        {"aéü", 2, 1, "ü"},
        {"€x😀y", 1, 2, "x😀"},
        {"", 0, 3, ""},
        {"ab\xff", 0, 2, ""},        // invalid UTF-8
        {"a\xc3", 0, 1, ""},         // truncated sequence
    };
    for (const Case& c : cases)
        EXPECT_EQ(Helper::getSubStringOfUTF8String(c.text, c.start, c.length), c.expected)
            << c.text << " " << c.start << " " << c.length;
}

TEST(HelperTest, CapInsetsTooLargeForTheTextureShrinkToAMiddleSlice)
{
    struct Case {
        Rect insets;
        Size texture;
        Rect expected;
    };
    // Each axis is handled alone. A 50 wide inset on a 40 wide texture becomes one unit at 40 / 2
    // = 20, while y and height stay. In the last row 30 + 20 passes 40, but the width of 20 fits,
    // so nothing changes.
    const Case cases[] = {
        {Rect(10, 10, 50, 50), Size(40, 100), Rect(20, 10, 1, 50)},
        {Rect(10, 10, 50, 50), Size(100, 40), Rect(10, 20, 50, 1)},
        {Rect(10, 10, 50, 50), Size(50, 50), Rect(10, 10, 50, 50)}, // exactly fits
        {Rect(10, 10, 50, 50), Size(0, 0), Rect(0, 0, 0, 0)},
        {Rect(30, 5, 20, 5), Size(40, 40), Rect(30, 5, 20, 5)}, // only the size is tested
    };
    for (const Case& c : cases) {
        const Rect r = Helper::restrictCapInsetRect(c.insets, c.texture);
        EXPECT_TRUE(r.equals(c.expected)) << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", "
                                          << r.size.height;
    }
}

TEST(HelperTest, BoundingBoxInWindowPixelsFromTheTopLeft)
{
    veved2d::AutoreleasePool pool;
    veved2d::Director* director = veved2d::Director::getInstance();
    EXPECT_TRUE(Helper::convertBoundingBoxToScreen(veved2d::Node::create()).equals(Rect::ZERO)) << "no view";

    // The record is a separate object, so it can still be read after the view is gone.
    testsupport::ViewRecord record;
    // A 400 x 200 window showing a 200 x 100 design: scale 2.
    auto* view = new testsupport::HeadlessGLView(400, 200, &record);
    view->setDesignResolutionSize(200, 100, veved2d::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    // Gives up the test's own reference, leaving the director as the one that keeps the view
    // alive.
    view->release();

    veved2d::Node* node = veved2d::Node::create();
    node->setContentSize(Size(30, 40));
    node->setPosition(10, 20);
    // The node's top edge is at 20 + 40 = 60, which is 10 above the design's middle of 50.
    // Doubled, that is 20 pixels above the window's middle row of 100.
    const Rect box = Helper::convertBoundingBoxToScreen(node);
    // x = 200 + (10 - 100) * 2; y = 100 - (60 - 50) * 2.
    EXPECT_TRUE(box.equals(Rect(20, 80, 60, 80))) << box.origin.x << ", " << box.origin.y << ", "
                                                   << box.size.width << ", " << box.size.height;
    EXPECT_TRUE(Helper::convertBoundingBoxToScreen(nullptr).equals(Rect::ZERO));
    pool.clear();
    // The purge gives the view up with the director.
    director->end();
    // The view is checked only after this turn of the loop, which follows the request to end.
    director->mainLoop();
    EXPECT_TRUE(record.deleted);
}

} // namespace helpertest
