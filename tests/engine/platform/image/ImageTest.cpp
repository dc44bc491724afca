#include "engine/platform/image/Image.h"

#include "engine/base/settings/Configuration.h"

#include "engine/base/codecs/xxtea.h"
#include "engine/platform/files/FileUtilsTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "support/LogCapture.h"
#include "support/MaxTextureSide.h"
#include "support/ZeroBomb.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace imagecodectest {

using imagetest::Bytes;
using imagetest::concat;
using veved2d::Image;
using PF = veved2d::Texture2D::PixelFormat;
using Pixel = std::array<int, 4>;

Pixel pixelAt(const Image& image, int x, int y, int bytesPerPixel)
{
    const unsigned char* p = image.getData() + (y * image.getWidth() + x) * bytesPerPixel;
    Pixel out{0, 0, 0, 255};
    for (int i = 0; i < bytesPerPixel; ++i)
        out[i] = p[i];
    return out;
}

void expectNear(const Pixel& actual, const Pixel& expected, int tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

// 2 x 2 RGBA: a half-transparent pixel, then opaque red, green, blue.
const Bytes kRGBA = {200, 100, 50, 128, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};

// The characters of a literal, embedded zero bytes included.
template <size_t N>
Bytes asBytes(const char (&text)[N])
{
    return Bytes(text, text + N - 1);
}

class ImageTest : public imagetest::ImageFixture {
protected:
    void TearDown() override
    {
        Image::setPNGPremultipliedAlphaEnabled(true);
        ImageFixture::TearDown();
    }
};

TEST(ImageDetection, FirstBytesDecide)
{
    const Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0};
    Bytes pvr2(52, 0);
    std::memcpy(&pvr2[44], "PVR!", 4);
    Bytes pvr3(52, 0);
    pvr3[0] = 0x50, pvr3[1] = 0x56, pvr3[2] = 0x52, pvr3[3] = 0x03;
    Bytes pkm(16, 0);
    std::memcpy(pkm.data(), "PKM 10", 6);
    struct Case {
        const char* what;
        Bytes bytes;
        Image::Format format;
    };
    const Case cases[] = {
        {"PNG, 9 bytes", png, Image::Format::PNG},
        {"PNG signature alone", Bytes(png.begin(), png.begin() + 8), Image::Format::UNKNOWN},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"TIFF little-endian", {'I', 'I', 0x2A, 0x00, 0}, Image::Format::TIFF},
        {"TIFF big-endian", {'M', 'M', 0x00, 0x2A, 0}, Image::Format::TIFF},
        {"not TIFF", {'I', 'I', 0x00, 0x2A, 0}, Image::Format::UNKNOWN},
        {"WebP", asBytes("RIFF\x10\0\0\0WEBPVP8L"), Image::Format::WEBP},
        {"PVR v2, 52 bytes", pvr2, Image::Format::PVR},
        {"PVR v2, 51 bytes", Bytes(pvr2.begin(), pvr2.end() - 1), Image::Format::UNKNOWN},
        {"PVR v3", pvr3, Image::Format::PVR},
        {"PKM", pkm, Image::Format::ETC},
        {"DDS", asBytes("DDS"), Image::Format::S3TC},
        {"KTX", asBytes("\xABKTX"), Image::Format::ATITC},
        {"nothing known", asBytes("hello world"), Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<ssize_t>(c.bytes.size())), c.format);
    }
}

