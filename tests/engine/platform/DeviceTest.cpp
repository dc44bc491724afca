/*
 * Renders text with the system fonts into RGBA bitmaps and checks their size, placement, colour
 * and wrapping. Most tests take no fixed pixel sizes, since these depend on the installed fonts:
 * they first measure or render a plain reference and then derive the expected result from it.
 * render() goes through Device as a caller would, while measure() asks a BitmapDC directly, which
 * needs a font selected beforehand. The remaining tests cover the choice of faces, the logging of
 * missing ones, input that draws nothing, size limits and the device functions.
 */
#include "engine/platform/BitmapDC.h"
#include "engine/platform/Device.h"
#include "engine/renderer/textures/FontDefinition.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

namespace device_test {

using veved2d::BitmapDC;
using veved2d::Device;
using veved2d::FontDefinition;

// The low hex digit is the horizontal part (1 left, 2 right, 3 centre) and the high digit the
// vertical part (1 top, 2 bottom, 3 centre).
constexpr int TOP_LEFT = 0x11;
constexpr int TOP_RIGHT = 0x12;
constexpr int TOP_CENTER = 0x13;
constexpr int BOTTOM_LEFT = 0x21;
constexpr int CENTER_LEFT = 0x31;

const char* const MONO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The result of one text rendering, with four bytes per pixel and rows stored from the top.
// premultiplied starts as true, so a false value afterwards shows that the call has set it.
struct Rendered {
    veved2d::Data data;
    int width = 0;
    int height = 0;
    bool premultiplied = true;

    // Alpha is the fourth byte of a pixel: with a width of 10, the pixel (2, 1) has its alpha at
    // (10 + 2) * 4 + 3 = 51. There is no bounds check, so the coordinates must lie inside the
    // bitmap.
    unsigned char alphaAt(int x, int y) const { return data.getBytes()[(y * width + x) * 4 + 3]; }

    // Bounds of the pixels with any alpha: left, top, right, bottom
    // (inclusive); -1s when there are none.
    std::array<int, 4> ink() const
    {
        std::array<int, 4> box = {-1, -1, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!alphaAt(x, y))
                    continue;
                // A negative left edge marks that no pixel has been found yet; the first one sets
                // all four edges. Later rows may start further left, so the left edge has to be
                // lowered as well.
                if (box[0] < 0) {
                    box = {x, y, x, y};
                } else {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
            }
        }
        return box;
    }
};

// A width or height of 0 leaves that direction unbounded. The font name is not set, which selects
// the default face.
FontDefinition definition(float width, float height, int size = 20)
{
    FontDefinition def;
    def.fontSize = size;
    def.dimensions = veved2d::Size(width, height);
    return def;
}

// Width and height are passed by reference and start at 0, so after a failed call they show 0
// unless the call changed them.
Rendered render(const char* text, const FontDefinition& def, int align)
{
    Rendered out;
    out.data = Device::getTextureDataForText(text, def, align, out.width, out.height, out.premultiplied);
    return out;
}

// The caller must have selected the font in dc at the same size. Limits of 0 mean no limit.
std::pair<int, int> measure(BitmapDC& dc, const std::u32string& text, unsigned flags, int widthLimit = 0,
                            int heightLimit = 0, int overflow = 0, int fontSize = 20)
{
    int w = 0;
    int h = 0;
    dc.sizeWithText(text, flags, "", fontSize, widthLimit, heightLimit, true, overflow, w, h);
    return {w, h};
}

TEST(SystemFontText, WithoutDimensionsTheBitmapIsTheMeasuredText)
{
    const Rendered text = render("Hello, world", definition(0, 0), TOP_LEFT);
    ASSERT_FALSE(text.data.isNull());
    BitmapDC dc;
    // The same default face and size as in definition(), so both ways must arrive at the same
    // bitmap size.
    dc.setFont("", 20, false);
    const auto size = measure(dc, U"Hello, world", BitmapDC::FORMAT_WORD_BREAK);
    EXPECT_EQ(std::make_pair(text.width, text.height), size);
    EXPECT_EQ(text.data.getSize(), text.width * text.height * 4);
    EXPECT_FALSE(text.premultiplied);
    // ink() gives -1 for a blank bitmap, so this proves that something was drawn.
    EXPECT_GE(text.ink()[0], 0);
}

