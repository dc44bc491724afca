/*
 * Feeds hand-built TGA buffers to the reader and checks the status, the decoded pixels and, for
 * refused input, the text written to stdout. A buffer starts as an 18-byte header from tgaHeader,
 * may get an ID and a colour map, and has its pixel bytes joined on with concat. load passes it to
 * the reader and gives the result to a TGAPtr, which frees the image even when an assertion ends
 * the test early. pixelsOf then copies the pixels out for comparison. The last test goes through
 * files instead of memory.
 */
#include "engine/platform/image/TGAlib.h"

#include "engine/platform/files/FileUtilsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tgatest {


using Bytes = std::vector<unsigned char>;

// unique_ptr skips its deleter for a null pointer, so a load that returns nullptr can be held in a
// TGAPtr too.
struct TGADeleter {
    void operator()(veved2d::TGAImage* image) const { veved2d::freeTGAImage(image); }
};
using TGAPtr = std::unique_ptr<veved2d::TGAImage, TGADeleter>;

// Width and height are stored as 16-bit values, low byte first: 0x7FFF becomes FF 7F. Bytes 0 and
// 1 stay 0, meaning no image ID and no colour map, so pixel data may follow straight after the
// header.
Bytes tgaHeader(int type, int width, int height, int depth, int descriptor = 0)
{
    Bytes h(18, 0);
    h[2] = static_cast<unsigned char>(type);
    h[12] = static_cast<unsigned char>(width);
    h[13] = static_cast<unsigned char>(width >> 8);
    h[14] = static_cast<unsigned char>(height);
    h[15] = static_cast<unsigned char>(height >> 8);
    h[16] = static_cast<unsigned char>(depth);
    h[17] = static_cast<unsigned char>(descriptor);
    return h;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TGAPtr load(const Bytes& bytes)
{
    return TGAPtr(veved2d::loadTGAFromBuffer(bytes.data(), static_cast<ssize_t>(bytes.size())));
}

Bytes pixelsOf(const veved2d::TGAImage& image)
{
    // The length comes from the image's fields at the time of the call: 3 x 1 at 24 bits gives 9
    // bytes. Use it after a successful load, since it reads that many bytes from imageData.
    const size_t n = static_cast<size_t>(image.width) * image.height * (image.pixelDepth / 8);
    return Bytes(image.imageData, image.imageData + n);
}

// Three 24-bit pixels stored B, G, R: 3 x 1.
const Bytes kBGRPixels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const Bytes kRGBPixels = {3, 2, 1, 6, 5, 4, 9, 8, 7};


TEST(TGAReader, PlainTrueColourAndGrey)
{
    auto rgb = load(concat(tgaHeader(2, 3, 1, 24), kBGRPixels));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->status, veved2d::TGA_OK);
    EXPECT_EQ(rgb->width, 3);
    EXPECT_EQ(rgb->height, 1);
    EXPECT_EQ(pixelsOf(*rgb), kRGBPixels);

    // 32 bits: bytes 0 and 2 swapped, alpha kept; 16 bits and grey are copied.
    auto rgba = load(concat(tgaHeader(2, 1, 1, 32), {10, 20, 30, 40}));
    EXPECT_EQ(pixelsOf(*rgba), (Bytes{30, 20, 10, 40}));
    auto rgb16 = load(concat(tgaHeader(2, 1, 1, 16), {0x12, 0x34}));
    EXPECT_EQ(pixelsOf(*rgb16), (Bytes{0x12, 0x34}));
    auto grey = load(concat(tgaHeader(3, 2, 1, 8), {7, 9}));
    EXPECT_EQ(grey->status, veved2d::TGA_OK);
    EXPECT_EQ(pixelsOf(*grey), (Bytes{7, 9}));
}

TEST(TGAReader, RunLengthMatchesPlain)
{
    // 4 x 2 at 24 bits: a run of 3, one raw pixel, then two raw and a run of 2.
    const Bytes rle = concat(tgaHeader(10, 4, 2, 24), {0x82, 1, 2, 3, 0x00, 4, 5, 6, 0x01, 7, 8, 9, 10, 11, 12,
                                                       0x81, 13, 14, 15});
    // The top bit of a packet byte marks a run and the low seven bits hold the pixel count less
    // one, so 0x82 is a run of 3 and 0x01 is 2 raw pixels. Together the packets give 3 + 1 + 2 + 2
    // = 8 pixels.
    const Bytes plain = concat(tgaHeader(2, 4, 2, 24), {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                        14, 15, 13, 14, 15});
    auto a = load(rle);
    auto b = load(plain);
    ASSERT_EQ(a->status, veved2d::TGA_OK);
    ASSERT_EQ(b->status, veved2d::TGA_OK);
    EXPECT_EQ(pixelsOf(*a), pixelsOf(*b));

    // A run longer than the image is cut at its end.
    auto longRun = load(concat(tgaHeader(10, 2, 1, 8), {0xFF, 5}));
    EXPECT_EQ(pixelsOf(*longRun), (Bytes{5, 5}));
}

