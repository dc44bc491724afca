/*
 * Loads an image from a file, from encoded bytes or from raw pixels, and answers questions about
 * the pixel format it ends up in. Encoded input passes through one path: a file that starts with
 * the configured sign is deciphered, packing is removed, the leading bytes select a decoder, and
 * that decoder fills the pixel members. Input that matches no signature is tried as TGA. The image
 * owns its pixel memory and releases the old pixels before decoding new ones. The alpha switches
 * and the cipher are shared by all images, the former as atomics, the latter behind a mutex.
 */
#include "engine/platform/image/Image.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"
#include "engine/base/codecs/xxtea.h"
#include "engine/platform/image/ETC1.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/TGAlib.h"

#include "VevedBuildSettings.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace veved2d {

// Atomic, so that a setter on one thread does not race with a read on another.
std::atomic<bool> Image::s_PNGPremultipliedAlphaEnabled{true};
std::atomic<bool> Image::s_PVRImagesHavePremultipliedAlpha{false};

namespace {

using PixelFormat = Texture2D::PixelFormat;

// Key and sign are kept in one value so that they can be copied and replaced together.
struct ImageCipher {
    std::string key;
    std::string sign;
};

// A value found in the settings wins; the built-in one is used only when the lookup fails.
std::string imageSetting(const char* name, const char* builtIn)
{
    std::string value;
    return settings::lookup(name, value) ? value : std::string(builtIn);
}

// The settings are read once, at the first call; later changes to them do not show here. The
// result is a reference to shared strings, so callers hold imageCipherMutex for as long as they
// use it.
ImageCipher& imageCipher()
{
    static ImageCipher cipher{imageSetting("VEVED_XXTEA_KEY", VEVED_XXTEA_KEY),
                              imageSetting("VEVED_XXTEA_SIGN", VEVED_XXTEA_SIGN)};
    return cipher;
}

std::mutex& imageCipherMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Before GL starts the driver's maximum texture side is not known: 16384,
// what desktop drivers (the software one too) report.
constexpr uint64_t kTextureSideBeforeGL = 16384;
// Four bytes a pixel, the mipmap chain a third more, and room for a
// container's header and metadata.
constexpr uint64_t kBytesPerPixel = 4;
constexpr uint64_t kContainerAllowance = 64 * 1024;
// The decoders and the image's length take an int.
constexpr uint64_t kLargestImageBytes = INT_MAX;

const unsigned char kPNGSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool imageBytesStartWith(const unsigned char* data, ssize_t dataLen, ssize_t offset, const char* text)
{
    // The length comes from strlen, so a signature that contains a zero byte, as TIFF's do, cannot
    // be tested with this function.
    const ssize_t n = static_cast<ssize_t>(std::strlen(text));
    return dataLen >= offset + n && std::memcmp(data + offset, text, static_cast<size_t>(n)) == 0;
}

// What textures here cannot take still has a nominal size and alpha.
struct NominalFormat {
    PixelFormat format;
    int bitsPerPixel;
    bool alpha;
};

// Sizes follow from the blocks: 8 bytes over 4 x 4 pixels make 4 bits a pixel, and the 16-byte ATC
// blocks with alpha make 8.
constexpr NominalFormat kNominalFormats[] = {
    {PixelFormat::PVRTC4, 4, false},         {PixelFormat::PVRTC4A, 4, true},
    {PixelFormat::PVRTC2, 2, false},         {PixelFormat::PVRTC2A, 2, true},
    {PixelFormat::ETC, 4, false},            {PixelFormat::ATC_RGB, 4, false},
    {PixelFormat::ATC_EXPLICIT_ALPHA, 8, true}, {PixelFormat::ATC_INTERPOLATED_ALPHA, 8, true},
};

// Null for a format outside the table. The format queries below ask Texture2D's own map first and
// come here only when it has no entry.
const NominalFormat* nominalFormat(PixelFormat format)
{
    for (const NominalFormat& f : kNominalFormats) {
        if (f.format == format)
            return &f;
    }
    return nullptr;
}

// Names of the formats that detection gives, for the log.
const char* imageFormatName(Image::Format format)
{
    switch (format) {
    case Image::Format::JPG: return "JPEG";
    case Image::Format::PNG: return "PNG";
    case Image::Format::TIFF: return "TIFF";
    case Image::Format::WEBP: return "WebP";
    case Image::Format::PVR: return "PVR";
    case Image::Format::ETC: return "PKM";
    case Image::Format::S3TC: return "DDS";
    case Image::Format::ATITC: return "KTX";
    default: return "unknown";
    }
}

} // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRImagesHavePremultipliedAlpha = haveAlphaPremultiplied;
}