TEST(SystemFontText, HorizontalAlignmentPlacesTheTextInTheBox)
{
    // The fitted bitmap supplies the text's width and the gap before its first ink, which moves
    // along with the text.
    const Rendered fitted = render("Hello", definition(0, 0), TOP_LEFT);
    const int textWidth = fitted.width;
    const int inkLeft = fitted.ink()[0];
    ASSERT_LT(textWidth, 200);

    // With a text width of 50 and ink starting at 2, right alignment expects ink at 2 + 150 = 152
    // and centring at 2 + 75 = 77.
    const std::pair<int, int> cases[] = {
        {TOP_LEFT, inkLeft}, {TOP_RIGHT, inkLeft + 200 - textWidth}, {TOP_CENTER, inkLeft + (200 - textWidth) / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const Rendered boxed = render("Hello", definition(200, 50), c.first);
        EXPECT_EQ(boxed.width, 200);
        EXPECT_EQ(boxed.height, 50);
        EXPECT_EQ(boxed.ink()[0], c.second);
    }
}

TEST(SystemFontText, VerticalAlignmentMovesTheTextDownUnlessTheBoxIsTooLow)
{
    const Rendered fitted = render("Hg", definition(0, 0), TOP_LEFT);
    const int textHeight = fitted.height;
    const int inkTop = fitted.ink()[1];
    // Only a box higher than the text leaves room to move it.
    ASSERT_LT(textHeight, 100);

    EXPECT_EQ(render("Hg", definition(200, 100), TOP_LEFT).ink()[1], inkTop);
    // For a text height of 24, bottom alignment moves the ink down by 76 and centring by 38.
    EXPECT_EQ(render("Hg", definition(200, 100), BOTTOM_LEFT).ink()[1], inkTop + 100 - textHeight);
    EXPECT_EQ(render("Hg", definition(200, 100), CENTER_LEFT).ink()[1], inkTop + (100 - textHeight) / 2);

    // A box lower than the text clips it at the bottom and does not move it.
    const int low = textHeight / 2;
    // Bottom alignment would need a negative offset here, low minus textHeight. The text must
    // start at the top instead, so the rows that remain equal those of a top-aligned box of full
    // height.
    const Rendered clipped = render("Hg", definition(200, static_cast<float>(low)), BOTTOM_LEFT);
    const Rendered full = render("Hg", definition(200, static_cast<float>(textHeight)), TOP_LEFT);
    ASSERT_EQ(clipped.height, low);
    for (int y = 0; y < low; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(clipped.alphaAt(x, y), full.alphaAt(x, y)) << x << "," << y;
}

TEST(SystemFontText, AlphaIsTheCoverageScaledByFontAlphaInTheFillColour)
{
    FontDefinition opaque = definition(0, 0, 24);
    opaque.fontFillColor = veved2d::Color3B(255, 255, 255);
    // A copy, so the two renderings differ only in fill colour and font alpha and their pixels can
    // be compared one by one.
    FontDefinition red = opaque;
    red.fontFillColor = veved2d::Color3B(255, 0, 0);
    red.fontAlpha = 128;

    const Rendered coverage = render("Wave", opaque, TOP_LEFT);
    const Rendered tinted = render("Wave", red, TOP_LEFT);
    ASSERT_EQ(coverage.data.getSize(), tinted.data.getSize());
    bool partial = false;
    for (int i = 0; i < coverage.width * coverage.height; ++i) {
        const unsigned c = coverage.data.getBytes()[i * 4 + 3];
        const unsigned char* pixel = tinted.data.getBytes() + i * 4;
        // Without pixels of partial coverage the scaling below would be tested only at its two
        // ends.
        partial = partial || (c > 0 && c < 255);
        ASSERT_EQ(pixel[0], 255);
        ASSERT_EQ(pixel[1], 0);
        ASSERT_EQ(pixel[2], 0);
        // Integer division rounds down: coverage 255 gives 128, and coverage 100 gives 12800 / 255
        // = 50. The colour bytes stay pure red even at coverage 0, since the data is not
        // premultiplied.
        ASSERT_EQ(pixel[3], 128 * c / 255) << "coverage " << c;
    }
    EXPECT_TRUE(partial) << "the text is antialiased";
}

TEST(SystemFontText, WrapBreaksBetweenWordsAndSingleLineIgnoresBreaks)
{
    BitmapDC dc;
    dc.setFont("", 20, false);
    const int lineHeight = measure(dc, U"x", BitmapDC::FORMAT_SINGLE_LINE).second;
    const int twoWords = measure(dc, U"aaa bbb", BitmapDC::FORMAT_SINGLE_LINE).first;
    const int all = measure(dc, U"aaa bbb ccc", BitmapDC::FORMAT_SINGLE_LINE).first;
    ASSERT_GT(lineHeight, 0);

    // One pixel more than the first two words need keeps them together and sends the third to a
    // second line. The result is as wide as the longest line, without the space at the break.
    EXPECT_EQ(measure(dc, U"aaa bbb ccc", BitmapDC::FORMAT_WORD_BREAK, twoWords + 1),
              std::make_pair(twoWords, 2 * lineHeight));
    // The single line flag wins over word breaking, and the width limit has no effect.
    EXPECT_EQ(measure(dc, U"aaa bbb ccc", BitmapDC::FORMAT_WORD_BREAK | BitmapDC::FORMAT_SINGLE_LINE, twoWords + 1),
              std::make_pair(all, lineHeight));
    // A word wider than the limit stays whole on its own line.
    EXPECT_EQ(measure(dc, U"aaa bbb", BitmapDC::FORMAT_WORD_BREAK, 5).second, 2 * lineHeight);
    // CJK text breaks between characters.
    const int ideograph = measure(dc, U"\u4E2D", BitmapDC::FORMAT_SINGLE_LINE).first;
    EXPECT_EQ(measure(dc, U"\u4E2D\u6587\u5B57", BitmapDC::FORMAT_WORD_BREAK, 2 * ideograph).second, 2 * lineHeight);

    // An explicit line break counts even without a width limit.
    EXPECT_EQ(measure(dc, U"one\ntwo", BitmapDC::FORMAT_WORD_BREAK).second, 2 * lineHeight);
    // The pair \r\n is one break, the following \n leaves an empty line, and the last \n adds
    // nothing: "one", an empty line and "two" make three.
    EXPECT_EQ(measure(dc, U"one\r\n\ntwo\n", BitmapDC::FORMAT_WORD_BREAK).second, 3 * lineHeight);
    EXPECT_EQ(measure(dc, U"one\ntwo", BitmapDC::FORMAT_SINGLE_LINE).second, lineHeight);

    // Through the device: the box's width, two lines high.
    FontDefinition def = definition(static_cast<float>(twoWords + 1), 0);
    const Rendered wrapped = render("aaa bbb ccc", def, TOP_LEFT);
    // Through the device the bitmap takes the width of the box, not that of the longest line. The
    // height of 0 lets it grow to two lines.
    EXPECT_EQ(wrapped.width, twoWords + 1);
    EXPECT_EQ(wrapped.height, 2 * lineHeight);
    // Switching wrapping off gives a single line even though the box has a width.
    def.enableWrap = false;
    EXPECT_EQ(render("aaa bbb ccc", def, TOP_LEFT).height, lineHeight);
}

TEST(SystemFontText, ShrinkPicksTheLargestSizeThatFitsAndNeverGrows)
{
    BitmapDC dc;
    dc.setFont("", 40, false);
    const std::u32string text = U"a rather long line of text";
    const auto atRequested = measure(dc, text, BitmapDC::FORMAT_SINGLE_LINE, 0, 0, 0, 40);
    // At size 40 the text must be too wide for the limit of 150, or there would be nothing to
    // shrink.
    ASSERT_GT(atRequested.first, 150);

    // An overflow value of 2 asks for shrinking until the text fits both limits.
    const auto shrunk = measure(dc, text, BitmapDC::FORMAT_SINGLE_LINE, 150, 30, 2, 40);
    EXPECT_LE(shrunk.first, 150);
    EXPECT_LE(shrunk.second, 30);
    EXPECT_GT(shrunk.first, 100) << "one size larger would not fit, so the text is not much narrower";

    // A text that fits keeps the requested size, and limits of 0 do not
    // bound it.
    EXPECT_EQ(measure(dc, text, BitmapDC::FORMAT_SINGLE_LINE, 2000, 200, 2, 40), atRequested);
    EXPECT_EQ(measure(dc, text, BitmapDC::FORMAT_SINGLE_LINE, 0, 0, 2, 40), atRequested);
}

TEST(SystemFontText, FacesComeFromFontFilesOrFontconfigNames)
{
    if (!std::ifstream(MONO_FONT))
        GTEST_SKIP() << MONO_FONT << " is not installed";
    testsupport::TempDir dir;
    std::ifstream in(MONO_FONT, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy with a space in its name, in a subdirectory, shows that the face comes from this path
    // and not from the installed font.
    const std::string file = dir.write("fonts/Face Name.ttf", bytes);

    BitmapDC dc;
    // In a monospaced face four narrow letters are as wide as four wide ones. The default face is
    // expected to be proportional, so this tells the two apart.
    const auto isMono = [&dc] {
        return measure(dc, U"iiii", BitmapDC::FORMAT_SINGLE_LINE).first
            == measure(dc, U"MMMM", BitmapDC::FORMAT_SINGLE_LINE).first;
    };
    // sizeWithText keeps the selected font when not shrinking.
    EXPECT_TRUE(dc.setFont(file, 20, false));
    EXPECT_EQ(dc.getFontFilePath(), file);
    EXPECT_TRUE(isMono());

    EXPECT_TRUE(dc.setFont("", 20, false));
    // The file path is reported only for a face loaded from a file; selecting the default face
    // clears it.
    EXPECT_EQ(dc.getFontFilePath(), "");
    EXPECT_FALSE(isMono());

    EXPECT_TRUE(dc.setFont("DejaVu Sans Mono", 20, false));
    EXPECT_TRUE(isMono());
    EXPECT_TRUE(dc.setFont("fonts/DejaVu Sans Mono", 20, false)) << "the part after the last / is the face";

    // Unknown faces leave the default face at the wanted size.
    const auto defaultSize = (dc.setFont("", 20, false), measure(dc, U"Sample", BitmapDC::FORMAT_SINGLE_LINE));
    // setFont returns false for an unknown face but still leaves a usable font selected, so
    // measuring goes on working.
    EXPECT_FALSE(dc.setFont("No Such Face 123", 20, false));
    EXPECT_EQ(measure(dc, U"Sample", BitmapDC::FORMAT_SINGLE_LINE), defaultSize);
    EXPECT_FALSE(dc.setFont("missing/Nowhere.ttf", 20, false));
    EXPECT_EQ(dc.getFontFilePath(), "");
}

TEST(SystemFontText, UnknownFontIsLoggedAndDrawnWithTheDefaultFace)
{
    FontDefinition unknown = definition(0, 0);
    unknown.fontName = "No Such Face";
    // The message goes to standard output, so the capture has to be in place before the text is
    // rendered.
    testing::internal::CaptureStdout();
    const Rendered fallback = render("Sample", unknown, TOP_LEFT);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Can't found font(No Such Face), use system default"), std::string::npos) << output;

    const Rendered normal = render("Sample", definition(0, 0), TOP_LEFT);
    ASSERT_EQ(fallback.data.getSize(), normal.data.getSize());
    EXPECT_TRUE(std::equal(normal.data.getBytes(), normal.data.getBytes() + normal.data.getSize(),
                           fallback.data.getBytes()));
}

// Labels in two missing faces, in turn: each face is searched for and
// logged once, and every label is drawn with the default face.
TEST(SystemFontText, AMissingFaceIsLoggedOnceForManyLabels)
{
    // Rendered before the capture starts, so whatever it prints cannot enter the counts.
    const Rendered normal = render("Sample", definition(0, 0), TOP_LEFT);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 6; ++i) {
        FontDefinition missing = definition(0, 0);
        // The faces alternate, so remembering only the last missing one would log on every label,
        // six times instead of twice.
        missing.fontName = i % 2 == 0 ? "Nowhere Sans" : "Nowhere Serif";
        const Rendered drawn = render("Sample", missing, TOP_LEFT);
        ASSERT_EQ(drawn.data.getSize(), normal.data.getSize()) << i;
        EXPECT_TRUE(std::equal(normal.data.getBytes(), normal.data.getBytes() + normal.data.getSize(),
                               drawn.data.getBytes()))
            << i;
    }
    const std::string output = testing::internal::GetCapturedStdout();
    auto count = [&](const std::string& line) {
        size_t n = 0;
        // The search resumes one character after each hit, so every occurrence is counted.
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Can't found font(Nowhere Sans)"), 1u) << output;
    EXPECT_EQ(count("Can't found font(Nowhere Serif)"), 1u) << output;
    // One message for each of the two faces, and none for a third.
    EXPECT_EQ(count("Can't found font("), 2u) << output;
}

TEST(SystemFontText, NothingToDrawGivesEmptyDataAndKeepsTheSize)
{
    // An empty text, a null pointer and bytes that cannot occur in UTF-8. The cast gives the null
    // the same type as the literals, without which the list's type could not be deduced.
    for (const char* text : {"", static_cast<const char*>(nullptr), "\xFF\xFE not UTF-8"}) {
        Rendered out;
        // Calls Device directly because render() starts from 0; the odd values 7 and 9 make any
        // write to the size visible.
        out.width = 7;
        out.height = 9;
        out.data = Device::getTextureDataForText(text, definition(100, 100), TOP_LEFT, out.width, out.height,
                                                 out.premultiplied);
        EXPECT_TRUE(out.data.isNull());
        EXPECT_EQ(out.width, 7);
        EXPECT_EQ(out.height, 9);
    }
}

TEST(DeviceFunctions, DpiIsPositiveAndStable)
{
    const int dpi = Device::getDPI();
    EXPECT_GT(dpi, 0);
    EXPECT_EQ(Device::getDPI(), dpi);
    // These calls return nothing that could be checked; the test only requires that they come
    // back.
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(0.1);
    Device::setKeepScreenOn(true);
    Device::vibrate(0.5f);
}

// A font size or box from a scene file must not ask for a bitmap no texture
// could hold: the box is cut to the limit (the text clipped at its edge),
// the font size is bounded.
TEST(SystemFontText, HugeBoxesAreCutAndHugeFontSizesBounded)
{
    struct Box {
        float width;
        float height;
        int cutWidth;
        int cutHeight;
    };
    // At most 16384 on a side and 8192 x 8192 pixels.
    const Box boxes[] = {{9000, 9000, 9000, 7456}, {16385, 10, 16384, 10}};
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.width);
        const Rendered cut = render("x", definition(box.width, box.height), TOP_LEFT);
        ASSERT_FALSE(cut.data.isNull());
        EXPECT_EQ(cut.width, box.cutWidth);
        EXPECT_EQ(cut.height, box.cutHeight);
        // The product is computed in ssize_t, so it does not depend on the range of int.
        EXPECT_EQ(cut.data.getSize(), static_cast<ssize_t>(box.cutWidth) * box.cutHeight * 4);
    }
    const Rendered huge = render("x", definition(0, 0, 2000000000), TOP_LEFT);
    // Empty data is an accepted answer to such a font size. If there is a bitmap, neither side may
    // exceed the limit.
    if (!huge.data.isNull()) {
        EXPECT_LE(huge.width, 16384);
        EXPECT_LE(huge.height, 16384);
    }
    // An ordinary request straight afterwards must still work.
    EXPECT_FALSE(render("x", definition(300, 40), TOP_LEFT).data.isNull());
}

} // namespace device_test
