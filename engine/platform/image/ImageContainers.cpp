/*
 * Turns ETC1 PKM files, S3TC DDS files and ATITC KTX files into the image's pixels or mipmap
 * levels. The DDS and KTX readers check the header, store _width and _height, choose a pixel
 * format with its matching decoder, and pass the rest to initWithBlockLevels. That function
 * measures the levels against the payload before it allocates, then either copies the blocks for a
 * GPU that takes them or decodes each level to RGBA8888. ETC1 takes its own shorter path and is
 * decoded here to a single RGB888 buffer.
 */
#include "engine/platform/image/Image.h"

#include "engine/base/settings/Configuration.h"
#include "engine/platform/image/ATITC.h"
#include "engine/platform/image/ByteOrder.h"
#include "engine/platform/image/ETC1.h"
#include "engine/platform/image/S3TC.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace {

using PF = Texture2D::PixelFormat;

constexpr ssize_t kDDSHeaderSize = 128;
constexpr ssize_t kKTXHeaderSize = 64;
// KTX puts a 4-byte size in front of each level; the code steps over it and works the sizes out
// from width and height instead.
constexpr size_t kKTXLevelSizeField = 4;
constexpr uint32_t kGLAtcRgbaInterpolatedAlpha = 0x87EE;
constexpr uint32_t kGLAtcRgb = 0x8C92;
constexpr uint32_t kGLAtcRgbaExplicitAlpha = 0x8C93;