void Image::setPNGPremultipliedAlphaEnabled(bool enabled)
{
    s_PNGPremultipliedAlphaEnabled = enabled;
}

void Image::setXXTEAKeyAndSign(const std::string& key, const std::string& sign)
{
    // Both strings change under one lock, so a loader cannot pair the new sign with the old key.
    std::lock_guard<std::mutex> lock(imageCipherMutex());
    imageCipher() = ImageCipher{key, sign};
}

Image::Image() = default;

Image::~Image()
{
    releasePixels();
}

void Image::releasePixels()
{
    // Two ownership schemes: with _unpack set, each level is its own allocation, otherwise _data
    // is the only block to free. _data may also be one of the levels, as after
    // adoptFirstUnpackedLevel, and must then not be freed a second time.
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i)
            std::free(_mipmaps[i].address);
        // The payload copy is still held while levels are being decoded.
        bool dataIsLevel = false;
        for (int i = 0; i < _numberOfMipmaps; ++i)
            dataIsLevel = dataIsLevel || _mipmaps[i].address == _data;
        if (!dataIsLevel)
            std::free(_data);
    } else {
        std::free(_data);
    }
    // Clearing the pointers and the level count makes a repeated call harmless, which the
    // destructor relies on after an earlier release.
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    std::memset(_mipmaps, 0, sizeof(_mipmaps));
    _numberOfMipmaps = 0;
}

