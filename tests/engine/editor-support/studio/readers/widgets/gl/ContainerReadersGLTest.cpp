/*
 * Checks how TextFieldReader and LayoutReader fill their widgets from converted XML tables, JSON
 * and binary trees, with most of the weight on defaults and on values that must survive a read.
 * Several cases depend on state outside the widget: the current localization manager, the
 * converter's simulator flag and texture list, and a flag that the layout reader keeps between
 * calls. Each of these is set up before the reads that need it and put back or cleared afterwards,
 * so the order of the steps matters.
 */
#include "WidgetFormsFixture.h"

#include "engine/base/Director.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"
#include "engine/editor-support/studio/readers/widgets/TextFieldReader.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/text/TextField.h"

#include <cstring>

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using namespace veved2d::ui;

TEST_F(ReadersTest, TextFieldFirstLinePasswordAndMaximumLength)
{
    // The first value has a line break in the middle and the second begins with one. The text
    // field takes what stands before the break, so "two" gives "one" and "lead" gives an empty
    // text.
    const std::string xml = dir.write("tf.xml", "<languages><language><key>two</key><fr>one\ntwo</fr></language>"
                                                "<language><key>lead</key><fr>\nrest</fr></language></languages>");
    const std::string csb = dir.path() + "tf.csb";
    // An empty string returned by the conversion means success; anything else is shown as the
    // failure.
    ASSERT_EQ("", CsbConverter::getInstance()->convertLanguageXmlToCsb(xml, csb, "fr"));
    ASSERT_TRUE(BinLocalizationManager::getInstance()->initLanguageData(csb));
    setCurrentLocalizationManager(BinLocalizationManager::getInstance(), true);
    TextFieldReader* reader = TextFieldReader::getInstance();
    struct Case {
        const char* xml;
        const char* text;
        int maxLength;
        bool password;
        const char* style;
    };
    // The third row looks up "abc", which has no entry in the language file, so the key itself
    // becomes the text.
    const Case cases[] = {
        {R"(<O IsLocalized="True" LabelText="two" MaxLengthText="4"/>)", "one", 7, false, "*"},
        {R"(<O IsLocalized="True" LabelText="lead"/>)", "", 7, false, "*"},
        {R"(<O IsLocalized="True" LabelText="abc" MaxLengthEnable="True" MaxLengthText="4"/>)", "abc", 4, false, "*"},
        {R"(<O LabelText="x" PasswordEnable="True" PasswordStyleText="#"/>)", "x", 7, true, "#"},
    };
    for (const Case& c : cases) {
        Converted t = convert(reader, c.xml);
        auto* field = keep(TextField::create());
        // The limit of 7 is set beforehand to show when the reader touches it: MaxLengthText="4"
        // alone leaves 7, and together with MaxLengthEnable it gives 4.
        field->setMaxLength(7);
        reader->setPropsFromTable(field, t.table);
        EXPECT_EQ(c.text, field->getString()) << c.xml;
        EXPECT_EQ(c.maxLength, field->getMaxLength()) << c.xml;
        EXPECT_EQ(c.password, field->isPasswordEnabled()) << c.xml;
        // The style is compared for password rows only, so the "*" in the other rows is a filler.
        if (c.password) {
            EXPECT_STREQ(c.style, field->getPasswordStyleText()) << c.xml;
        }
        EXPECT_EQ("Text Field", field->getPlaceHolder()) << c.xml;
    }
    // The language data is dropped here because the conversions below have no localized text.
    BinLocalizationManager::destroyInstance();

    // The two elements differ only in IsCustomSize, and the resulting size is the same 90 by 30
    // for both.
    Converted custom = convert(reader, R"(<O IsCustomSize="True"><Size X="90" Y="30"/></O>)");
    Converted plain = convert(reader, R"(<O><Size X="90" Y="30"/></O>)");
    auto* a = keep(static_cast<TextField*>(reader->createNodeFromTable(custom.table)));
    auto* b = keep(static_cast<TextField*>(reader->createNodeFromTable(plain.table)));
    EXPECT_EQ(veved2d::Size(90, 30), a->getContentSize());
    EXPECT_EQ(a->getContentSize(), b->getContentSize());

    Json json(R"({"fontSize":12})");
    auto* field = keep(TextField::create());
    const std::string placeHolder = field->getPlaceHolder();
    reader->setPropsFromJson(field, json);
    EXPECT_EQ("Text Tield", field->getString());
    EXPECT_EQ(placeHolder, field->getPlaceHolder());

    Binary bin(R"({"touchSizeHeight":"15"})");
    field = keep(TextField::create());
    // Only the touch height is given, so the width of 33 must stay while the height goes from 3 to
    // 15.
    field->setTouchSize(veved2d::Size(33, 3));
    reader->setPropsFromBinaryTree(field, &bin.tree, bin.root());
    EXPECT_EQ(veved2d::Size(33, 15), field->getTouchSize());
}

TEST_F(ReadersTest, LayoutTableNineSliceAlphaAndFrames)
{
    LayoutReader* reader = LayoutReader::getInstance();
    const std::string png = this->png("bg.png", 16, 16);
    Converted plain = convert(reader, R"(<O><Size X="200" Y="100"/></O>)");
    EXPECT_EQ(0.0f, plain.as<CsbLayoutProps>()->scale9Size()->width());
    EXPECT_EQ(255, plain.as<CsbLayoutProps>()->backColorAlpha());
    // The alpha is kept in one byte, so 300 wraps to 300 - 256 = 44 and is not limited to 255.
    // Scale9OriginY is left out and reads as 0 in the cap insets.
    Converted nine = convert(reader, R"(<O Scale9Enable="True" BackColorAlpha="300" ComboBoxIndex="1"
        Scale9OriginX="2" Scale9Width="4" Scale9Height="4"><Size X="200" Y="100"/><SingleColor R="10" G="20" B="30"/>
        <FileData Type="Normal" Path=")" + png + R"("/></O>)");
    EXPECT_EQ(44, nine.as<CsbLayoutProps>()->backColorAlpha());
    auto* layout = keep(static_cast<Layout*>(reader->createNodeFromTable(nine.table)));
    EXPECT_EQ(veved2d::Size(200, 100), layout->getContentSize());
    EXPECT_EQ(veved2d::Rect(2, 0, 4, 4), layout->getBackGroundImageCapInsets());
    EXPECT_EQ(veved2d::Color3B(10, 20, 30), layout->getBackGroundColor());
    EXPECT_EQ(44, layout->getBackGroundColorOpacity());
    EXPECT_EQ(Layout::BackGroundColorType::SOLID, layout->getBackGroundColorType());

    // A frame reference whose sheet is not in the cache sets no image.
    auto* converter = CsbConverter::getInstance();
    // The converter is a shared instance, so its flag is saved here and restored below. The
    // texture list is emptied first so that the count of 1 comes from this conversion alone.
    const bool wasSimulator = converter->isSimulator;
    converter->isSimulator = false;
    converter->textureList.clear();
    Converted frame = convert(reader, R"(<O><FileData Type="MarkedSubImage" Path="nothere.png" Plist="s.plist"/></O>)");
    EXPECT_EQ(1, frame.as<CsbLayoutProps>()->fileData()->resourceType());
    EXPECT_EQ(1u, converter->textureList.size());
    converter->isSimulator = wasSimulator;
    converter->textureList.clear();
    // The XML has no Size element, so the layout is expected to be 0 by 0.
    layout = keep(static_cast<Layout*>(reader->createNodeFromTable(frame.table)));
    EXPECT_EQ(veved2d::Size(0, 0), layout->getContentSize());
}

TEST_F(ReadersTest, LayoutJsonColourDefaultsByClassAndStickyAdaptScreen)
{
    LayoutReader* reader = LayoutReader::getInstance();
    Json json(R"({"backGroundScale9Enable":true})");
    auto* layout = keep(Layout::create());
    reader->setPropsFromJson(layout, json);
    EXPECT_EQ(veved2d::Color3B(150, 200, 255), layout->getBackGroundColor());
    EXPECT_EQ(Layout::BackGroundColorType::SOLID, layout->getBackGroundColorType());
    EXPECT_EQ(100, layout->getBackGroundColorOpacity());
    // The same JSON is read into a scroll view, which gets a different default background colour
    // from a plain layout.
    auto* scroll = keep(ScrollView::create());
    reader->setPropsFromJson(scroll, json);
    EXPECT_EQ(veved2d::Color3B(255, 150, 100), scroll->getBackGroundColor());

    const veved2d::Size win = veved2d::Director::getInstance()->getWinSize();
    // The first input asks for the screen size and the second does not mention it; their own sizes
    // of 10 by 10 and 20 by 20 serve to show which source wins.
    Binary adapt(R"({"ignoreSize":"0","adaptScreen":"1","width":"10","height":"10"})");
    Binary later(R"({"ignoreSize":"0","width":"20","height":"20"})");
    auto* first = keep(Layout::create());
    // The binary form carries no opacity, so 77 must remain, whereas the JSON read above ends at
    // 100.
    first->setBackGroundColorOpacity(77);
    reader->setPropsFromBinaryTree(first, &adapt.tree, adapt.root());
    EXPECT_EQ(win, first->getContentSize());
    EXPECT_EQ(77, first->getBackGroundColorOpacity());
    auto* second = keep(Layout::create());
    reader->setPropsFromBinaryTree(second, &later.tree, later.root());
    EXPECT_EQ(win, second->getContentSize()) << "the adapt-screen flag stays with the reader";
    // An explicit 0 resets the flag in the shared reader. Without this last read, later layouts
    // read in the same process would still take the window size.
    Binary clear(R"({"adaptScreen":"0"})");
    reader->setPropsFromBinaryTree(keep(Layout::create()), &clear.tree, clear.root());
}

} // namespace
} // namespace readerstest
