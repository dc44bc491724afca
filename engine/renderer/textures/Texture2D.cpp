/*
 * Builds GL 2D textures from raw pixels, mip chains, decoded images or rendered text, and draws
 * them as textured quads. Every upload path ends in initWithMipmaps, which checks the input,
 * replaces the GL texture and then records size and format. Uncompressed images without a mip
 * chain and text bitmaps first pass through convertPixelData, which may hand back the source
 * buffer instead of a new one, so its callers compare pointers before freeing. A successful upload
 * clears the premultiplied-alpha flag, so callers that know better set it afterwards. A zero _name
 * stands for no GL texture throughout.
 */
#include "engine/renderer/textures/Texture2D.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// Fills the format and type columns of the compressed rows; glCompressedTexImage2D is given only
// the internal format.
constexpr uint32_t kGLNoFormat = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;

// Each row starts with internal format, pixel format, component type, bits per pixel and the
// compressed flag. A format without a row is refused by initWithMipmaps and counts as 0 bits per
// pixel.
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
// Subtracted from the enum value to index the names, so value 2 reads entry 0. The order of the
// names has to follow the enum.
constexpr int kFirstNamedPixelFormat = 2;

// Shared by all textures and read when an image or text is loaded without an explicit format. A
// change leaves textures already uploaded as they are; AUTO keeps the source format.
Texture2D::PixelFormat s_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

} // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // Built on the first call and kept for the life of the program, so callers may hold references
    // and iterators into it.
    static const PixelFormatInfoMap infoMap(std::begin(kPixelFormatInfoRows), std::end(kPixelFormatInfoRows));
    return infoMap;
}

