/*
 * Drives Terrain through real frames and checks its grid, detail levels, index buffers, culling,
 * height queries, picking and memory use. A test writes a height map as a PNG, wraps it with
 * description and hands it to place, which creates the terrain and adds it to the scene. It then
 * aims the shared camera with look, runs a frame and reads levels, pixels or the number of
 * glDrawElements calls. Those counts add up until GLCallCounter is reset, so a reset comes before
 * the frame being measured. Levels and culling follow camera moves, so several tests shift the eye
 * to force an update.
 */
#include "CubeFaceFiles.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene3d/environment/Terrain.h"
#include "support/GLCallCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace veved2d;
using cube_face_files::LogLines;
using cube_face_files::Rgba;
using testsupport::GLCallCounter::count;
using Height = std::function<uint8_t(int x, int y)>;

// The camera's flag and each placed terrain's camera mask share this bit; if they differed, the
// camera would not draw the terrain.
const unsigned short kTerrainMask = 2;

// A NaN component makes its comparison false, so a NaN vector is never the same as anything.
bool same(const Vec3& a, const Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

class TerrainGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
        // The far plane of 5000 reaches beyond the corners of a 4097 map, which lie about 2900
        // from its centre.
        camera = Camera::createPerspective(60, static_cast<float>(kWidth) / kHeight, 1, 5000);
        camera->setCameraFlag(kTerrainMask);
        scene->addChild(camera);
        look(Vec3(0, 300, 1), Vec3(0, 0, 0));
    }

    // The up vector is -z because most views here look almost straight down, where the usual +y
    // would be parallel to the view. For the same reason a view along the z axis cannot be set up
    // with this helper.
    void look(const Vec3& from, const Vec3& at)
    {
        camera->setPosition3D(from);
        camera->lookAt(at, Vec3(0, 0, -1));
    }

    // A height map of the first byte of every pixel; the other channels
    // differ from it (RGB, or RGBA when withAlpha).
    std::string heightMap(const std::string& name, int width, int height, const Height& value, bool withAlpha = false)
    {
        // The buffer has four bytes a pixel in both cases; the alpha channel is dropped at saving
        // when withAlpha is false.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        uint8_t* p = pixels.data();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x, p += 4) {
                const uint8_t h = value(x, y);
                p[0] = h;
                // The second channel mirrors the first, so a reader with the wrong stride gets a
                // plainly different height: 10 in red stands beside 245 in green.
                p[1] = static_cast<uint8_t>(255 - h);
                p[2] = 77;
                p[3] = 255;
            }
        }
        auto* image = new Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
        const std::string path = dir / name;
        EXPECT_TRUE(image->saveToFile(path, !withAlpha));
        // The pixels are on disk by now, so the reference from new is given up; callers need the
        // path alone.
        image->release();
        return path;
    }

    std::string colour(const std::string& name, Rgba c)
    {
        return cube_face_files::writePng(dir, name, 4, 4, c, true);
    }

    // With the default height of 255 and scale of 1, a byte h becomes the height h - 127.5, so 0
    // gives -127.5 and 255 gives 127.5. The expected heights below rest on this. The detail map is
    // white, so it does not tint the terrain.
    Terrain::TerrainData description(const std::string& map, int chunk = 32, float mapHeight = 255, float scale = 1)
    {
        return Terrain::TerrainData(map, colour("detail.png", {255, 255, 255, 255}), Size(chunk, chunk), mapHeight,
                                    scale);
    }

    // Returns null, with nothing added to the scene, when create refuses the data, so callers
    // assert the result before using it.
    Terrain* place(Terrain::TerrainData data, Terrain::CrackFixMode mode = Terrain::CrackFixMode::STITCH)
    {
        Terrain* terrain = Terrain::create(data, mode);
        if (terrain) {
            terrain->setCameraMask(kTerrainMask);
            scene->addChild(terrain);
        }
        return terrain;
    }

    // A pixel counts as lit when its channels add up to more than 30, which leaves out the dark
    // background. The comparison yields 0 or 1, which is added straight to the total.
    int litPixels() const
    {
        int lit = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Color4B p = pixel(x, y);
                lit += (p.r + p.g + p.b) > 30;
            }
        }
        return lit;
    }

    cube_face_files::DepthWindows depthWindows;
    testsupport::TempDir dir;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

const Height kFlat = [](int, int) -> uint8_t { return 128; };
// Columns rise by one step each and stop at 255, so columns 255 and 256 of a 257 map are equally
// high.
const Height kRamp = [](int x, int) -> uint8_t { return static_cast<uint8_t>(std::min(x, 255)); };

