/*
 * Uploads pixels, images, mipmap chains and text through Texture2D on a real context and judges
 * the result by what GL hands back: level 0 read out again, texture parameters, or pixels of a
 * drawn frame. The refusal checks pass data that is too short, sizes out of range or null input
 * and expect false, in several cases with a log line. Textures are made with new and released at
 * the end of their use. Tests that change the director's scale factor or the default alpha format
 * set them back, since both are shared beyond the texture under test.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/textures/Texture2D.h"

#include "support/GLTestFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using veved2d::Texture2D;
using Format = Texture2D::PixelFormat;

// Four RGBA pixels that every format holds exactly.
const std::vector<unsigned char> kPixels = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};

// Reads level 0 in the texture's own format. The caller must pass the full size of the level,
// since glGetTexImage writes without knowing the length of the buffer; the 0xAB fill makes a read
// that wrote nothing show up as a mismatch.
std::vector<unsigned char> readLevel0(const Texture2D* texture, size_t bytes)
{
    const auto& info = Texture2D::getPixelFormatInfoMap().at(texture->getPixelFormat());
    std::vector<unsigned char> out(bytes, 0xAB);
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    // The default pack alignment of 4 would pad rows, for example 5 one-byte pixels to 8 bytes,
    // and the write would run past a tightly sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, info.format, info.type, out.data());
    return out;
}

GLint textureParameter(const Texture2D* texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

class Texture2DGL : public testsupport::GLTestFixture {};

TEST_F(Texture2DGL, EveryUncompressedFormatRoundTrips)
{
    const Format formats[] = {Format::BGRA8888, Format::RGBA8888, Format::RGB888, Format::RGB565, Format::A8,
                              Format::I8,       Format::AI88,     Format::RGBA4444, Format::RGB5A1};
    for (Format format : formats) {
        unsigned char* converted = nullptr;
        size_t length = 0;
        Format uploaded = Texture2D::convertPixelData(kPixels.data(), kPixels.size(), Format::RGBA8888, format,
                                                      &converted, &length);
        if (format == Format::BGRA8888)
            uploaded = format; // the same bytes, read as BGRA
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(converted, static_cast<ssize_t>(length), uploaded, 4, 1, veved2d::Size()))
            << static_cast<int>(format);
        EXPECT_EQ(texture->getPixelFormat(), format);
        EXPECT_EQ(std::vector<unsigned char>(converted, converted + length), readLevel0(texture, length))
            << static_cast<int>(format);
        EXPECT_EQ(texture->getMaxS(), 1.0f);
        EXPECT_EQ(texture->getContentSizeInPixels().width, 4.0f);
        EXPECT_EQ(texture->getGLProgram(), veved2d::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
        EXPECT_FALSE(texture->hasMipmaps());
        // The conversion may hand back the input pointer itself; a buffer it allocated has to be
        // freed here, but the storage of kPixels must not be.
        if (converted != kPixels.data())
            std::free(converted);
        texture->release();
    }
}

TEST_F(Texture2DGL, ImageIsConvertedToTheRequestedFormat)
{
    auto* image = new veved2d::Image();
    ASSERT_TRUE(image->initWithRawData(kPixels.data(), static_cast<ssize_t>(kPixels.size()), 2, 2, 8, false));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image, Format::RGBA4444));
    EXPECT_EQ(texture->getPixelFormat(), Format::RGBA4444);
    // Four pixels of two bytes each. The first is red, (255, 0, 0, 255), which packs to the
    // nibbles F, 0, 0, F; it is copied into a uint16_t so that it is read in the machine's own
    // byte order.
    const auto bytes = readLevel0(texture, 8);
    uint16_t first = 0;
    std::memcpy(&first, bytes.data(), 2);
    EXPECT_EQ(first, 0xF00F);
    EXPECT_EQ(texture->getPixelsWide(), 2);

    EXPECT_TRUE(texture->initWithImage(image, Format::AUTO)) << "a second upload replaces the first";
    EXPECT_EQ(texture->getPixelFormat(), Format::RGBA8888);
    EXPECT_EQ(readLevel0(texture, kPixels.size()), kPixels);
    EXPECT_FALSE(texture->initWithImage(nullptr));
    texture->release();
    image->release();
}

TEST_F(Texture2DGL, MipmapsFiltersAndFailures)
{
    // A complete chain for 2 x 2: 16 bytes for level 0 and 4 bytes for the 1 x 1 level 1.
    std::vector<unsigned char> level0(2 * 2 * 4, 200);
    std::vector<unsigned char> level1(4, 100);
    veved2d::MipmapInfo levels[2] = {{level0.data(), 16}, {level1.data(), 4}};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithMipmaps(levels, 2, Format::RGBA8888, 2, 2));
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    texture->setAliasTexParameters();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    const unsigned char patch[4] = {1, 2, 3, 4};
    EXPECT_TRUE(texture->updateSubImage(patch, 1, 1, 1, 1));
    // The patch went to column 1 of row 1, which is pixel 1 * 2 + 1 = 3 and so starts at byte 3 *
    // 4 = 12.
    EXPECT_EQ(readLevel0(texture, 16)[12], 1);

    EXPECT_FALSE(texture->initWithMipmaps(levels, 0, Format::RGBA8888, 2, 2));
    EXPECT_FALSE(texture->initWithMipmaps(levels, 1, Format::PVRTC4, 2, 2));
    EXPECT_FALSE(texture->initWithMipmaps(levels, 1, Format::AUTO, 2, 2));

    // Releasing the GL texture clears the name but not the size: the update below is refused,
    // while the description still says 2 x 2.
    texture->releaseGLTexture();
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_FALSE(texture->updateSubImage(patch, 0, 0, 1, 1));
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = 0 | Dimensions = 2 x 2 | Coordinates = (1.00, 1.00)>");
    texture->release();
}

TEST_F(Texture2DGL, UploadsShorterThanTheirLevelsAreRefused)
{
    struct Case {
        const char* what;
        Format format;
        int width, height;
        std::vector<int> lengths; // one a level
        bool loads;
    };
    // Lengths follow from width * bytes per pixel * height without row padding: RGB888 at 3 x 2
    // needs 9 * 2 = 18 bytes, so 17 fails. Each further level halves both sides but not below 1:
    // RGBA8888 at 4 x 2 needs 32, then 8 for 2 x 1, then 4 for 1 x 1. One short level anywhere
    // refuses the whole chain.
    const Case cases[] = {
        {"RGBA8888 4 x 4", Format::RGBA8888, 4, 4, {64}, true},
        {"RGBA8888 4 x 4, a byte short", Format::RGBA8888, 4, 4, {63}, false},
        {"RGB888 rows of 9 bytes", Format::RGB888, 3, 2, {18}, true},
        {"RGB888 rows of 9 bytes, short", Format::RGB888, 3, 2, {17}, false},
        {"RGB565 rows of 6 bytes, short", Format::RGB565, 3, 3, {17}, false},
        {"A8 5 x 2, short", Format::A8, 5, 2, {9}, false},
        {"no bytes at all", Format::AI88, 2, 2, {0}, false},
        {"mipmaps", Format::RGBA8888, 4, 2, {32, 8, 4}, true},
        {"mipmaps, the last level short", Format::RGBA8888, 4, 2, {32, 8, 3}, false},
        {"mipmaps, a middle level short", Format::RGBA4444, 4, 4, {32, 7, 2}, false},
    };
    // Larger than any length in the table, so a case is short only by the length it states.
    std::vector<unsigned char> bytes(256, 0x5A);
    auto* texture = new Texture2D();
    // Gives the texture a GL name first, so that the check for an unchanged name has a live
    // texture to compare with.
    ASSERT_TRUE(texture->initWithData(bytes.data(), 4, Format::RGBA8888, 1, 1, veved2d::Size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<veved2d::MipmapInfo> levels;
        for (int length : c.lengths)
            levels.push_back({bytes.data(), length});
        const GLuint before = texture->getName();
        testing::internal::CaptureStdout();
        const bool loaded =
            texture->initWithMipmaps(levels.data(), static_cast<int>(levels.size()), c.format, c.width, c.height);
        // Ends the capture before the checks; googletest allows one stdout capture at a time, so
        // the next case could not start its own.
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.loads);
        if (!c.loads) {
            EXPECT_NE(logged.find("Texture2D"), std::string::npos) << logged;
            EXPECT_EQ(texture->getName(), before) << "refused before any GL work";
        }
    }
    // No bytes to read: GL only allocates the texture.
    EXPECT_TRUE(texture->initWithData(nullptr, 0, Format::RGBA8888, 4, 4, veved2d::Size()));
    texture->release();
}

TEST_F(Texture2DGL, CompressedUploadsNeedTheirWholeBlocks)
{
    if (!veved2d::Configuration::getInstance()->supportsS3TC())
        GTEST_SKIP() << "no S3TC here";
    struct Case {
        Format format;
        int width, height;
        int length;
        bool loads;
    };
    // 4 x 4 blocks: DXT1 8 bytes a block, DXT5 16; partial blocks count whole.
    const Case cases[] = {
        {Format::S3TC_DXT1, 8, 8, 32, true},  {Format::S3TC_DXT1, 8, 8, 31, false},
        {Format::S3TC_DXT5, 5, 5, 64, true},  {Format::S3TC_DXT5, 5, 5, 48, false},
        {Format::S3TC_DXT3, 1, 1, 15, false},
    };
    // The largest upload is 64 bytes: 5 x 5 spans 2 x 2 blocks, so DXT5 needs 4 * 16 = 64 and 48
    // covers just three blocks. DXT1 at 8 x 8 needs 4 * 8 = 32.
    std::vector<unsigned char> bytes(64, 0);
    auto* texture = new Texture2D();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << " " << c.width << " x " << c.height << ", "
                                        << c.length << " bytes");
        testing::internal::CaptureStdout();
        EXPECT_EQ(texture->initWithData(bytes.data(), c.length, c.format, c.width, c.height, veved2d::Size()),
                  c.loads);
        const std::string logged = testing::internal::GetCapturedStdout();
        if (!c.loads) {
            EXPECT_NE(logged.find("Texture2D"), std::string::npos) << logged;
        }
    }
    // A chain of 8 x 8, 4 x 4, 2 x 2 and 1 x 1, each level whole blocks.
    veved2d::MipmapInfo levels[4] = {{bytes.data(), 32}, {bytes.data(), 8}, {bytes.data(), 8}, {bytes.data(), 8}};
    EXPECT_TRUE(texture->initWithMipmaps(levels, 4, Format::S3TC_DXT1, 8, 8));
    // Half a block for the 1 x 1 level; the three full levels before it do not save the upload.
    levels[3].len = 4;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(texture->initWithMipmaps(levels, 4, Format::S3TC_DXT1, 8, 8));
    testing::internal::GetCapturedStdout();
    texture->release();
}

TEST_F(Texture2DGL, TextBecomesATextureInTheDefaultAlphaFormat)
{
    const Format saved = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Format::A8);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("Hello", "", 20.0f));
    EXPECT_EQ(texture->getPixelFormat(), Format::A8);
    ASSERT_GT(texture->getPixelsWide(), 0);
    ASSERT_GT(texture->getPixelsHigh(), 0);
    const auto alpha = readLevel0(texture, static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh());
    EXPECT_GT(*std::max_element(alpha.begin(), alpha.end()), 128) << "the glyphs are in the alpha channel";
    EXPECT_FALSE(texture->hasPremultipliedAlpha());

    // Sizes are scaled into pixels and the content size back into points.
    director->setContentScaleFactor(2.0f);
    veved2d::FontDefinition boxed;
    boxed.fontSize = 20;
    boxed.dimensions = veved2d::Size(50, 20);
    // At a scale of 2, 50 x 20 points become 100 x 40 pixels, and dividing by 2 gives the content
    // size of 50 x 20 again.
    ASSERT_TRUE(texture->initWithString("Hi", boxed));
    EXPECT_EQ(texture->getPixelsWide(), 100);
    EXPECT_EQ(texture->getPixelsHigh(), 40);
    EXPECT_TRUE(texture->getContentSize().equals(veved2d::Size(50, 20)));
    director->setContentScaleFactor(1.0f);

    veved2d::FontDefinition badAlignment;
    badAlignment.vertAlignment = static_cast<veved2d::TextVAlignment>(3);
    EXPECT_FALSE(texture->initWithString("Hi", badAlignment));
    EXPECT_FALSE(texture->initWithString("", boxed));
    EXPECT_FALSE(texture->initWithString(nullptr, boxed));
    texture->release();
    Texture2D::setDefaultAlphaPixelFormat(saved);
}

// A font size that does not truncate to an int, given or after scaling,
// is refused with a log line.
TEST_F(Texture2DGL, TextWithAFontSizeOutOfRangeIsRefused)
{
    auto* texture = new Texture2D();
    testing::internal::CaptureStdout();
    // None of these fits an int, and converting such a float to int is undefined in C++, so the
    // size has to be rejected before the conversion.
    for (float size : {1e30f, -1e30f, INFINITY, -INFINITY, NAN})
        EXPECT_FALSE(texture->initWithString("Hi", "", size)) << size;
    director->setContentScaleFactor(2.0f);
    veved2d::FontDefinition huge;
    // Fits an int as given, but the scale of 2 doubles it past the int range, so the check must
    // cover the scaled size too.
    huge.fontSize = INT_MAX;
    EXPECT_FALSE(texture->initWithString("Hi", huge));
    director->setContentScaleFactor(1.0f);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("font size"));
    EXPECT_TRUE(texture->initWithString("Hi", "", 20.0f));
    texture->release();
}

TEST_F(Texture2DGL, DrawsAtAPointAndIntoARectWithItsOwnProgram)
{
    std::vector<unsigned char> pixels(4 * 4 * 4, 0);
    // Opaque red: just the red and alpha bytes of each pixel are set.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Format::RGBA8888, 4, 4,
                                      veved2d::Size(4, 4)));
    veved2d::CustomCommand command;
    command.init(0.0f);
    // Runs when the renderer reaches the command inside frame(), so the command and the texture
    // must both stay alive until frame() returns.
    command.func = [texture] {
        texture->drawInRect(veved2d::Rect(0, 0, kWidth / 2.0f, kHeight));
        texture->drawAtPoint(veved2d::Vec2(120, 60));
    };
    director->getRenderer()->addCommand(&command);
    frame();
    EXPECT_TRUE(near(pixel(20, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(122, 62), 255, 0, 0)) << "inside the 4 x 4 texture drawn at (120, 60)";
    // (126, 66) lies beyond the small square, which ends at (124, 64), and (140, 20) lies right of
    // the half filled by drawInRect.
    EXPECT_TRUE(near(pixel(126, 66), 0, 0, 0));
    EXPECT_TRUE(near(pixel(140, 20), 0, 0, 0));
    texture->release();
}

} // namespace