// Gives null for a value outside the name table, so callers need a fallback, as the log call in
// initWithMipmaps has.
const char* Texture2D::getStringForFormat(PixelFormat format)
{
    const int index = static_cast<int>(format) - kFirstNamedPixelFormat;
    if (index < 0 || index >= static_cast<int>(sizeof(kPixelFormatNames) / sizeof(kPixelFormatNames[0])))
        return nullptr;
    return kPixelFormatNames[index];
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const auto& infoMap = getPixelFormatInfoMap();
    const auto found = infoMap.find(format);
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

Texture2D::Texture2D() = default;

// The cap inset block is owned by this object and may be null, which delete accepts. The GL name
// is skipped when releaseGLTexture has already dropped it.
Texture2D::~Texture2D()
{
    _alphaTexture.reset();
    _shaderProgram.reset();
    delete _capInsetInfo;
    if (_name)
        GLStateCache::deleteTexture(_name);
}

namespace texture2d_upload {

// Picks the largest alignment that divides the row length, so GL expects no padding between
// tightly packed rows. For RGB888 at 10 pixels wide a row is 30 bytes, which gives 2; RGBA8888 at
// 5 wide is 20 bytes, which gives 4.
int unpackAlignment(int levels, const Texture2D::PixelFormatInfo& info, int pixelsWide)
{
    // The levels of a mip chain have different row lengths, and one alignment serves them all, so
    // only 1 suits every level.
    if (levels != 1 || info.compressed)
        return 1;
    const unsigned int bytesPerRow = static_cast<unsigned int>(pixelsWide) * static_cast<unsigned int>(info.bitsPerPixel) / 8;
    if (bytesPerRow % 8 == 0)
        return 8;
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// The bytes GL reads for one level: rows padded to the unpack alignment
// (the last row is not), or whole 4 x 4 blocks of the compressed formats
// here (all S3TC). 0 when nothing is read.
unsigned long long levelBytes(const Texture2D::PixelFormatInfo& info, int width, int height, int alignment)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened to 64 bits before multiplying, so large sizes do not overflow the byte count.
    const unsigned long long w = static_cast<unsigned int>(width);
    const unsigned long long h = static_cast<unsigned int>(height);
    const unsigned long long bits = static_cast<unsigned int>(info.bitsPerPixel);
    // Sides are rounded up to whole blocks, and a block holds 16 pixels. A 5 x 5 DXT1 level takes
    // 2 x 2 blocks of 8 bytes, 32 in all.
    if (info.compressed)
        return ((w + 3) / 4) * ((h + 3) / 4) * (16 * bits / 8);
    const unsigned long long row = w * bits / 8;
    const unsigned long long a = static_cast<unsigned int>(alignment);
    // Rounds the row up to the alignment. A 9 byte row at alignment 4 has a stride of 12, so two
    // rows need 12 + 9 = 21 bytes.
    const unsigned long long stride = (row + a - 1) / a * a;
    return stride * (h - 1) + row;
}

// One answer for all compressed formats: a single supported family is enough. A format the driver
// then rejects shows up as a GL error during the upload.
bool compressedUploadSupported()
{
    Configuration* config = Configuration::getInstance();
    return config->supportsPVRTC() || config->supportsETC1() || config->supportsS3TC() || config->supportsATITC();
}

} // namespace texture2d_upload

// Wraps the buffer as a single mip level. The unnamed size argument is ignored; the content size
// comes from the pixel dimensions.
bool Texture2D::initWithData(const void* data, ssize_t dataLength, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size&)
{
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    // The level length is an int, so the value is clamped rather than allowed to wrap. A negative
    // length becomes 0 and fails the size check if there is data.
    level.len = static_cast<int>(std::max<ssize_t>(0, std::min<ssize_t>(dataLength, INT_MAX)));
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

// Works in three stages: check all input, create the texture and its parameters, then upload level
// by level. Input refused in the first stage leaves the current texture untouched; after that the
// old one is gone. It needs a current GL context.
bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    if (!mipmaps || mipmapsNum < 1)
        return false;
    const auto& table = getPixelFormatInfoMap();
    const auto row = table.find(pixelFormat);
    if (row == table.end())
        return false;
    const PixelFormatInfo& info = row->second;
    if (info.compressed && !texture2d_upload::compressedUploadSupported())
        return false;

    // GL reads every level in full: a shorter buffer is refused before any GL work.
    const int alignment = texture2d_upload::unpackAlignment(mipmapsNum, info, pixelsWide);
    // Follows the same halving as the upload loop below, with sides never under 1: 5 x 3 is
    // followed by 2 x 1 and 1 x 1. The two loops must stay in step, or the check covers other
    // sizes than GL reads.
    for (int i = 0, width = pixelsWide, height = pixelsHigh; i < mipmapsNum; ++i) {
        const unsigned long long needed = texture2d_upload::levelBytes(info, width, height, alignment);
        // A null address passes, since glTexImage2D then allocates storage without reading pixels.
        // Raising a negative length to 0 keeps the cast from turning it into a huge value.
        if (mipmaps[i].address && static_cast<unsigned long long>(std::max(mipmaps[i].len, 0)) < needed) {
            const char* name = getStringForFormat(pixelFormat);
            log("Texture2D: level %d of a %d x %d %s texture holds %d bytes of the %llu it needs; not uploaded", i,
                width, height, name ? name : "BGRA8888", mipmaps[i].len, needed);
            return false;
        }
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    // Has to be the alignment used for the size check above, because GL derives the bytes it reads
    // from it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Initialising an object again frees its previous texture first, which would otherwise leak
    // when glGenTextures overwrites the name.
    if (_name) {
        GLStateCache::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GLStateCache::bindTexture2D(_name);

    const bool several = mipmapsNum > 1;
    GLint minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    // Only a chain of levels gets a mipmap filter. GL treats a texture that lacks its smaller
    // levels as incomplete under such a filter.
    if (several)
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // Clamping also keeps sizes that are not powers of two usable on OpenGL ES 2, which does not
    // allow them to repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Reading the error also clears it. Otherwise an error left by an earlier call would be taken
    // for a failed upload of level 0.
    const GLenum early = glGetError();
    if (early != GL_NO_ERROR)
        log("OpenGL error 0x%04X in %s %s %d\n", early, __FILE__, "veved2d::Texture2D::initWithMipmaps", 665);

    // Desktop GL takes BGRA data only into an RGBA internal format.
    const GLint internalFormat =
        pixelFormat == PixelFormat::BGRA8888 ? GL_RGBA : static_cast<GLint>(info.internalFormat);
    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info.compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, mipmaps[i].len,
                                   mipmaps[i].address);
        else
            glTexImage2D(GL_TEXTURE_2D, i, internalFormat, width, height, 0, info.format, info.type,
                         mipmaps[i].address);
        if (glGetError() != GL_NO_ERROR)
            return false;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    // Recorded only once every level has been accepted. The size is kept in pixels; getContentSize
    // does the scaling.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelFormat = pixelFormat;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw data says nothing about premultiplication, so the flag starts false. initWithImage and
    // the text path overwrite it after this returns.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = several;
    // Gives drawQuad a program to work with. A program set before an upload is replaced here, so a
    // custom one must be set afterwards.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
    return true;
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, getDefaultAlphaPixelFormat());
}

// Takes one of three routes: a mip chain or a compressed image is uploaded in its own format,
// whatever format was asked for, and only plain pixels are converted.
bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (!image)
        return false;
    const int width = image->getWidth();
    const int height = image->getHeight();
    // Stored before the size check, so the path is known even when the image is then refused.
    _filePath = image->getFilePath();
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (width > maxTextureSize || height > maxTextureSize)
        return false;
    const PixelFormat imageFormat = image->getRenderFormat();
    // NONE and AUTO both mean no conversion; source and target are then equal and convertPixelData
    // returns the image's own buffer.
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO)
        format = imageFormat;

    bool uploaded = false;
    if (image->getNumberOfMipmaps() > 1) {
        MipmapInfo levels[Image::MIPMAP_MAX];
        // Bounds the copy to the fixed array above.
        const int count = std::min(image->getNumberOfMipmaps(), Image::MIPMAP_MAX);
        for (int i = 0; i < count; ++i) {
            levels[i].address = image->getMipmaps()[i].address;
            levels[i].len = image->getMipmaps()[i].len;
        }
        uploaded = initWithMipmaps(levels, count, imageFormat, width, height);
    } else if (image->isCompressed()) {
        uploaded = initWithData(image->getData(), image->getDataLen(), imageFormat, width, height,
                                Size(static_cast<float>(width), static_cast<float>(height)));
    } else {
        unsigned char* converted = nullptr;
        size_t convertedLength = 0;
        const PixelFormat uploadFormat =
            convertPixelData(image->getData(), static_cast<size_t>(image->getDataLen()), imageFormat, format,
                             &converted, &convertedLength);
        uploaded = initWithData(converted, static_cast<ssize_t>(convertedLength), uploadFormat, width, height,
                                Size(static_cast<float>(width), static_cast<float>(height)));
        // A differing pointer means convertPixelData allocated the buffer, and it is freed here.
        // An equal one still belongs to the image. GL has copied the pixels by now, so neither is
        // needed further.
        if (converted != image->getData())
            std::free(converted);
    }
    // Must follow the upload, which resets the flag to false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return uploaded;
}