TEST_F(TerrainGL, GridCountsHeightsAndNormalsOfA257Map)
{
    // Both encodings must give the same numbers, which shows that the pixel stride follows the
    // file's format.
    for (bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "RGBA" : "RGB");
        Terrain* terrain = place(description(heightMap("ramp.png", 257, 257, kRamp, withAlpha)));
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(Size(257, 257), terrain->getTerrainSize());
        // 257 x 257 is 66049 vertices, more than a 16-bit index can address across the whole map;
        // indices therefore count within a chunk.
        EXPECT_EQ(66049u, terrain->getVertexCount());
        // 256 cells divided by chunks of 32 give 8 chunks a side, so 7 is the last valid chunk
        // index and anything outside gives null.
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y)
                EXPECT_NE(nullptr, terrain->getChunk(x, y));
        }
        EXPECT_EQ(nullptr, terrain->getChunk(8, 0));
        EXPECT_EQ(nullptr, terrain->getChunk(256, 0));
        EXPECT_EQ(nullptr, terrain->getChunk(0, -1));
        // The default distances are one, two and three chunk sides.
        EXPECT_EQ(32.0f, terrain->getLODDistance()[0]);
        EXPECT_EQ(64.0f, terrain->getLODDistance()[1]);
        EXPECT_EQ(96.0f, terrain->getLODDistance()[2]);
        // Samples step by whole pixels: the other channels are never read.
        EXPECT_FLOAT_EQ(-127.5f, terrain->getImageHeight(0, 0));
        EXPECT_FLOAT_EQ(-126.5f, terrain->getImageHeight(1, 0));
        EXPECT_FLOAT_EQ(127.5f, terrain->getImageHeight(255, 9));
        EXPECT_FLOAT_EQ(127.5f, terrain->getImageHeight(900, 900)); // clamped to the map
        EXPECT_FLOAT_EQ(-127.5f, terrain->getMinHeight());
        EXPECT_FLOAT_EQ(127.5f, terrain->getMaxHeight());
        const std::vector<float> heights = terrain->getHeightData();
        ASSERT_EQ(66049u, heights.size());
        // Heights are stored row by row, so this is column 10 of row 3: 10 - 127.5 = -117.5.
        EXPECT_FLOAT_EQ(-117.5f, heights[3 * 257 + 10]);
        scene->removeChild(terrain);
    }

    Terrain* flat = place(description(heightMap("flat.png", 257, 257, kFlat)));
    ASSERT_NE(flat, nullptr);
    for (const Terrain::TerrainVertex& v : flat->getChunk(3, 5)->getVertices())
        ASSERT_TRUE(same(v.normal, Vec3(0, 1, 0))) << v.normal.x << " " << v.normal.y << " " << v.normal.z;
    // Coordinates outside the map still give a usable normal here, unlike getHeight, which returns
    // zeros outside the grid.
    EXPECT_TRUE(same(flat->getNormal(-5, 1000), Vec3(0, 1, 0)));
}

// The peak resident size of the process so far, in bytes (0 when unknown).
size_t peakResidentBytes()
{
    // Without a /proc file system the stream fails to open, the loop does not run and 0 comes
    // back; callers then skip their memory check.
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value follows the six characters of the label and is in kB; stoull skips the blanks and
    // stops at the unit. A line with 2048 kB gives 2097152 bytes.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(6))) * 1024;
    return 0;
}

// The chunks read the map's vertices instead of keeping copies, and picking
// reads the map: a 4097 map loads and draws within 2.5 GB (it passed 2.5 GB
// in copies and triangle lists).
TEST_F(TerrainGL, A4097MapLoadsAndDrawsWithinItsVertexData)
{
    // Squares of 64 pixels alternate between 120 and 140, so the surface has steps and is not one
    // flat plane.
    const std::string map = heightMap("big.png", 4097, 4097, [](int x, int y) -> uint8_t {
        return static_cast<uint8_t>((x / 64 + y / 64) % 2 ? 140 : 120);
    });
    Terrain* terrain = place(description(map, 32));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getVertexCount(), 4097u * 4097u);
    look(Vec3(0, 400, 1), Vec3(0, 0, 0));
    frame();
    EXPECT_GT(litPixels(), kWidth * kHeight / 4);
    Vec3 hit;
    // A vertical ray has to land at the height that getHeight gives for the same x and z, so two
    // separate queries check each other.
    ASSERT_TRUE(terrain->getIntersectionPoint(Ray(Vec3(10, 500, -20), Vec3(0, -1, 0)), hit));
    EXPECT_NEAR(terrain->getHeight(10, -20), hit.y, 1e-2f);
    const size_t peak = peakResidentBytes();
    if (peak) {
        // The cast comes first because 2500 << 20 is 2621440000, too large for a 32-bit int.
        EXPECT_LT(peak, size_t(2500) << 20) << peak / (1 << 20) << " MB";
    }
    terrain->removeFromParent();
}

