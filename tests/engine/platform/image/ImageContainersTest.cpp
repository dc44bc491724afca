#include "engine/platform/image/ETC1.h"
#include "engine/platform/image/Image.h"
#include "engine/platform/image/ImagePVR.h"

#include "engine/platform/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace containertest {


using imagetest::appendLE32;
using imagetest::Bytes;
using imagetest::concat;
using imagetest::dds;
using imagetest::ktx;
using imagetest::pvr2;
using imagetest::pvr3;
using imagetest::putLE32;
using veved2d::Image;
using PF = veved2d::Texture2D::PixelFormat;

const char* const kPVRTC = "GL_IMG_texture_compression_pvrtc";
const char* const kBGRA = "GL_IMG_texture_format_BGRA8888";
const char* const kS3TC = "GL_EXT_texture_compression_s3tc";
const char* const kATC = "GL_AMD_compressed_ATC_texture";
const char* const kNone = "";

constexpr uint64_t kV3RGBA8888 = 0x0808080861626772ull;
constexpr uint64_t kV3BGRA8888 = 0x0808080861726762ull;
constexpr uint64_t kV3ETC1 = 6;

// A PVRTC block of one opaque colour A (red) and B (black), modulation 0.
Bytes flatPVRTCBlocks(int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i) {
        appendLE32(out, 0);
        appendLE32(out, 0x8000u | (31u << 10) | 0x80000000u);
    }
    return out;
}

// ETC1 blocks of one flat colour: individual mode, colours (c x 17), table
// 0, every index +2.
Bytes flatETC1Blocks(int count, int r4, int g4, int b4)
{
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const uint32_t high = (r4 << 28) | (r4 << 24) | (g4 << 20) | (g4 << 16) | (b4 << 12) | (b4 << 8);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(high >> shift));
        out.insert(out.end(), 4, 0);
    }
    return out;
}

Bytes pkm(int width, int height, const Bytes& blocks)
{
    Bytes h(16);
    veved2d::formatPKMHeader(h.data(), width, height);
    return concat(h, blocks);
}

// A DXT1 colour block, c0 red > c1 black, every index 0.
Bytes dxt1Blocks(int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0});
    return out;
}

std::array<int, 4> pixelAt(const unsigned char* data, int x, int y, int width, int bytesPerPixel)
{
    const unsigned char* p = data + (y * width + x) * bytesPerPixel;
    return {p[0], p[1], p[2], bytesPerPixel == 4 ? p[3] : 255};
}

class ContainerTest : public imagetest::ImageFixture {
protected:
    void TearDown() override
    {
        Image::setPVRImagesHavePremultipliedAlpha(false);
        ImageFixture::TearDown();
    }
};

// Loading fails with a log line and leaves the image without pixels.
void expectRejected(const Bytes& file)
{
    Image image;
    testing::internal::CaptureStdout();
    const bool loaded = image.initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(logged.empty());
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDataLen(), 0);
    EXPECT_EQ(image.getNumberOfMipmaps(), 0);
}