// Replaces a rectangle of level 0 only; smaller mip levels keep their old pixels. The data must
// already be in the texture's own pixel format, as nothing is converted here.
bool Texture2D::updateSubImage(const void* data, int offsetX, int offsetY, int width, int height)
{
    if (!_name)
        return false;
    const auto row = getPixelFormatInfoMap().find(_pixelFormat);
    if (row == getPixelFormatInfoMap().end())
        return false;
    GLStateCache::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, row->second.format, row->second.type, data);
    return true;
}

// Drops only the GL texture; size, format and program stay. Zeroing the name keeps the destructor
// from deleting it again and lets a later init create a new one.
void Texture2D::releaseGLTexture()
{
    if (_name)
        GLStateCache::deleteTexture(_name);
    _name = 0;
}

void Texture2D::generateMipmap()
{
    GLStateCache::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Makes later calls to the two alias setters choose mipmap filters. The minification filter in
    // force now is not changed here.
    _hasMipmaps = true;
}

// Applies to the GL texture that exists now. The antialias flag is not updated, and the next
// upload creates a texture with the default parameters again.
void Texture2D::setTexParameters(const TexParameters& texParams)
{
    GLStateCache::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

// Without a GL texture only the flag changes, and initWithMipmaps reads it when it picks the
// filters. With one, the minification filter depends on whether mip levels exist.
void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    if (!_name)
        return;
    GLStateCache::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Mirror of setAntiAliasTexParameters with nearest filtering; it too returns at once when the
// state is already the wanted one.
void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    if (!_name)
        return;
    GLStateCache::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A null program is accepted and makes drawQuad return without drawing.
void Texture2D::setGLProgram(GLProgram* program)
{
    _shaderProgram = program;
}

// Null is ignored, so an alpha texture once set cannot be cleared this way. The premultiplied flag
// set here is lost if this object is initialised again.
void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    if (!alphaTexture)
        return;
    _alphaTexture = alphaTexture;
    _hasPremultipliedAlpha = true;
}

