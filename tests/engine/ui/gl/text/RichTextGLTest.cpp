// Rich text laid out with DejaVu Sans: widths come from labels made the way
// the widget makes them; links are touched through the real dispatcher.

#include "engine/platform/Application.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/text/RichText.h"

#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace richtexttest {

using veved2d::Color3B;
using veved2d::Color4B;
using veved2d::Label;
using veved2d::Node;
using veved2d::Size;
using veved2d::Sprite;
using veved2d::Vec2;
using veved2d::ui::RichElementCustomNode;
using veved2d::ui::RichElementImage;
using veved2d::ui::RichElementNewLine;
using veved2d::ui::RichElementText;
using veved2d::ui::RichText;
using widgetgl::kSans;

using Rows = std::vector<std::vector<std::string>>;

const Color3B kWhite(255, 255, 255);

class RichTextGL : public widgetgl::WidgetGLFixture {
protected:
    // The width of a text as the widget's own labels measure it.
    static float widthOf(const std::string& text, float size = 24)
    {
        return Label::createWithTTF(text, kSans, size)->getContentSize().width;
    }
    static float heightOf(const std::string& text, float size = 24)
    {
        return Label::createWithTTF(text, kSans, size)->getContentSize().height;
    }

    static RichElementText* text(const std::string& s, float size = 24, uint32_t flags = 0,
                                 const std::string& url = "")
    {
        return RichElementText::create(0, kWhite, 255, s, kSans, size, flags, url);
    }

    RichText* fixedWidth(float width)
    {
        RichText* rt = keep(RichText::create());
        rt->ignoreContentAdaptWithSize(false);
        rt->setContentSize(Size(width, 10));
        return rt;
    }

    // The laid-out nodes, row by row from the top, each row left to right:
    // a label's text, "[img]" for a sprite, "[node]" for anything else.
    static Rows rows(RichText* rt)
    {
        std::map<float, std::vector<Node*>, std::greater<float>> byY;
        for (Node* node : rt->getProtectedChildren())
            byY[node->getPositionY()].push_back(node);
        Rows out;
        for (auto& row : byY) {
            std::sort(row.second.begin(), row.second.end(),
                      [](Node* a, Node* b) { return a->getPositionX() < b->getPositionX(); });
            std::vector<std::string> names;
            for (Node* node : row.second) {
                if (auto* label = dynamic_cast<Label*>(node))
                    names.push_back(label->getString());
                else if (dynamic_cast<Sprite*>(node))
                    names.push_back("[img]");
                else
                    names.push_back("[node]");
            }
            out.push_back(names);
        }
        return out;
    }

    static Label* labelWithText(RichText* rt, const std::string& s)
    {
        for (Node* node : rt->getProtectedChildren()) {
            auto* label = dynamic_cast<Label*>(node);
            if (label && label->getString() == s)
                return label;
        }
        return nullptr;
    }

    // A 20 x 10 image.
    std::string image() { return png("img.png", 20, 10, Color4B(0, 255, 0, 255)); }
};

TEST_F(RichTextGL, IgnoredSizeKeepsEveryElementWholeOnItsRow)
{
    RichText* rt = keep(RichText::create());
    EXPECT_TRUE(rt->isIgnoreContentAdaptWithSize());
    rt->pushBackElement(text("ab"));
    // Another colour: runs of one style would share a label.
    rt->pushBackElement(RichElementText::create(0, Color3B(128, 128, 128), 255, "c d", kSans, 24));
    rt->pushBackElement(RichElementImage::create(0, kWhite, 255, image()));
    rt->pushBackElement(RichElementNewLine::create(0, kWhite, 255));
    rt->pushBackElement(text("e\nf"));
    rt->pushBackElement(RichElementImage::create(0, kWhite, 255, "missing.png"));
    rt->pushBackElement(nullptr);
    rt->formatText();

    EXPECT_EQ(rows(rt), (Rows{{"ab", "c d", "[img]"}, {"e\nf"}}));
    const float w0 = widthOf("ab") + widthOf("c d") + 20;
    EXPECT_FLOAT_EQ(rt->getContentSize().width, w0 + widthOf("e\nf"));
    // The first row's bottom at 0, the next one below it.
    Label* ab = labelWithText(rt, "ab");
    Label* ef = labelWithText(rt, "e\nf");
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ef, nullptr);
    EXPECT_EQ(ab->getPosition(), Vec2(0, 0));
    EXPECT_EQ(labelWithText(rt, "c d")->getPosition(), Vec2(widthOf("ab"), 0));
    EXPECT_EQ(ef->getPosition(), Vec2(0, -heightOf("ab")));
    EXPECT_FLOAT_EQ(rt->getContentSize().height, heightOf("ab") + heightOf("e\nf"));
}