// The whole file loads; every shorter prefix fails with a log line and
// leaves the image without pixels. Each prefix is a buffer of its own, so a
// read past its end shows under the address sanitizer.
void loadEveryPrefix(const Bytes& file)
{
    Image whole;
    ASSERT_TRUE(whole.initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    for (size_t n = 1; n < file.size(); ++n) {
        SCOPED_TRACE(testing::Message() << n << " of " << file.size() << " bytes");
        expectRejected(Bytes(file.begin(), file.begin() + n));
        if (testing::Test::HasFailure())
            return;
    }
}


TEST(PVRFormatMaps, CodesAndFormats)
{
    const auto& v2 = veved2d::pvr::v2PixelFormatMap();
    EXPECT_EQ(v2.size(), 11u);
    EXPECT_EQ(v2.at(0x18), PF::PVRTC2A);
    EXPECT_EQ(v2.at(0x19), PF::PVRTC4A);
    EXPECT_EQ(v2.at(0x1A), PF::BGRA8888);
    EXPECT_EQ(v2.count(0x14), 0u);
    const auto& v3 = veved2d::pvr::v3PixelFormatMap();
    EXPECT_EQ(v3.size(), 14u);
    EXPECT_EQ(v3.at(kV3RGBA8888), PF::RGBA8888);
    EXPECT_EQ(v3.at(0x000008080000616Cull), PF::AI88);
    EXPECT_EQ(v3.at(6), PF::ETC);
}

TEST_F(ContainerTest, PVRv2LevelsAndTheLastLevelCut)
{
    // 64 x 64 RGBA8888 down to 1 x 1; the 1 x 1 level is reckoned as 2 x 2
    // and cut to the 4 bytes left.
    const int sizes[] = {16384, 4096, 1024, 256, 64, 16, 4};
    Bytes payload;
    for (int s : sizes)
        payload.insert(payload.end(), s, static_cast<unsigned char>(s));
    Image::setPVRImagesHavePremultipliedAlpha(true);
    Image image;
    ASSERT_TRUE(load(image, pvr2(64, 64, 0x12, payload)));
    EXPECT_EQ(image.getFileType(), Image::Format::PVR);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image.getWidth(), 64);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    ASSERT_EQ(image.getNumberOfMipmaps(), 7);
    const unsigned char* expected = image.getData();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(image.getMipmaps()[i].len, sizes[i]) << i;
        EXPECT_EQ(image.getMipmaps()[i].address, expected) << i;
        EXPECT_EQ(image.getMipmaps()[i].address[0], static_cast<unsigned char>(sizes[i]));
        expected += sizes[i];
    }
}

TEST_F(ContainerTest, PVRv2NeedsPowerOfTwoSizesWithoutNPOT)
{
    const Bytes file = pvr2(48, 64, 0x12, Bytes(48 * 64 * 4, 1));
    Image before;
    EXPECT_FALSE(load(before, file));
    withGPU(kNone); // a queried GPU always takes NPOT textures
    Image after;
    EXPECT_TRUE(load(after, file));
    EXPECT_FALSE(after.hasPremultipliedAlpha());
}

TEST_F(ContainerTest, PVRTCDecodedInSoftwareOnly)
{
    // 8 x 8 at 4 bits: every level takes at least 2 x 2 blocks (32 bytes).
    const Bytes file = pvr2(8, 8, 0x19, flatPVRTCBlocks(16));
    Image image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 4);
    const int lengths[] = {256, 64, 16, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.getMipmaps()[i].len, lengths[i]);
    EXPECT_EQ(image.getData(), image.getMipmaps()[0].address);
    EXPECT_EQ(image.getDataLen(), 256);
    EXPECT_EQ(pixelAt(image.getData(), 5, 3, 8, 4), (std::array<int, 4>{255, 0, 0, 255}));

    // A level that would need more bytes than are left fails the load.
    Image shortData;
    EXPECT_FALSE(load(shortData, pvr2(8, 8, 0x19, flatPVRTCBlocks(2))));

    // With PVRTC support the format has no texture information here.
    withGPU(kPVRTC);
    Image gpu;
    EXPECT_FALSE(load(gpu, file));
}

TEST_F(ContainerTest, PVRv3FormatsAndPremultiplication)
{
    Image plain;
    ASSERT_TRUE(load(plain, pvr3(2, 2, kV3RGBA8888, 1, Bytes(16, 9))));
    EXPECT_FALSE(plain.hasPremultipliedAlpha());
    EXPECT_EQ(plain.getNumberOfMipmaps(), 1);
    EXPECT_EQ(plain.getMipmaps()[0].len, 16);

    Image premultiplied;
    ASSERT_TRUE(load(premultiplied, pvr3(2, 2, kV3RGBA8888, 1, Bytes(16, 9), 2, Bytes(8, 0))));
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied.getMipmaps()[0].address[0], 9);

    // BGRA8888 only where the GPU takes it.
    Image bgra;
    EXPECT_FALSE(load(bgra, pvr3(2, 2, kV3BGRA8888, 1, Bytes(16, 9))));
    EXPECT_FALSE(load(bgra, pvr2(2, 2, 0x1A, Bytes(16, 9))));
    withGPU(kBGRA);
    Image bgra3;
    EXPECT_TRUE(load(bgra3, pvr3(2, 2, kV3BGRA8888, 1, Bytes(16, 9))));
    EXPECT_EQ(bgra3.getRenderFormat(), PF::BGRA8888);
    Image bgra2;
    EXPECT_TRUE(load(bgra2, pvr2(2, 2, 0x1A, Bytes(16, 9))));
}