// Turns pixels into points: 200 pixels at a scale factor of 2 are 100 points.
Size Texture2D::getContentSize() const
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

namespace texture2d_text {

// High nibble vertical (top 1, bottom 2, centre 3), low nibble horizontal
// (left 1, centre 3, right 2); -1 for a vertical alignment out of range.
int alignmentCode(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    int vertical = 0;
    switch (vAlignment) {
    case TextVAlignment::TOP:
        vertical = 0x10;
        break;
    case TextVAlignment::BOTTOM:
        vertical = 0x20;
        break;
    case TextVAlignment::CENTER:
        vertical = 0x30;
        break;
    default:
        return -1;
    }
    // Right is the fallback for any horizontal value other than left or centre. Centred text at
    // the top gives 0x10 | 0x3 = 0x13.
    int horizontal = 0x2;
    if (hAlignment == TextHAlignment::LEFT)
        horizontal = 0x1;
    else if (hAlignment == TextHAlignment::CENTER)
        horizontal = 0x3;
    return vertical | horizontal;
}

// A font size that truncates to an int; anything else is logged.
bool fontSizeFits(float size)
{
    // The limits are -2^31 and 2^31, both excluded, since converting a float outside the int range
    // is undefined. NaN fails both comparisons and is refused as well.
    if (size > -2147483648.0f && size < 2147483648.0f)
        return true;
    log("Texture2D::initWithString: font size %g is out of range; ignored", static_cast<double>(size));
    return false;
}

} // namespace texture2d_text

// Packs the arguments into a FontDefinition and passes it on. Shadow and stroke keep their
// disabled defaults, and a fractional size is cut, so 12.9 becomes 12.
bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                               TextHAlignment hAlignment, TextVAlignment vAlignment, bool enableWrap, int overflow)
{
    if (!texture2d_text::fontSizeFits(fontSize))
        return false;
    FontDefinition definition;
    definition.fontName = fontName;
    definition.fontSize = static_cast<int>(fontSize);
    definition.dimensions = dimensions;
    definition.alignment = hAlignment;
    definition.vertAlignment = vAlignment;
    definition.fontFillColor = Color3B(255, 255, 255);
    definition.enableWrap = enableWrap;
    definition.overflow = overflow;
    return initWithString(text, definition);
}