TEST_F(ImageTest, PNGFormatsAndPremultiplication)
{
    Image rgba;
    ASSERT_TRUE(load(rgba, imagetest::encodeRGBAPNG(2, 2, kRGBA)));
    EXPECT_EQ(rgba.getFileType(), Image::Format::PNG);
    EXPECT_EQ(rgba.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(rgba.getDataLen(), 16);
    EXPECT_TRUE(rgba.hasPremultipliedAlpha());
    EXPECT_EQ(pixelAt(rgba, 0, 0, 4), (Pixel{100, 50, 25, 128}));
    EXPECT_EQ(pixelAt(rgba, 1, 1, 4), (Pixel{0, 0, 255, 255}));

    // Switched off, the pixels stay and count as premultiplied already.
    Image::setPNGPremultipliedAlphaEnabled(false);
    Image asStored;
    ASSERT_TRUE(load(asStored, imagetest::encodeRGBAPNG(2, 2, kRGBA)));
    EXPECT_EQ(pixelAt(asStored, 0, 0, 4), (Pixel{200, 100, 50, 128}));
    EXPECT_TRUE(asStored.hasPremultipliedAlpha());
}

// Every colour value under every alpha, decoded row by row and interlaced.
TEST_F(ImageTest, PNGPremultiplicationOfEveryValue)
{
    Bytes rgba(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            unsigned char* p = &rgba[(y * 256 + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(255 - x);
            p[2] = static_cast<unsigned char>(x ^ y);
            p[3] = static_cast<unsigned char>(y);
        }
    }
    Bytes expected = rgba;
    for (size_t i = 0; i < expected.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            expected[i + c] = static_cast<unsigned char>(expected[i + c] * (expected[i + 3] + 1) >> 8);
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        Image image;
        ASSERT_TRUE(load(image, imagetest::encodePNG({256, 256, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba, {}, {}, interlaced})));
        ASSERT_EQ(image.getDataLen(), static_cast<int>(expected.size()));
        EXPECT_TRUE(Bytes(image.getData(), image.getData() + image.getDataLen()) == expected);
    }
}

TEST_F(ImageTest, PNGTransformations)
{
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
    struct Case {
        const char* what;
        imagetest::PNGPicture picture;
        PF format;
        Bytes pixels;
    };
    const Case cases[] = {
        {"palette with transparency", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, palette, {0x80}}, PF::RGBA8888,
         {5, 10, 15, 0x80, 40, 50, 60, 255}},
        {"palette", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, palette, {}}, PF::RGB888, {40, 50, 60, 10, 20, 30}},
        {"1-bit grey", {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}, {}, {}}, PF::I8, {255, 0, 255}},
        {"grey and alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 200}, {}, {}}, PF::AI88, {9, 200}},
        {"16-bit RGB", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}}, PF::RGB888,
         {0x12, 0x56, 0x9A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        ASSERT_TRUE(load(image, imagetest::encodePNG(c.picture)));
        EXPECT_EQ(image.getRenderFormat(), c.format);
        EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), c.pixels);
    }

    // Interlaced rows come out in order.
    Bytes rows(8 * 8 * 3);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<unsigned char>(i * 7);
    imagetest::PNGPicture interlaced{8, 8, PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, true};
    Image image;
    ASSERT_TRUE(load(image, imagetest::encodePNG(interlaced)));
    EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), rows);
}

TEST_F(ImageTest, DamagedPNGFails)
{
    const Bytes png = imagetest::encodeRGBAPNG(2, 2, kRGBA);
    for (size_t cut : {9ul, 30ul, png.size() - 20}) {
        Image image;
        EXPECT_FALSE(load(image, Bytes(png.begin(), png.begin() + cut))) << cut;
    }
}