// A wavy 4097 map with skirts or stitches, drawn for 200 frames under a
// moving camera that changes the chunks' levels, each case in a process of
// its own (the peak is the process's, the map written in it): under 2.3 GB
// for chunks of 16 and 32 either way.
class Terrain4097GL : public TerrainGL {
protected:
    void drawnUnderAMovingCamera(int chunk, Terrain::CrackFixMode mode)
    {
        // The wave stays between 28 and 228, inside the range of a byte, so the cast does not wrap
        // and cut false cliffs into the map.
        const std::string map = heightMap("wavy.png", 4097, 4097, [](int x, int y) -> uint8_t {
            return static_cast<uint8_t>(128.0 + 100.0 * std::sin(x * 0.02) * std::cos(y * 0.015));
        });
        Terrain* terrain = place(description(map, chunk), mode);
        ASSERT_NE(terrain, nullptr);
        // The eye slides from x -1800 to 1782 in steps of 18, so chunks keep changing level and
        // new index lists are asked for along the way.
        for (int i = 0; i < 200; ++i) {
            const float x = -1800.0f + 18.0f * static_cast<float>(i);
            look(Vec3(x, 350, 1200), Vec3(x + 100, 0, 0));
            frame();
        }
        EXPECT_GT(litPixels(), kWidth * kHeight / 4);
        // The peak never falls, so reading it once at the end covers loading and all 200 frames.
        const size_t peak = peakResidentBytes();
        if (peak) {
            EXPECT_LT(peak, size_t{2300} << 20) << peak / (1 << 20) << " MB";
        }
        terrain->removeFromParent();
    }
};

// Chunks of 16 split the 4096 cells into 256 x 256 = 65536 chunks, four times as many as chunks of
// 32, so the cost of each chunk weighs most here.
TEST_F(Terrain4097GL, ChunksOf16)
{
    drawnUnderAMovingCamera(16, Terrain::CrackFixMode::SKIRT);
}

TEST_F(Terrain4097GL, ChunksOf32)
{
    drawnUnderAMovingCamera(32, Terrain::CrackFixMode::SKIRT);
}

// Stitched lists depend on the neighbours' levels as well as the chunk's own, so a moving camera
// can ask for more different lists than with skirts.
TEST_F(Terrain4097GL, StitchedChunksOf16)
{
    drawnUnderAMovingCamera(16, Terrain::CrackFixMode::STITCH);
}

TEST_F(Terrain4097GL, StitchedChunksOf32)
{
    drawnUnderAMovingCamera(32, Terrain::CrackFixMode::STITCH);
}

TEST_F(TerrainGL, RejectedSizesLogOneLineEach)
{
    const std::string square = heightMap("square.png", 257, 257, kFlat);
    struct Case {
        std::string map;
        int chunk;
        float scale;
    } cases[] = {
        {heightMap("mixed.png", 256, 257, kFlat), 32, 1},   // one side a power of two, the other one more
        {heightMap("odd.png", 100, 100, kFlat), 32, 1},     // neither
        {heightMap("wide.png", 257, 129, kFlat), 32, 1},    // unequal chunk counts
        {square, 12, 1},                                    // chunk side no power of two
        {square, 4, 1},                                     // below 8
        {square, 256, 1},                                   // 65536 vertices and more
        {square, 32, 0},                                    // zero scale
        {square, 32, std::numeric_limits<float>::quiet_NaN()},
        {dir / "missing.png", 32, 1},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one line from including earlier refusals.
        LogLines log;
        Terrain::TerrainData data = description(c.map, c.chunk, 10, c.scale);
        EXPECT_EQ(nullptr, Terrain::create(data, Terrain::CrackFixMode::SKIRT)) << c.map << " " << c.chunk;
        // This must stop the test on failure, because the next check reads the first line without
        // looking whether there is one.
        ASSERT_EQ(1u, log.get().size()) << c.map;
        EXPECT_NE(std::string::npos, log.get()[0].find(c.map)) << log.get()[0];
    }
    // Not this one: 2 x 2 chunks of 128.
    Terrain::TerrainData big = description(square, 128, 10, 1);
    // A chunk of 128 has 129 x 129 = 16641 grid vertices and fits 16-bit indices, while the
    // refused 256 would need 257 x 257 = 66049.
    EXPECT_NE(nullptr, Terrain::create(big, Terrain::CrackFixMode::SKIRT));
}