// Ends the decoding of separate levels: the payload copy is freed and _data becomes an alias of
// level 0. Call it once per decode, while _data still is the payload; a second call would free
// level 0 itself. Without unpacked levels it does nothing.
void Image::adoptFirstUnpackedLevel()
{
    if (!_unpack || _numberOfMipmaps == 0)
        return;
    std::free(_data);
    _data = _mipmaps[0].address;
    _dataLen = _mipmaps[0].len;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* fs = FileUtils::getInstance();
    if (!fs)
        return false;
    _filePath = fs->fullPathForFilename(path);
    Data data = fs->getDataFromFile(_filePath);
    if (data.isNull())
        return false;

    // The cipher is copied under the lock, so the decryption below runs without holding it.
    ImageCipher cipher;
    {
        std::lock_guard<std::mutex> lock(imageCipherMutex());
        cipher = imageCipher();
    }
    const ssize_t signLength = static_cast<ssize_t>(cipher.sign.size());
    // An empty sign switches deciphering off. A file without the sign is taken as plain image
    // data.
    if (signLength > 0 && imageBytesStartWith(data.getBytes(), data.getSize(), 0, cipher.sign.c_str())) {
        size_t plainLength = 0;
        unsigned char* plain =
            xxteaDecrypt(data.getBytes() + signLength, static_cast<size_t>(data.getSize() - signLength),
                         reinterpret_cast<const unsigned char*>(cipher.key.data()), cipher.key.size(), &plainLength);
        if (!plain)
            return false;
        // The encrypted bytes are the input of xxteaDecrypt, so they are dropped only after it has
        // returned; data then holds the plain buffer.
        data.clear();
        data.fastSet(plain, static_cast<ssize_t>(plainLength));
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

// Expects a path that is already resolved: unlike initWithImageFile it neither searches for the
// file nor applies the cipher.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    FileUtils* fs = FileUtils::getInstance();
    if (!fs)
        return false;
    _filePath = fullpath;
    const Data data = fs->getDataFromFile(fullpath);
    if (data.isNull())
        return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

// Upper limit for unpacked data, taken from the largest texture. A side of 4096 gives 67108864
// bytes, a third more for mipmaps and the allowance, 89544021 in all. A side of 32768 already
// needs 2^32 bytes for the first level, so the int limit applies instead.
size_t Image::largestUnpackedSize()
{
    const int reported = Configuration::getInstance()->getMaxTextureSize();
    const uint64_t side = reported > 0 ? static_cast<uint64_t>(reported) : kTextureSideBeforeGL;
    // A side past 2^24 is no driver's; it keeps the product in range.
    const uint64_t bounded = side < (1u << 24) ? side : (1u << 24);
    const uint64_t level = bounded * bounded * kBytesPerPixel;
    const uint64_t bytes = level + level / 3 + kContainerAllowance;
    return static_cast<size_t>(bytes < kLargestImageBytes ? bytes : kLargestImageBytes);
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0)
        return false;
    // The old pixels go before the input is read, so data must not point into this image's own
    // buffer.
    releasePixels();

    unsigned char* unpacked = nullptr;
    const std::string what = "Image: " + (_filePath.empty() ? std::string("(data)") : _filePath);
    const ssize_t unpackedLen = unpackImageData(data, dataLen, Packing::FILE, what, &unpacked);
    if (unpackedLen == 0)
        return false;
    // A null unpacked pointer with a nonzero length means that the input was not packed and is
    // used as it is.
    const unsigned char* bytes = unpacked ? unpacked : data;
    const ssize_t length = unpacked ? unpackedLen : dataLen;

    bool ok = false;
    // Detection looks at the unpacked bytes, so the format found is that of the content, not of
    // its wrapping.
    _fileType = detectFormat(bytes, length);
    switch (_fileType) {
    case Format::JPG:
        ok = initWithJpgData(bytes, length);
        break;
    case Format::PNG:
        ok = initWithPngData(bytes, length);
        break;
    case Format::TIFF:
        ok = initWithTiffData(bytes, length);
        break;
    case Format::WEBP:
        ok = initWithWebpData(bytes, length);
        break;
    case Format::PVR:
        ok = initWithPVRData(bytes, length);
        break;
    case Format::ETC:
        ok = initWithETCData(bytes, length);
        break;
    case Format::S3TC:
        ok = initWithS3TCData(bytes, length);
        break;
    case Format::ATITC:
        ok = initWithATITCData(bytes, length);
        break;
    default: {
        // The TGA reader logs its own failures.
        TGAImage* tga = loadTGAFromBuffer(bytes, length);
        if (tga && tga->status == TGA_OK) {
            ok = initWithTGAData(tga);
            if (!ok)
                log("Image: a TGA of type %d with %d bits a pixel is not supported", tga->type, tga->pixelDepth);
            // Only the struct is left to free: initWithTGAData has taken or freed the pixels and
            // set the pointer to null.
            std::free(tga);
        } else {
            freeTGAImage(tga);
        }
        break;
    }
    }
    // An unrecognised format is left out here, since the TGA branch has its own messages.
    if (!ok && _fileType != Format::UNKNOWN)
        log("Image: the %s data of %zd bytes could not be decoded", imageFormatName(_fileType), length);
    // The decoders' input ends here, so whatever an image keeps must have been copied out of it.
    std::free(unpacked);
    return ok;
}

// Copies tightly packed RGBA rows; the unnamed int is ignored. Bad arguments are rejected before
// the old pixels are released, so such a call leaves the image as it was. Surplus input bytes are
// ignored.
bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int, bool preMulti)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    // 30000 x 30000 needs 3600000000 bytes, which an int length cannot hold, so it is refused.
    const long long needed = static_cast<long long>(width) * height * 4;
    if (needed > INT_MAX || dataLen < needed)
        return false;
    releasePixels();
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = PixelFormat::RGBA8888;
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(needed)));
    if (!_data)
        return false;
    _dataLen = static_cast<int>(needed);
    std::memcpy(_data, data, static_cast<size_t>(needed));
    return true;
}