TEST_F(ImageTest, JPEG)
{
    Bytes flat(8 * 8 * 3);
    for (size_t i = 0; i < flat.size(); i += 3) {
        flat[i] = 200;
        flat[i + 1] = 100;
        flat[i + 2] = 50;
    }
    const Bytes jpeg = imagetest::encodeJPEG(8, 8, 3, flat);
    Image rgb;
    ASSERT_TRUE(load(rgb, jpeg));
    EXPECT_EQ(rgb.getFileType(), Image::Format::JPG);
    EXPECT_EQ(rgb.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(rgb.getDataLen(), 8 * 8 * 3);
    expectNear(pixelAt(rgb, 4, 4, 3), {200, 100, 50, 255}, 3);

    Image grey;
    ASSERT_TRUE(load(grey, imagetest::encodeJPEG(8, 8, 1, Bytes(64, 90))));
    EXPECT_EQ(grey.getRenderFormat(), PF::I8);
    EXPECT_NEAR(grey.getData()[10], 90, 2);

    // A missing end marker does not fail the load; a damaged header does.
    Image cut;
    EXPECT_TRUE(load(cut, Bytes(jpeg.begin(), jpeg.end() - 2)));
    Image damaged;
    EXPECT_FALSE(load(damaged, {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x01, 0x02}));
}

TEST_F(ImageTest, TIFF)
{
    const std::string scratch = ::testing::TempDir() + "veved_image_" + std::to_string(getpid()) + ".tif";
    Image rgba;
    ASSERT_TRUE(load(rgba, imagetest::encodeTIFF(scratch, 2, 2, 4, kRGBA)));
    EXPECT_EQ(rgba.getFileType(), Image::Format::TIFF);
    EXPECT_EQ(rgba.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(rgba.hasPremultipliedAlpha());
    EXPECT_EQ(pixelAt(rgba, 1, 0, 4), (Pixel{255, 0, 0, 255}));
    expectNear(pixelAt(rgba, 0, 0, 4), {100, 50, 25, 128}, 1);

    Image rgb;
    ASSERT_TRUE(load(rgb, imagetest::encodeTIFF(scratch, 1, 1, 3, {1, 2, 3})));
    EXPECT_EQ(pixelAt(rgb, 0, 0, 4), (Pixel{1, 2, 3, 255}));

    // A directory that cannot be opened, and a picture the RGBA reader cannot take.
    Image broken;
    EXPECT_FALSE(load(broken, {'I', 'I', 0x2A, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}));
    Bytes unreadable = imagetest::encodeTIFF(scratch, 1, 1, 3, {1, 2, 3}, 3);
    ASSERT_FALSE(unreadable.empty());
    Image raster;
    EXPECT_FALSE(load(raster, unreadable));
}

TEST_F(ImageTest, WebP)
{
    Image rgb;
    ASSERT_TRUE(load(rgb, imagetest::encodeWebP(2, 1, false, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(rgb.getFileType(), Image::Format::WEBP);
    EXPECT_EQ(rgb.getRenderFormat(), PF::RGB888);
    EXPECT_FALSE(rgb.hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(rgb.getData(), rgb.getData() + rgb.getDataLen()), (Bytes{1, 2, 3, 4, 5, 6}));

    Image rgba;
    ASSERT_TRUE(load(rgba, imagetest::encodeWebP(2, 2, true, kRGBA)));
    EXPECT_EQ(rgba.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(rgba.hasPremultipliedAlpha());
    expectNear(pixelAt(rgba, 0, 0, 4), {100, 50, 25, 128}, 1);

    Image broken;
    EXPECT_FALSE(load(broken, asBytes("RIFF\x10\0\0\0WEBPVP8 garbage")));
}

TEST_F(ImageTest, WrappedData)
{
    const Bytes png = imagetest::encodeRGBAPNG(2, 2, kRGBA);
    for (const Bytes& wrapped : {imagetest::gzipBytes(png), imagetest::cczBytes(png)}) {
        Image image;
        ASSERT_TRUE(load(image, wrapped));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(pixelAt(image, 0, 0, 4), (Pixel{100, 50, 25, 128}));
    }
    // A wrapper that unpacks to nothing fails.
    Bytes badGzip = imagetest::gzipBytes(png);
    badGzip.resize(badGzip.size() / 2);
    Image image;
    EXPECT_FALSE(load(image, badGzip));
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(png.data(), 0));
}

// A picture whose header promises more pixels than the largest texture
// holds is refused before its pixels are allocated.
TEST_F(ImageTest, PicturesPastTheLargestTextureAreRefused)
{
    // 64 a side: 87381 bytes at most; 200 x 200 pixels of 3 or 4 bytes pass it,
    // 128 x 128 do not.
    testsupport::MaxTextureSide side(64);
    const std::string scratch = ::testing::TempDir() + "veved_image_large_" + std::to_string(getpid()) + ".tif";
    struct Case {
        const char* format;
        std::function<Bytes(int)> encode;
    };
    const Case cases[] = {
        {"PNG", [](int n) { return imagetest::encodeRGBAPNG(n, n, Bytes(size_t(n) * n * 4, 200)); }},
        {"JPEG", [](int n) { return imagetest::encodeJPEG(n, n, 3, Bytes(size_t(n) * n * 3, 90)); }},
        {"TIFF", [&](int n) { return imagetest::encodeTIFF(scratch, n, n, 4, Bytes(size_t(n) * n * 4, 200)); }},
        {"WebP", [](int n) { return imagetest::encodeWebP(n, n, false, Bytes(size_t(n) * n * 3, 90)); }},
    };
    for (const Case& c : cases) {
        Image fits;
        EXPECT_TRUE(load(fits, c.encode(128))) << c.format;
        Image large;
        const Bytes bytes = c.encode(200);
        const std::string log = testsupport::logOf([&] { EXPECT_FALSE(load(large, bytes)) << c.format; });
        EXPECT_EQ(large.getData(), nullptr) << c.format;
        EXPECT_GE(testsupport::lineCount(log), 1) << c.format;
    }
}

TEST_F(ImageTest, RawDataAndFormatQueries)
{
    Image image;
    EXPECT_FALSE(image.initWithRawData(kRGBA.data(), 16, 0, 2, 8));
    EXPECT_FALSE(image.initWithRawData(kRGBA.data(), 15, 2, 2, 8));
    ASSERT_TRUE(image.initWithRawData(kRGBA.data(), 16, 2, 2, 8, true));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(image.getData(), image.getData() + 16), kRGBA);
    EXPECT_EQ(image.getBitPerPixel(), 32);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isCompressed());

    Image none;
    EXPECT_EQ(none.getBitPerPixel(), 0);
    EXPECT_FALSE(none.hasAlpha());
    EXPECT_FALSE(none.isCompressed());
}

class ImageFileTest : public platformtest::FileUtilsFixture {
protected:
    void TearDown() override
    {
        Image::setXXTEAKeyAndSign("", "");
        FileUtilsFixture::TearDown();
    }

    std::string put(const std::string& name, const Bytes& bytes)
    {
        return tmp.write(name, std::string(bytes.begin(), bytes.end()));
    }

    static constexpr const char* kKey = "0123456789abcdefX";
    static constexpr const char* kSign = "signature-of-the-encrypted-image-files!!";
};

TEST_F(ImageFileTest, EncryptedFiles)
{
    Image::setXXTEAKeyAndSign(kKey, kSign);
    const Bytes png = imagetest::encodeRGBAPNG(2, 2, kRGBA);
    // Only the key's first 16 bytes count.
    size_t cipherLength = 0;
    unsigned char* cipher = veved2d::xxteaEncrypt(png.data(), png.size(),
                                                  reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16,
                                                  &cipherLength);
    ASSERT_NE(cipher, nullptr);
    const Bytes encrypted = concat(Bytes(kSign, kSign + std::strlen(kSign)), Bytes(cipher, cipher + cipherLength));
    std::free(cipher);
    const std::string path = put("secret.png", encrypted);

    Image image;
    ASSERT_TRUE(image.initWithImageFile("secret.png"));
    EXPECT_EQ(image.getFilePath(), path);
    EXPECT_EQ(pixelAt(image, 1, 0, 4), (Pixel{255, 0, 0, 255}));

    // The loader thread's path does not decrypt: the bytes are no image.
    Image threaded;
    EXPECT_FALSE(threaded.initWithImageFileThreadSafe(path));
    EXPECT_EQ(threaded.getFilePath(), path);

    // A decrypted length word out of range fails.
    std::vector<uint32_t> words((png.size() + 3) / 4 + 1, 0);
    std::memcpy(words.data(), png.data(), png.size());
    words.back() = static_cast<uint32_t>(png.size() + 8);
    uint32_t k[4];
    veved2d::xxteaKeyWords(reinterpret_cast<const unsigned char*>(kKey), 17, k);
    veved2d::xxteaEncryptBlock(words.data(), words.size(), k);
    Bytes badLength(reinterpret_cast<unsigned char*>(words.data()),
                    reinterpret_cast<unsigned char*>(words.data()) + words.size() * 4);
    put("bad.png", concat(Bytes(kSign, kSign + std::strlen(kSign)), badLength));
    Image bad;
    EXPECT_FALSE(bad.initWithImageFile("bad.png"));

    // Without a signature set, the file is taken as it is.
    Image::setXXTEAKeyAndSign("", "");
    Image off;
    EXPECT_FALSE(off.initWithImageFile("secret.png"));
    put("plain.png", png);
    EXPECT_TRUE(off.initWithImageFile("plain.png"));
}

TEST_F(ImageFileTest, GzipOrCCZPastTheLargestTextureIsRefused)
{
    {
        // 64 x 64 x 4 bytes, a third more for mipmaps, 64 KiB of header room.
        testsupport::MaxTextureSide side(64);
        const size_t limit = Image::largestUnpackedSize();
        EXPECT_EQ(limit, 16384u + 5461u + 65536u);
        // A picture that decodes, padded past the limit with zeros that
        // compress to almost nothing: loads unless the unpacking is bounded.
        const Bytes png = imagetest::encodeRGBAPNG(2, 2, kRGBA);
        Bytes padded = png;
        padded.resize(limit + 1, 0);
        for (auto wrap : {&imagetest::gzipBytes, &imagetest::cczBytes}) {
            const std::string path = put("bomb.png", wrap(padded));
            put("fits.png", wrap(png));
            Image image;
            const std::string log = testsupport::logOf([&] { EXPECT_FALSE(image.initWithImageFile("bomb.png")); });
            EXPECT_EQ(testsupport::lineCount(log), 1) << log;
            EXPECT_NE(log.find(path), std::string::npos) << log;
            EXPECT_NE(log.find("refused"), std::string::npos) << log;
            Image threaded;
            EXPECT_FALSE(threaded.initWithImageFileThreadSafe(path));
            Image small;
            EXPECT_TRUE(small.initWithImageFile("fits.png"));
        }
    }
    // Before GL starts: a side of 16384; a side no driver has stays in an int.
    veved2d::Configuration::destroyInstance();
    EXPECT_EQ(Image::largestUnpackedSize(), 16384ull * 16384 * 4 * 4 / 3 + 65536);
    {
        testsupport::MaxTextureSide side(1 << 30);
        EXPECT_EQ(Image::largestUnpackedSize(), static_cast<size_t>(INT_MAX));
    }
    veved2d::Configuration::destroyInstance();
}

// 1.15 GB of zeros in 1.1 MB of gzip, named .png: refused from its first
// bytes, at the cost of those.
TEST_F(ImageFileTest, GzipOfZerosIsRefusedBeforeItIsUnpacked)
{
    const std::string path = tmp.write("bomb.png", testsupport::gzipOfZeros(1097ull << 20));
    const testsupport::MeasuredCall measured = testsupport::measuredCall([&] {
        Image image;
        bool loaded = true;
        const std::string log = testsupport::logOf([&] { loaded = image.initWithImageFile("bomb.png"); });
        std::fprintf(stderr, "%s", log.c_str());
        return !loaded && testsupport::lineCount(log) == 1 && log.find(path + " refused") != std::string::npos
            && log.find("no image") != std::string::npos;
    });
    EXPECT_TRUE(measured.result);
    EXPECT_LT(measured.addedBytes, 256l << 20);
}

// A picture unpacks to at most 16 bytes a pixel and 1 MiB more.
TEST_F(ImageFileTest, PackedPicturesUnpackNoFurtherThanTheirStatedSize)
{
    const Bytes png = imagetest::encodeRGBAPNG(2, 2, kRGBA);
    const struct {
        const char* name;
        Bytes (*wrap)(const Bytes&);
        size_t padding;
        const char* refusal; // null: it loads
    } cases[] = {
        {"gzip, 2 MiB past", &imagetest::gzipBytes, 2u << 20, "data unpacks past 1048640 bytes, more than a 2 x 2 image"},
        {"gzip, 100 KiB past", &imagetest::gzipBytes, 100u << 10, nullptr},
        {"CCZ, 2 MiB past", &imagetest::cczBytes, 2u << 20, "header states more than 1048640 bytes, more than a 2 x 2"},
        {"CCZ, 100 KiB past", &imagetest::cczBytes, 100u << 10, nullptr},
    };
    for (const auto& c : cases) {
        Bytes padded = png;
        padded.resize(png.size() + c.padding, 0);
        const std::string path = put("padded.png", c.wrap(padded));
        Image image;
        bool loaded = false;
        const std::string log = testsupport::logOf([&] { loaded = image.initWithImageFile("padded.png"); });
        if (!c.refusal) {
            EXPECT_TRUE(loaded) << c.name << log;
            EXPECT_EQ(image.getWidth(), 2) << c.name;
            continue;
        }
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(testsupport::lineCount(log), 1) << c.name << log;
        EXPECT_NE(log.find(path + " refused"), std::string::npos) << c.name << log;
        EXPECT_NE(log.find(c.refusal), std::string::npos) << c.name << log;
    }
}

// Each format's header gives the bound: a 300 x 300 picture takes 2.4 MiB at
// most, read from the first MiB (TIFF and JPEG from later bytes too).
TEST_F(ImageFileTest, EachFormatStatesTheSizeThatBoundsItsUnpacking)
{
    const int side = 300;
    Bytes rgba(static_cast<size_t>(side * side * 4), 0x80);
    Bytes rgb(static_cast<size_t>(side * side * 3), 0x40);
    Bytes tga(18, 0);
    tga[2] = 2;
    tga[12] = side & 0xFF;
    tga[13] = side >> 8;
    tga[14] = side & 0xFF;
    tga[15] = side >> 8;
    tga[16] = 24;
    const struct {
        const char* name;
        Bytes picture;
    } formats[] = {
        {"PNG", imagetest::encodeRGBAPNG(side, side, rgba)},
        {"JPEG", imagetest::encodeJPEG(side, side, 3, rgb)},
        {"TIFF", imagetest::encodeTIFF(tmp / "scratch.tif", side, side, 4, rgba)},
        {"WebP", imagetest::encodeWebP(side, side, true, rgba)},
        {"TGA", concat(tga, rgb)},
    };
    for (const auto& f : formats) {
        ASSERT_FALSE(f.picture.empty()) << f.name;
        for (size_t total : {size_t{3} << 19, size_t{3} << 20}) {
            Bytes padded = f.picture;
            padded.resize(std::max(padded.size(), total), 0);
            put("picture.png", imagetest::gzipBytes(padded));
            Image image;
            bool loaded = false;
            const std::string log = testsupport::logOf([&] { loaded = image.initWithImageFile("picture.png"); });
            if (total < (3u << 20)) {
                EXPECT_TRUE(loaded) << f.name << log;
                EXPECT_EQ(image.getWidth(), side) << f.name;
            } else {
                EXPECT_FALSE(loaded) << f.name;
                EXPECT_NE(log.find("more than a 300 x 300 image takes"), std::string::npos) << f.name << log;
            }
        }
    }
}

// A TIFF states its size in a directory that may come last: found through
// the rest of the stream.
TEST_F(ImageFileTest, GzipTiffWithItsDirectoryAtTheEnd)
{
    // 600 x 600 RGBA: the directory follows 1.4 MB of pixels.
    const Bytes rgba(600u * 600u * 4u, 0x33);
    const Bytes tiff = imagetest::encodeTIFF(tmp / "scratch.tif", 600, 600, 4, rgba);
    ASSERT_GT(tiff.size(), 1u << 20);
    put("large.tif", imagetest::gzipBytes(tiff));
    Image large;
    ASSERT_TRUE(large.initWithImageFile("large.tif"));
    EXPECT_EQ(large.getWidth(), 600);

    // A directory stating 2 x 2 after 2 MiB of zeros.
    const uint32_t directory = 8u + (2u << 20);
    Bytes small = {'I', 'I', 42, 0};
    imagetest::appendLE32(small, directory);
    small.resize(directory, 0);
    const Bytes entries = {2, 0, 0, 1, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 1, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    small = concat(small, entries);
    imagetest::appendLE32(small, 0);
    const std::string path = put("small.tif", imagetest::gzipBytes(small));
    Image image;
    const std::string log = testsupport::logOf([&] { EXPECT_FALSE(image.initWithImageFile("small.tif")); });
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_NE(log.find(path + " refused"), std::string::npos) << log;
    EXPECT_NE(log.find("more than a 2 x 2 image takes"), std::string::npos) << log;
}

TEST_F(ImageFileTest, AnyExtensionAndMissingFiles)
{
    // A TGA loads whatever its name says.
    Bytes tga(18, 0);
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 24;
    tga.insert(tga.end(), {3, 2, 1});
    put("picture.png", tga);
    Image image;
    ASSERT_TRUE(image.initWithImageFile("picture.png"));
    EXPECT_EQ(image.getFileType(), Image::Format::TGA);
    EXPECT_EQ(image.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(pixelAt(image, 0, 0, 3), (Pixel{1, 2, 3, 255}));

    Image missing;
    EXPECT_FALSE(missing.initWithImageFile("nothing-here.png"));
    put("empty.png", {});
    EXPECT_FALSE(missing.initWithImageFile("empty.png"));
}

TEST_F(ImageFileTest, SaveToFile)
{
    Image rgba;
    ASSERT_TRUE(rgba.initWithRawData(kRGBA.data(), 16, 2, 2, 8));
    int width = 0;
    int height = 0;
    int colorType = -1;
    ASSERT_TRUE(rgba.saveToFile(tmp / "rgb.png", true));
    ASSERT_TRUE(imagetest::pngFileInfo(tmp / "rgb.png", width, height, colorType));
    EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGB);
    ASSERT_TRUE(rgba.saveToFile(tmp / "rgba.PNG", false));
    ASSERT_TRUE(imagetest::pngFileInfo(tmp / "rgba.PNG", width, height, colorType));
    EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(width, 2);

    // What was written reads back.
    Image reread;
    ASSERT_TRUE(reread.initWithImageFile(tmp / "rgb.png"));
    EXPECT_EQ(reread.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(pixelAt(reread, 0, 0, 3), (Pixel{200, 100, 50, 255}));

    ASSERT_TRUE(rgba.saveToFile(tmp / "photo.jpg"));
    Image jpeg;
    ASSERT_TRUE(jpeg.initWithImageFile(tmp / "photo.jpg"));
    EXPECT_EQ(jpeg.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(jpeg.getWidth(), 2);

    EXPECT_FALSE(rgba.saveToFile(tmp / "photo.jpeg"));
    EXPECT_FALSE(rgba.saveToFile(tmp / "missing-dir/x.png"));
    Bytes greyPNG = imagetest::encodePNG({1, 1, PNG_COLOR_TYPE_GRAY, 8, {7}, {}, {}});
    Image grey;
    ASSERT_TRUE(grey.initWithImageData(greyPNG.data(), static_cast<ssize_t>(greyPNG.size())));
    EXPECT_FALSE(grey.saveToFile(tmp / "grey.png"));
}

} // namespace imagecodectest
