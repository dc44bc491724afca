/*
 * Checks the text atlas, text and bitmap font readers, and localized captions on buttons too, by
 * building real widgets and reading their properties back. XML goes through convert(), whose table
 * is in places inspected before createNodeFromTable() makes the widget; JSON and binary
 * dictionaries are applied to widgets made beforehand. The localization test first builds a
 * language file and installs a shared manager, which supplies the captions of widgets marked as
 * localized.
 */
#include "WidgetFormsFixture.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "engine/editor-support/studio/readers/widgets/ButtonReader.h"
#include "engine/editor-support/studio/readers/widgets/TextAtlasReader.h"
#include "engine/editor-support/studio/readers/widgets/TextBMFontReader.h"
#include "engine/editor-support/studio/readers/widgets/TextReader.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "support/LogCapture.h"

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using namespace veved2d::ui;

// The default string depends on the form: the table supplies the ten digits, JSON supplies
// 12345678, and the binary form sets no string when the character map is missing.
TEST_F(ReadersTest, TextAtlasDefaultsAndPlainResources)
{
    // The sheet is 40 wide and the cells below are 4 wide, which gives ten cells, one for each
    // digit.
    const std::string png = this->png("digits.png", 40, 8);
    TextAtlasReader* reader = TextAtlasReader::getInstance();
    // Though the element names a plist and the type MarkedSubImage, the converter stores resource
    // type 0 for the image.
    Converted t = convert(reader, R"(<O CharWidth="4" CharHeight="8"><LabelAtlasFileImage_CNB Type="MarkedSubImage"
        Path=")" + png + R"(" Plist="p.plist"/></O>)");
    const auto* p = t.as<CsbTextAtlasProps>();
    EXPECT_EQ("0123456789", p->labelText()->str());
    EXPECT_EQ(0, p->labelAtlasFileImageCnb()->resourceType());
    auto* atlas = keep(static_cast<TextAtlas*>(reader->createNodeFromTable(t.table)));
    EXPECT_EQ("0123456789", atlas->getString());
    EXPECT_TRUE(atlas->isIgnoreContentAdaptWithSize());

    Json json(R"({"charMapFileData":{"path":")" + png + R"(","resourceType":0}})");
    atlas = keep(TextAtlas::create());
    reader->setPropsFromJson(atlas, json);
    EXPECT_EQ("12345678", atlas->getString());

    Binary noMap(R"({"stringValue":"42"})");
    atlas = keep(TextAtlas::create());
    reader->setPropsFromBinaryTree(atlas, &noMap.tree, noMap.root());
    EXPECT_EQ("", atlas->getString()) << "nothing set without a character map";

    // Cell sizes past the int range (or NaN) read as 0 (they were cast).
    for (const char* cell : {"1e30", "-1e30", "nan"}) {
        // Converting NaN or a float outside the int range to int is undefined in C++, so the value
        // has to be tested first. The string must still arrive with such cells.
        Binary far(R"({"stringValue":"42","charMapFileData":{"path":")" + png + R"(","plistFile":"","resourceType":"0"},
            "itemWidth":")" + cell + R"(","itemHeight":")" + cell + R"(","startCharMap":"0"})");
        atlas = keep(TextAtlas::create());
        reader->setPropsFromBinaryTree(atlas, &far.tree, far.root());
        EXPECT_EQ("42", atlas->getString()) << cell;
    }
}