// Takes over the TGA's pixels without copying them. On each way out tgaData->imageData is null:
// the buffer has either moved to _data or been freed, and the caller has just the struct left to
// free.
bool Image::initWithTGAData(TGAImage* tgaData)
{
    const int type = tgaData->type;
    const int depth = tgaData->pixelDepth;
    if (type == 2 || type == 10) {
        if (depth == 16)
            _renderFormat = PixelFormat::RGB5A1;
        else if (depth == 24)
            _renderFormat = PixelFormat::RGB888;
        else if (depth == 32)
            _renderFormat = PixelFormat::RGBA8888;
        else {
            std::free(tgaData->imageData);
            tgaData->imageData = nullptr;
            return false;
        }
    } else if (type == 3) {
        if (depth != 8) {
            std::free(tgaData->imageData);
            tgaData->imageData = nullptr;
            return false;
        }
        _renderFormat = PixelFormat::I8;
    }
    // Bits to bytes, computed in 64 bits: 100 x 50 at 16 bits gives 10000.
    const long long length = static_cast<long long>(tgaData->width) * tgaData->height * depth / 8;
    if (length > INT_MAX) {
        std::free(tgaData->imageData);
        tgaData->imageData = nullptr;
        return false;
    }
    _width = tgaData->width;
    _height = tgaData->height;
    _data = tgaData->imageData;
    tgaData->imageData = nullptr;
    _dataLen = static_cast<int>(length);
    // Detection has reported UNKNOWN for this data; the type is corrected only once the pixels are
    // accepted.
    _fileType = Format::TGA;
    return true;
}

// Recognises a format by its signature alone, with the length tested before the bytes are touched.
// TGA has no leading signature, so it comes out as UNKNOWN, which initWithImageData takes as the
// cue to try the TGA reader.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen <= 0)
        return Format::UNKNOWN;
    if (dataLen > 8 && std::memcmp(data, kPNGSignature, 8) == 0)
        return Format::PNG;
    if (dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8)
        return Format::JPG;
    if (dataLen > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0x00) ||
                        (data[0] == 'M' && data[1] == 'M' && data[2] == 0x00 && data[3] == 0x2A)))
        return Format::TIFF;
    if (dataLen > 12 && imageBytesStartWith(data, dataLen, 0, "RIFF") && imageBytesStartWith(data, dataLen, 8, "WEBP"))
        return Format::WEBP;
    // Both PVR generations have a 52-byte header: the older one carries its tag at byte 44, the
    // newer one starts with "PVR" and the byte 3.
    if (dataLen >= 52 && (imageBytesStartWith(data, dataLen, 44, "PVR!") ||
                          (data[0] == 0x50 && data[1] == 0x56 && data[2] == 0x52 && data[3] == 0x03)))
        return Format::PVR;
    // isValidPKMHeader takes no length, so the 16 bytes it reads must be ensured here.
    if (dataLen >= 16 && isValidPKMHeader(data))
        return Format::ETC;
    if (dataLen >= 3 && imageBytesStartWith(data, dataLen, 0, "DDS"))
        return Format::S3TC;
    // The name sits at byte 1 because a KTX file opens with a byte that is not text.
    if (dataLen >= 4 && imageBytesStartWith(data, dataLen, 1, "KTX"))
        return Format::ATITC;
    return Format::UNKNOWN;
}