TEST_F(TerrainGL, PowerOfTwoMapsGetCompleteEdgeChunks)
{
    Terrain* terrain = place(description(heightMap("p2.png", 256, 256, kRamp), 32), Terrain::CrackFixMode::SKIRT);
    ASSERT_NE(terrain, nullptr);
    // 256 pixels span just 255 cells, but 8 chunks of 32 need 257 samples a side, so the last
    // chunk in each direction has to repeat the final row or column.
    const Terrain::Chunk* edge = terrain->getChunk(7, 7);
    ASSERT_NE(edge, nullptr);
    // 33 x 33 = 1089 grid vertices plus four skirts of 33 make 1221.
    EXPECT_EQ(1221u, edge->getVertices().size());
    // The last column repeats the map's last one.
    const auto& v = edge->getVertices();
    EXPECT_EQ(v[31].position.x, v[32].position.x);
    // Chunk 7 starts at column 224, so its vertex 31 is map column 255 and vertex 32 repeats it,
    // with the ramp at its top of 127.5.
    EXPECT_FLOAT_EQ(127.5f, v[32].position.y);
    EXPECT_EQ(v[31 * 33].position.z, v[32 * 33].position.z);
    const int* offsets = terrain->getSkirtOffsets();
    // The skirts follow the grid in the vertex list, 33 vertices apart, so the first starts at
    // 1089.
    EXPECT_EQ(1089, offsets[0]);
    EXPECT_EQ(1122, offsets[1]);
    EXPECT_EQ(1155, offsets[2]);
    EXPECT_EQ(1188, offsets[3]);
}

class TerrainModeGL : public TerrainGL, public ::testing::WithParamInterface<Terrain::CrackFixMode> {};

TEST_P(TerrainModeGL, IndexCountsPerLevelAndSharedBuffers)
{
    const Terrain::CrackFixMode mode = GetParam();
    const bool skirt = mode == Terrain::CrackFixMode::SKIRT;
    Terrain* terrain = place(description(heightMap("flat.png", 257, 257, kFlat)), mode);
    ASSERT_NE(terrain, nullptr);
    // Every chunk at level 0, then every chunk at level 3.
    terrain->setLODDistance(1e6f, 2e6f, 3e6f);
    frame();
    const Terrain::Chunk* chunk = terrain->getChunk(2, 2);
    EXPECT_EQ(0, chunk->getLevel());
    // Level 0 has 32 x 32 cells of six indices, 6144 in all; skirts add 4 sides x 32 cells x 6 =
    // 768 and give 6912.
    EXPECT_EQ(skirt ? 6912 : 6144, chunk->getIndexBuffer().count);
    const uint32_t shared = chunk->getIndexBuffer().buffer;
    // Both chunks are interior and have neighbours of the same level, so even in stitch mode they
    // can use one buffer.
    EXPECT_EQ(shared, terrain->getChunk(5, 1)->getIndexBuffer().buffer);
    if (skirt)
        EXPECT_EQ(1u, terrain->getSkirtIndexCache().size());
    else
        EXPECT_LE(terrain->getStitchedIndexCache().size(), 9u); // corners, edges, interior
    // No distance is below these negative limits, so each chunk falls through to the coarsest
    // level, 3.
    terrain->setLODDistance(-3, -2, -1);
    // Moving the eye by one unit makes the frame work out the levels again.
    look(Vec3(0, 301, 1), Vec3(0, 0, 0));
    frame();
    EXPECT_EQ(3, chunk->getLevel());
    // Level 3 takes every eighth vertex, which leaves 4 x 4 cells: 96 indices, and 96 more for the
    // skirts.
    EXPECT_EQ(skirt ? 96 + 4 * 4 * 6 : 96, chunk->getIndexBuffer().count);
    // With skirts, the cache now has one entry for each level used so far, 0 and 3.
    EXPECT_EQ(skirt ? 2u : terrain->getStitchedIndexCache().size(),
              skirt ? terrain->getSkirtIndexCache().size() : terrain->getStitchedIndexCache().size());
    // Back to level 0: the cached buffer again.
    terrain->setLODDistance(1e6f, 2e6f, 3e6f);
    look(Vec3(0, 300, 1), Vec3(0, 0, 0));
    const size_t cached = skirt ? terrain->getSkirtIndexCache().size() : terrain->getStitchedIndexCache().size();
    frame();
    // The same buffer name and an unchanged cache size show that going back to a level builds
    // nothing new.
    EXPECT_EQ(shared, chunk->getIndexBuffer().buffer);
    EXPECT_EQ(cached, skirt ? terrain->getSkirtIndexCache().size() : terrain->getStitchedIndexCache().size());
}