// An unknown alignment name and a missing font file must not stop the rest of the element from
// being applied. The table fills in what is omitted: the label Text Label, font size 20 and, for
// an outline colour with only R, alpha 255.
TEST_F(ReadersTest, TextTableAlignmentAreaFontColourAndSize)
{
    TextReader* reader = TextReader::getInstance();
    Converted t = convert(reader, R"(<O HorizontalAlignmentType="HT_Middle" AreaWidth="100" FontName="Sans"
        IsCustomSize="True" OutlineSize="3"><Size X="300" Y="40"/><CColor R="255" G="0" B="0"/>
        <FontResource Path="missing.ttf"/><OutlineColor R="9"/></O>)");
    const auto* p = t.as<CsbTextProps>();
    EXPECT_EQ(0, p->horizontalAlignmentType());
    EXPECT_EQ("Text Label", p->labelText()->str());
    EXPECT_EQ(20, p->fontSize());
    EXPECT_EQ(9, p->outlineColor()->r());
    EXPECT_EQ(255, p->outlineColor()->a());
    auto* text = keep(static_cast<Text*>(reader->createNodeFromTable(t.table)));
    // AreaWidth alone is enough in the table form; the missing height becomes 0.
    EXPECT_EQ(veved2d::Size(100, 0), text->getTextAreaSize());
    EXPECT_EQ("Sans", text->getFontName());
    // CColor goes to the text colour, and the node colour stays white.
    EXPECT_EQ(veved2d::Color3B(255, 255, 255), text->getColor());
    EXPECT_EQ(veved2d::Color4B(255, 0, 0, 255), text->getTextColor());
    EXPECT_EQ(veved2d::Size(300, 40), text->getContentSize());
    EXPECT_EQ("Text Label", text->getString());

    // Without IsCustomSize the element's Size is not applied and the content size follows the
    // text.
    Converted fitting = convert(reader, R"(<O><Size X="300" Y="40"/></O>)");
    text = keep(static_cast<Text*>(reader->createNodeFromTable(fitting.table)));
    EXPECT_TRUE(text->isIgnoreContentAdaptWithSize());
    EXPECT_NE(veved2d::Size(300, 40), text->getContentSize());
}

// The older forms treat a lone area key differently. The binary form replaces that side and keeps
// the other from the widget, so 7 by 1 with areaHeight 30 becomes 7 by 30; JSON applies the area
// only when both keys are there.
TEST_F(ReadersTest, TextOlderFormsAreaKeys)
{
    TextReader* reader = TextReader::getInstance();
    Binary both(R"({"areaWidth":"50","areaHeight":"20","text":"hey","fontSize":"12"})");
    auto* text = keep(Text::create());
    reader->setPropsFromBinaryTree(text, &both.tree, both.root());
    EXPECT_EQ(veved2d::Size(50, 20), text->getTextAreaSize());
    EXPECT_EQ("hey", text->getString());
    EXPECT_EQ(12.0f, text->getFontSize());

    Binary heightOnly(R"({"areaHeight":"30"})");
    text = keep(Text::create());
    text->setTextAreaSize(veved2d::Size(7, 1));
    reader->setPropsFromBinaryTree(text, &heightOnly.tree, heightOnly.root());
    EXPECT_EQ(veved2d::Size(7, 30), text->getTextAreaSize());

    Json json(R"({"areaWidth":10,"fontSize":30})");
    text = keep(Text::create());
    reader->setPropsFromJson(text, json);
    EXPECT_EQ(veved2d::Size(0, 0), text->getTextAreaSize()) << "area needs both keys";
    EXPECT_EQ("Text Label", text->getString());
}

// The three forms get the same numbers. 7 and -1 must fall back to LEFT and TOP and be logged
// under the key's name, while 2 gives RIGHT and BOTTOM and must leave that name out of the log.
TEST_F(ReadersTest, TextAlignmentsOutsideTheirRangeReadAsTheDefault)
{
    TextReader* reader = TextReader::getInstance();
    for (int value : {7, -1, 2}) {
        SCOPED_TRACE(value);
        const std::string v = std::to_string(value);
        const bool outside = value != 2;
        const auto h = outside ? veved2d::TextHAlignment::LEFT : veved2d::TextHAlignment::RIGHT;
        const auto vertical = outside ? veved2d::TextVAlignment::TOP : veved2d::TextVAlignment::BOTTOM;

        Json json(R"({"hAlignment":)" + v + R"(,"vAlignment":)" + v + "}");
        auto* text = keep(Text::create());
        std::string log = testsupport::logOf([&] { reader->setPropsFromJson(text, json); });
        EXPECT_EQ(h, text->getTextHorizontalAlignment());
        EXPECT_EQ(vertical, text->getTextVerticalAlignment());
        EXPECT_EQ(outside, log.find("hAlignment") != std::string::npos) << log;

        Binary binary(R"({"hAlignment":")" + v + R"(","vAlignment":")" + v + R"("})");
        text = keep(Text::create());
        log = testsupport::logOf([&] { reader->setPropsFromBinaryTree(text, &binary.tree, binary.root()); });
        EXPECT_EQ(h, text->getTextHorizontalAlignment());
        EXPECT_EQ(vertical, text->getTextVerticalAlignment());
        EXPECT_EQ(outside, log.find("vAlignment") != std::string::npos) << log;

        // Raw numbers go straight into the table here, without the converter's step from alignment
        // names. The builder owns the buffer that GetRoot points into, so it has to live until the
        // read is over.
        flatbuffers::FlatBufferBuilder builder;
        CsbTextPropsBuilder props(builder);
        props.add_horizontalAlignmentType(value);
        props.add_verticalAlignmentType(value);
        builder.Finish(props.Finish());
        text = keep(Text::create());
        log = testsupport::logOf([&] {
            reader->setPropsFromTable(text, flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer()));
        });
        EXPECT_EQ(h, text->getTextHorizontalAlignment());
        EXPECT_EQ(vertical, text->getTextVerticalAlignment());
        EXPECT_EQ(outside, log.find("horizontalAlignmentType") != std::string::npos) << log;
    }
}