// Gives the format to upload: compressed data that the device cannot sample maps to an
// uncompressed format. ETC1 has no alpha, so three bytes a pixel are enough for it, while the
// PVRTC formats share the four-byte fallback.
Texture2D::PixelFormat Image::getDevicePixelFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
        return Configuration::getInstance()->supportsPVRTC() ? format : PixelFormat::RGBA8888;
    case PixelFormat::ETC:
        return Configuration::getInstance()->supportsETC1() ? format : PixelFormat::RGB888;
    default:
        return format;
    }
}

// Needs four-byte RGBA pixels in _data and does not check for them. It does not test the flag
// either, so a second call would darken the colours again.
void Image::premultiplyAlpha()
{
    premultiplyPixels(_data, static_cast<size_t>(_width) * static_cast<size_t>(_height));
    _hasPremultipliedAlpha = true;
}

void Image::premultiplyPixels(unsigned char* rgba, size_t pixels)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // A pixel as one word, red lowest: red and blue share one multiply in
    // 16-bit lanes (255 x 256 < 65536), green takes the other.
    for (size_t i = 0; i < pixels; ++i, rgba += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, rgba, 4);
        // Alpha plus one lets a shift replace the division by 255: opaque pixels are multiplied by
        // 256 / 256 and stay exact, alpha 0 gives 0, and 200 at alpha 127 gives 200 * 128 >> 8 =
        // 100.
        const uint32_t a = (pixel >> 24) + 1u;
        // The second mask removes the fraction bits of blue, which the shift moves down into the
        // green byte.
        const uint32_t redBlue = ((pixel & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu;
        const uint32_t green = ((pixel & 0x0000FF00u) * a >> 8) & 0x0000FF00u;
        pixel = redBlue | green | (pixel & 0xFF000000u);
        std::memcpy(rgba, &pixel, 4);
    }
#else
    for (size_t i = 0; i < pixels; ++i, rgba += 4) {
        const unsigned int a = rgba[3] + 1u;
        rgba[0] = static_cast<unsigned char>((rgba[0] * a) >> 8);
        rgba[1] = static_cast<unsigned char>((rgba[1] * a) >> 8);
        rgba[2] = static_cast<unsigned char>((rgba[2] * a) >> 8);
    }
#endif
}

// Zero for a format that neither the texture map nor the nominal table knows.
int Image::getBitPerPixel() const
{
    const auto& infoMap = Texture2D::getPixelFormatInfoMap();
    auto it = infoMap.find(_renderFormat);
    if (it != infoMap.end())
        return it->second.bitsPerPixel;
    const NominalFormat* nominal = nominalFormat(_renderFormat);
    return nominal ? nominal->bitsPerPixel : 0;
}

bool Image::hasAlpha() const
{
    const auto& infoMap = Texture2D::getPixelFormatInfoMap();
    auto it = infoMap.find(_renderFormat);
    if (it != infoMap.end())
        return it->second.hasAlpha;
    const NominalFormat* nominal = nominalFormat(_renderFormat);
    return nominal && nominal->alpha;
}

bool Image::isCompressed() const
{
    const auto& infoMap = Texture2D::getPixelFormatInfoMap();
    auto it = infoMap.find(_renderFormat);
    if (it != infoMap.end())
        return it->second.compressed;
    // The nominal table lists compressed formats only, so being in it is the answer.
    return nominalFormat(_renderFormat) != nullptr;
}

// Writes only uncompressed RGB888 or RGBA8888 pixels and picks the encoder by extension. The match
// is exact, so ".jpeg" is refused; isToRGB matters only for PNG.
bool Image::saveToFile(const std::string& filename, bool isToRGB)
{
    if (isCompressed() || (_renderFormat != PixelFormat::RGB888 && _renderFormat != PixelFormat::RGBA8888))
        return false;
    FileUtils* fs = FileUtils::getInstance();
    if (!fs || !_data)
        return false;
    const std::string extension = fs->getFileExtension(filename);
    if (extension == ".png")
        return saveImageToPNG(filename, isToRGB);
    if (extension == ".jpg")
        return saveImageToJPG(filename);
    return false;
}

} // namespace veved2d