TEST(TGAReader, DescriptorBitReversesRows)
{
    // 0x20 is bit 5 of the descriptor. The rows are {1, 2}, {3, 4} and {5, 6}; their order is
    // turned round but not the pixels within a row, and flipped reads 0 afterwards.
    auto image = load(concat(tgaHeader(3, 2, 3, 8, 0x20), {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(image->status, veved2d::TGA_OK);
    EXPECT_EQ(image->flipped, 0);
    EXPECT_EQ(pixelsOf(*image), (Bytes{5, 6, 3, 4, 1, 2}));
}

TEST(TGAReader, Failures)
{
    // No buffer means no image object at all, while the cases below yield an image that carries an
    // error status.
    EXPECT_EQ(veved2d::loadTGAFromBuffer(nullptr, 10), nullptr);
    struct Case {
        const char* what;
        Bytes bytes;
        int status;
    };
    const Case cases[] = {
        {"17 bytes", Bytes(17, 0), veved2d::TGA_ERROR_MEMORY},
        {"indexed colour", tgaHeader(1, 1, 1, 8), veved2d::TGA_ERROR_INDEXED_COLOR},
        {"type 11", tgaHeader(11, 1, 1, 8), veved2d::TGA_ERROR_UNSUPPORTED_TYPE},
        {"short pixel data", concat(tgaHeader(2, 2, 1, 24), {1, 2, 3, 4, 5}), veved2d::TGA_ERROR_READING_FILE},
        {"zero width", tgaHeader(2, 0, 1, 24), veved2d::TGA_ERROR_MEMORY},
        {"negative height", tgaHeader(2, 1, 0x8000, 24), veved2d::TGA_ERROR_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = load(c.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->status, c.status);
    }
}

// Loads the bytes and returns what was logged meanwhile.
std::string loadLogged(const Bytes& bytes, TGAPtr& image)
{
    // Google Test allows one stdout capture at a time, so GetCapturedStdout has to run before
    // another capture starts.
    testing::internal::CaptureStdout();
    image = load(bytes);
    return testing::internal::GetCapturedStdout();
}

// The image ID and a colour map (ignored for true colour and grey) come
// between the header and the pixels.
Bytes withIDAndColourMap(Bytes header, const std::string& id, int entries, int entryBits, bool writeMap = true)
{
    header[0] = static_cast<unsigned char>(id.size());
    header[1] = entries > 0 ? 1 : 0;
    header[5] = static_cast<unsigned char>(entries);
    header[6] = static_cast<unsigned char>(entries >> 8);
    header[7] = static_cast<unsigned char>(entryBits);
    header.insert(header.end(), id.begin(), id.end());
    // Entry sizes round up to whole bytes: 3 entries of 15 bits take 3 x 2 = 6 bytes. The 0xEE
    // filler occurs in no expected pixel, so a skip that stops short shows up. With writeMap false
    // the header declares a map whose bytes are absent.
    if (writeMap)
        header.resize(header.size() + static_cast<size_t>(entries) * ((entryBits + 7) / 8), 0xEE);
    return header;
}

TEST(TGAReader, TheIDFieldAndTheColourMapAreSkipped)
{
    struct Case {
        const char* what;
        Bytes bytes;
        Bytes pixels;
    };
    const Bytes rle = {0x81, 1, 2, 3, 0x00, 4, 5, 6};
    // Colour map fields filled in, with the colour map type 0: no map.
    Bytes noMap = tgaHeader(2, 3, 1, 24);
    // Going by these fields would mean skipping 9 x 3 = 27 bytes, more than the 9 pixel bytes that
    // follow, so the load would fail.
    noMap[5] = 9;
    noMap[7] = 24;
    const Case cases[] = {
        {"plain, ID only", concat(withIDAndColourMap(tgaHeader(2, 3, 1, 24), "name", 0, 0), kBGRPixels), kRGBPixels},
        {"map fields without a map", concat(noMap, kBGRPixels), kRGBPixels},
        {"plain, ID and 15-bit map", concat(withIDAndColourMap(tgaHeader(2, 3, 1, 24), "id", 3, 15), kBGRPixels),
         kRGBPixels},
        {"grey, 24-bit map", concat(withIDAndColourMap(tgaHeader(3, 2, 1, 8), "", 2, 24), {7, 9}), {7, 9}},
        {"run-length, ID and 32-bit map", concat(withIDAndColourMap(tgaHeader(10, 3, 1, 24), "xyz", 1, 32), rle),
         {3, 2, 1, 3, 2, 1, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = load(c.bytes);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->status, veved2d::TGA_OK);
        EXPECT_EQ(pixelsOf(*image), c.pixels);
    }
}

TEST(TGAReader, PixelDepthsOutsideEightToThirtyTwoAreRefused)
{
    // A run-length pixel of 5 bytes once went into a 4-byte buffer.
    struct Case {
        int type;
        int depth;
    };
    const Case cases[] = {{10, 40}, {10, 255}, {2, 40}, {10, 0}, {2, 0}, {3, 12}, {10, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", depth " << c.depth);
        Bytes bytes = concat(tgaHeader(c.type, 1, 1, c.depth), {0x80});
        // The extra 32 bytes cover even a 255-bit pixel, so a refusal can't be put down to missing
        // data.
        bytes.resize(bytes.size() + 32, 7);
        TGAPtr image;
        const std::string logged = loadLogged(bytes, image);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->status, veved2d::TGA_ERROR_MEMORY);
        // TGA_ERROR_MEMORY also stands for other failures, so the logged word tells that the depth
        // was the reason.
        EXPECT_NE(logged.find("depth"), std::string::npos) << logged;
    }
}

TEST(TGAReader, TruncatedDataFailsWithALogLine)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int status;
    };
    Bytes cutHeader = tgaHeader(2, 1, 1, 24);
    cutHeader.pop_back();
    // The 0x81 run needs a 3-byte value and gets 2. The huge image would take 32767 x 32767 x 4 =
    // 4294705156 bytes, yet it must end as a read error, not a memory error. The colour map claims
    // 300 x 3 = 900 bytes where 3 follow.
    const Case cases[] = {
        {"header cut", cutHeader, veved2d::TGA_ERROR_MEMORY},
        {"plain pixels cut", concat(tgaHeader(2, 2, 1, 24), {1, 2, 3, 4, 5}), veved2d::TGA_ERROR_READING_FILE},
        {"no packet at all", tgaHeader(10, 2, 1, 24), veved2d::TGA_ERROR_READING_FILE},
        {"run value cut", concat(tgaHeader(10, 2, 1, 24), {0x81, 1, 2}), veved2d::TGA_ERROR_READING_FILE},
        {"raw packet cut", concat(tgaHeader(10, 4, 1, 24), {0x81, 1, 2, 3, 0x02, 4, 5}),
         veved2d::TGA_ERROR_READING_FILE},
        {"packets end before the image", concat(tgaHeader(10, 4, 1, 8), {0x81, 9}), veved2d::TGA_ERROR_READING_FILE},
        {"huge image, few bytes", concat(tgaHeader(10, 0x7FFF, 0x7FFF, 32), {0xFF, 1, 2, 3, 4}),
         veved2d::TGA_ERROR_READING_FILE},
        {"colour map past the end", concat(withIDAndColourMap(tgaHeader(2, 1, 1, 24), "", 300, 24, false), {1, 2, 3}),
         veved2d::TGA_ERROR_READING_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGAPtr image;
        const std::string logged = loadLogged(c.bytes, image);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->status, c.status);
        EXPECT_NE(logged.find("TGA"), std::string::npos) << logged;
    }
}

TEST(TGAReader, GreyscaleConversion)
{
    // 0.30 x 200 + 0.59 x 100 + 0.11 x 50 = 124.5, truncated.
    auto image = load(concat(tgaHeader(2, 1, 1, 24), {50, 100, 200}));
    // Loading has already put the bytes in R, G, B order, so the 0.30 weight meets 200. The
    // conversion changes the image in place, and with the new depth pixelsOf reads a single byte.
    veved2d::convertTGAToGreyscale(image.get());
    EXPECT_EQ(image->type, 3);
    EXPECT_EQ(image->pixelDepth, 8);
    EXPECT_EQ(pixelsOf(*image), (Bytes{124}));
}

class TGAFileTest : public platformtest::FileUtilsFixture {};

TEST_F(TGAFileTest, LoadsThroughTheFileUtilities)
{
    const Bytes bytes = concat(tgaHeader(2, 3, 1, 24), kBGRPixels);
    // Built from a range, since the header is full of zero bytes that would end a C string.
    tmp.write("map.tga", std::string(bytes.begin(), bytes.end()));
    TGAPtr image(veved2d::loadTGAFile("map.tga"));
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelsOf(*image), kRGBPixels);
    // An empty file gives nullptr like a missing one, not an image with an error status as a
    // 17-byte buffer does.
    tmp.write("empty.tga", "");
    EXPECT_EQ(veved2d::loadTGAFile("empty.tga"), nullptr);
    EXPECT_EQ(veved2d::loadTGAFile("missing.tga"), nullptr);
}

} // namespace tgatest
