// Markup read into rich elements, the tag table and the colour helpers.
// No layout happens here, so no window is needed.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/ui/text/RichText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace veved2d {
namespace ui {
namespace rich_markup_test {

// One line per element, with the fields the markup decides.
std::string describe(RichElement* element)
{
    // One buffer serves each piece in turn. snprintf cuts whatever passes 511 characters instead
    // of overrunning, so a longer text would lose the end of its description.
    char buffer[512];
    if (auto* t = dynamic_cast<RichElementText*>(element)) {
        // %g prints a size without trailing zeros, 12 as "12" and 7.68 as "7.68", and %02x keeps
        // two digits even for no flags. The expected strings depend on this exact layout, so a new
        // field here means editing each of them.
        std::snprintf(buffer, sizeof(buffer), "text '%s' %s %g %s flags=%02x url=%s", t->_text.c_str(),
                      t->_fontName.c_str(), t->_fontSize, RichText::stringWithColor3B(t->_color).c_str(),
                      t->_flags, t->_url.c_str());
        // The text must be copied out before the buffer is written again for an effect.
        std::string line = buffer;
        // Effect fields are printed only when their flag is set. A plain run therefore compares
        // equal whatever its unused outline, shadow or glow fields hold.
        if (t->_flags & RichElementText::FLAG_OUTLINE) {
            std::snprintf(buffer, sizeof(buffer), " outline=%s/%d", RichText::stringWithColor3B(t->_outlineColor).c_str(),
                          t->_outlineSize);
            line += buffer;
        }
        // The order outline, shadow, glow is fixed here, whatever order the tags were nested in.
        if (t->_flags & RichElementText::FLAG_SHADOW) {
            std::snprintf(buffer, sizeof(buffer), " shadow=%s/%g,%g/%d",
                          RichText::stringWithColor3B(t->_shadowColor).c_str(), t->_shadowOffset.width,
                          t->_shadowOffset.height, t->_shadowBlurRadius);
            line += buffer;
        }
        if (t->_flags & RichElementText::FLAG_GLOW)
            line += " glow=" + RichText::stringWithColor3B(t->_glowColor);
        return line;
    }
    // Width and height print as -1 when the markup gave no usable value, so "30x-1" is a picture
    // with only its width set.
    if (auto* image = dynamic_cast<RichElementImage*>(element)) {
        std::snprintf(buffer, sizeof(buffer), "img %s %dx%d type=%d %s url=%s", image->_filePath.c_str(),
                      image->_width, image->_height, static_cast<int>(image->_textureType),
                      RichText::stringWithColor3B(image->_color).c_str(), image->_url.c_str());
        return buffer;
    }
    // A line break carries no text, so its colour is the only thing that can show which font was
    // open around it.
    if (dynamic_cast<RichElementNewLine*>(element))
        return "br " + RichText::stringWithColor3B(element->_color);
    // No expected list holds this word. An element of another kind thus fails the comparison with
    // a readable line instead of being dropped.
    return "other";
}

std::vector<std::string> describeAll(RichText* richText)
{
    // One entry per element, in list order. Comparing two such vectors checks the number of
    // elements and their order as well as their fields.
    std::vector<std::string> lines;
    for (RichElement* element : richText->getElements())
        lines.push_back(describe(element));
    return lines;
}

class RichTextMarkup : public ::testing::Test {
protected:
    // The tests never release what the create calls hand them. Clearing the current pool here
    // drops the autoreleased objects, so they do not pile up from test to test.
    void TearDown() override
    {
        if (AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
    }

    // An EXPECT is used because the fatal ASSERT macros only work in functions returning void. A
    // null result is reported with its markup and still returned, so the caller has to check the
    // pointer before using it.
    RichText* parse(const std::string& xml, const ValueMap& defaults = ValueMap())
    {
        RichText* richText = RichText::createWithXML(xml, defaults);
        EXPECT_NE(richText, nullptr) << xml;
        return richText;
    }
};

// Each markup is read with no defaults, so a run starts as Verdana 12 in white with no flags. The
// flags add up bit by bit: italic 01, bold 02, underline and strike-through together 0c, link 10,
// outline 20, shadow 40, glow 80.
TEST_F(RichTextMarkup, TagCases)
{
    struct Case {
        const char* xml;
        std::vector<std::string> elements;
    };
    // Relative sizes multiply the size that is open: small is 0.8 and big 1.25, so 20 gives 16 and
    // 25, and two nested small tags give 12 * 0.8 * 0.8 = 7.68. An inner font tag overrides only
    // the attributes it names, which is why y keeps Mono. A negative picture width counts as
    // absent and becomes -1, type 2 becomes 1, and a picture without a source adds no element.
    const Case cases[] = {
        {"<b>x</b>y", {"text 'x' Verdana 12 #ffffff flags=02 url=", "text 'y' Verdana 12 #ffffff flags=00 url="}},
        {"<i>x</i>", {"text 'x' Verdana 12 #ffffff flags=01 url="}},
        {"<a href=\"http://a.example/\">x</a>", {"text 'x' Verdana 12 #0000ff flags=10 url=http://a.example/"}},
        {"<font size=\"20\"><small>s</small><big>b</big></font>",
         {"text 's' Verdana 16 #ffffff flags=00 url=", "text 'b' Verdana 25 #ffffff flags=00 url="}},
        {"<small><small>x</small></small>", {"text 'x' Verdana 7.68 #ffffff flags=00 url="}},
        {"<u><del>x</del></u>", {"text 'x' Verdana 12 #ffffff flags=0c url="}},
        {"<font face=\"Mono\" color=\"#f80\">x<font color=\"#112233\">y</font></font>",
         {"text 'x' Mono 12 #ff8800 flags=00 url=", "text 'y' Mono 12 #112233 flags=00 url="}},
        {"<outline color=\"#ff0000\">x</outline>", {"text 'x' Verdana 12 #ffffff flags=20 url= outline=#ff0000/-1"}},
        {"<outline color=\"#ff0000\" size=\"3\">x</outline>",
         {"text 'x' Verdana 12 #ffffff flags=20 url= outline=#ff0000/3"}},
        {"<shadow>x</shadow>", {"text 'x' Verdana 12 #ffffff flags=40 url= shadow=#000000/0,0/0"}},
        {"<shadow color=\"#00ff00\" offsetWidth=\"3\" offsetHeight=\"-4\" blurRadius=\"2\">x</shadow>",
         {"text 'x' Verdana 12 #ffffff flags=40 url= shadow=#00ff00/3,-4/2"}},
        // Only both offsets together set the offset.
        {"<shadow offsetWidth=\"3\">x</shadow>", {"text 'x' Verdana 12 #ffffff flags=40 url= shadow=#000000/0,0/0"}},
        {"<glow color=\"#0000ff\">x</glow>", {"text 'x' Verdana 12 #ffffff flags=80 url= glow=#0000ff"}},
        // Effects nest without switching each other off.
        {"<outline color=\"#ff0000\"><glow color=\"#00ff00\">x</glow></outline>",
         {"text 'x' Verdana 12 #ffffff flags=a0 url= outline=#ff0000/-1 glow=#00ff00"}},
        {"<img src=\"a.png\" width=\"-5\" height=\"7\" type=\"2\"/>", {"img a.png -1x7 type=1 #ffffff url="}},
        {"<img src=\"a.png\" width=\"30\" type=\"0\"/>", {"img a.png 30x-1 type=0 #ffffff url="}},
        {"<font color=\"#ff0000\"><a href=\"u\"><img src=\"a.png\"/></a></font>",
         {"img a.png -1x-1 type=0 #0000ff url=u"}},
        {"<img/><img src=\"\"/>", {}},
        {"<font color=\"#00ff00\"><br/></font>", {"br #00ff00"}},
        // Unknown tags are ignored, their text is kept; names are case-sensitive.
        {"<blink>x</blink><B>y</B>", {"text 'x' Verdana 12 #ffffff flags=00 url=", "text 'y' Verdana 12 #ffffff flags=00 url="}},
        {"a &amp; b", {"text 'a & b' Verdana 12 #ffffff flags=00 url="}},
    };
    for (const Case& c : cases) {
        RichText* richText = parse(c.xml);
        // Stops the whole test, not just this case, since the next line reads through the pointer.
        ASSERT_NE(richText, nullptr);
        EXPECT_EQ(describeAll(richText), c.elements) << c.xml;
    }
}

// The face and size given as defaults reach both runs. The plain run takes the font colour, while
// the link takes its own colour and effects on top.
TEST_F(RichTextMarkup, DefaultsReachTheWrapperAndLinks)
{
    ValueMap defaults;
    defaults[RichText::KEY_FONT_FACE] = Value("Serif");
    // 12.5 is exact in binary, so it prints as "12.5" with no rounding to allow for.
    defaults[RichText::KEY_FONT_SIZE] = Value(12.5f);
    defaults[RichText::KEY_FONT_COLOR_STRING] = Value("#102030");
    defaults[RichText::KEY_ANCHOR_FONT_COLOR_STRING] = Value("#ff00ff");
    defaults[RichText::KEY_ANCHOR_TEXT_BOLD] = Value(true);
    defaults[RichText::KEY_ANCHOR_TEXT_LINE] = Value(RichText::VALUE_TEXT_LINE_UNDER);
    defaults[RichText::KEY_ANCHOR_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_SHADOW);
    // The link's flags add up to 56: shadow 40, link 10, underline 04 and bold 02. No shadow
    // colour or blur is given, so the expected shadow is black with blur 0.
    RichText* richText = parse("x<a href=\"u\">y</a>", defaults);
    ASSERT_NE(richText, nullptr);
    // The link's shadow comes from the defaults, whose absent offset is (2, -2).
    EXPECT_EQ(describeAll(richText),
              (std::vector<std::string>{"text 'x' Serif 12.5 #102030 flags=00 url=",
                                        "text 'y' Serif 12.5 #ff00ff flags=56 url=u shadow=#000000/2,-2/0"}));
}

// A default may hold quotes, angle brackets or an ampersand. They must neither end an attribute
// nor open a tag around the caller's text, and the face must come back unchanged.
TEST_F(RichTextMarkup, DefaultsWithMarkupCharactersStayText)
{
    ValueMap defaults;
    defaults[RichText::KEY_FONT_FACE] = Value("Ver\"da<na & co");
    // Taken as markup, this value would close the attribute and its tag and then open a bold one.
    // The check for zero flags below would catch that.
    defaults[RichText::KEY_FONT_COLOR_STRING] = Value("\"><b>");
    RichText* richText = parse("x", defaults);
    ASSERT_NE(richText, nullptr);
    // Exactly one element shows that nothing leaked out of the defaults as extra text. It also
    // makes at(0) valid.
    ASSERT_EQ(richText->getElements().size(), 1);
    auto* text = dynamic_cast<RichElementText*>(richText->getElements().at(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->_fontName, "Ver\"da<na & co");
    EXPECT_EQ(text->_flags, 0u);
    // Five characters: not a colour form, so white.
    EXPECT_EQ(RichText::stringWithColor3B(text->_color), "#ffffff");
}

// The two ways in report failure differently: createWithXML gives null, while initWithXML gives
// false and leaves the object usable.
TEST_F(RichTextMarkup, MalformedMarkupFailsKeepingEarlierElements)
{
    EXPECT_EQ(RichText::createWithXML("<b>x</i>", ValueMap()), nullptr);

    // The object is made first and filled second, because a failed createWithXML leaves nothing to
    // inspect.
    RichText* richText = RichText::create();
    ASSERT_NE(richText, nullptr);
    EXPECT_FALSE(richText->initWithXML("ok<b>bold</b><broken", ValueMap()));
    const std::vector<std::string> kept = describeAll(richText);
    // Only the two runs before the break are pinned down. The test accepts further elements from
    // the broken tail, hence "at least"; the fatal form guards the indexing below.
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept[0], "text 'ok' Verdana 12 #ffffff flags=00 url=");
    EXPECT_EQ(kept[1], "text 'bold' Verdana 12 #ffffff flags=02 url=");

    // A later markup text adds to what is there.
    EXPECT_TRUE(richText->initWithXML("more", ValueMap()));
    // Only the last element is compared, so the result does not depend on how many elements the
    // failed text left behind.
    EXPECT_EQ(describeAll(richText).back(), "text 'more' Verdana 12 #ffffff flags=00 url=");
}

// The tag table belongs to the class, not to one object, so a handler set here applies to later
// parses too. A handler returns the attribute changes for its tag and an element to add, or null
// for none. The "star" entry has to be removed at the end or it would reach other tests.
TEST_F(RichTextMarkup, OwnerTagHandlers)
{
    // An owner's "b" lasts until the next markup text writes the built-in one back.
    RichText::setTagHandler("b", true, [](const ValueMap& attrs) {
        ValueMap changes;
        auto it = attrs.find("c");
        // A tag without the attribute falls back to a colour that is not used elsewhere, so a run
        // of this handler would show in the result either way.
        changes[RichText::KEY_FONT_COLOR_STRING] = Value(it == attrs.end() ? "#010101" : it->second.asString());
        // The cast gives the pair a RichElement* member; a bare nullptr would deduce another type.
        return std::make_pair(changes, static_cast<RichElement*>(nullptr));
    });
    // The handler is written back while the visitor is made, so it never runs.
    RichText* first = parse("<b c=\"#00ff00\">x</b>");
    // Had the owner's handler run, the text would be #00ff00 without flags. White with flag 02 is
    // the built-in bold.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(describeAll(first), std::vector<std::string>{"text 'x' Verdana 12 #ffffff flags=02 url="});

    // An owner's own tag stays, and may add an element of its own.
    RichText::setTagHandler("star", false, [](const ValueMap&) {
        ValueMap changes;
        changes[RichText::KEY_TEXT_ITALIC] = Value(true);
        // The picture is created with a default colour, yet the expected line shows #ff0000: an
        // element handed back by a handler takes the colour of the font open around it.
        return std::make_pair(changes, static_cast<RichElement*>(RichElementImage::create(0, Color3B(), 255, "star.png")));
    });
    RichText* second = parse("<font color=\"#ff0000\"><star/>x</font>");
    ASSERT_NE(second, nullptr);
    // Not a font element: its record is never popped, so the text is italic.
    EXPECT_EQ(describeAll(second), (std::vector<std::string>{"img star.png -1x-1 type=0 #ff0000 url=",
                                                             "text 'x' Verdana 12 #ff0000 flags=01 url="}));

    // A handler that replaces its own entry while it runs.
    RichText::setTagHandler("once", true, [](const ValueMap&) {
        // Removing the entry from inside the call checks that the function being run outlives its
        // place in the table. The handler goes on to build its result afterwards.
        RichText::removeTagHandler("once");
        ValueMap changes;
        changes[RichText::KEY_TEXT_BOLD] = Value(true);
        return std::make_pair(changes, static_cast<RichElement*>(nullptr));
    });
    // The entry is gone after the first tag, yet the second run is expected to be bold as well:
    // the removal does not affect the markup text being read.
    RichText* third = parse("<once>a</once><once>b</once>");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(describeAll(third), (std::vector<std::string>{"text 'a' Verdana 12 #ffffff flags=02 url=",
                                                            "text 'b' Verdana 12 #ffffff flags=02 url="}));

    // The second removal names a tag that was never set and must pass without effect.
    RichText::removeTagHandler("star");
    RichText::removeTagHandler("never-there");
    // With the handler gone the tag is unknown again: no picture, and the text is no longer
    // italic.
    RichText* fourth = parse("<star/>y");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(describeAll(fourth), std::vector<std::string>{"text 'y' Verdana 12 #ffffff flags=00 url="});
}

// The same element may stand in the list several times, so positions and elements are different
// things to remove.
TEST_F(RichTextMarkup, ElementListEdits)
{
    RichText* richText = RichText::create();
    // The two elements differ only in their tags, 1 and 2, which is what the comparisons read.
    RichElement* a = RichElementNewLine::create(1, Color3B(), 255);
    RichElement* b = RichElementNewLine::create(2, Color3B(), 255);
    richText->pushBackElement(a);
    richText->pushBackElement(b);
    richText->pushBackElement(a);
    // The three pushes give 1, 2, 1; putting b at index 0 makes it 2, 1, 2, 1.
    richText->insertElement(b, 0);
    // Null elements and indexes out of range change nothing.
    richText->pushBackElement(nullptr);
    richText->insertElement(a, 9);
    richText->removeElement(-1);
    // With four elements, 4 is the first index past the end.
    richText->removeElement(4);
    // The lambda reads the list anew at each call, so it shows the state after the latest edit.
    const auto tags = [richText] {
        std::vector<int> out;
        for (RichElement* e : richText->getElements())
            out.push_back(e->_tag);
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{2, 1, 2, 1}));
    // Only the first occurrence goes.
    richText->removeElement(a);
    EXPECT_EQ(tags(), (std::vector<int>{2, 2, 1}));
    // A literal 0 picks the index overload, because int matches exactly and a pointer would need a
    // conversion.
    richText->removeElement(0);
    EXPECT_EQ(tags(), (std::vector<int>{2, 1}));
    richText->removeElement(static_cast<RichElement*>(nullptr));
    EXPECT_EQ(richText->getElements().size(), 2);
}

// No markup is read here. The setters and getters work on the stored defaults, and a getter
// supplies a fallback where a key is absent.
TEST_F(RichTextMarkup, DefaultsAndLinkSettings)
{
    RichText* richText = RichText::create();
    EXPECT_EQ(richText->getDescription(), "RichText");
    EXPECT_EQ(richText->getFontFace(), "Verdana");
    EXPECT_EQ(richText->getFontSize(), 12.0f);
    EXPECT_EQ(richText->getFontColor(), "#ffffff");
    EXPECT_EQ(richText->getAnchorFontColor3B(), Color3B(0, 0, 255));
    // Absent link colours and sizes have fixed fallbacks.
    EXPECT_EQ(richText->getAnchorTextOutlineColor3B(), Color3B(0, 0, 0));
    EXPECT_EQ(richText->getAnchorTextOutlineSize(), -1);
    EXPECT_EQ(richText->getAnchorTextShadowOffset(), Size(2, -2));
    EXPECT_EQ(richText->getAnchorTextShadowBlurRadius(), 0);

    // Known keys are converted to their types; others are dropped.
    ValueMap given;
    // The values are given in deliberately different types, strings for a number and a flag and an
    // integer for a float, to show the conversion on storing.
    given[RichText::KEY_WRAP_MODE] = Value("1");
    given[RichText::KEY_FONT_SIZE] = Value(20);
    given[RichText::KEY_ANCHOR_TEXT_BOLD] = Value("true");
    // Only the width is given. The getter fills in the height from the fallback, so the offset
    // read below is (5, -2).
    given[RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = Value("5");
    // This key is valid inside markup but is not one of the settings kept as defaults, so it is
    // dropped just like "other".
    given[RichText::KEY_TEXT_BOLD] = Value(true);
    given["other"] = Value(1);
    richText->setDefaults(given);
    const ValueMap stored = richText->getDefaults();
    EXPECT_EQ(stored.at(RichText::KEY_WRAP_MODE).getType(), Value::Type::INTEGER);
    EXPECT_EQ(richText->getWrapMode(), RichText::WRAP_PER_CHAR);
    EXPECT_EQ(stored.at(RichText::KEY_FONT_SIZE).getType(), Value::Type::FLOAT);
    EXPECT_TRUE(richText->isAnchorTextBoldEnabled());
    EXPECT_EQ(richText->getAnchorTextShadowOffset(), Size(5, -2));
    EXPECT_EQ(stored.count(RichText::KEY_TEXT_BOLD), 0u);
    EXPECT_EQ(stored.count("other"), 0u);

    // Underline and strike-through share one key, as do the three effects:
    // switching one off leaves the other's value alone.
    richText->setAnchorTextUnderline(true);
    // The shared key holds "underline" now, so switching strike-through off must not clear it.
    richText->setAnchorTextDel(false);
    EXPECT_TRUE(richText->isAnchorTextUnderlineEnabled());
    // Switching on does overwrite the shared key, which ends the underline.
    richText->setAnchorTextDel(true);
    EXPECT_FALSE(richText->isAnchorTextUnderlineEnabled());
    EXPECT_TRUE(richText->isAnchorTextDelEnabled());
    richText->setAnchorTextDel(false);
    EXPECT_FALSE(richText->isAnchorTextDelEnabled());

    richText->setAnchorTextOutline(true, Color3B(1, 2, 3), 4);
    // Glow is off and the key says outline, so the outline stays on.
    richText->setAnchorTextGlow(false, Color3B(9, 9, 9));
    EXPECT_TRUE(richText->isAnchorTextOutlineEnabled());
    EXPECT_EQ(richText->getAnchorTextOutlineColor3B(), Color3B(1, 2, 3));
    EXPECT_EQ(richText->getAnchorTextOutlineSize(), 4);
    // Disabling still stores the values given.
    EXPECT_EQ(richText->getAnchorTextGlowColor3B(), Color3B(9, 9, 9));
    // Enabling the shadow takes the shared key from the outline, but the outline's own colour and
    // size have keys of their own.
    richText->setAnchorTextShadow(true, Color3B(5, 6, 7), Size(1, -1), 3);
    EXPECT_FALSE(richText->isAnchorTextOutlineEnabled());
    EXPECT_TRUE(richText->isAnchorTextShadowEnabled());
    EXPECT_EQ(richText->getAnchorTextShadowOffset(), Size(1, -1));
    EXPECT_EQ(richText->getAnchorTextShadowBlurRadius(), 3);
    // Colours are stored as text: 5, 6, 7 becomes "#050607", each part padded to two digits.
    EXPECT_EQ(richText->getDefaults().at(RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR).asString(), "#050607");
}

// The length of the text alone chooses the form: four characters double each digit, seven are read
// in pairs, nine are read the same way with the last pair dropped, and any other length gives
// white. The first character is not checked, so "xabc" gives #aabbcc.
TEST_F(RichTextMarkup, ColourHelpers)
{
    struct Case {
        const char* text;
        const char* colour;
    };
    // A digit that is not hexadecimal counts as zero within its own part: "#g80" becomes 00, 88,
    // 00, and "#zz2030" loses only its red.
    const Case cases[] = {
        {"#f80", "#ff8800"},    {"xabc", "#aabbcc"},      {"#FfA", "#ffffaa"},    {"#102030", "#102030"},
        {"#10203040", "#102030"}, {"#ffffff80", "#ffffff"}, {"#fff", "#ffffff"},   {"#ff000", "#ffffff"},
        {"", "#ffffff"},        {"#1234567890", "#ffffff"}, {"#zz2030", "#002030"}, {"#g80", "#008800"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichText::stringWithColor3B(RichText::color3BWithString(c.text)), c.colour) << c.text;
    EXPECT_EQ(RichText::stringWithColor3B(Color3B(255, 0, 16)), "#ff0010");
    // Alpha comes last, and 171 prints as ab in lower case.
    EXPECT_EQ(RichText::stringWithColor4B(Color4B(1, 2, 171, 255)), "#0102abff");
}

// Deep nesting: below the open-element bound every run reads the whole
// stack; past it the start tags push nothing and their end tags pop
// nothing, so what was open before them still holds after them.
TEST_F(RichTextMarkup, NestingPastTheOpenElementBound)
{
    // Builds depth opening tags, one x and depth closing tags; depth 2 with bold gives
    // <b><b>x</b></b>.
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string xml;
        for (int i = 0; i < depth; ++i)
            xml += open;
        xml += "x";
        for (int i = 0; i < depth; ++i)
            xml += close;
        return xml;
    };
    // Open around the innermost run: the document's own font, the red font,
    // the italics and `depth` bold tags.
    const int bound = static_cast<int>(MyXMLVisitor::kMaxOpenFontElements) - 3;
    // The depths sit just below, exactly at and just above the bound, so a comparison that is off
    // by one fails at one of them.
    for (int depth : {bound - 1, bound, bound + 1, 1000}) {
        SCOPED_TRACE(depth);
        // The y follows the closing italics and the z the closing font. Each shows whether the end
        // tags took off exactly what their start tags had put on.
        const std::string xml = "<font color=\"#ff0000\"><i>" + nested(depth, "<b>", "</b>") + "</i>y</font>z";
        std::string logged;
        ::testing::internal::CaptureStdout();
        // Nothing between starting the capture and fetching it may leave the test early, or the
        // capture would stay open. The non-fatal check in parse keeps to that.
        RichText* richText = parse(xml);
        logged = ::testing::internal::GetCapturedStdout();
        const std::vector<std::string> lines = describeAll(richText);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[0].find("'x'"), std::string::npos);
        EXPECT_NE(lines[0].find("#ff0000"), std::string::npos) << lines[0];
        // Italic 01 and bold 02 together: the tags that did fit still apply when the deeper ones
        // are ignored.
        EXPECT_NE(lines[0].find("flags=03"), std::string::npos) << "italics and bold: " << lines[0];
        // The quoted text starts at offset 5, right after "text ".
        EXPECT_EQ(lines[1].find("'y'"), 5u) << lines[1];
        // If end tags past the bound popped records, the red font or the italics would be gone too
        // early and this line would change.
        EXPECT_NE(lines[1].find("#ff0000 flags=00"), std::string::npos) << "the font still open: " << lines[1];
        EXPECT_NE(lines[2].find("#ffffff flags=00"), std::string::npos) << lines[2];
        size_t logLines = 0;
        // Counts the message by searching on from one character after each hit.
        for (size_t at = logged.find("font elements open"); at != std::string::npos;
             at = logged.find("font elements open", at + 1))
            ++logLines;
        // The message appears once for a markup text, however many of its tags go past the bound.
        EXPECT_EQ(logLines, depth > bound ? 1u : 0u) << logged;
    }
    // A long markup of nested tags, as a chat line might carry.
    std::string deep;
    // Each level adds its own run of text, so the runs past the bound must be kept too, 8000 in
    // all, even though their tags push nothing.
    for (int i = 0; i < 8000; ++i)
        deep += "<b>a";
    for (int i = 0; i < 8000; ++i)
        deep += "</b>";
    RichText* richText = RichText::createWithXML(deep);
    ASSERT_NE(richText, nullptr);
    EXPECT_EQ(richText->getElements().size(), 8000u);
}

} // namespace rich_markup_test
} // namespace ui
} // namespace veved2d
