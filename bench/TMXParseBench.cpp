// Reading a 256 x 256 TMX map whose one layer is base64 text of zlib data
// (TMXMapInfo::createWithXML: XML parse, base64 decode, inflate, GIDs),
// against decoding and inflating the same text directly.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/codecs/Base64.h"
#include "engine/base/Director.h"
#include "engine/base/codecs/ZipUtils.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Makes one repeatable tile layer and times two routes from its text back to raw tile bytes. The
// layer is packed once and cached by dataText, and mapText wraps that same cached string in map
// markup. One benchmark parses the markup, the other decodes the bare string, so both work on the
// same payload. Each fetches its text before its timed loop, which keeps generation and
// compression out of the figures.
constexpr int kSide = 256;

// Tile data of a plausible map: runs of ground with scattered features.
std::string layerBytes()
{
    // The seed is fixed, so each run compresses the same map. One tile in about 16 becomes a
    // feature with a GID from 1 to 48, matching the 8 x 6 tiles of the 256 x 192 image; the rest
    // take 1 to 4 by row, so row 5 gets 1 + 5 % 4 = 2. The feature test and the feature's GID use
    // different bits of the state.
    std::string bytes;
    bytes.reserve(kSide * kSide * 4);
    uint32_t state = 12345;
    for (int i = 0; i < kSide * kSide; ++i) {
        state = state * 1103515245u + 12345u;
        const uint32_t gid = (state >> 16) % 16 == 0 ? 1 + (state >> 20) % 48 : 1 + (i / kSide) % 4;
        // Stores the low byte first whatever the host's byte order: GID 48 becomes 48, 0, 0, 0.
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<char>((gid >> (8 * b)) & 0xff));
    }
    return bytes;
}

std::string zlibBase64(const std::string& bytes)
{
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites size with
    // the real length, and the resize below drops the unused tail before encoding.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    char* text = nullptr;
    veved2d::base64EncodeAlloc(reinterpret_cast<const unsigned char*>(packed.data()),
                               static_cast<unsigned int>(packed.size()), &text);
    // The encoder allocates the text, so it is copied into a string and then released with free.
    std::string out = text;
    std::free(text);
    return out;
}

const std::string& dataText()
{
    static const std::string text = zlibBase64(layerBytes());
    return text;
}

const std::string& mapText()
{
    static const std::string text = [] {
        const std::string side = std::to_string(kSide);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"" +
               side + "\" height=\"" + side + "\" tilewidth=\"32\" tileheight=\"32\">\n"
               "<tileset firstgid=\"1\" name=\"ground\" tilewidth=\"32\" tileheight=\"32\">\n"
               " <image source=\"ground.png\" width=\"256\" height=\"192\"/>\n</tileset>\n"
               "<layer name=\"ground\" width=\"" + side + "\" height=\"" + side + "\">\n"
               " <data encoding=\"base64\" compression=\"zlib\">\n   " + dataText() + "\n </data>\n</layer>\n</map>\n";
    }();
    return text;
}

void BM_TMXMapInfoParse(benchmark::State& state)
{
    // Creates the director ahead of the loop, so its one-time setup is not timed.
    veved2d::Director::getInstance();
    const std::string& text = mapText();
    for (auto _ : state) {
        // A pool per iteration releases the autoreleased parse objects when the scope ends, so
        // maps do not pile up and their release is timed too.
        veved2d::AutoreleasePool pool;
        veved2d::TMXMapInfo* info = veved2d::TMXMapInfo::createWithXML(text, "");
        // The order matters: at(0) is reached only once exactly one layer is known to exist.
        if (!info || info->getLayers().size() != 1 || !info->getLayers().at(0)->_tiles) {
            state.SkipWithError("the map did not parse");
            break;
        }
        benchmark::DoNotOptimize(info->getLayers().at(0)->_tiles[kSide * kSide - 1]);
    }
    // Counts inflated bytes, 262,144 an iteration, as the direct benchmark does, so the two rates
    // compare.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_TMXMapInfoParse)->Unit(benchmark::kMillisecond);

void BM_Base64InflateDirect(benchmark::State& state)
{
    const std::string& text = dataText();
    for (auto _ : state) {
        unsigned char* decoded = nullptr;
        const int length = veved2d::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                                      static_cast<unsigned int>(text.size()), &decoded);
        unsigned char* inflated = nullptr;
        const ssize_t size = veved2d::ZipUtils::inflateMemoryWithHint(decoded, length, &inflated, kSide * kSide * 4,
                                                                      kSide * kSide * 4);
        // The compressed bytes are finished with here, so freeing them before the check covers
        // both outcomes.
        std::free(decoded);
        if (size != kSide * kSide * 4) {
            std::free(inflated);
            state.SkipWithError("the data did not inflate");
            break;
        }
        benchmark::DoNotOptimize(inflated[size - 1]);
        std::free(inflated);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_Base64InflateDirect)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
