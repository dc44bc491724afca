// Polygon tracing of the images a game ships: the input becomes a small
// 32-bit TGA in the scratch directory, traced with a rect, epsilon and
// threshold taken from the input. The mesh's indices must name vertices
// and its texture coordinates lie in [0, 1].
//
// Layout: flags, width, height, rect x, y, w, h (signed, halves of a
// point; all zero is the whole image), epsilon (signed, eighths), threshold,
// then the pixels (B, G, R, A). Flags: 1 run-length encoded (the pixels as
// given), 2 rows stored top down, 4 the pixels as given even when short, 8
// an extreme epsilon instead.

#include "FuzzSupport.h"

#include "engine/scene2d/sprites/AutoPolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr size_t kParameters = 8;

const float kExtremeEpsilons[] = {
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), FLT_MAX, -FLT_MAX, 1e-30f, 0.0f, -0.0f,
};

float halves(uint8_t byte)
{
    return static_cast<float>(static_cast<int8_t>(byte)) / 2.0f;
}

std::string tgaFile(uint8_t flags, int width, int height, const uint8_t* pixels, size_t size)
{
    std::vector<uint8_t> tga(18, 0);
    tga[2] = (flags & 1) ? 10 : 2;
    tga[12] = static_cast<uint8_t>(width);
    tga[14] = static_cast<uint8_t>(height);
    tga[16] = 32;
    tga[17] = static_cast<uint8_t>(8 | ((flags & 2) ? 0x20 : 0));
    const size_t body = static_cast<size_t>(width) * height * 4;
    if (flags & 5) {
        tga.insert(tga.end(), pixels, pixels + size);
    } else {
        tga.insert(tga.end(), pixels, pixels + std::min(size, body));
        tga.resize(18 + body, 0);
    }
    return fuzzsupport::writeScratch("autopolygon.tga", tga.data(), tga.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t flags = 0;
    if (!fuzzsupport::takeSelector(data, size, flags) || size < kParameters)
        return 0;
    const int width = 1 + data[0] % 48;
    const int height = 1 + data[1] % 48;
    const veved2d::Rect rect(halves(data[2]), halves(data[3]), halves(data[4]), halves(data[5]));
    const float epsilon = (flags & 8) ? kExtremeEpsilons[data[6] % (sizeof kExtremeEpsilons / sizeof(float))]
                                      : static_cast<float>(static_cast<int8_t>(data[6])) / 8.0f;
    const float threshold = static_cast<float>(data[7]) - 1.0f;
    const std::string path = tgaFile(flags, width, height, data + kParameters, size - kParameters);

    const veved2d::PolygonInfo info = veved2d::AutoPolygon::generatePolygon(path, rect, epsilon, threshold);
    const veved2d::TrianglesCommand::Triangles& t = info.triangles;
    fuzzsupport::setFailureNote(std::to_string(width) + " x " + std::to_string(height) + ", "
                                + std::to_string(t.vertCount) + " vertices, " + std::to_string(t.indexCount)
                                + " indices");
    FUZZ_CHECK(t.vertCount >= 0 && t.indexCount >= 0 && t.indexCount % 3 == 0);
    for (int i = 0; i < t.indexCount; ++i)
        FUZZ_CHECK(t.indices[i] < t.vertCount);
    for (int i = 0; i < t.vertCount; ++i) {
        const veved2d::PosColorTexVertex& v = t.verts[i];
        FUZZ_CHECK(std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y));
        FUZZ_CHECK(v.texCoords.u >= 0.0f && v.texCoords.u <= 1.0f);
        FUZZ_CHECK(v.texCoords.v >= 0.0f && v.texCoords.v <= 1.0f);
    }
    return 0;
}
