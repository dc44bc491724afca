/*
 * Checks how bitmap font descriptions, in text and in binary form, turn into glyphs, kernings,
 * padding and the path of the page image. Each test composes the bytes of a description, and
 * parse() writes them to a fresh temporary file, loads it and hands back the configuration
 * together with what was logged. Counting log lines is central: input that is refused is reported
 * while whatever was read before it is kept, and input that is merely unknown passes silently. The
 * configurations belong to the fixture's autorelease pool, so tests never release them.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/text/BMFontConfiguration.h"

#include "engine/scene2d/text/FntTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

using fnttest::BinaryFnt;
using fnttest::Char;

class BMFontConfigurationTest : public ::testing::Test {
protected:
    // The configuration parsed from the bytes (null when refused), with the
    // log output of the parse.
    BMFontConfiguration* parse(const std::string& bytes, std::string* logged = nullptr)
    {
        // The counter gives every parse its own path, so one test can load many descriptions
        // without overwriting an earlier file.
        const std::string path = dir.write("font" + std::to_string(++files) + ".fnt", bytes);
        ::testing::internal::CaptureStdout();
        BMFontConfiguration* config = BMFontConfiguration::create(path);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (logged)
            *logged = out;
        // Null is passed on, so a test whose input may be refused must check before using the
        // result.
        return config;
    }

    static int lineCount(const std::string& text)
    {
        // Counts line feeds, so text after the last one does not count as a line.
        int lines = 0;
        for (char c : text)
            lines += c == '\n';
        return lines;
    }

    // Keeps the configurations from parse() alive; pointers to them are valid until the pool is
    // cleared or the fixture ends.
    AutoreleasePool pool;
    testsupport::TempDir dir;
    int files = 0;
};

TEST_F(BMFontConfigurationTest, SampleReadsTheSameInBothForms)
{
    // One list of expectations runs over both forms, which is what proves them equivalent.
    for (const std::string& bytes : {fnttest::sampleText(), fnttest::sampleBinary()}) {
        BMFontConfiguration* config = parse(bytes);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->_fontSize, 32);
        EXPECT_EQ(config->_commonHeight, 40);
        EXPECT_EQ(config->_padding.top, 1);
        EXPECT_EQ(config->_padding.right, 2);
        EXPECT_EQ(config->_padding.bottom, 3);
        EXPECT_EQ(config->_padding.left, 4);
        // The page name is stored as a path in the directory of the description file, not as
        // written in it.
        EXPECT_EQ(config->getAtlasName(), dir.path() + "page.png");
        // 70000 does not fit in 16 bits, so this fails if an id is narrowed anywhere on the way.
        EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned int>{32, 65, 66, 70000}));
        ASSERT_EQ(config->_glyphs.size(), 4u);
        const BMFontGlyph& b = config->_glyphs.at(66);
        EXPECT_EQ(b.id, 66u);
        EXPECT_EQ(b.rect, Rect(12, 0, 9, 12));
        EXPECT_EQ(b.xOffset, 0);
        EXPECT_EQ(b.yOffset, 2);
        EXPECT_EQ(b.xAdvance, 10);
        // The space: an empty rectangle, its offset and advance kept.
        const BMFontGlyph& space = config->_glyphs.at(32);
        EXPECT_EQ(space.rect, Rect::ZERO);
        EXPECT_EQ(space.yOffset, 20);
        EXPECT_EQ(space.xAdvance, 8);
        EXPECT_EQ(config->_glyphs.at(70000).id, 70000u);
        ASSERT_EQ(config->_kernings.size(), 2u);
        // The key depends on the order of the pair: 65 then 66 and 66 then 65 are separate entries
        // with different amounts.
        EXPECT_EQ(config->_kernings.at(BMFontConfiguration::kerningKey(65, 66)), -2);
        EXPECT_EQ(config->_kernings.at(BMFontConfiguration::kerningKey(66, 65)), 1);

        char address[32];
        // The expected text is built with the object's own address in at least eight hex digits,
        // and the whole string is compared letter for letter.
        std::snprintf(address, sizeof address, "%08lX",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(config)));
        EXPECT_EQ(config->getDescription(), std::string("<BMFontConfiguration = ") + address
                      + " | Glphys:4 Kernings:2 | Image = " + dir.path() + "page.png>");
    }
}

TEST_F(BMFontConfigurationTest, TextLines)
{
    const std::string head = "common lineHeight=40 base=30\n";
    const std::string glyph = fnttest::charLine({65, 1, 2, 3, 4, 5, 6, 7});
    // The expected log count separates input that is ignored without a word (0) from input that is
    // refused with a message (1).
    struct Case {
        const char* what;
        std::string text;
        size_t glyphs;
        size_t kernings;
        int logLines;
    };
    const std::string prefix = "char id=66 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 ";
    // The prefix is a complete glyph, padded with spaces to 512 or 511 bytes before the line feed,
    // so the length alone decides whether it is read.
    const std::string longLine = prefix + std::string(512 - prefix.size(), ' ') + "\n";
    const std::string justFits = prefix + std::string(511 - prefix.size(), ' ') + "\n";
    // The oversized numbers would look valid if cut to their field: 4294967362 is 2^32 + 66 and
    // would become id 66, 4294967299 would become the amount 3, and 40000 is beyond the 32767 of a
    // signed 16-bit offset. Where a good glyph follows a bad line, the count of 1 shows that
    // parsing goes on.
    const Case cases[] = {
        {"last line without a line feed is lost", head + glyph + "kerning first=65 second=65 amount=3", 1, 0, 0},
        {"the glyph count line is no glyph", head + "chars count=1\n" + glyph, 1, 0, 0},
        {"later kerning line for the pair wins",
         head + fnttest::kerningLine({65, 66, 1}) + fnttest::kerningLine({65, 66, -4}), 0, 1, 0},
        {"kernings count line ignored", head + "kernings count=1\n" + fnttest::kerningLine({1, 2, 3}), 0, 1, 0},
        {"carriage returns stay in the line", head + "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 "
                                                     "xadvance=7\r\n", 1, 0, 0},
        {"a line of 512 bytes is skipped", head + longLine + glyph, 1, 0, 1},
        {"a line of 511 bytes is read", head + justFits, 1, 0, 0},
        {"a glyph line without xadvance", head + "char id=66 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0\n" + glyph,
         1, 0, 1},
        {"keys out of order", head + "char x=0 id=66 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", 0, 0, 1},
        {"a key without a number", head + "char id=66 x=a y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", 0,
         0, 1},
        {"a kerning line without amount", head + "kerning first=1 second=2\n", 0, 0, 1},
        // numbers past their field are refused, not cut to their low bits
        {"an offset past 16 bits", head + "char id=66 x=0 y=0 width=1 height=1 xoffset=40000 yoffset=0 xadvance=1\n"
             + glyph, 1, 0, 1},
        {"an id past 32 bits", head + "char id=4294967362 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         0, 0, 1},
        {"a negative id", head + "char id=-1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", 0, 0, 1},
        {"an amount past 32 bits", head + "kerning first=1 second=2 amount=4294967299\n", 0, 0, 1},
        {"unknown lines ignored", head + "hello\n\n" + glyph, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string logged;
        BMFontConfiguration* config = parse(c.text, &logged);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->_glyphs.size(), c.glyphs);
        // The character set and the glyph table must agree, so a refused line may not leave its id
        // in either.
        EXPECT_EQ(config->getCharacterSet()->size(), c.glyphs);
        EXPECT_EQ(config->_kernings.size(), c.kernings);
        EXPECT_EQ(lineCount(logged), c.logLines) << logged;
        // Every case starts with the common line, and nothing that follows may undo it.
        EXPECT_EQ(config->_commonHeight, 40);
    }

    // The table above compares counts only; here the values are checked. The later amount -4 has
    // replaced 1, and a carriage return right after the last number does not spoil it.
    BMFontConfiguration* last = parse(head + fnttest::kerningLine({65, 66, 1}) + fnttest::kerningLine({65, 66, -4}));
    EXPECT_EQ(last->_kernings.at(BMFontConfiguration::kerningKey(65, 66)), -4);
    BMFontConfiguration* crlf = parse(head + "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\r\n");
    EXPECT_EQ(crlf->_glyphs.at(65).xAdvance, 7);
}

TEST_F(BMFontConfigurationTest, InfoAndPageLines)
{
    std::string logged;
    // A missing padding skips the whole info line.
    BMFontConfiguration* noPadding = parse("info face=\"x\" size=20\ncommon lineHeight=5\n", &logged);
    // The size of 20 is not taken over although it comes before the missing key, while the common
    // line that follows is still read.
    EXPECT_EQ(noPadding->_fontSize, 0);
    EXPECT_EQ(lineCount(logged), 1);
    EXPECT_EQ(noPadding->_commonHeight, 5);

    // A negative size is kept as it is, and the fourth padding value is the left one.
    BMFontConfiguration* negative = parse("info face=\"x\" size=-12 padding=0,0,0,9\n");
    EXPECT_EQ(negative->_fontSize, -12);
    EXPECT_EQ(negative->_padding.left, 9);

    // Every page line overwrites the name; a name of 256 bytes is refused,
    // 255 bytes are taken; no closing quote or no id refuses the line.
    const std::string name255(255, 'p');
    const std::string name256(256, 'q');
    struct Case {
        std::string pages;
        std::string atlas;
        int logLines;
    };
    // Refused lines come second, after a good one, so that the expected "a.png" shows the earlier
    // name surviving. An empty name is refused too, and a subdirectory in the name is kept.
    const Case cases[] = {
        {"page id=0 file=\"a.png\"\npage id=1 file=\"b.png\"\n", "b.png", 0},
        {"page id=0 file=\"" + name255 + "\"\n", name255, 0},
        {"page id=0 file=\"a.png\"\npage id=1 file=\"" + name256 + "\"\n", "a.png", 1},
        {"page id=0 file=\"a.png\"\npage id=1 file=\"b.png\n", "a.png", 1},
        {"page id=0 file=\"a.png\"\npage id=x file=\"b.png\"\n", "a.png", 1},
        {"page id=0 file=\"a.png\"\npage id=1 file=\"\"\n", "a.png", 1},
        {"page id=0 file=\"sub/a.png\"\r\n", "sub/a.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        BMFontConfiguration* config = parse(c.pages, &logged);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->getAtlasName(), dir.path() + c.atlas);
        EXPECT_EQ(lineCount(logged), c.logLines) << logged;
    }
}

TEST_F(BMFontConfigurationTest, FilesThatAreNoDescription)
{
    // An empty file and one that begins with a NUL byte both give null, as does a missing file.
    // The explicit length of 38 matters: without it the string would end at its leading NUL and
    // repeat the empty case.
    EXPECT_EQ(parse(""), nullptr);
    EXPECT_EQ(parse(std::string("\0info face=\"x\" size=1 padding=0,0,0,0\n", 38)), nullptr);
    EXPECT_EQ(BMFontConfiguration::create(dir / "missing.fnt"), nullptr);
    // Text without any line feed, or with nothing known, is an empty font.
    BMFontConfiguration* empty = parse("char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7");
    // Unlike the inputs above, this yields a usable object with no glyphs, because its single line
    // is never completed.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getCharacterSet()->empty());
    EXPECT_TRUE(empty->_glyphs.empty());
}

TEST_F(BMFontConfigurationTest, BinaryBlocks)
{
    std::string logged;
    // Size bytes FF FF; three kerning pairs in 30 bytes; an unknown block
    // skipped by its size; a later chars record replaces the same id.
    BMFontConfiguration* config = parse(BinaryFnt()
                                            .info(-1)
                                            .block(9, "whatever")
                                            .common(33)
                                            .pages({"one.png", "two.png"})
                                            .chars({{65, 1, 2, 3, 4, -5, 6, 7}, {65, 1, 2, 3, 4, 5, 6, 8}})
                                            .kernings({{1, 2, 3}, {4, 5, -6}, {65, 66, 7}})
                                            .bytes(),
                                        &logged);
    ASSERT_NE(config, nullptr);
    // An unknown block is skipped without a log line.
    EXPECT_TRUE(logged.empty()) << logged;
    EXPECT_EQ(config->_fontSize, -1);
    EXPECT_EQ(config->_commonHeight, 33);
    // The first page name counts here, whereas in the text form the last page line does.
    EXPECT_EQ(config->getAtlasName(), dir.path() + "one.png");
    ASSERT_EQ(config->_glyphs.size(), 1u);
    // The advance of 8 comes from the second record for id 65; the first one had 7.
    EXPECT_EQ(config->_glyphs.at(65).xAdvance, 8);
    EXPECT_EQ(config->_glyphs.at(65).rect, Rect(1, 2, 3, 4));
    EXPECT_EQ(config->_kernings.size(), 3u);
    EXPECT_EQ(config->_kernings.at(BMFontConfiguration::kerningKey(4, 5)), -6);

    // Records beyond whole ones are ignored: 45 bytes of chars are 2 records.
    const std::string chars
        = BinaryFnt().chars({{1, 0, 0, 1, 1, 0, 0, 1}, {2, 0, 0, 1, 1, 0, 0, 1}, {3, 0, 0, 1, 1, 0, 0, 1}}).bytes();
    // The first 9 bytes are the 4-byte file header and the 5-byte block header. Records take 20
    // bytes, so 45 bytes hold two and leave 5 over.
    const std::string partial = BinaryFnt().block(4, chars.substr(9, 45)).bytes();
    EXPECT_EQ(parse(partial)->_glyphs.size(), 2u);

    // A block that claims more than is left ends the parse; earlier blocks stay.
    BMFontConfiguration* cut = parse(
        BinaryFnt().common(12).block(4, std::string(20, '\0'), 4000).kernings({{1, 2, 3}}).bytes(), &logged);
    ASSERT_NE(cut, nullptr);
    // The chars block carries 20 bytes but claims 4000. The common block before it is kept, and
    // the kernings after it are never reached.
    EXPECT_EQ(cut->_commonHeight, 12);
    EXPECT_TRUE(cut->_glyphs.empty());
    EXPECT_TRUE(cut->_kernings.empty());
    EXPECT_EQ(lineCount(logged), 1);

    // A pages block without a terminating NUL, or a name of 256 bytes.
    EXPECT_EQ(parse(BinaryFnt().block(3, "noend").bytes(), &logged)->getAtlasName(), "");
    // The name that never ends is reported, and the atlas name stays empty.
    EXPECT_EQ(lineCount(logged), 1);
    EXPECT_EQ(parse(BinaryFnt().pages({std::string(256, 'n')}).bytes())->getAtlasName(), "");
    EXPECT_EQ(parse(BinaryFnt().pages({std::string(255, 'n')}).bytes())->getAtlasName(),
              dir.path() + std::string(255, 'n'));

    // Blocks too short for their fields read only what they hold.
    BMFontConfiguration* shortInfo = parse(BinaryFnt().block(1, "\x10").block(2, "").bytes());
    // The info block holds a single byte, too little for the two-byte size, so the size stays 0
    // and does not become 16.
    EXPECT_EQ(shortInfo->_fontSize, 0);
    EXPECT_EQ(shortInfo->_commonHeight, 0);
}

TEST_F(BMFontConfigurationTest, BinaryFileCutAtEveryByte)
{
    const std::string whole = fnttest::sampleBinary();
    // Carries the glyph count from one prefix to the next: a longer piece of the file may never
    // yield fewer glyphs than a shorter one.
    size_t lastGlyphs = 0;
    // The bound is inclusive so that the last round parses the whole file.
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::string logged;
        BMFontConfiguration* config = parse(whole.substr(0, length), &logged);
        if (length < 3) {
            // Not "BMF": read as (empty-of-lines) text or refused as empty.
            EXPECT_EQ(config == nullptr, length == 0);
            continue;
        }
        // From the third byte on the file is recognised as binary, and a cut at whatever point
        // must still give a configuration.
        ASSERT_NE(config, nullptr);
        const size_t glyphs = config->_glyphs.size();
        EXPECT_GE(glyphs, lastGlyphs);
        EXPECT_EQ(config->getCharacterSet()->size(), glyphs);
        lastGlyphs = glyphs;
        // A cut can break only one block, after which the parse ends, so more than one message
        // would mean that it went on.
        EXPECT_LE(lineCount(logged), 1);
        // Frees this round's configuration, which would otherwise pile up for every length; config
        // must not be used after this.
        pool.clear();
    }
    // The complete file gives all four sample glyphs, which also shows that the loop did not pass
    // by finding none.
    EXPECT_EQ(lastGlyphs, 4u);
}

} // namespace
} // namespace veved2d