INSTANTIATE_TEST_SUITE_P(Modes, TerrainModeGL,
                         ::testing::Values(Terrain::CrackFixMode::STITCH, Terrain::CrackFixMode::SKIRT));

TEST_F(TerrainGL, StitchedEdgesFollowCoarserNeighbours)
{
    Terrain* terrain = place(description(heightMap("flat.png", 257, 257, kFlat)));
    ASSERT_NE(terrain, nullptr);
    frame();
    // Chunk (1, 1) at level 1 beside a right neighbour at level 2.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y)
            terrain->getChunk(x, y)->setLevel(1);
    }
    // These two are the right-hand neighbours of chunks (1, 1) and (1, 5), so both chunks get the
    // same pattern of levels around them.
    terrain->getChunk(2, 1)->setLevel(2);
    terrain->getChunk(2, 5)->setLevel(2);
    Terrain::Chunk* chunk = terrain->getChunk(1, 1);
    // The stitched list is chosen from the neighbours' levels, so all the levels have to be set
    // before this call.
    chunk->updateStitchedIndices();
    terrain->getChunk(1, 5)->updateStitchedIndices();
    EXPECT_EQ(chunk->getIndexBuffer().buffer, terrain->getChunk(1, 5)->getIndexBuffer().buffer);
    // Interior 14 x 14 cells, left and back and front edges of 15 or 14
    // cells, the right edge 8 fans of three.
    const std::vector<uint16_t>& indices = chunk->getLevelIndices(1);
    // Level 1 has 16 x 16 cells. On the right, 16 cells become 8 fans of three triangles, 72
    // indices in place of 96, because the coarser neighbour has half as many edge vertices. The
    // sum is 1176 + 96 + 72 + 84 + 84 = 1512, against 1536 without a coarser neighbour.
    const size_t interior = 14 * 14 * 6, left = 16 * 6, right = 8 * 9, front = 14 * 6, back = 14 * 6;
    EXPECT_EQ(interior + left + right + front + back, indices.size());
    // Stitching reuses grid vertices and adds none, so no index reaches 33 x 33 = 1089.
    for (uint16_t index : indices)
        ASSERT_LT(index, 33 * 33);
}

TEST_F(TerrainGL, LevelsAndCullingOnlyWhenTheCameraMoves)
{
    Terrain* terrain = place(description(heightMap("flat.png", 257, 257, kFlat)));
    ASSERT_NE(terrain, nullptr);
    // The eye hangs over the middle of corner chunk (0, 0), while (7, 7) lies far past the last
    // distance of 96, so the two ends get levels 0 and 3.
    look(Vec3(-112, 40, -112), Vec3(-112, 0, -100));
    frame();
    const int updates = terrain->getLodUpdateCount();
    EXPECT_EQ(0, terrain->getChunk(0, 0)->getLevel());
    EXPECT_EQ(3, terrain->getChunk(7, 7)->getLevel());
    // Two frames with a still camera must leave the update count alone.
    frame();
    frame();
    EXPECT_EQ(updates, terrain->getLodUpdateCount());
    // The mirrored view costs exactly one update and swaps the levels of the two corners.
    look(Vec3(112, 40, 112), Vec3(112, 0, 100));
    frame();
    EXPECT_EQ(updates + 1, terrain->getLodUpdateCount());
    EXPECT_EQ(3, terrain->getChunk(0, 0)->getLevel());
    EXPECT_EQ(0, terrain->getChunk(7, 7)->getLevel());

    // Looking away from the terrain: nothing below the root is drawn.
    look(Vec3(0, 50, 0), Vec3(0, 100, 0.01f));
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_FALSE(terrain->getQuadTree()->getNeedDraw());
    EXPECT_EQ(0, count("glDrawElements"));
    look(Vec3(0, 300, 1), Vec3(0, 0, 0));
    testsupport::GLCallCounter::reset();
    frame();
    // One call for each of the 8 x 8 chunks: from this height the whole terrain is in view.
    EXPECT_EQ(64, count("glDrawElements"));
    EXPECT_GE(renderer()->getDrawnBatches(), 64);
    // Without culling, the same upward view that drew nothing before has to submit all 64 chunks.
    terrain->setIsEnableFrustumCull(false);
    look(Vec3(0, 50, 0), Vec3(0, 100, 0.01f));
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(64, count("glDrawElements"));
}