// These wrappers fix the decoder's flag so that each fits the BlockDecoder pointer type, which has
// no flag parameter.
void decodeDXT1(const unsigned char* in, uint32_t* out, int w, int h)
{
    decodeS3TC(in, out, w, h, S3TCDecodeFlag::DXT1);
}
void decodeDXT3(const unsigned char* in, uint32_t* out, int w, int h)
{
    decodeS3TC(in, out, w, h, S3TCDecodeFlag::DXT3);
}
void decodeDXT5(const unsigned char* in, uint32_t* out, int w, int h)
{
    decodeS3TC(in, out, w, h, S3TCDecodeFlag::DXT5);
}
void decodeATCRGB(const unsigned char* in, uint32_t* out, int w, int h)
{
    decodeATITC(in, out, w, h, ATITCDecodeFlag::ATC_RGB);
}
void decodeATCExplicit(const unsigned char* in, uint32_t* out, int w, int h)
{
    decodeATITC(in, out, w, h, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
}
void decodeATCInterpolated(const unsigned char* in, uint32_t* out, int w, int h)
{
    decodeATITC(in, out, w, h, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
}

// The header's size as int; false for 0 and sizes that do not fit.
bool readContainerSize(const unsigned char* field, int& value)
{
    const uint32_t raw = byteorder::readLE32(field);
    // A raw value above INT_MAX would turn negative in the cast; on refusal value keeps what it
    // held.
    if (raw == 0 || raw > static_cast<uint32_t>(INT_MAX))
        return false;
    value = static_cast<int>(raw);
    return true;
}

// Sizes of the levels the walk visits: encoded bytes and decoded RGBA bytes.
struct BlockLevel {
    int width;
    int height;
    size_t encodedSize;
};

// Fills levels from the largest down and returns how many it wrote; the array must have room for
// levelCount entries. For 8 x 2 with 8-byte blocks and enough levels allowed it gives 8 x 2 (16
// bytes), 4 x 1, 2 x 1 and 1 x 1 (8 bytes each), then stops as both sizes reach 0.
int blockLevels(int width, int height, int levelCount, size_t blockBytes, BlockLevel* levels)
{
    int count = 0;
    while (count < levelCount && (width > 0 || height > 0)) {
        const int w = std::max(width, 1);
        const int h = std::max(height, 1);
        // Sizes round up to whole 4 x 4 blocks, so a 5 x 5 level takes 2 x 2 blocks.
        levels[count++] = {w, h, ((static_cast<size_t>(w) + 3) / 4) * ((static_cast<size_t>(h) + 3) / 4) * blockBytes};
        width >>= 1;
        height >>= 1;
    }
    return count;
}

} // namespace

bool Image::initWithBlockLevels(const unsigned char* payload, size_t payloadLength, int levelCount,
                                size_t blockBytes, size_t levelGap, Texture2D::PixelFormat gpuFormat,
                                BlockDecoder decoder)
{
    BlockLevel levels[MIPMAP_MAX];
    const int count =
        blockLevels(_width, _height, std::min(levelCount, static_cast<int>(MIPMAP_MAX)), blockBytes, levels);
    if (count == 0 || payloadLength > INT_MAX)
        return false;
    // Every level must lie inside the payload.
    size_t end = 0;
    unsigned long long decodedTotal = 0;
    for (int i = 0; i < count; ++i) {
        // end never passes payloadLength, so the subtraction cannot wrap.
        if (levels[i].encodedSize > payloadLength - end)
            return false;
        end += levels[i].encodedSize;
        // The last level needs no gap after it. A gap cut short is clamped to the payload's end,
        // and the next level, at least one block long, is then refused.
        end = std::min(end + (i + 1 < count ? levelGap : 0), payloadLength);
        decodedTotal += static_cast<unsigned long long>(levels[i].width) * levels[i].height * 4;
    }

    const bool gpu = gpuFormat != PF::NONE;
    // _dataLen is an int, so the decoded total must fit one. Decoding grows the data: a 4 x 4 DXT1
    // block of 8 bytes becomes 64.
    if (!gpu && decodedTotal > INT_MAX)
        return false;
    const size_t bufferSize = gpu ? payloadLength : static_cast<size_t>(decodedTotal);
    // calloc leaves zero in any pixel that a decoder does not write.
    _data = static_cast<unsigned char*>(gpu ? std::malloc(bufferSize > 0 ? bufferSize : 1)
                                            : std::calloc(bufferSize > 0 ? bufferSize : 1, 1));
    if (!_data)
        return false;
    _dataLen = static_cast<int>(bufferSize);
    _renderFormat = gpu ? gpuFormat : PF::RGBA8888;
    if (gpu)
        std::memcpy(_data, payload, payloadLength);

    size_t encodedOffset = 0;
    size_t decodedOffset = 0;
    for (int i = 0; i < count; ++i) {
        const BlockLevel& level = levels[i];
        if (gpu) {
            // The levels point into _data and are not allocations of their own, so freeing _data
            // ends them all.
            _mipmaps[i] = {_data + encodedOffset, static_cast<int>(level.encodedSize)};
        } else {
            // Decoded levels lie back to back without the gaps: 4 x 4, 2 x 2 and 1 x 1 start at
            // offsets 0, 64 and 80 of an 84-byte buffer.
            const size_t decodedSize = static_cast<size_t>(level.width) * level.height * 4;
            decoder(payload + encodedOffset, reinterpret_cast<uint32_t*>(_data + decodedOffset), level.width,
                    level.height);
            _mipmaps[i] = {_data + decodedOffset, static_cast<int>(decodedSize)};
            decodedOffset += decodedSize;
        }
        encodedOffset += level.encodedSize + levelGap;
    }
    _numberOfMipmaps = count;
    return true;
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < ETC1_PKM_HEADER_SIZE || !isValidPKMHeader(data))
        return false;
    const int width = getPKMWidth(data);
    const int height = getPKMHeight(data);
    if (width == 0 || height == 0)
        return false;
    // decodeETC1Image is not told the input's length, so this check is what keeps it from reading
    // past the end of a truncated file.
    if (getETC1EncodedDataSize(static_cast<unsigned>(width), static_cast<unsigned>(height)) >
        static_cast<size_t>(dataLen - ETC1_PKM_HEADER_SIZE))
        return false;
    const unsigned long long decodedSize = static_cast<unsigned long long>(width) * height * 3;
    if (decodedSize > INT_MAX)
        return false;
    _width = width;
    _height = height;
    _renderFormat = PF::RGB888;
    _dataLen = static_cast<ssize_t>(decodedSize);
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(_dataLen)));
    // 3 is the bytes per pixel and width x 3 the row stride, so rows are packed without padding; a
    // nonzero result means failure.
    if (!_data || decodeETC1Image(data + ETC1_PKM_HEADER_SIZE, _data, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 3, static_cast<unsigned>(width) * 3) != 0) {
        _dataLen = 0;
        std::free(_data);
        _data = nullptr;
        return false;
    }
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kDDSHeaderSize)
        return false;
    // The height comes before the width in a DDS header.
    if (!readContainerSize(data + 16, _width) || !readContainerSize(data + 12, _height))
        return false;
    const uint32_t mipmapCount = byteorder::readLE32(data + 28);
    // Counts 0 and 1 both mean the base level alone. The minimum is taken while unsigned, so a
    // huge count becomes 16 and not a negative int.
    const int levelCount = mipmapCount < 2 ? 1 : static_cast<int>(std::min<uint32_t>(mipmapCount, MIPMAP_MAX));

    PF format;
    BlockDecoder decoder;
    size_t blockBytes = 16;
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        format = PF::S3TC_DXT1;
        decoder = decodeDXT1;
        blockBytes = 8;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        format = PF::S3TC_DXT3;
        decoder = decodeDXT3;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        format = PF::S3TC_DXT5;
        decoder = decodeDXT5;
    } else {
        return false;
    }
    const bool gpu = Configuration::getInstance()->supportsS3TC();
    // NONE in place of the format makes initWithBlockLevels use the software decoder.
    if (initWithBlockLevels(data + kDDSHeaderSize, static_cast<size_t>(dataLen - kDDSHeaderSize), levelCount,
                            blockBytes, 0, gpu ? format : PF::NONE, decoder))
        return true;
    releasePixels();
    return false;
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kKTXHeaderSize)
        return false;
    if (!readContainerSize(data + 36, _width) || !readContainerSize(data + 40, _height))
        return false;
    const uint32_t mipmapCount = byteorder::readLE32(data + 56);
    const int levelCount = mipmapCount < 1 ? 1 : static_cast<int>(std::min<uint32_t>(mipmapCount, MIPMAP_MAX));
    const size_t keyValueBytes = byteorder::readLE32(data + 60);
    const size_t afterHeader = static_cast<size_t>(dataLen - kKTXHeaderSize);
    // The first test keeps the subtraction from wrapping. In a 100-byte file 36 bytes follow the
    // header, so the key/value data may take at most 32.
    if (afterHeader < kKTXLevelSizeField || keyValueBytes > afterHeader - kKTXLevelSizeField)
        return false;

    PF format;
    BlockDecoder decoder;
    size_t blockBytes = 16;
    switch (byteorder::readLE32(data + 28)) {
    case kGLAtcRgbaInterpolatedAlpha:
        format = PF::ATC_INTERPOLATED_ALPHA;
        decoder = decodeATCInterpolated;
        break;
    case kGLAtcRgb:
        format = PF::ATC_RGB;
        decoder = decodeATCRGB;
        blockBytes = 8;
        break;
    case kGLAtcRgbaExplicitAlpha:
        format = PF::ATC_EXPLICIT_ALPHA;
        decoder = decodeATCExplicit;
        break;
    default:
        return false;
    }
    // Skips the header, the key/value data and the first level's size field: with 24 key/value
    // bytes the blocks start at 64 + 24 + 4 = 92.
    const size_t start = kKTXHeaderSize + keyValueBytes + kKTXLevelSizeField;
    const bool gpu = Configuration::getInstance()->supportsATITC();
    // KTX pads levels to 4 bytes, but whole blocks of 8 or 16 bytes need no padding, so the gap is
    // the next size field alone.
    if (initWithBlockLevels(data + start, static_cast<size_t>(dataLen) - start, levelCount, blockBytes,
                            kKTXLevelSizeField, gpu ? format : PF::NONE, decoder))
        return true;
    releasePixels();
    return false;
}

} // namespace veved2d