// An unreadable font must not lose the text. The size is compared with that of a label given the
// same string and no font, which shows the broken file had no effect on it.
TEST_F(ReadersTest, BitmapFontThatCannotBeReadKeepsNoFont)
{
    const std::string fnt = dir.write("broken.fnt", "not a bitmap font");
    Converted t = convert(TextBMFontReader::getInstance(),
                          R"(<O LabelText="abc"><LabelBMFontFile_CNB Path=")" + fnt + R"("/></O>)");
    auto* label = keep(static_cast<TextBMFont*>(TextBMFontReader::getInstance()->createNodeFromTable(t.table)));
    EXPECT_EQ("abc", label->getString());
    EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());
    auto* fontless = keep(TextBMFont::create());
    fontless->setString("abc");
    EXPECT_EQ(fontless->getContentSize(), label->getContentSize()) << "no font, size from the content";
}

// A key found in the language table is replaced by its text, and a key not found is shown as it
// stands.
TEST_F(ReadersTest, LocalizedTextsComeFromTheCurrentLanguageTable)
{
    const std::string xml = dir.write("lang.xml", "<languages><language><key>hello</key><fr>bonjour</fr></language>"
                                                  "</languages>");
    const std::string csb = dir.path() + "lang.csb";
    // The conversion returns an empty string on success, and fr selects which child of a language
    // entry becomes its text. Setup is asserted because the loop below means nothing without the
    // table.
    ASSERT_EQ("", CsbConverter::getInstance()->convertLanguageXmlToCsb(xml, csb, "fr"));
    ASSERT_TRUE(BinLocalizationManager::getInstance()->initLanguageData(csb));
    setCurrentLocalizationManager(BinLocalizationManager::getInstance(), true);

    struct Case {
        const char* key;
        const char* shown;
    };
    for (const Case& c : {Case{"hello", "bonjour"}, Case{"absent", "absent"}}) {
        const std::string k = c.key;
        Converted button = convert(ButtonReader::getInstance(), "<O IsLocalized=\"True\" ButtonText=\"" + k + "\"/>");
        auto* b = keep(static_cast<Button*>(ButtonReader::getInstance()->createNodeFromTable(button.table)));
        EXPECT_EQ(c.shown, b->getTitleText());
        Converted text = convert(TextReader::getInstance(), "<O IsLocalized=\"True\" LabelText=\"" + k + "\"/>");
        auto* tx = keep(static_cast<Text*>(TextReader::getInstance()->createNodeFromTable(text.table)));
        EXPECT_EQ(c.shown, tx->getString());
        Converted fnt = convert(TextBMFontReader::getInstance(), "<O IsLocalized=\"True\" LabelText=\"" + k + "\"/>");
        auto* f = keep(static_cast<TextBMFont*>(TextBMFontReader::getInstance()->createNodeFromTable(fnt.table)));
        EXPECT_EQ(c.shown, f->getString());
    }
    // hello has an entry in the table, so its unchanged text shows that the lookup needs
    // IsLocalized.
    Converted plain = convert(TextReader::getInstance(), "<O LabelText=\"hello\"/>");
    auto* tx = keep(static_cast<Text*>(TextReader::getInstance()->createNodeFromTable(plain.table)));
    EXPECT_EQ("hello", tx->getString());
    // The manager is a singleton that would outlive this test, so it is destroyed once the last
    // widget has been read.
    BinLocalizationManager::destroyInstance();
}

} // namespace
} // namespace readerstest