TEST_F(TerrainGL, WireFrameDuringTheDrawOnly)
{
    Terrain* terrain = place(description(heightMap("flat.png", 257, 257, kFlat)));
    ASSERT_NE(terrain, nullptr);
    // Light falling straight down on flat ground lights it evenly, so lit pixels measure coverage
    // and not shading.
    terrain->setLightDir(Vec3(0, -1, 0));
    look(Vec3(0, 20, 1), Vec3(0, 0, 0));
    frame();
    const int filled = litPixels();
    EXPECT_EQ(filled, kWidth * kHeight);
    terrain->setDrawWire(true);
    frame();
    const int wired = litPixels();
    // Lines must show, but cover less than half of what the filled surface did.
    EXPECT_GT(wired, 0);
    EXPECT_LT(wired, filled / 2);
    GLint mode[2] = {0, 0};
    // The polygon mode is global GL state; if lines stayed on after the terrain's draw, whatever
    // is drawn next would come out as wire too. The query may write two values, hence the array.
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(GL_FILL, mode[0]);
}

TEST_F(TerrainGL, AlphaMapBlendsTheDetailMaps)
{
    const std::string map = heightMap("flat.png", 257, 257, kFlat);
    // Without an alpha map only detail 0 is loaded.
    Terrain::TerrainData single(map, "", Terrain::DetailMap(colour("red.png", {255, 0, 0, 255})),
                                Terrain::DetailMap(colour("green.png", {0, 255, 0, 255})),
                                Terrain::DetailMap(colour("blue.png", {0, 0, 255, 255})),
                                Terrain::DetailMap(colour("white.png", {255, 255, 255, 255})), Size(32, 32), 10, 1);
    Terrain* plain = place(single);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(nullptr, plain->getDetailTexture(0));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(nullptr, plain->getDetailTexture(i));
    plain->setLightDir(Vec3(0, -1, 0));
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 255, 0, 0, 3));
    // The first terrain has to go, or it would share the same ground with the blended one.
    scene->removeChild(plain);

    // Green weight only: detail 1.
    Terrain::TerrainData blended = single;
    // Each channel of the alpha map weighs one detail map, so pure green picks detail 1, the green
    // one.
    blended._alphaMapSrc = colour("alpha.png", {0, 255, 0, 255});
    Terrain* terrain = place(blended);
    ASSERT_NE(terrain, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(nullptr, terrain->getDetailTexture(i));
    terrain->setLightDir(Vec3(0, -1, 0));
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 0, 255, 0, 3));

    // A detail slot outside 0..3 is ignored; amounts are clamped.
    terrain->setDetailMap(7, Terrain::DetailMap(colour("x.png", {1, 2, 3, 255})));
    terrain->setMaxDetailMapAmount(9);
    EXPECT_EQ(4, terrain->getDetailCount());
    terrain->setMaxDetailMapAmount(-1);
    EXPECT_EQ(0, terrain->getDetailCount());
}

