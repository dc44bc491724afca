/*
 * Decodes PVRTC blocks by scaling up two low-resolution colour images, A and B, and blending them
 * per pixel. decompressPVRTC checks its arguments and runs a temporary PVRTCImage. Its decode
 * walks the output pixels, fetches the four surrounding blocks, interpolates their colours and
 * mixes the two results with the weight from modulation. Block coordinates wrap at the edges, as
 * in a repeating tile. No input length is passed, so the caller must supply every block of the
 * grid.
 */
#include "engine/platform/image/PVRTC.h"

#include <algorithm>
#include <climits>

namespace veved2d {

namespace {

// A colour of the low-resolution images: 5 bits of red, green and blue and
// 4 bits of alpha.
struct PVRTCColor {
    int ch[4]; // r, g, b, a
};

struct PVRTCBlock {
    uint32_t modulation;
    uint32_t color;
};

// Repeats the top bit at the bottom so the full range is reached: 15 becomes 31 and 10 becomes 21.
inline int pvrtcExpand4To5(uint32_t x)
{
    return static_cast<int>((x << 1) | (x >> 3));
}

inline int pvrtcExpand3To5(uint32_t x)
{
    return static_cast<int>((x << 2) | (x >> 1));
}

// Colour B: the high half of the colour word.
PVRTCColor pvrtcColorB(uint32_t word)
{
    if (word & 0x80000000u)
        return {{static_cast<int>((word >> 26) & 0x1Fu), static_cast<int>((word >> 21) & 0x1Fu),
                 static_cast<int>((word >> 16) & 0x1Fu), 0xF}};
    // Translucent form: fewer colour bits make room for 3 alpha bits, which double to at most 14,
    // while opaque colours get 15.
    return {{pvrtcExpand4To5((word >> 24) & 0xFu), pvrtcExpand4To5((word >> 20) & 0xFu), pvrtcExpand4To5((word >> 16) & 0xFu),
             static_cast<int>(((word >> 28) & 7u) << 1)}};
}

// Colour A: the low half of the colour word; bit 0 is the modulation mode.
PVRTCColor pvrtcColorA(uint32_t word)
{
    if (word & 0x8000u)
        return {{static_cast<int>((word >> 10) & 0x1Fu), static_cast<int>((word >> 5) & 0x1Fu),
                 pvrtcExpand4To5((word >> 1) & 0xFu), 0xF}};
    return {{pvrtcExpand4To5((word >> 8) & 0xFu), pvrtcExpand4To5((word >> 4) & 0xFu), pvrtcExpand3To5((word >> 1) & 7u),
             static_cast<int>(((word >> 12) & 7u) << 1)}};
}

class PVRTCImage {
public:
    // The minimum of two blocks each way means that a 4 x 4 image in 4-bit mode still reads 32
    // bytes.
    PVRTCImage(const unsigned char* data, int width, int height, bool twoBit)
        : _data(data)
        , _blockWidth(twoBit ? 8 : 4)
        , _blocksX(std::max(2, width / _blockWidth))
        , _blocksY(std::max(2, height / kBlockHeight))
        , _twoBit(twoBit)
    {
    }

    void decode(uint32_t* out, int width, int height);

private:
    static constexpr int kBlockHeight = 4;

    uint32_t twiddledIndex(uint32_t bx, uint32_t by) const;
    PVRTCBlock block(int bx, int by) const;
    // Modulation weight (0 to 8, towards colour B) of a pixel; punchThrough
    // is set where the pixel is fully transparent.
    int modulation(int x, int y, bool& punchThrough) const;
    // Weight of a pixel whose 2-bit image stores a value for it.
    int storedTwoBitWeight(int x, int y) const;

    // C++ remainders keep the sign, so the period is added back: -1 with period 8 gives 7.
    static int wrap(int v, int period) { return ((v % period) + period) % period; }
    int wrapX(int x) const { return wrap(x, _blocksX * _blockWidth); }
    int wrapY(int y) const { return wrap(y, _blocksY * kBlockHeight); }