TEST_F(ContainerTest, PVRv3ETC1DecodesToRGB)
{
    Image image;
    ASSERT_TRUE(load(image, pvr3(8, 8, kV3ETC1, 1, flatETC1Blocks(4, 3, 6, 9))));
    EXPECT_EQ(image.getRenderFormat(), PF::RGB888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    EXPECT_EQ(image.getDataLen(), 192);
    EXPECT_EQ(pixelAt(image.getData(), 7, 7, 8, 3), (std::array<int, 4>{53, 104, 155, 255}));

    Image shortData;
    EXPECT_FALSE(load(shortData, pvr3(8, 8, kV3ETC1, 1, flatETC1Blocks(2, 3, 6, 9))));
}

TEST_F(ContainerTest, PVRHeadersCheckedAgainstTheBuffer)
{
    Bytes metadataPastEnd = pvr3(2, 2, kV3RGBA8888, 1, Bytes(16, 0));
    putLE32(metadataPastEnd, 48, 17);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"v2 data length beyond the payload", pvr2(2, 2, 0x12, Bytes(16, 0), 17)},
        {"v2 unknown code", pvr2(2, 2, 0x14, Bytes(16, 0))},
        {"v2 level whose bytes pass size_t's range", pvr2(1 << 30, 1 << 30, 0x12, Bytes(16, 0))},
        {"v3 metadata beyond the file", metadataPastEnd},
        {"v3 unknown format", pvr3(2, 2, 0x0808080800000000ull, 1, Bytes(16, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        EXPECT_FALSE(load(image, c.file));
    }
}

TEST_F(ContainerTest, PVRLevelsCappedAtSixteen)
{
    Image v3;
    ASSERT_TRUE(load(v3, pvr3(1, 1, kV3RGBA8888, 40, Bytes(40 * 16, 1))));
    EXPECT_EQ(v3.getNumberOfMipmaps(), Image::MIPMAP_MAX);
    Image v2;
    ASSERT_TRUE(load(v2, pvr2(1, 1, 0x12, Bytes(40 * 16, 1))));
    EXPECT_EQ(v2.getNumberOfMipmaps(), Image::MIPMAP_MAX);
}

TEST_F(ContainerTest, PKMFiles)
{
    Image image;
    ASSERT_TRUE(load(image, pkm(6, 6, flatETC1Blocks(4, 1, 2, 3))));
    EXPECT_EQ(image.getFileType(), Image::Format::ETC);
    EXPECT_EQ(image.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(image.getDataLen(), 6 * 6 * 3);
    EXPECT_EQ(pixelAt(image.getData(), 5, 5, 6, 3), (std::array<int, 4>{19, 36, 53, 255}));

    Bytes wide = pkm(6, 6, flatETC1Blocks(4, 1, 2, 3));
    wide[9] = 12; // encoded width 6 above the width: not a PKM file
    EXPECT_EQ(Image::detectFormat(wide.data(), static_cast<ssize_t>(wide.size())), Image::Format::UNKNOWN);
    Image shortPayload;
    EXPECT_FALSE(load(shortPayload, pkm(6, 6, flatETC1Blocks(3, 1, 2, 3))));
    Image empty;
    EXPECT_FALSE(load(empty, pkm(0, 4, flatETC1Blocks(1, 1, 2, 3))));
    // 65535 x 65535 needs 2 GiB of blocks; 120 bytes must not pass the check.
    Image huge;
    EXPECT_FALSE(load(huge, pkm(65535, 65535, flatETC1Blocks(15, 1, 2, 3))));
}

TEST_F(ContainerTest, DDSWithGPUSupport)
{
    withGPU(kS3TC);
    // Mipmap count 0 means one level; DXT1 levels are 8 bytes a 4 x 4 block.
    Image one;
    ASSERT_TRUE(load(one, dds(8, 8, 0, "DXT1", dxt1Blocks(4))));
    EXPECT_EQ(one.getFileType(), Image::Format::S3TC);
    EXPECT_EQ(one.getRenderFormat(), PF::S3TC_DXT1);
    ASSERT_EQ(one.getNumberOfMipmaps(), 1);
    EXPECT_EQ(one.getMipmaps()[0].len, 32);
    EXPECT_TRUE(one.isCompressed());

    // 8x8, 4x4, 2x2, 1x1; a count beyond the 1 x 1 level stops there.
    Image chain;
    ASSERT_TRUE(load(chain, dds(8, 8, 9, "DXT5", Bytes(16 * 7, 0))));
    EXPECT_EQ(chain.getRenderFormat(), PF::S3TC_DXT5);
    ASSERT_EQ(chain.getNumberOfMipmaps(), 4);
    const int lengths[] = {64, 16, 16, 16};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chain.getMipmaps()[i].len, lengths[i]);
    EXPECT_EQ(chain.getMipmaps()[3].address - chain.getData(), 96);

    Image pastEnd;
    EXPECT_FALSE(load(pastEnd, dds(8, 8, 2, "DXT1", dxt1Blocks(4))));
}

TEST_F(ContainerTest, DDSDecodedInSoftware)
{
    // A 4 x 4 DXT5 file gives one RGBA8888 level of 64 bytes.
    Bytes block = {255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    Image image;
    ASSERT_TRUE(load(image, dds(4, 4, 1, "DXT5", block)));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    EXPECT_EQ(image.getMipmaps()[0].len, 64);
    EXPECT_EQ(pixelAt(image.getData(), 3, 3, 4, 4), (std::array<int, 4>{248, 0, 0, 255}));

    // Levels share one buffer, one after another; a 2 x 2 level shows its block's corner.
    Image chain;
    ASSERT_TRUE(load(chain, dds(4, 4, 3, "DXT1", dxt1Blocks(3))));
    ASSERT_EQ(chain.getNumberOfMipmaps(), 3);
    EXPECT_EQ(chain.getDataLen(), 64 + 16 + 4);
    EXPECT_EQ(chain.getMipmaps()[1].address - chain.getData(), 64);
    EXPECT_EQ(chain.getMipmaps()[2].address - chain.getData(), 80);
    EXPECT_EQ(pixelAt(chain.getMipmaps()[1].address, 1, 1, 2, 4), (std::array<int, 4>{248, 0, 0, 255}));

    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes shortHeader = dds(4, 4, 1, "DXT1", {});
    shortHeader.pop_back();
    const Case failures[] = {
        {"short header", shortHeader},
        {"level past the payload", dds(8, 8, 1, "DXT1", dxt1Blocks(3))},
        {"unknown code", dds(4, 4, 1, "DXT2", dxt1Blocks(2))},
        {"no size", dds(0, 0, 1, "DXT1", dxt1Blocks(1))},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        Image failed;
        EXPECT_FALSE(load(failed, c.file));
    }
}

TEST_F(ContainerTest, KTXWithAndWithoutGPUSupport)
{
    const Bytes rgbLevel0 = Bytes(32, 0);
    const Bytes file = ktx(8, 8, 0x8C92, {rgbLevel0, Bytes(8, 0)}, Bytes(8, 0x77));

    Image software;
    ASSERT_TRUE(load(software, file));
    EXPECT_EQ(software.getFileType(), Image::Format::ATITC);
    EXPECT_EQ(software.getRenderFormat(), PF::RGBA8888);
    ASSERT_EQ(software.getNumberOfMipmaps(), 2);
    EXPECT_EQ(software.getMipmaps()[0].len, 256);
    EXPECT_EQ(software.getMipmaps()[1].len, 64);

    withGPU(kATC);
    Image gpu;
    ASSERT_TRUE(load(gpu, file));
    EXPECT_EQ(gpu.getRenderFormat(), PF::ATC_RGB);
    ASSERT_EQ(gpu.getNumberOfMipmaps(), 2);
    EXPECT_EQ(gpu.getMipmaps()[0].len, 32);
    // The next level starts after this one and its 4-byte size field.
    EXPECT_EQ(gpu.getMipmaps()[1].address - gpu.getData(), 36);
    EXPECT_EQ(gpu.getMipmaps()[1].len, 8);
    EXPECT_TRUE(gpu.isCompressed());
    EXPECT_EQ(gpu.getBitPerPixel(), 4);
}

TEST_F(ContainerTest, KTXSoftwarePixelsAndFailures)
{
    // Explicit alpha 0xA for every pixel, then a red colour part.
    Bytes block(8, 0xAA);
    block.insert(block.end(), {0x0F, 0x00, 0x00, 0x00, 0, 0, 0, 0});
    Image image;
    ASSERT_TRUE(load(image, ktx(4, 4, 0x8C93, {block})));
    EXPECT_EQ(pixelAt(image.getData(), 2, 2, 4, 4), (std::array<int, 4>{120, 0, 0, 170}));

    Bytes keyValuesPastEnd = ktx(4, 4, 0x8C93, {block});
    putLE32(keyValuesPastEnd, 60, 1000);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case failures[] = {
        {"short header", Bytes(63, 0)},
        {"key/value data past the end", keyValuesPastEnd},
        {"level past the payload", ktx(8, 8, 0x8C93, {block})},
        {"unknown internal format", ktx(4, 4, 0x8C94, {block})},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        Image failed;
        EXPECT_FALSE(load(failed, c.file));
    }
    withGPU(kATC);
    Image gpuPastEnd;
    EXPECT_FALSE(load(gpuPastEnd, ktx(8, 8, 0x8C93, {block})));
}

TEST_F(ContainerTest, TruncatedContainersFailCleanly)
{
    // Files without spare bytes: each one's last level ends where the file does.
    const Bytes files[] = {
        pvr2(8, 8, 0x19, flatPVRTCBlocks(16)),
        pvr2(4, 4, 0x12, Bytes(64 + 16 + 4, 3)),
        pvr3(16, 16, kV3ETC1, 2, flatETC1Blocks(16 + 4, 1, 1, 1), 0, Bytes(4, 0)),
        pvr3(4, 4, kV3RGBA8888, 3, Bytes(64 + 16 + 4, 3)),
        pkm(8, 8, flatETC1Blocks(4, 1, 1, 1)),
        dds(8, 8, 4, "DXT3", Bytes(16 * 7, 0)),
        ktx(8, 8, 0x87EE, {Bytes(64, 0), Bytes(16, 0)}, Bytes(4, 0)),
    };
    for (int gpu = 0; gpu < 2; ++gpu) {
        if (gpu)
            withGPU("GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture");
        for (size_t i = 0; i < std::size(files); ++i) {
            SCOPED_TRACE(testing::Message() << "file " << i << (gpu ? " with" : " without") << " GPU formats");
            loadEveryPrefix(files[i]);
        }
    }
}

TEST_F(ContainerTest, EmptySizesAndMissingLevelsFail)
{
    const Bytes built[] = {
        pvr2(0, 8, 0x12, Bytes(256, 3)),
        pvr2(8, 0, 0x12, Bytes(256, 3)),
        pvr2(8, 8, 0x12, Bytes(256, 3), 0), // no level
        pvr3(0, 4, kV3RGBA8888, 1, Bytes(64, 3)),
        pvr3(4, 0, kV3RGBA8888, 1, Bytes(64, 3)),
        pvr3(4, 4, kV3RGBA8888, 0, Bytes(64, 3)), // no level
        pvr3(4, 4, kV3RGBA8888, 1, Bytes(63, 3)), // first level short
        dds(0, 8, 1, "DXT1", dxt1Blocks(4)),
        dds(8, 0, 1, "DXT1", dxt1Blocks(4)),
        ktx(0, 8, 0x8C92, {Bytes(16, 0)}),
        ktx(8, 0, 0x8C92, {Bytes(16, 0)}),
    };
    // Inputs found by fuzzing.
    const char* const found[] = {"pvr3-zero-size", "pvr3-huge-size", "pvr2-short-payload",
                                 "pvr2-zero-size", "dds-zero-size",  "ktx-zero-size"};
    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t i = 0; i < std::size(built); ++i)
        files.emplace_back("built " + std::to_string(i), built[i]);
    for (const char* name : found) {
        std::ifstream in(std::string(VEVED_TEST_FIXTURES) + "/images/fuzz/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        files.emplace_back(name, Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    for (int gpu = 0; gpu < 2; ++gpu) {
        withGPU(gpu ? "GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA8888 "
                      "GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture"
                    : kNone);
        for (const auto& file : files) {
            SCOPED_TRACE(testing::Message() << file.first << (gpu ? " with" : " without") << " GPU formats");
            expectRejected(file.second);
        }
    }
}

} // namespace containertest
