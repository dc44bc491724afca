/*
 * Turns the bytes of a PVR texture into an Image's pixels and its table of mipmap levels.
 * initWithPVRData tries the version 2 reader and then the version 3 reader; both check the 52-byte
 * header, copy the payload into _data and walk the levels, halving width and height at each step.
 * Levels the GPU takes as they are become pointers into _data, while PVRTC and ETC1 levels it
 * cannot take are decoded into buffers of their own. A failure once the copy of the payload has
 * been requested goes through releasePixels before false is returned.
 */
#include "engine/platform/image/ImagePVR.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/Utils.h"
#include "engine/platform/image/ByteOrder.h"
#include "engine/platform/image/ETC1.h"
#include "engine/platform/image/Image.h"
#include "engine/platform/image/PVRTC.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

namespace veved2d {

namespace pvr {

namespace {

using PF = Texture2D::PixelFormat;

// Keys are compared with the flags word after initWithPVRv2Data has masked it to its low byte, so
// a key above 0xFF would never match. A code without an entry here makes that reader refuse the
// file.
const std::pair<const uint32_t, PF> kV2Formats[] = {
    {0x1A, PF::BGRA8888}, {0x12, PF::RGBA8888}, {0x10, PF::RGBA4444}, {0x11, PF::RGB5A1},
    {0x13, PF::RGB565},   {0x15, PF::RGB888},   {0x1B, PF::A8},       {0x16, PF::I8},
    {0x17, PF::AI88},     {0x18, PF::PVRTC2A},  {0x19, PF::PVRTC4A},
};

// A key is matched against all 64 bits of the header field. For example 0x0005060500626772 reads,
// from the lowest byte up, as r, g, b and no fourth channel, and its high half as 5, 6, 5 and 0
// bits, which is RGB565. The small keys 0 to 3 and 6 are also tested by number in
// initWithPVRv3Data, so a new compressed entry needs a branch there too.
const std::pair<const uint64_t, PF> kV3Formats[] = {
    {0x0808080861726762ull, PF::BGRA8888}, {0x0808080861626772ull, PF::RGBA8888},
    {0x0404040461626772ull, PF::RGBA4444}, {0x0105050561626772ull, PF::RGB5A1},
    {0x0005060500626772ull, PF::RGB565},   {0x0008080800626772ull, PF::RGB888},
    {0x0000000800000061ull, PF::A8},       {0x000000080000006Cull, PF::I8},
    {0x000008080000616Cull, PF::AI88},     {0, PF::PVRTC2},
    {1, PF::PVRTC2A},                      {2, PF::PVRTC4},
    {3, PF::PVRTC4A},                      {6, PF::ETC},
};

} // namespace

const V2PixelFormatMap& v2PixelFormatMap()
{
    // Built from the table on the first call and shared after that; the language makes this first
    // initialisation thread-safe, and the reference stays valid until the program exits.
    static const V2PixelFormatMap formats(std::begin(kV2Formats), std::end(kV2Formats));
    return formats;
}

const V3PixelFormatMap& v3PixelFormatMap()
{
    static const V3PixelFormatMap formats(std::begin(kV3Formats), std::end(kV3Formats));
    return formats;
}

} // namespace pvr

namespace {

// Signed like dataLen, so a negative length compares as shorter than the header and is refused
// instead of turning into a huge unsigned number.
constexpr ssize_t kPVRHeaderSize = 52;
constexpr uint32_t kPVRv2CodePVRTC2 = 0x18;
constexpr uint32_t kPVRv2CodePVRTC4 = 0x19;
constexpr uint32_t kPVRv2CodeBGRA8888 = 0x1A;
constexpr uint64_t kPVRv3CodeETC1 = 6;
// A bit mask tested against the version 3 flags word, not a value the whole word must equal.
constexpr uint32_t kPVRv3FlagPremultiplied = 2;

// How a level's bytes are counted, and how it is decoded when the GPU
// cannot take it.
enum class PVRBlocks {
    PIXELS,
    PVRTC2, // 8 x 4 pixels a block
    PVRTC4, // 4 x 4
    ETC1,   // 4 x 4
};

// Counts whole blocks and multiplies by the bytes of one block; plain pixels are treated as blocks
// of 1 x 1. The multiplications are checked, so an oversized header yields SIZE_MAX, which then
// fails the comparison with the bytes that are left.
size_t pvrLevelSize(PVRBlocks blocks, int width, int height, int bitsPerPixel)
{
    int blockWidth = 1;
    int blockHeight = 1;
    if (blocks == PVRBlocks::PVRTC2) {
        blockWidth = 8;
        blockHeight = 4;
    } else if (blocks != PVRBlocks::PIXELS) {
        blockWidth = 4;
        blockHeight = 4;
    }
    // Each direction counts at least two blocks, which matters for the small end of a mipmap
    // chain. A 4 x 4 PVRTC4 level is one block by division but is reckoned as 2 x 2 blocks, 32
    // bytes. The minimum also applies to plain pixels, so takePVRLevel does not demand this size
    // for them.
    const size_t widthBlocks = static_cast<size_t>(std::max(2, width / blockWidth));
    const size_t heightBlocks = static_cast<size_t>(std::max(2, height / blockHeight));
    const std::optional<size_t> count = checked::mul<size_t>(widthBlocks, heightBlocks);
    // One block comes to 8 bytes in the compressed cases: 8 x 4 x 2 / 8 for PVRTC2 and 4 x 4 x 4 /
    // 8 for PVRTC4 and ETC1. A 16 x 16 PVRTC4 level is therefore 4 x 4 blocks, 128 bytes.
    const std::optional<size_t> size =
        count ? checked::mul<size_t>(*count, static_cast<size_t>(blockWidth * blockHeight * bitsPerPixel / 8))
              : std::nullopt;
    // a level past size_t's range is more than any data holds
    return size ? *size : SIZE_MAX;
}

// The bytes of width x height pixels of the given bits; SIZE_MAX past
// size_t's range.
size_t pvrPixelBytes(int width, int height, int bitsPerPixel)
{
    const std::optional<size_t> pixels = checked::mul<size_t>(static_cast<size_t>(width), static_cast<size_t>(height));
    const std::optional<size_t> bits =
        pixels ? checked::mul<size_t>(*pixels, static_cast<size_t>(bitsPerPixel)) : std::nullopt;
    // The division comes last, so pixels of less than a byte still count: 4 x 4 pixels at 4 bits
    // are 64 bits and give 8, where dividing the bits of one pixel first would give 0.
    return bits ? *bits / 8 : SIZE_MAX;
}

// The bytes a level takes of those left: its reckoned size, cut to what is
// left. False when fewer are left than a level kept as it is needs (its
// pixels, or its blocks); a decoded level has checked its input already.
bool takePVRLevel(PVRBlocks blocks, int width, int height, int bitsPerPixel, size_t left, bool decoded,
                  size_t& taken)
{
    // A 1 x 1 level of 32-bit pixels has a reckoned size of 16 bytes because of the two-block
    // minimum, but needs 4. With 4 bytes left it is accepted and takes those 4.
    const size_t size = pvrLevelSize(blocks, width, height, bitsPerPixel);
    const size_t needed = blocks == PVRBlocks::PIXELS
                              ? pvrPixelBytes(width, height, bitsPerPixel)
                              : size;
    if (!decoded && needed > left)
        return false;
    // Never more than what is left, so the caller's offset cannot pass the end of the data and its
    // next subtraction cannot wrap.
    taken = std::min(size, left);
    return true;
}

// Decodes one level into a new buffer of RGBA (PVRTC) or RGB (ETC1)
// pixels; false when the level needs more bytes than are left or memory
// runs out.
bool decodePVRLevel(PVRBlocks blocks, const unsigned char* source, size_t available, int width, int height,
                    Image::MipmapInfo& level)
{
    const int bytesPerPixel = blocks == PVRBlocks::ETC1 ? 3 : 4;
    const size_t needed = blocks == PVRBlocks::ETC1
                              ? getETC1EncodedDataSize(static_cast<unsigned>(width), static_cast<unsigned>(height))
                              : pvrLevelSize(blocks, width, height, blocks == PVRBlocks::PVRTC2 ? 2 : 4);
    // Both sizes are at most INT_MAX, so their product times 4 stays below 2^64 and cannot wrap
    // before the check on the next line.
    const unsigned long long outputSize = static_cast<unsigned long long>(width) * height * bytesPerPixel;
    // The output is limited to INT_MAX because level.len is an int.
    if (needed > available || outputSize > INT_MAX)
        return false;
    // Asking for at least one byte keeps a null result meaning that memory ran out.
    auto* pixels = static_cast<unsigned char*>(std::calloc(outputSize > 0 ? outputSize : 1, 1));
    if (!pixels)
        return false;
    if (blocks == PVRBlocks::ETC1) {
        decodeETC1Image(source, pixels, static_cast<unsigned>(width), static_cast<unsigned>(height), 3,
                        static_cast<unsigned>(width) * 3);
    } else {
        decompressPVRTC(source, width, height, reinterpret_cast<uint32_t*>(pixels), blocks == PVRBlocks::PVRTC2);
    }
    // The level is written only on success and then holds the new buffer; on the failures above it
    // is left as it was.
    level.address = pixels;
    level.len = static_cast<int>(outputSize);
    return true;
}

// The header's size as int; false for 0 and sizes that do not fit.
bool readPVRSize(const unsigned char* field, int& value)
{
    // Put together from little-endian bytes, so the result does not depend on the byte order of
    // the machine.
    const uint32_t raw = byteorder::readLE32(field);
    if (raw == 0 || raw > static_cast<uint32_t>(INT_MAX))
        return false;
    value = static_cast<int>(raw);
    return true;
}

} // namespace

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    // The two versions keep their marks in different places: version 2 has "PVR!" at byte 44,
    // version 3 has its mark in the first four bytes. The second reader runs whenever the first
    // returns false, whatever the reason.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    // The length test must come first, as the mark at bytes 44 to 47 is readable only if the whole
    // header is there.
    if (dataLen < kPVRHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    // Version 2 takes this from a setting shared by the class, where the version 3 reader looks at
    // a bit of the file's own flags.
    _hasPremultipliedAlpha = s_PVRImagesHavePremultipliedAlpha;

    const Configuration* conf = Configuration::getInstance();
    int width = 0;
    int height = 0;
    // Height comes before width in the header, at bytes 4 and 8.
    if (!readPVRSize(data + 8, width) || !readPVRSize(data + 4, height))
        return false;
    // Without support for other sizes both sides must already be powers of two: 256 passes, 300
    // does not. Nothing is scaled here.
    if (!conf->supportsNPOT() && (width != nextPOT(width) || height != nextPOT(height)))
        return false;

    const uint32_t code = byteorder::readLE32(data + 16) & 0xFFu;
    const auto& v2Formats = pvr::v2PixelFormatMap();
    auto format = v2Formats.find(code);
    if (format == v2Formats.end())
        return false;
    const Texture2D::PixelFormat deviceFormat = getDevicePixelFormat(format->second);
    const auto& infoMap = Texture2D::getPixelFormatInfoMap();
    auto info = infoMap.find(deviceFormat);
    if (info == infoMap.end())
        return false;
    _renderFormat = deviceFormat;
    // These are the bits of the device format. The level loop replaces them with the file's own 2
    // or 4 when it decodes PVRTC itself, since the offsets must follow the bytes in the file.
    int bitsPerPixel = info->second.bitsPerPixel;

    const size_t payloadLength = static_cast<size_t>(dataLen - kPVRHeaderSize);
    const size_t dataLength = byteorder::readLE32(data + 20);
    // The length the header states may be smaller than the payload, but not larger. The INT_MAX
    // limit is there because _dataLen and the level lengths are ints.
    if (dataLength > payloadLength || payloadLength > INT_MAX)
        return false;

    // Serves as both the count and the index of the next level, so it has to start at 0.
    _numberOfMipmaps = 0;
    _dataLen = static_cast<int>(payloadLength);
    _data = static_cast<unsigned char*>(std::malloc(payloadLength > 0 ? payloadLength : 1));
    if (!_data) {
        releasePixels();
        return false;
    }
    std::memcpy(_data, data + kPVRHeaderSize, payloadLength);
    _width = width;
    _height = height;

    size_t offset = 0;
    // Version 2 levels are read until the stated length is used up, not by a count from the
    // header. MIPMAP_MAX keeps the index inside _mipmaps even if bytes remain.
    while (offset < dataLength && _numberOfMipmaps < MIPMAP_MAX) {
        PVRBlocks blocks = PVRBlocks::PIXELS;
        if (code == kPVRv2CodePVRTC2 || code == kPVRv2CodePVRTC4) {
            blocks = code == kPVRv2CodePVRTC2 ? PVRBlocks::PVRTC2 : PVRBlocks::PVRTC4;
            if (!conf->supportsPVRTC()) {
                // The code and the GPU's support stay the same for the whole file, so either all
                // levels are decoded or all point into _data.
                _unpack = true;
                if (!decodePVRLevel(blocks, _data + offset, payloadLength - offset, width, height,
                                    _mipmaps[_numberOfMipmaps])) {
                    releasePixels();
                    return false;
                }
                bitsPerPixel = blocks == PVRBlocks::PVRTC2 ? 2 : 4;
            }
        } else if (code == kPVRv2CodeBGRA8888 && !conf->supportsBGRA8888()) {
            releasePixels();
            return false;
        }
        size_t taken = 0;
        if (!takePVRLevel(blocks, width, height, bitsPerPixel, dataLength - offset, _unpack, taken)) {
            releasePixels();
            return false;
        }
        // An undecoded level is a view into _data and has no memory of its own, so _data must
        // outlive it.
        if (!_unpack)
            _mipmaps[_numberOfMipmaps] = {_data + offset, static_cast<int>(taken)};
        ++_numberOfMipmaps;
        offset += taken;
        // A side stops at 1 while the other goes on halving: 8 x 2 is followed by 4 x 1, 2 x 1 and
        // 1 x 1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    // Reached with no level when the header states a data length of 0.
    if (_numberOfMipmaps == 0) {
        releasePixels();
        return false;
    }
    adoptFirstUnpackedLevel();
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kPVRHeaderSize || data[0] != 0x50 || data[1] != 0x56 || data[2] != 0x52 || data[3] != 0x03)
        return false;
    const Configuration* conf = Configuration::getInstance();

    // The format is a 64-bit field, so its high half, the bit counts of the channels, takes part
    // in the lookup.
    const uint64_t code = byteorder::readLE64(data + 8);
    const auto& v3Formats = pvr::v3PixelFormatMap();
    auto format = v3Formats.find(code);
    if (format == v3Formats.end())
        return false;
    if (format->second == Texture2D::PixelFormat::BGRA8888 && !conf->supportsBGRA8888())
        return false;
    const Texture2D::PixelFormat deviceFormat = getDevicePixelFormat(format->second);
    const auto& infoMap = Texture2D::getPixelFormatInfoMap();
    auto info = infoMap.find(deviceFormat);
    if (info == infoMap.end())
        return false;
    _renderFormat = deviceFormat;
    int bitsPerPixel = info->second.bitsPerPixel;

    if (byteorder::readLE32(data + 4) & kPVRv3FlagPremultiplied)
        _hasPremultipliedAlpha = true;

    int width = 0;
    int height = 0;
    if (!readPVRSize(data + 28, width) || !readPVRSize(data + 24, height))
        return false;
    const size_t metadataLength = byteorder::readLE32(data + 48);
    // Checked before the subtraction below, which would otherwise wrap for metadata longer than
    // the rest of the file.
    if (metadataLength > static_cast<size_t>(dataLen - kPVRHeaderSize))
        return false;
    const size_t payloadLength = static_cast<size_t>(dataLen - kPVRHeaderSize) - metadataLength;
    if (payloadLength > INT_MAX)
        return false;
    _dataLen = static_cast<int>(payloadLength);
    _data = static_cast<unsigned char*>(std::malloc(payloadLength > 0 ? payloadLength : 1));
    if (!_data) {
        releasePixels();
        return false;
    }
    // The pixels begin after the metadata, so _data starts at the first level and offset can count
    // from 0.
    std::memcpy(_data, data + kPVRHeaderSize + metadataLength, payloadLength);
    _width = width;
    _height = height;
    // Here the header gives the number of levels. It is cut to MIPMAP_MAX to stay inside _mipmaps,
    // and a count of 0 is refused after the loop.
    _numberOfMipmaps = static_cast<int>(std::min<uint32_t>(byteorder::readLE32(data + 44), MIPMAP_MAX));

    size_t offset = 0;
    for (int i = 0; i < _numberOfMipmaps; ++i) {
        PVRBlocks blocks = PVRBlocks::PIXELS;
        bool software = false;
        // Codes 0 and 1 are the 2-bit PVRTC variants, 2 and 3 the 4-bit ones.
        if (code <= 3) {
            blocks = code <= 1 ? PVRBlocks::PVRTC2 : PVRBlocks::PVRTC4;
            software = !conf->supportsPVRTC();
            if (software)
                bitsPerPixel = code <= 1 ? 2 : 4;
        } else if (code == kPVRv3CodeETC1) {
            blocks = PVRBlocks::ETC1;
            software = !conf->supportsETC1();
            // Set whether or not the GPU takes ETC1, so the level is measured at 4 bits per pixel
            // in both cases.
            bitsPerPixel = 4;
        } else if (format->second == Texture2D::PixelFormat::BGRA8888 && !conf->supportsBGRA8888()) {
            releasePixels();
            return false;
        }
        if (software) {
            _unpack = true;
            if (!decodePVRLevel(blocks, _data + offset, payloadLength - offset, width, height, _mipmaps[i])) {
                releasePixels();
                return false;
            }
        }
        size_t taken = 0;
        // If the payload runs out before the stated number of levels is reached, the whole image
        // is refused; the levels already read are not kept.
        if (!takePVRLevel(blocks, width, height, bitsPerPixel, payloadLength - offset, _unpack, taken)) {
            releasePixels();
            return false;
        }
        if (!_unpack)
            _mipmaps[i] = {_data + offset, static_cast<int>(taken)};
        offset += taken;
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    if (_numberOfMipmaps == 0) {
        releasePixels();
        return false;
    }
    adoptFirstUnpackedLevel();
    return true;
}

} // namespace veved2d