    const unsigned char* _data;
    // Must stay declared before _blocksX, whose initialiser divides by it; members initialise in
    // declaration order.
    int _blockWidth;
    int _blocksX;
    int _blocksY;
    bool _twoBit;
};

// Interleaves the bits of both coordinates, by in the even positions and bx in the odd ones, as
// far as the shorter side goes; what is left of the longer side's coordinate goes on top. In a
// grid of 8 x 4 blocks, bx = 5 and by = 1 give 3 from the low bits plus 16, so 19.
uint32_t PVRTCImage::twiddledIndex(uint32_t bx, uint32_t by) const
{
    const uint32_t minDimension = static_cast<uint32_t>(std::min(_blocksX, _blocksY));
    uint32_t index = 0;
    uint32_t sourceBit = 1;
    uint32_t destBit = 1;
    int shift = 0;
    while (sourceBit < minDimension) {
        if (by & sourceBit)
            index |= destBit;
        if (bx & sourceBit)
            index |= destBit << 1;
        sourceBit <<= 1;
        destBit <<= 2;
        ++shift;
    }
    const uint32_t larger = _blocksX > _blocksY ? bx : by;
    index |= (larger >> shift) << (2 * shift);
    // Only sizes of whole powers of two fill the block range exactly.
    return index % static_cast<uint32_t>(_blocksX * _blocksY);
}

PVRTCBlock PVRTCImage::block(int bx, int by) const
{
    const uint32_t index =
        twiddledIndex(static_cast<uint32_t>(wrap(bx, _blocksX)), static_cast<uint32_t>(wrap(by, _blocksY)));
    const unsigned char* p = _data + static_cast<size_t>(index) * 8;
    auto word = [](const unsigned char* q) {
        return static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16) |
               (static_cast<uint32_t>(q[3]) << 24);
    };
    return {word(p), word(p + 4)};
}

// Takes the mode from the block that holds this pixel, which may differ from the block of the
// pixel being averaged. Coordinates may lie one pixel outside the grid and are wrapped first.
int PVRTCImage::storedTwoBitWeight(int x, int y) const
{
    static const int weights[4] = {0, 3, 5, 8};
    x = wrapX(x);
    y = wrapY(y);
    const PVRTCBlock b = block(x / _blockWidth, y / kBlockHeight);
    const int px = x % _blockWidth;
    const int py = y % kBlockHeight;
    if (!(b.color & 1u))
        return ((b.modulation >> (py * 8 + px)) & 1u) ? 8 : 0;
    // Here each pair of pixels in a row has one 2-bit value: pixel 5 of row 1 uses value 6, bits
    // 12 and 13.
    const int k = py * 4 + px / 2;
    uint32_t value = (b.modulation >> (2 * k)) & 3u;
    // Bit 0, and bit 20 when bit 0 is set, are flags of the interpolation:
    // the values that carry them keep only their high bit.
    if (k == 0 || (k == 10 && (b.modulation & 1u)))
        value = (value & 2u) ? 3u : 0u;
    return weights[value];
}

int PVRTCImage::modulation(int x, int y, bool& punchThrough) const
{
    punchThrough = false;
    const PVRTCBlock b = block(x / _blockWidth, y / kBlockHeight);
    const int px = x % _blockWidth;
    const int py = y % kBlockHeight;
    const bool modeBit = (b.color & 1u) != 0;
    if (!_twoBit) {
        const uint32_t value = (b.modulation >> (2 * (py * 4 + px))) & 3u;
        if (!modeBit) {
            static const int weights[4] = {0, 3, 5, 8};
            return weights[value];
        }
        static const int punchWeights[4] = {0, 4, 4, 8};
        punchThrough = value == 2;
        return punchWeights[value];
    }
    // With the mode bit set the stored pixels form a checkerboard, those with an even coordinate
    // sum; with it clear every pixel is stored.
    if (!modeBit || ((px + py) & 1) == 0)
        return storedTwoBitWeight(x, y);
    // A pixel between stored values: the average of its neighbours.
    if (b.modulation & 1u) {
        // Bit 20 picks the vertical pair over the horizontal one. Halves round up, so weights 3
        // and 8 give 6.
        if (b.modulation & (1u << 20))
            return (storedTwoBitWeight(x, y - 1) + storedTwoBitWeight(x, y + 1) + 1) / 2;
        return (storedTwoBitWeight(x - 1, y) + storedTwoBitWeight(x + 1, y) + 1) / 2;
    }
    return (storedTwoBitWeight(x - 1, y) + storedTwoBitWeight(x + 1, y) + storedTwoBitWeight(x, y - 1) +
            storedTwoBitWeight(x, y + 1) + 2) /
           4;
}

void PVRTCImage::decode(uint32_t* out, int width, int height)
{
    const int halfBlockX = _blockWidth / 2;
    const int halfBlockY = kBlockHeight / 2;
    const int totalWeight = _blockWidth * kBlockHeight;
    const int scale = totalWeight * 8;
    // The colours of the 2 x 2 blocks around the current pixel, reused
    // while the pixels stay in the same neighbourhood.
    int cachedX = INT_MIN;
    int cachedY = INT_MIN;
    PVRTCColor a[4] = {};
    PVRTCColor b[4] = {};
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    for (int y = 0; y < height; ++y) {
        // Block colours apply at block centres, hence the half-block shift. It makes v negative in
        // the first rows, where plain division would round towards zero; the next line rounds down
        // instead, so y = 0 gives v = -2, by0 = -1 and fy = 2.
        const int v = y - halfBlockY;
        const int by0 = v >= 0 ? v / kBlockHeight : -((kBlockHeight - 1 - v) / kBlockHeight);
        const int fy = v - by0 * kBlockHeight;
        for (int x = 0; x < width; ++x) {
            const int u = x - halfBlockX;
            const int bx0 = u >= 0 ? u / _blockWidth : -((_blockWidth - 1 - u) / _blockWidth);
            const int fx = u - bx0 * _blockWidth;
            if (bx0 != cachedX || by0 != cachedY) {
                for (int i = 0; i < 4; ++i) {
                    const PVRTCBlock blk = block(bx0 + (i & 1), by0 + (i >> 1));
                    a[i] = pvrtcColorA(blk.color);
                    b[i] = pvrtcColorB(blk.color);
                }
                cachedX = bx0;
                cachedY = by0;
            }
            // Same order as the fetch above: bit 0 of i steps right, bit 1 steps down. The weights
            // sum to totalWeight: fx = 1 and fy = 2 in a 4 x 4 block give 6, 2, 6, 2.
            const int w[4] = {(_blockWidth - fx) * (kBlockHeight - fy), fx * (kBlockHeight - fy),
                              (_blockWidth - fx) * fy, fx * fy};
            bool punchThrough = false;
            const int m = modulation(x, y, punchThrough);
            int channels[4];
            for (int c = 0; c < 4; ++c) {
                int sumA = 0;
                int sumB = 0;
                for (int i = 0; i < 4; ++i) {
                    sumA += w[i] * a[i].ch[c];
                    sumB += w[i] * b[i].ch[c];
                }
                channels[c] = sumA * (8 - m) + sumB * m;
            }
            unsigned char* px = bytes + (static_cast<size_t>(y) * width + x) * 4;
            // Widens 5 bits to 8 and divides only now, so the blend keeps its fractions: a full 31
            // gives 248 + 7 = 255.
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<unsigned char>(channels[c] * 8 / scale + channels[c] / (4 * scale));
            // Alpha has 4 bits, so a full 15 gives 240 + 15 = 255.
            px[3] = punchThrough ? 0 : static_cast<unsigned char>(channels[3] * 16 / scale + channels[3] / scale);
        }
    }
}

} // namespace

void decompressPVRTC(const unsigned char* compressedData, int width, int height, uint32_t* outData,
                     bool do2bitMode)
{
    if (!compressedData || !outData || width <= 0 || height <= 0)
        return;
    PVRTCImage(compressedData, width, height, do2bitMode).decode(outData, width, height);
}

} // namespace veved2d
