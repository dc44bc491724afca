/*
 * Answers questions about pixel formats from two constant tables, one with GL parameters and one
 * with printable names, and keeps one default alpha format for the whole process. The parameter
 * rows become a map on first request, and the bit depth lookup goes through that map, while names
 * are found by index arithmetic alone. The tables are independent, so a format can have a name and
 * no parameters, as the PVRTC ones do. The destructor gives back the reference to the companion
 * alpha texture.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/platform/Image.h"

#include <iterator>
#include <utility>

namespace veved2d {

namespace {

// GL enumerants (no GL header is needed for the table).
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr uint32_t kGLAlpha = 0x1906;
constexpr uint32_t kGLRgb = 0x1907;
constexpr uint32_t kGLRgba = 0x1908;
constexpr uint32_t kGLLuminance = 0x1909;
constexpr uint32_t kGLLuminanceAlpha = 0x190A;
constexpr uint32_t kGLUnsignedShort4444 = 0x8033;
constexpr uint32_t kGLUnsignedShort5551 = 0x8034;
constexpr uint32_t kGLBgra = 0x80E1;
constexpr uint32_t kGLUnsignedShort565 = 0x8363;
constexpr uint32_t kGLCompressedRgbaS3tcDxt1 = 0x83F1;
constexpr uint32_t kGLCompressedRgbaS3tcDxt3 = 0x83F2;
constexpr uint32_t kGLCompressedRgbaS3tcDxt5 = 0x83F3;
// Not a GL value: it fills the format and type columns of the compressed rows, because GL takes
// compressed data by internal format alone.
constexpr uint32_t kGLNoFormat = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;

// The 4 bits of DXT1 come from its blocks: 8 bytes for 4 x 4 pixels is 64 / 16 = 4. DXT3 and DXT5
// use 16 bytes per block, which gives 8.
constexpr std::pair<PF, Texture2D::PixelFormatInfo> kPixelFormatInfoRows[] = {
    {PF::BGRA8888, {kGLBgra, kGLBgra, kGLUnsignedByte, 32, false, true}},
    {PF::RGBA8888, {kGLRgba, kGLRgba, kGLUnsignedByte, 32, false, true}},
    {PF::RGBA4444, {kGLRgba, kGLRgba, kGLUnsignedShort4444, 16, false, true}},
    {PF::RGB5A1, {kGLRgba, kGLRgba, kGLUnsignedShort5551, 16, false, true}},
    {PF::RGB565, {kGLRgb, kGLRgb, kGLUnsignedShort565, 16, false, false}},
    {PF::RGB888, {kGLRgb, kGLRgb, kGLUnsignedByte, 24, false, false}},
    {PF::A8, {kGLAlpha, kGLAlpha, kGLUnsignedByte, 8, false, false}},
    {PF::I8, {kGLLuminance, kGLLuminance, kGLUnsignedByte, 8, false, false}},
    {PF::AI88, {kGLLuminanceAlpha, kGLLuminanceAlpha, kGLUnsignedByte, 16, false, true}},
    {PF::S3TC_DXT1, {kGLCompressedRgbaS3tcDxt1, kGLNoFormat, kGLNoFormat, 4, true, false}},
    {PF::S3TC_DXT3, {kGLCompressedRgbaS3tcDxt3, kGLNoFormat, kGLNoFormat, 8, true, false}},
    {PF::S3TC_DXT5, {kGLCompressedRgbaS3tcDxt5, kGLNoFormat, kGLNoFormat, 8, true, false}},
};

// Names of the formats 2 to 20.
constexpr const char* kPixelFormatNames[] = {
    "RGBA8888", "RGB888",  "RGB565",    "A8",        "I8",        "AI88",    "RGBA4444",
    "RGB5A1",   "PVRTC4",  "PVRTC4A",   "PVRTC2",    "PVRTC2A",   "ETC",     "S3TC_DXT1",
    "S3TC_DXT3", "S3TC_DXT5", "ATC_RGB", "ATC_EXPLICIT_ALPHA", "ATC_INTERPOLATED_ALPHA"};
constexpr int kFirstNamedPixelFormat = 2;

Texture2D::PixelFormat s_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

} // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // Built once, on the first call; later calls share the same map, so the returned reference
    // stays valid between them.
    static const PixelFormatInfoMap infoMap(std::begin(kPixelFormatInfoRows), std::end(kPixelFormatInfoRows));
    return infoMap;
}

const char* Texture2D::getStringForFormat(PixelFormat format)
{
    // Format 2 gives index 0, "RGBA8888", and format 20 gives index 18, the last name. Formats 0
    // and 1 go negative and end as null, so a caller must check before printing.
    const int index = static_cast<int>(format) - kFirstNamedPixelFormat;
    if (index < 0 || index >= static_cast<int>(sizeof(kPixelFormatNames) / sizeof(kPixelFormatNames[0])))
        return nullptr;
    return kPixelFormatNames[index];
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const auto& infoMap = getPixelFormatInfoMap();
    const auto found = infoMap.find(format);
    // A format without a row yields 0 bits, so a size computed from it is 0 too.
    if (found == infoMap.end())
        return 0;
    return static_cast<unsigned int>(found->second.bitsPerPixel);
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

void Texture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    Image::setPVRImagesHavePremultipliedAlpha(haveAlphaPremultiplied);
}

Texture2D::~Texture2D()
{
    if (_alphaTexture)
        _alphaTexture->release();
}

} // namespace veved2d