// Scales the definition from points to pixels, has the platform draw the text into a bitmap,
// converts that to the default alpha format and uploads it. Null or empty text is refused, leaving
// the texture as it was.
bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    if (!text || !*text)
        return false;
    const int align = texture2d_text::alignmentCode(textDefinition.alignment, textDefinition.vertAlignment);
    if (align < 0)
        return false;

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Scaling works on a copy, so the caller's definition can be used again without growing each
    // time.
    FontDefinition definition = textDefinition;
    const float fontSize = static_cast<float>(definition.fontSize) * scale;
    // Checked again because scaling can push a size that fitted an int out of range. Size 12 at a
    // scale of 1.5 becomes 18.
    if (!texture2d_text::fontSizeFits(fontSize))
        return false;
    definition.fontSize = static_cast<int>(fontSize);
    definition.lineSpacing *= scale;
    definition.dimensions.width *= scale;
    definition.dimensions.height *= scale;
    definition.stroke.strokeSize *= scale;
    // The shadow is switched off for the device call whatever the caller asked for.
    definition.shadow.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data bitmap = Device::getTextureDataForText(text, definition, align, width, height, premultiplied);
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return false;

    unsigned char* converted = nullptr;
    size_t convertedLength = 0;
    // The bitmap is taken as 4 bytes per pixel. Widening each factor first keeps the product from
    // overflowing an int.
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const PixelFormat format = convertPixelData(bitmap.getBytes(), length, PixelFormat::RGBA8888,
                                                getDefaultAlphaPixelFormat(), &converted, &convertedLength);
    const bool uploaded = initWithData(converted, static_cast<ssize_t>(convertedLength), format, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    // As in initWithImage, only a buffer allocated by the conversion is freed; the bitmap keeps
    // its own bytes.
    if (converted != bitmap.getBytes())
        std::free(converted);
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

// Expects four x, y pairs in each array, in triangle strip order: bottom left, bottom right, top
// left, top right. The arrays are read during the draw call, so they need not outlive it.
void Texture2D::drawQuad(const float* vertices, const float* coordinates)
{
    if (!_shaderProgram)
        return;
    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                      (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    // The program has to be current before its uniforms are set, since glUniform calls act on the
    // program in use.
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GLStateCache::bindTexture2D(_name);
    // Client arrays: no buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The counters feed the renderer's statistics; drawing works without a renderer.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

void Texture2D::drawAtPoint(const Vec2& point)
{
    // The first row of the data is the top of the picture and lies at t = 0, so the bottom corners
    // take _maxT and the picture stands upright.
    const float coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    // Drawn at its size in pixels, without the content scale. A 64 x 32 texture at (10, 20) spans
    // to (74, 52).
    const float width = static_cast<float>(_pixelsWide) * _maxS;
    const float height = static_cast<float>(_pixelsHigh) * _maxT;
    const float vertices[] = {point.x,         point.y,          point.x + width, point.y,
                              point.x,         point.y + height, point.x + width, point.y + height};
    drawQuad(vertices, coordinates);
}

// Stretches the whole texture over the rectangle, without keeping its proportions; the coordinates
// are laid out as in drawAtPoint.
void Texture2D::drawInRect(const Rect& rect)
{
    const float coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    const float left = rect.origin.x;
    const float bottom = rect.origin.y;
    const float right = rect.origin.x + rect.size.width;
    const float top = rect.origin.y + rect.size.height;
    const float vertices[] = {left, bottom, right, bottom, left, top, right, top};
    drawQuad(vertices, coordinates);
}

// The inset block is allocated on first use, so textures without insets carry only a null pointer.
// A null frame sets the insets of the texture itself, which serve as the fallback.
void Texture2D::setCapInsetsForFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (!_capInsetInfo)
        _capInsetInfo = new CapInsetInfo();
    if (spriteFrame)
        _capInsetInfo->frameInsets[spriteFrame] = capInsets;
    else
        _capInsetInfo->textureInsets = capInsets;
}

// Looks for the frame's own insets, then the texture's, and gives an empty rectangle when none
// were ever set.
Rect Texture2D::getCapInsetsForFrame(SpriteFrame* spriteFrame) const
{
    if (!_capInsetInfo)
        return Rect();
    auto it = _capInsetInfo->frameInsets.find(spriteFrame);
    return it == _capInsetInfo->frameInsets.end() ? _capInsetInfo->textureInsets : it->second;
}

// Afterwards the frame falls back to the texture's insets, which this call leaves alone.
void Texture2D::removeCapInsetsForFrame(SpriteFrame* spriteFrame)
{
    if (_capInsetInfo)
        _capInsetInfo->frameInsets.erase(spriteFrame);
}

std::string Texture2D::getDescription() const
{
    char text[160];
    // Output is cut to fit the buffer and is terminated in either case.
    std::snprintf(text, sizeof(text), "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), static_cast<double>(_maxS),
                  static_cast<double>(_maxT));
    return text;
}

namespace texture2d_convert {

// One source pixel, spread out.
struct Pixel {
    // Channels are 0 to 255 and y is the luminance. They are kept as unsigned int so that the
    // shifts and weighted sums need no casts.
    unsigned int r, g, b, a, y;
};

// Lists the formats readPixel can take apart. 0 marks the rest, which convertPixelData leaves
// unconverted and which must not reach readPixel.
size_t sourceBytes(PF format)
{
    switch (format) {
    case PF::I8: return 1;
    case PF::AI88: return 2;
    case PF::RGB888: return 3;
    case PF::RGBA8888: return 4;
    default: return 0;
    }
}

// Lists the formats writePixel can produce, with their size per pixel; both switches must be
// extended together. 0 again means no conversion.
size_t targetBytes(PF format)
{
    switch (format) {
    case PF::RGBA8888: return 4;
    case PF::RGB888: return 3;
    case PF::RGB565:
    case PF::RGBA4444:
    case PF::RGB5A1:
    case PF::AI88: return 2;
    case PF::A8:
    case PF::I8: return 1;
    default: return 0;
    }
}

unsigned int luminance(unsigned int r, unsigned int g, unsigned int b)
{
    // The weights add up to 1000 and the 500 rounds to nearest. White stays 255, and pure red
    // gives (76245 + 500) / 1000 = 76.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

Pixel readPixel(PF format, const unsigned char* p)
{
    switch (format) {
    case PF::I8: return {p[0], p[0], p[0], 255, p[0]};
    case PF::AI88: return {p[0], p[0], p[0], p[1], p[0]};
    case PF::RGB888: return {p[0], p[1], p[2], 255, luminance(p[0], p[1], p[2])};
    // Stands for RGBA8888, the only other format with a nonzero sourceBytes. Sources without alpha
    // are given 255, fully opaque.
    default: return {p[0], p[1], p[2], p[3], luminance(p[0], p[1], p[2])};
    }
}

// Stores the value in the machine's byte order, which is how GL reads packed 16-bit pixels. The
// copy avoids writing through a cast pointer.
void write16(unsigned char* out, unsigned int value)
{
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(out, &v, sizeof(v));
}

void writePixel(PF source, PF target, const Pixel& px, unsigned char* out)
{
    switch (target) {
    case PF::RGBA8888:
        out[0] = static_cast<unsigned char>(px.r);
        out[1] = static_cast<unsigned char>(px.g);
        out[2] = static_cast<unsigned char>(px.b);
        out[3] = static_cast<unsigned char>(px.a);
        break;
    case PF::RGB888:
        out[0] = static_cast<unsigned char>(px.r);
        out[1] = static_cast<unsigned char>(px.g);
        out[2] = static_cast<unsigned char>(px.b);
        break;
    // Keeps the top bits of each channel, with red highest. (255, 128, 0) becomes 31 << 11 | 32 <<
    // 5 | 0 = 0xFC00.
    case PF::RGB565: write16(out, (px.r >> 3) << 11 | (px.g >> 2) << 5 | (px.b >> 3)); break;
    // Four bits per channel with alpha lowest: (255, 128, 0, 255) becomes 0xF80F.
    case PF::RGBA4444: write16(out, (px.r >> 4) << 12 | (px.g >> 4) << 8 | (px.b >> 4) << 4 | (px.a >> 4)); break;
    // One bit of alpha is left, so 128 and above is opaque and anything lower is transparent.
    case PF::RGB5A1: write16(out, (px.r >> 3) << 11 | (px.g >> 3) << 6 | (px.b >> 3) << 1 | (px.a >> 7)); break;
    case PF::A8:
        // Without alpha in the source the luminance stands in for it.
        out[0] = static_cast<unsigned char>(source == PF::RGB888 ? px.y : px.a);
        break;
    case PF::I8: out[0] = static_cast<unsigned char>(px.y); break;
    case PF::AI88:
        out[0] = static_cast<unsigned char>(px.y);
        out[1] = static_cast<unsigned char>(px.a);
        break;
    default: break;
    }
}

} // namespace texture2d_convert

// Both outputs are preset to the source, so every early return hands back the caller's own buffer
// and the source format. Only a finished conversion yields a malloc buffer, which the caller must
// release with free. The returned format always describes the buffer in outData.
Texture2D::PixelFormat Texture2D::convertPixelData(const unsigned char* data, size_t dataLength,
                                                   PixelFormat sourceFormat, PixelFormat requestedFormat,
                                                   unsigned char** outData, size_t* outDataLength)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLength = dataLength;
    const size_t inBytes = texture2d_convert::sourceBytes(sourceFormat);
    const size_t outBytes = texture2d_convert::targetBytes(requestedFormat);
    // Nothing to do for equal formats or AUTO, and nothing possible when either side has no size
    // entry. I8 to A8 also stays I8.
    if (requestedFormat == sourceFormat || requestedFormat == PixelFormat::AUTO || inBytes == 0 || outBytes == 0
        || (sourceFormat == PixelFormat::I8 && requestedFormat == PixelFormat::A8))
        return sourceFormat;

    // Bytes left over after the last whole pixel are dropped: 10 bytes of RGB888 make 3 pixels.
    const size_t pixels = dataLength / inBytes;
    const size_t length = pixels * outBytes;
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    auto* out = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    // When memory runs out the unconverted pixels are still usable, because the outputs and the
    // returned format describe the source.
    if (!out)
        return sourceFormat;
    for (size_t i = 0; i < pixels; ++i) {
        const auto px = texture2d_convert::readPixel(sourceFormat, data + i * inBytes);
        texture2d_convert::writePixel(sourceFormat, requestedFormat, px, out + i * outBytes);
    }
    *outData = out;
    *outDataLength = length;
    return requestedFormat;
}

} // namespace veved2d