TEST_F(TerrainGL, HeightQueriesAndTerrainSpace)
{
    Terrain* terrain = place(description(heightMap("ramp.png", 257, 257, kRamp)));
    ASSERT_NE(terrain, nullptr);
    // The 257 wide map is centred on the node, so its first sample lies at -128.5 on both axes and
    // maps to 0.
    const Vec2 corner = terrain->convertToTerrainSpace(Vec2(-128.5f, -128.5f));
    EXPECT_NEAR(0.0f, corner.x, 1e-4f);
    EXPECT_NEAR(0.0f, corner.y, 1e-4f);
    Vec3 normal;
    // u = 10.25 between samples 10 and 11: bilinear.
    EXPECT_NEAR(-117.25f, terrain->getHeight(-128.5f + 10.25f, -100.0f, &normal), 1e-3f);
    Vec3 slope(1, 2, 1);
    slope.normalize();
    EXPECT_TRUE(same(normal, slope));
    terrain->setScaleY(2);
    // The vertical scale multiplies the interpolated height: 2 x -117.25 = -234.5.
    EXPECT_NEAR(-234.5f, terrain->getHeight(Vec2(-128.5f + 10.25f, -100.0f), &normal), 1e-3f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first point has u = 256, the last sample itself. It counts as outside because a cell
    // needs a sample on its far side, so valid positions run from 0 up to but not including 256.
    const Vec2 outside[] = {{-128.5f + 256.0f, 0}, {-200, 0}, {0, 500}, {nan, 0}, {0, nan},
                            {std::numeric_limits<float>::infinity(), 0}};
    for (const Vec2& p : outside) {
        // The normal starts from a wrong value in each round, so a zero afterwards proves that the
        // query wrote it.
        normal = Vec3(9, 9, 9);
        EXPECT_EQ(0.0f, terrain->getHeight(p.x, p.y, &normal)) << p.x << " " << p.y;
        EXPECT_TRUE(same(normal, Vec3()));
    }
}

TEST_F(TerrainGL, RayPickingIsBounded)
{
    // A map height of 0 puts the whole surface at y = 0, so each hit can be worked out by hand.
    Terrain* terrain = place(description(heightMap("flat.png", 257, 257, [](int, int) -> uint8_t { return 0; }), 32, 0));
    ASSERT_NE(terrain, nullptr);
    frame();
    Vec3 hit;
    // The ray falls 50 units, so it moves 50 x 0.3 = 15 in x and 50 x 0.2 = 10 in z.
    ASSERT_TRUE(terrain->getIntersectionPoint(Ray(Vec3(0, 50, 0), Vec3(0.3f, -1, 0.2f)), hit));
    EXPECT_NEAR(15.0f, hit.x, 1e-2f);
    EXPECT_NEAR(0.0f, hit.y, 1e-3f);
    EXPECT_NEAR(10.0f, hit.z, 1e-2f);
    const Vec3 down = terrain->getIntersectionPoint(Ray(Vec3(5, 50, -7), Vec3(0, -1, 0)));
    EXPECT_NEAR(5.0f, down.x, 1e-3f);
    EXPECT_NEAR(-7.0f, down.z, 1e-3f);
    // From outside the grid, aimed into it.
    ASSERT_TRUE(terrain->getIntersectionPoint(Ray(Vec3(-2000, 100, 0), Vec3(1900, -100, 0)), hit));
    // At full length the direction leads from (-2000, 100, 0) to (-100, 0, 0), which is inside the
    // grid.
    EXPECT_NEAR(-100.0f, hit.x, 1e-1f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto begin = std::chrono::steady_clock::now();
    // Near 1e30 a float is too coarse to change when a step of one cell is added, so a march from
    // there could not make progress.
    const Ray misses[] = {
        Ray(Vec3(1e30f, 10, 1e30f), Vec3(-1, -0.001f, -1)), // far away: enters only after ~1e30 passes
        Ray(Vec3(-2000, 100, 0), Vec3(-1, -0.1f, 0)),       // away from the grid
        Ray(Vec3(0, 50, 0), Vec3(0, 1, 0)),                 // straight up
        Ray(Vec3(1e30f, 50, 0), Vec3(0, -1, 0)),            // straight down, far outside the grid
        Ray(Vec3(0, 50, -1e30f), Vec3(0, -1, 0)),
        Ray(Vec3(-3000, 50, 0), Vec3(0, -1, 0)),            // straight down beside it
    };
    for (const Ray& ray : misses)
        EXPECT_FALSE(terrain->getIntersectionPoint(ray, hit));
    // NaN goes first into the direction and then into the origin; comparisons with NaN are false,
    // so a loop that waits for a limit to be passed could run on.
    Ray broken;
    broken._origin = Vec3(0, 50, 0);
    broken._direction = Vec3(nan, nan, nan);
    EXPECT_FALSE(terrain->getIntersectionPoint(broken, hit));
    broken._origin = Vec3(nan, 50, 0);
    broken._direction = Vec3(0, -1, 0);
    EXPECT_FALSE(terrain->getIntersectionPoint(broken, hit));
    // This overload reports a miss as the zero vector, so a caller cannot tell it from a hit at
    // the origin; the other one returns a flag.
    EXPECT_TRUE(same(terrain->getIntersectionPoint(Ray(Vec3(-2000, 100, 0), Vec3(-1, -0.1f, 0))), Vec3()));
    // A walk of the whole ray would not end: the bound is for a hang, so a
    // slow or loaded machine stays well inside it (the misses take about a
    // second under the sanitizers on an idle machine).
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}

TEST_F(TerrainGL, WithoutGeometryNothingIsDrawnOrFound)
{
    // Built without create, this terrain has no height map, so each query has to cope with empty
    // data.
    auto* bare = new Terrain();
    bare->setCameraMask(kTerrainMask);
    scene->addChild(bare);
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(0, count("glDrawElements"));
    {
        LogLines log;
        bare->reload();
    }
    Vec3 normal(1, 1, 1);
    EXPECT_EQ(0.0f, bare->getHeight(0, 0, &normal));
    EXPECT_TRUE(same(normal, Vec3()));
    EXPECT_EQ(0.0f, bare->getImageHeight(3, 3));
    EXPECT_TRUE(same(bare->getNormal(3, 3), Vec3()));
    EXPECT_TRUE(bare->getHeightData().empty());
    EXPECT_FALSE(bare->getIntersectionPoint(Ray(Vec3(0, 10, 0), Vec3(0, -1, 0))).length() > 0);
    EXPECT_TRUE(bare->getAABB().isEmpty());
    // This gives up the reference from new; the scene still holds the node, which adds no draw
    // calls to the counts below.
    bare->release();

    // A rejected new height map leaves no geometry behind.
    Terrain* terrain = place(description(heightMap("flat.png", 257, 257, kFlat)));
    ASSERT_NE(terrain, nullptr);
    frame();
    {
        LogLines log;
        // resetHeightMap drops the old geometry even when it refuses the new map, unlike
        // initHeightMap further down.
        EXPECT_FALSE(terrain->resetHeightMap(dir / "missing.png"));
        EXPECT_EQ(1u, log.get().size());
    }
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(0, count("glDrawElements"));
    EXPECT_EQ(nullptr, terrain->getChunk(0, 0));
    EXPECT_EQ(0.0f, terrain->getHeight(0, 0));
    // A reload without geometry has to be harmless, and the terrain must still accept a new map
    // after it.
    terrain->reload();
    EXPECT_TRUE(terrain->resetHeightMap(heightMap("again.png", 129, 129, kFlat)));
    testsupport::GLCallCounter::reset();
    frame();
    // 128 cells in chunks of 32 give 4 x 4 = 16 chunks.
    EXPECT_EQ(16, count("glDrawElements"));
    // A reload gives the chunks new index buffers, then deletes the old names.
    const GLuint old = terrain->getChunk(0, 0)->getIndexBuffer().buffer;
    ASSERT_TRUE(glIsBuffer(old));
    terrain->reload();
    const GLuint renewed = terrain->getChunk(0, 0)->getIndexBuffer().buffer;
    // A different name requires the new buffer to exist before the old one is deleted, since GL
    // may hand out a freed name again.
    EXPECT_NE(old, renewed);
    EXPECT_FALSE(glIsBuffer(old));
    EXPECT_TRUE(glIsBuffer(renewed));
    EXPECT_FALSE(terrain->getStitchedIndexCache().empty());
    frame();
    // The counter was not reset after the earlier frame, so this is 16 + 16.
    EXPECT_EQ(32, count("glDrawElements"));

    // initHeightMap on a terrain with geometry: an accepted map replaces it
    // (the old chunks freed), a refused one leaves it as it was.
    EXPECT_TRUE(terrain->initHeightMap(heightMap("third.png", 65, 65, kFlat)));
    testsupport::GLCallCounter::reset();
    frame();
    // 64 cells in chunks of 32 leave 2 x 2 chunks.
    EXPECT_EQ(4, count("glDrawElements"));
    {
        LogLines log;
        EXPECT_FALSE(terrain->initHeightMap(dir / "missing.png"));
    }
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(4, count("glDrawElements"));
    EXPECT_NE(nullptr, terrain->getChunk(1, 1));
}

// A map of 2^n + 1 pixels and one chunk is one node of the quad tree: the
// chunk is drawn once a frame and its triangles moved once, so a ray still
// finds a terrain moved before its map was reset. The 128 x 128 chunk's
// level-0 list holds more than 65,535 indices, all drawn.
TEST_F(TerrainGL, OneChunkMapsAreOneNodeDrawnOnce)
{
    for (const int chunk : {32, 64, 128}) {
        const std::string map = heightMap("one" + std::to_string(chunk) + ".png", chunk + 1, chunk + 1, kFlat);
        Terrain* terrain = place(description(map, chunk), Terrain::CrackFixMode::SKIRT);
        ASSERT_NE(terrain, nullptr) << chunk;
        terrain->setPosition3D(Vec3(10, 0, 0));
        look(Vec3(10, 20, 1), Vec3(10, 0, 0));
        frame();
        // The map is reset after the move, so the new chunk has to pick up the node's position for
        // the ray below to hit it.
        ASSERT_TRUE(terrain->resetHeightMap(map)) << chunk;
        EXPECT_TRUE(terrain->getQuadTree()->isTerminal()) << chunk;
        testsupport::GLCallCounter::reset();
        frame();
        EXPECT_EQ(1, count("glDrawElements")) << chunk;
        const uint32_t quads = static_cast<uint32_t>(chunk * chunk);
        // For a chunk of 128 this is 98304 + 3072 = 101376 indices, so the count needs more than
        // 16 bits although each index fits in them.
        EXPECT_EQ(quads * 6 + 4u * chunk * 6, terrain->getChunk(0, 0)->getIndexBuffer().count) << chunk;
        Vec3 hit;
        EXPECT_TRUE(terrain->getIntersectionPoint(Ray(Vec3(10, 100, 0), Vec3(0, -1, 0)), hit)) << chunk;
        // Removing the terrain keeps the next round's count at one draw.
        terrain->removeFromParent();
    }
}

} // namespace