// Adjacent text runs show as one label when the label would take the same
// values from each, and neither breaks the line; the elements stay as given.
TEST_F(RichTextGL, AdjacentRunsOfOneStyleShareALabel)
{
    struct Style {
        Color3B color = kWhite;
        uint8_t opacity = 255;
        float size = 24;
        uint32_t flags = 0;
        std::string url;
        Color3B outlineColor = kWhite;
        int outlineSize = -1;
        Color3B shadowColor = Color3B(0, 0, 0);
        Size shadowOffset = Size(2, -2);
        int shadowBlur = 0;
        Color3B glowColor = kWhite;
    };
    auto run = [](const std::string& s, const Style& st) {
        return RichElementText::create(0, st.color, st.opacity, s, kSans, st.size, st.flags, st.url, st.outlineColor,
                                       st.outlineSize, st.shadowColor, st.shadowOffset, st.shadowBlur, st.glowColor);
    };
    struct Case {
        const char* name;
        Style second;
        const char* first;
        const char* next;
        Rows rows;
    };
    const Color3B grey(128, 128, 128);
    Style colour, opacity, size, flags, url, outline, outlineSize, shadow, shadowOffset, shadowBlur, glow;
    colour.color = grey;
    opacity.opacity = 128;
    size.size = 23;
    flags.flags = RichElementText::FLAG_UNDERLINE;
    url.url = "http://example.org/";
    outline.outlineColor = grey;
    outlineSize.outlineSize = 2;
    shadow.shadowColor = grey;
    shadowOffset.shadowOffset = Size(2, -3);
    shadowBlur.shadowBlur = 1;
    glow.glowColor = grey;
    const Case cases[] = {
        {"one style", Style(), "ab", "cd", {{"abcd"}}},
        {"colour", colour, "ab", "cd", {{"ab", "cd"}}},
        {"opacity", opacity, "ab", "cd", {{"ab", "cd"}}},
        {"size", size, "ab", "cd", {{"ab", "cd"}}},
        {"flags", flags, "ab", "cd", {{"ab", "cd"}}},
        {"url", url, "ab", "cd", {{"ab", "cd"}}},
        {"outline colour", outline, "ab", "cd", {{"ab", "cd"}}},
        {"outline size", outlineSize, "ab", "cd", {{"ab", "cd"}}},
        {"shadow colour", shadow, "ab", "cd", {{"ab", "cd"}}},
        {"shadow offset", shadowOffset, "ab", "cd", {{"ab", "cd"}}},
        {"shadow blur", shadowBlur, "ab", "cd", {{"ab", "cd"}}},
        {"glow colour", glow, "ab", "cd", {{"ab", "cd"}}},
        {"line feed in the first", Style(), "a\nb", "cd", {{"a\nb", "cd"}}},
        {"line feed in the second", Style(), "ab", "c\nd", {{"ab", "c\nd"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* rt = keep(RichText::create());
        rt->pushBackElement(run(c.first, Style()));
        rt->pushBackElement(run(c.next, c.second));
        rt->formatText();
        EXPECT_EQ(rows(rt), c.rows);
        EXPECT_EQ(rt->getElements().size(), 2u);
    }

    // Three in a row, then one of another style.
    RichText* rt = keep(RichText::create());
    for (const char* s : {"a", "b", "c"})
        rt->pushBackElement(run(s, Style()));
    rt->pushBackElement(run("d", colour));
    rt->formatText();
    EXPECT_EQ(rows(rt), (Rows{{"abc", "d"}}));
    EXPECT_FLOAT_EQ(rt->getContentSize().width, widthOf("abc") + widthOf("d"));

    // At a fixed width, runs wrap as the one element they add up to.
    RichText* split = fixedWidth(widthOf("ab ") + 1);
    split->pushBackElement(text("ab c"));
    split->pushBackElement(text("defghij"));
    split->formatText();
    RichText* whole = fixedWidth(widthOf("ab ") + 1);
    whole->pushBackElement(text("ab cdefghij"));
    whole->formatText();
    EXPECT_EQ(rows(split), rows(whole));
    EXPECT_EQ(rows(split), (Rows{{"ab "}, {"cdefghij"}}));
}

// Past the bound a layout shows its first nodes, in order, and says once
// how many runs it left out.
TEST_F(RichTextGL, ALayoutPastTheNodeBoundShowsItsFirstNodesAndLogsOnce)
{
    const std::size_t bound = RichText::MAX_LAYOUT_NODES;
    for (bool ignoreSize : {true, false}) {
        SCOPED_TRACE(ignoreSize ? "size ignored" : "fixed width");
        RichText* rt = ignoreSize ? keep(RichText::create()) : fixedWidth(400);
        // Two colours in turn: no two runs merge.
        for (std::size_t i = 0; i < bound + 100; ++i)
            rt->pushBackElement(
                RichElementText::create(0, i % 2 ? Color3B(128, 128, 128) : kWhite, 255, i % 2 ? "b" : "a", kSans, 24));
        const std::string output = testsupport::logOf([&] { rt->formatText(); });
        ASSERT_EQ(rt->getProtectedChildren().size(), bound);
        const Rows shown = rows(rt);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(std::vector<std::string>(shown[0].begin(), shown[0].begin() + 4),
                  (std::vector<std::string>{"a", "b", "a", "b"}));
        std::size_t labels = 0;
        for (const auto& row : shown)
            labels += row.size();
        EXPECT_EQ(labels, bound);
        EXPECT_EQ(testsupport::lineCount(output), 1) << output;
        EXPECT_NE(output.find("RichText: " + std::to_string(bound) + " of " + std::to_string(bound + 100) + " runs shown"),
                  std::string::npos)
            << output;
    }
}

TEST_F(RichTextGL, WordWrap)
{
    struct Case {
        const char* text;
        const char* fitting; // the widget is as wide as this text, plus one
        Rows rows;
        const char* next; // a second text element, if any
    };
    const Case cases[] = {
        // Found by shrinking: the space ends the row; the long word then
        // overflows a fresh row whole.
        {"ab cdefghij", "ab ", {{"ab "}, {"cdefghij"}}, nullptr},
        // Found by growing: the space starts the next row.
        {"iiii WWWW WWWW", "iiii WWWW", {{"iiii WWWW"}, {" WWWW"}}, nullptr},
        {"WWWWWW", "W", {{"WWWWWW"}}, nullptr},
        // The overflowing word fills its row: what follows starts the next.
        {"WWWWWW", "W", {{"WWWWWW"}, {"x"}}, "x"},
        // Every character of more than one byte is a break character.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9",
         {{"\xC3\xA9\xC3\xA9\xC3\xA9"}, {"\xC3\xA9\xC3\xA9\xC3\xA9"}}, nullptr},
    };
    for (const Case& c : cases) {
        RichText* rt = fixedWidth(widthOf(c.fitting) + 1);
        rt->pushBackElement(text(c.text));
        // In another colour: runs of one style would wrap as one.
        if (c.next)
            rt->pushBackElement(RichElementText::create(0, Color3B(128, 128, 128), 255, c.next, kSans, 24));
        rt->formatText();
        EXPECT_EQ(rows(rt), c.rows) << c.text;
    }

    // Rows stack from the top; the height follows the text.
    RichText* rt = fixedWidth(widthOf("ab ") + 1);
    rt->setVerticalSpace(3);
    rt->pushBackElement(text("ab cdefghij"));
    rt->formatText();
    const float h = heightOf("ab");
    EXPECT_FLOAT_EQ(rt->getContentSize().height, 2 * h + 3);
    EXPECT_FLOAT_EQ(rt->getContentSize().width, widthOf("ab ") + 1);
    EXPECT_EQ(labelWithText(rt, "ab ")->getPosition(), Vec2(0, h + 3));
    EXPECT_EQ(labelWithText(rt, "cdefghij")->getPosition(), Vec2(0, 0));
}

TEST_F(RichTextGL, CharacterWrapPlacesAtLeastOneCharacterPerRow)
{
    struct Case {
        const char* text;
        float width;
        Rows rows;
    };
    const Case cases[] = {
        {"abcdefgh", widthOf("abcd") + 0.5f, {{"abcd"}, {"efgh"}}},
        {"WW", 5, {{"W"}, {"W"}}},
    };
    for (const Case& c : cases) {
        RichText* rt = fixedWidth(c.width);
        rt->setWrapMode(RichText::WRAP_PER_CHAR);
        rt->pushBackElement(text(c.text));
        rt->formatText();
        EXPECT_EQ(rows(rt), c.rows) << c.text;
    }
}

TEST_F(RichTextGL, EmptyRowsTakeTheFontSize)
{
    // A blank line takes the text's size.
    RichText* lines = fixedWidth(150);
    lines->pushBackElement(text("a\n\nb", 30));
    lines->formatText();
    EXPECT_EQ(lines->getProtectedChildren().size(), 2);
    EXPECT_FLOAT_EQ(lines->getContentSize().height, heightOf("a", 30) + 30 + heightOf("b", 30));
    EXPECT_EQ(labelWithText(lines, "b")->getPositionY(), 0);
    EXPECT_EQ(labelWithText(lines, "a")->getPositionY(), heightOf("b", 30) + 30);

    // An image wider than the widget leaves an empty first row of the
    // default size (12); a wide node leaves the row's space negative, and the
    // next text starts a row of its own.
    RichText* wide = fixedWidth(80);
    wide->pushBackElement(RichElementImage::create(0, kWhite, 255, png("wide.png", 100, 10, Color4B(0, 0, 255, 255))));
    Node* node = Node::create();
    node->setContentSize(Size(90, 5));
    wide->pushBackElement(RichElementCustomNode::create(0, kWhite, 255, node));
    wide->pushBackElement(text("ab cd"));
    wide->formatText();
    EXPECT_EQ(rows(wide), (Rows{{"[img]"}, {"[node]"}, {"ab cd"}}));
    EXPECT_FLOAT_EQ(wide->getContentSize().height, 12 + 10 + 5 + heightOf("ab cd"));
}

TEST_F(RichTextGL, AlignmentIgnoresTrailingSpaces)
{
    RichText* right = fixedWidth(150);
    right->setHorizontalAlignment(RichText::RIGHT);
    right->pushBackElement(text("ab   "));
    right->formatText();
    Label* label = labelWithText(right, "ab");
    ASSERT_NE(label, nullptr) << "the trailing spaces are cut off";
    EXPECT_FLOAT_EQ(label->getPositionX() + label->getContentSize().width, 150);

    RichText* centre = fixedWidth(150);
    centre->setHorizontalAlignment(RichText::CENTER);
    centre->pushBackElement(text("ab"));
    centre->formatText();
    EXPECT_FLOAT_EQ(labelWithText(centre, "ab")->getPositionX(), (150 - widthOf("ab")) / 2);
}

TEST_F(RichTextGL, ImagesSizedByOneDimension)
{
    const std::string file = image();
    for (bool ignored : {false, true}) {
        RichText* rt = ignored ? keep(RichText::create()) : fixedWidth(200);
        RichElementImage* wide = RichElementImage::create(0, kWhite, 255, file);
        wide->setWidth(50);
        RichElementImage* tall = RichElementImage::create(0, kWhite, 255, file);
        tall->setHeight(30);
        rt->pushBackElement(wide);
        rt->pushBackElement(tall);
        rt->formatText();
        ASSERT_EQ(rt->getProtectedChildren().size(), 2);
        Node* first = rt->getProtectedChildren().at(0);
        Node* second = rt->getProtectedChildren().at(1);
        // Not scaled in proportion: only the given dimension changes.
        EXPECT_EQ(first->getContentSize(), Size(50, 10)) << ignored;
        EXPECT_EQ(second->getContentSize(), Size(20, 30)) << ignored;
        // With a fixed width the size lives in the content size alone.
        EXPECT_FLOAT_EQ(first->getScaleX(), ignored ? 2.5f : 1.0f);
        EXPECT_FLOAT_EQ(second->getScaleY(), ignored ? 3.0f : 1.0f);
        EXPECT_EQ(second->getPositionX(), 50);
    }
}

TEST_F(RichTextGL, OnlyContentAndModeChangesLayOutAgain)
{
    RichText* rt = fixedWidth(widthOf("ab ") + 1);
    rt->pushBackElement(text("ab cdefghij"));
    scene->addChild(rt);
    frame();
    const Rows wrapped{{"ab "}, {"cdefghij"}};
    ASSERT_EQ(rows(rt), wrapped) << "the visit lays the text out";
    const float height = rt->getContentSize().height;

    // A new width and vertical space alone keep the old rows.
    rt->setContentSize(Size(500, 10));
    rt->setVerticalSpace(7);
    rt->setFontSize(40);
    frame();
    EXPECT_EQ(rows(rt), wrapped);
    // Setting the same mode asks for nothing.
    rt->setWrapMode(RichText::WRAP_PER_WORD);
    frame();
    EXPECT_EQ(rows(rt), wrapped);

    // An element change does, with the settings made since.
    rt->pushBackElement(RichElementNewLine::create(0, kWhite, 255));
    frame();
    EXPECT_EQ(rows(rt), (Rows{{"ab cdefghij"}}));
    EXPECT_FLOAT_EQ(rt->getContentSize().height, heightOf("ab") + 7 + 40);
    EXPECT_NE(rt->getContentSize().height, height);

    // So does switching the size mode.
    rt->removeElement(1);
    rt->ignoreContentAdaptWithSize(true);
    frame();
    EXPECT_EQ(rows(rt), (Rows{{"ab cdefghij"}}));
    EXPECT_FLOAT_EQ(rt->getContentSize().width, widthOf("ab cdefghij"));
}

TEST_F(RichTextGL, LinksReachTheHandlerFromTouchesInside)
{
    RichText* rt = fixedWidth(150);
    std::vector<std::string> opened;
    rt->setOpenUrlHandler([&opened](const std::string& url) { opened.push_back(url); });
    rt->pushBackElement(text("go", 24, RichElementText::FLAG_URL, "http://a.example/"));
    rt->pushBackElement(text("plain"));
    rt->pushBackElement(RichElementNewLine::create(0, kWhite, 255));
    rt->pushBackElement(RichElementImage::create(0, kWhite, 255, image(), "http://img.example/"));
    rt->pushBackElement(RichElementImage::create(0, kWhite, 255, image()));
    rt->setAnchorPoint(Vec2::ZERO);
    rt->setPosition(Vec2(5, 5));
    scene->addChild(rt);
    frame();

    Label* go = labelWithText(rt, "go");
    Label* plain = labelWithText(rt, "plain");
    ASSERT_NE(go, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(go->getComponent("veved2d_ui_UIRichText_ListenerComponent"), nullptr);
    EXPECT_EQ(plain->getComponent("veved2d_ui_UIRichText_ListenerComponent"), nullptr);
    ASSERT_EQ(rt->getProtectedChildren().size(), 4);
    Node* linkedImage = rt->getProtectedChildren().at(2);
    Node* bareImage = rt->getProtectedChildren().at(3);
    const auto centreOf = [](Node* node) {
        return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    };

    tap(centreOf(go));
    tap(centreOf(linkedImage));
    // An empty url goes nowhere; a plain label and the space beside the
    // text have no link.
    tap(centreOf(bareImage));
    tap(centreOf(plain));
    tap(Vec2(155, 100));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/", "http://img.example/"}));
}

// Refuses to launch the run loop; only its opener is used.
class OpenerApplication : public veved2d::Application {
public:
    bool didFinishLaunching() override { return false; }
    void didEnterBackground() override {}
    void willEnterForeground() override {}
};

TEST_F(RichTextGL, WithoutAHandlerLinksGoToTheApplicationsOpener)
{
    OpenerApplication app;
    testsupport::TempDir bin;
    const std::string seen = bin.path() + "seen";
    bin.write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + seen + "'\necho >> '" + seen + "'\n");
    ASSERT_EQ(0, chmod((bin.path() + "xdg-open").c_str(), 0755));
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);

    RichText* rt = keep(RichText::create());
    for (const char* url : {"file:///etc/passwd", "-x", "", "http://example.org/a b;c"})
        rt->pushBackElement(text("link", 12, RichElementText::FLAG_URL, url));
    rt->setAnchorPoint(Vec2::ZERO);
    rt->setPosition(Vec2(0, 0));
    scene->addChild(rt);
    frame();
    ASSERT_EQ(rt->getProtectedChildren().size(), 4);
    // The refused ones first: were any started, the record would show it
    // before the last one's.
    for (Node* label : rt->getProtectedChildren())
        tap(label->convertToWorldSpace(Vec2(label->getContentSize().width / 2, label->getContentSize().height / 2)));
    setenv("PATH", savedPath.c_str(), 1);

    const std::string expected = "1|http://example.org/a b;c|\n";
    std::string lines;
    for (int i = 0; i < 300 && lines.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(seen);
        lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(lines, expected);
}

} // namespace richtexttest
