/*
 * Checks what the quad, box, sphere and model particle renders produce from particles whose fields
 * are set by hand. Some cases call the array builders directly and compare positions, texture
 * coordinates and indices; others run whole frames and look at pixels, draw calls, buffer
 * capacities or sprites. The usual order is to create a render, give it to a system, put particles
 * in the pool and only then build or draw, since the output follows the pool at that moment. Cases
 * that make one system per loop pass take it out of the scene at the end of the pass, so the next
 * pass has the scene to itself.
 */
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/scene3d/nodes/Sprite3D.h"

#include "PURenderGLSupport.h"
#include "engine/scene3d/nodes/ModelFixture.h"
#include "support/LogCapture.h"
#include "support/VAOSwitch.h"

#include <limits>

namespace {

using namespace pu_render_test;
using testsupport::GLCallCounter::count;
using veved2d::PUParticle3DBoxRender;
using veved2d::PUParticle3DModelRender;
using veved2d::PUParticle3DQuadRender;
using veved2d::PUSphereRender;

// Camera axes right x, up y, back z.
const Mat4 kCamera = Mat4::IDENTITY;

TEST_F(PURenderGL, QuadOriginsPlaceTheParticleOnTheNamedPoint)
{
    // The centre moves away from the named point. For TOP_LEFT the 2 x 4 quad at (10, 20) has its
    // centre at (10 + 1, 20 - 2) = (11, 18), so it spans x 10 to 12 and y 16 to 20, and its top
    // left corner is the particle.
    struct Case {
        PUParticle3DQuadRender::Origin origin;
        float x, y; // offset of the quad centre from the particle, in half sizes
    } cases[] = {
        {PUParticle3DQuadRender::TOP_LEFT, 1, -1},     {PUParticle3DQuadRender::TOP_CENTER, 0, -1},
        {PUParticle3DQuadRender::TOP_RIGHT, -1, -1},   {PUParticle3DQuadRender::CENTER_LEFT, 1, 0},
        {PUParticle3DQuadRender::CENTER, 0, 0},        {PUParticle3DQuadRender::CENTER_RIGHT, -1, 0},
        {PUParticle3DQuadRender::BOTTOM_LEFT, 1, 1},   {PUParticle3DQuadRender::BOTTOM_CENTER, 0, 1},
        {PUParticle3DQuadRender::BOTTOM_RIGHT, -1, 1},
    };
    for (const Case& c : cases) {
        auto* render = PUParticle3DQuadRender::create();
        auto* s = system(render);
        particle(s, Vec3(10, 20, 30), 2, 4);
        render->setOrigin(c.origin);
        ASSERT_EQ(render->buildArrays(s, kCamera, 100), 1u);
        const auto& v = render->getVertices();
        ASSERT_EQ(v.size(), 4u);
        const Vec3 centre(10 + c.x * 1, 20 + c.y * 2, 30);
        // Vertex order is bottom left, bottom right, top left, top right. Other cases rely on it
        // when they read vertices 0 and 3 as opposite corners. With this order both index triples
        // run counterclockwise as seen from the camera.
        EXPECT_TRUE(near3(v[0].position, centre + Vec3(-1, -2, 0))) << c.origin;
        EXPECT_TRUE(near3(v[1].position, centre + Vec3(1, -2, 0))) << c.origin;
        EXPECT_TRUE(near3(v[2].position, centre + Vec3(-1, 2, 0))) << c.origin;
        EXPECT_TRUE(near3(v[3].position, centre + Vec3(1, 2, 0))) << c.origin;
        EXPECT_EQ(render->getIndices(), (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
        s->removeFromParent();
    }
}

TEST_F(PURenderGL, QuadTypesTakeTheirAxes)
{
    // Common direction x, common up z, particle direction y, camera axes
    // x, y, z.
    struct Case {
        // The expected right is a cross product in each row: up x camera back for the point and
        // oriented types, up x direction for the perpendicular ones. ORIENTED_COMMON has up = x,
        // and x cross z gives (0, -1, 0); PERPENDICULAR_SELF has up = z, and z cross y gives (-1,
        // 0, 0).
        PUParticle3DQuadRender::Type type;
        Vec3 right, up;
    } cases[] = {
        {PUParticle3DQuadRender::POINT, Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {PUParticle3DQuadRender::ORIENTED_COMMON, Vec3(0, -1, 0), Vec3(1, 0, 0)},
        {PUParticle3DQuadRender::ORIENTED_SELF, Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {PUParticle3DQuadRender::PERPENDICULAR_COMMON, Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {PUParticle3DQuadRender::PERPENDICULAR_SELF, Vec3(-1, 0, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        auto* render = PUParticle3DQuadRender::create();
        auto* s = system(render);
        auto* p = particle(s, Vec3(0, 0, 0), 2, 2);
        // This direction and the common one below are deliberately not unit length here: the edges
        // are normalised before the comparison, so the case checks orientation and not size.
        p->direction = Vec3(0, 3, 0);
        render->setType(c.type);
        render->setCommonDirection(Vec3(2, 0, 0));
        render->setCommonUp(Vec3(0, 0, 1));
        ASSERT_EQ(render->buildArrays(s, kCamera, 100), 1u);
        const auto& v = render->getVertices();
        // Vertex 0 is the corner shared by both edges: to vertex 1 runs the width, to vertex 2 the
        // height.
        Vec3 right = v[1].position - v[0].position, up = v[2].position - v[0].position;
        right.normalize();
        up.normalize();
        EXPECT_TRUE(near3(right, c.right)) << c.type;
        EXPECT_TRUE(near3(up, c.up)) << c.type;
        s->removeFromParent();
    }
}

TEST_F(PURenderGL, QuadAtlasCellsFromTheTopRow)
{
    auto* render = PUParticle3DQuadRender::create();
    auto* s = system(render);
    auto* p = particle(s, Vec3());
    // With a single cell the particle's own rectangle is used, lb_uv at vertex 0 and rt_uv at
    // vertex 3. Once there are several cells the grid decides instead, and these two values no
    // longer show in the output.
    p->lb_uv = Vec2(0.1f, 0.2f);
    p->rt_uv = Vec2(0.3f, 0.4f);
    render->buildArrays(s, kCamera, 100);
    EXPECT_TRUE(near2(render->getVertices()[0].uv, Vec2(0.1f, 0.2f))) << "1 x 1 keeps the particle's own";
    EXPECT_TRUE(near2(render->getVertices()[3].uv, Vec2(0.3f, 0.4f)));

    // The count is rows times columns, so accepting a zero would leave no cell to choose from and
    // nothing to take the modulo by. The count therefore stays at 1.
    render->setTextureCoordsRows(0); // ignored
    render->setTextureCoordsColumns(0);
    EXPECT_EQ(render->getNumTextureCoords(), 1u);
    render->setTextureCoordsRows(2);
    render->setTextureCoordsColumns(2);
    // Cells are numbered along the rows from the top left, while v grows upwards. In the 2 x 2
    // grid cell 0 has v from 0.5 to 1, cell 3 is column 1 of the lower row, and index 7 becomes 7
    // % 4 = 3.
    struct Cell {
        uint16_t index;
        Vec2 lb, rt;
    } cells[] = {{0, Vec2(0, 0.5f), Vec2(0.5f, 1)},
                 {3, Vec2(0.5f, 0), Vec2(1, 0.5f)},
                 {7, Vec2(0.5f, 0), Vec2(1, 0.5f)}}; // past the cells: modulo
    for (const Cell& cell : cells) {
        p->textureCoordsCurrent = cell.index;
        render->buildArrays(s, kCamera, 100);
        EXPECT_TRUE(near2(render->getVertices()[0].uv, cell.lb)) << cell.index;
        EXPECT_TRUE(near2(render->getVertices()[3].uv, cell.rt)) << cell.index;
    }
}

TEST_F(PURenderGL, QuadRotationTurnsVerticesOrTextureCoordinates)
{
    auto* render = PUParticle3DQuadRender::create();
    auto* s = system(render);
    auto* p = particle(s, Vec3(), 2, 2);
    p->zRotation = float(M_PI / 2);

    render->setRotateType(PUParticle3DQuadRender::VERTEX);
    render->buildArrays(s, kCamera, 100);
    // Corner (-1, -1) turned by -90° about z lands on (-1, 1); the
    // coordinates stay.
    EXPECT_TRUE(near3(render->getVertices()[0].position, Vec3(-1, 1, 0)));
    EXPECT_TRUE(near2(render->getVertices()[0].uv, Vec2(0, 0)));

    // A new rotation type shows up only in the next build. The corner is back at (-1, -1)
    // afterwards, so turned positions from the previous build do not carry over into this one.
    render->setRotateType(PUParticle3DQuadRender::TEXTURE_COORDS);
    render->buildArrays(s, kCamera, 100);
    EXPECT_TRUE(near3(render->getVertices()[0].position, Vec3(-1, -1, 0)));
    // (0, 0) turned by -90° about (0.5, 0.5) gives (0, 1).
    EXPECT_TRUE(near2(render->getVertices()[0].uv, Vec2(0, 1)));
}

TEST_F(PURenderGL, QuadCullingByTypeResetAndCloneSharing)
{
    auto* render = PUParticle3DQuadRender::create();
    EXPECT_TRUE(render->getOwnStateBlock()->getCullFace());
    // Culling follows the type: the perpendicular types are to be seen from both sides and switch
    // it off, and going back to POINT switches it on again.
    render->setType(PUParticle3DQuadRender::PERPENDICULAR_COMMON);
    EXPECT_FALSE(render->getOwnStateBlock()->getCullFace());
    render->setType(PUParticle3DQuadRender::POINT);
    EXPECT_TRUE(render->getOwnStateBlock()->getCullFace());
    render->setType(PUParticle3DQuadRender::PERPENDICULAR_SELF);
    EXPECT_FALSE(render->getOwnStateBlock()->getCullFace());
    // Resetting turns culling back on but leaves the type alone, which is why the clone below
    // still reports PERPENDICULAR_SELF.
    render->reset();
    EXPECT_TRUE(render->getOwnStateBlock()->getCullFace());

    render->setOrigin(PUParticle3DQuadRender::BOTTOM_RIGHT);
    render->setRotateType(PUParticle3DQuadRender::VERTEX);
    render->setCommonDirection(Vec3(1, 2, 3));
    render->setCommonUp(Vec3(4, 5, 6));
    render->setTextureCoordsRows(3);
    render->setTextureCoordsColumns(5);
    render->setRenderType("Billboard");
    auto* copy = static_cast<PUParticle3DQuadRender*>(render->clone());
    // The clone answers with the same state block as its source, yet keeps a block of its own as
    // well. In that one culling is off although the source's own block has it on after the reset,
    // so it comes from the copied type and not from the source's block.
    EXPECT_EQ(copy->getStateBlock(), render->getStateBlock());
    EXPECT_EQ(copy->getType(), PUParticle3DQuadRender::PERPENDICULAR_SELF);
    EXPECT_FALSE(copy->getOwnStateBlock()->getCullFace());
    EXPECT_EQ(copy->getOrigin(), PUParticle3DQuadRender::BOTTOM_RIGHT);
    EXPECT_EQ(copy->getRotateType(), PUParticle3DQuadRender::VERTEX);
    EXPECT_TRUE(near3(copy->getCommonDirection(), Vec3(1, 2, 3)));
    EXPECT_TRUE(near3(copy->getCommonUp(), Vec3(4, 5, 6)));
    // 3 rows times 5 columns.
    EXPECT_EQ(copy->getNumTextureCoords(), 15u);
    EXPECT_EQ(copy->getRenderType(), "Billboard");
}

TEST_F(PURenderGL, NoLiveParticlesMakeNoBufferAndNoDraw)
{
    for (bool vao : {true, false}) {
        testsupport::VAOSwitch vaoSwitch(vao);
        auto* render = PUParticle3DQuadRender::create();
        auto* s = system(render);
        frame();
        // The counter is cleared after the first frame, so only the draw calls of the second one
        // are counted.
        testsupport::GLCallCounter::reset();
        frame();
        EXPECT_EQ(count("glDrawElements"), 0);
        // Buffers are made when there is something to draw. An empty pool must not create even one
        // of them, with or without vertex array objects.
        EXPECT_FALSE(render->getMesh().hasAnyBuffer());
        s->removeFromParent();
    }
}

TEST_F(PURenderGL, OneColourBillboardCoversItsRectangle)
{
    for (bool vao : {true, false}) {
        testsupport::VAOSwitch vaoSwitch(vao);
        auto* render = PUParticle3DQuadRender::create();
        auto* s = system(render);
        auto* p = particle(s, Vec3(0, 0, 0), 20, 20);
        p->color = Vec4(1, 0, 0, 1);
        frame();
        // 120 pixels show 2 × 100 × tan 30° units: the quad spans about 20.8
        // pixels around the centre (80, 60).
        EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0)) << "vao " << vao;
        // Half the quad is about 10.4 pixels, so a distance of 8 lies inside and 13 lies outside,
        // with a margin of more than two pixels on either side for rasterisation.
        EXPECT_TRUE(near(pixel(80 + 8, 60 + 8), 255, 0, 0)) << "vao " << vao;
        EXPECT_TRUE(near(pixel(80 - 8, 60 - 8), 255, 0, 0)) << "vao " << vao;
        EXPECT_TRUE(near(pixel(80 + 13, 60), 0, 0, 0)) << "vao " << vao;
        EXPECT_TRUE(near(pixel(80, 60 - 13), 0, 0, 0)) << "vao " << vao;
        // The frame without the system runs while this pass's VAO setting is still in force, since
        // vaoSwitch lives until the end of the loop body.
        s->removeFromParent();
        frame();
    }
}

TEST_F(PURenderGL, BoxTablesAndTextureCoordinatesAtZeroRotation)
{
    auto* render = PUParticle3DBoxRender::create();
    auto* s = system(render, 2);
    particle(s, Vec3(1, 2, 3), 2, 4);
    // A box takes 8 vertices and 36 indices, two triangles for each of six faces, so two boxes
    // need 72 indices. The second box repeats the pattern with 8 added, which is why index 36 is 0
    // + 8.
    render->buildIndices(2);
    ASSERT_EQ(render->getIndices().size(), 72u);
    const std::vector<uint32_t> first(render->getIndices().begin(), render->getIndices().begin() + 36);
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
                                            5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1}));
    EXPECT_EQ(render->getIndices()[36], 8u);
    // The last argument is an upper limit: there is room for 10 boxes, but the pool holds one, and
    // the number written is returned.
    ASSERT_EQ(render->buildVertices(s, Vec3(0, 0, 1), 10), 1u);
    const auto& v = render->getVertices();
    // The faces share the 8 corners, so a corner has one texture coordinate for all the faces that
    // meet in it.
    const Vec2 uv[8] = {Vec2(0, 0.75f), Vec2(0, 0.25f), Vec2(0.5f, 0.25f), Vec2(0.5f, 0.75f),
                        Vec2(0, 0),     Vec2(0, 1),     Vec2(0.5f, 1),     Vec2(0.5f, 0)};
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(near2(v[j].uv, uv[j])) << j;
    // Depth equals width in the fixture, so the box is 2 x 4 x 2 around (1, 2, 3): x 0 to 2, y 0
    // to 4, z 2 to 4. Vertex 0 is the left, bottom, front corner and vertex 7 the one diagonally
    // opposite.
    EXPECT_TRUE(near3(v[0].position, Vec3(0, 0, 4)));
    EXPECT_TRUE(near3(v[7].position, Vec3(2, 4, 2)));
}

TEST_F(PURenderGL, SphereTemplateOfOneParticle)
{
    auto* render = PUSphereRender::create();
    render->buildTemplate(1);
    EXPECT_EQ(render->getVertexTemplate().size(), 289u);
    EXPECT_EQ(render->getIndices().size(), 1632u);
    EXPECT_EQ(render->verticesPerSphere(), 289u);
    EXPECT_EQ(render->indicesPerSphere(), 1632u);
    const auto& t = render->getVertexTemplate();
    // The template is a unit sphere that starts at the north pole and ends at the south pole. The
    // quota case below uses this to find a pole in the full vertex array.
    EXPECT_TRUE(near3(t[0].position, Vec3(0, 1, 0)));
    EXPECT_TRUE(near3(t[288].position, Vec3(0, -1, 0)));
    EXPECT_TRUE(near2(t[0].uv, Vec2(0, 1)));
    EXPECT_EQ(std::vector<uint32_t>(render->getIndices().begin(), render->getIndices().begin() + 6),
              (std::vector<uint32_t>{17, 0, 16, 17, 1, 0}));
}

TEST_F(PURenderGL, SpheresOfTheDefaultQuotaAllDraw)
{
    // 500 spheres need 500 x 289 = 144,500 vertices, more than a 16-bit index can address, so the
    // mesh has to switch to wide indices.
    auto* render = PUSphereRender::create();
    auto* s = system(render, 500);
    // Integer division lays the spheres out in rows of 20. Number 499 is in column 499 % 20 = 19
    // and row 499 / 20 = 24, which gives x = 9 and y = 12.
    for (int i = 0; i < 500; ++i)
        particle(s, Vec3(float(i % 20) - 10, float(i / 20) - 12, 0), 1, 1);
    frame();
    ASSERT_TRUE(render->getMesh().hasBuffers());
    EXPECT_TRUE(render->getMesh().wideIndices());
    EXPECT_EQ(render->getMesh().indexCapacity(), 500u * 1632);
    const auto& v = render->getVertices();
    ASSERT_EQ(v.size(), 500u * 289);
    // The last particle's north pole: (9, 12) + r (0.5) up.
    EXPECT_TRUE(near3(v[499 * 289].position, Vec3(9, 12.5f, 0)));
    uint32_t highest = 0;
    for (uint32_t index : render->getIndices())
        highest = std::max(highest, index);
    // The highest index has to be exactly the last vertex, 144,499. Indices cut to 16 bits could
    // not exceed 65,535.
    EXPECT_EQ(highest, 500u * 289 - 1);
}

TEST_F(PURenderGL, GrownQuotaIsClampedToTheBuffers)
{
    auto* box = PUParticle3DBoxRender::create();
    auto* s = system(box, 1);
    particle(s, Vec3());
    frame();
    // The first frame creates the buffers with the one particle in the pool, hence 8 vertices.
    ASSERT_EQ(box->getMesh().vertexCapacity(), 8u);
    s->setParticleQuota(3);
    particle(s, Vec3(5, 0, 0));
    particle(s, Vec3(-5, 0, 0));
    frame();
    // Neither the larger quota nor the two new particles make existing buffers grow, so the number
    // of boxes written has to be limited to what fits.
    EXPECT_EQ(box->getMesh().vertexCapacity(), 8u);
    // Three particles are live, but the limit of 1 stops the builder after the first box.
    EXPECT_EQ(box->buildVertices(s, Vec3(0, 0, 1), 1), 1u);

    // Buffers are sized from the pool (three records here), not the quota.
    auto* quad = PUParticle3DQuadRender::create();
    // A new render has no buffers yet, so its first frame sizes them afresh: 3 records x 4
    // vertices = 12, although the quota is down to 1.
    s->setRender(quad);
    s->setParticleQuota(1);
    frame();
    EXPECT_EQ(quad->getMesh().vertexCapacity(), 12u);
    EXPECT_EQ(quad->getVertices().size(), 12u);
}

// A quota of 2^32 - 1 (or 1e7) once asked every render for buffers of that
// many particles; they hold what the pool holds.
TEST_F(PURenderGL, HugeQuotasGetBuffersOfThePool)
{
    for (int kind = 0; kind < 3; ++kind) {
        veved2d::PURender* render = nullptr;
        // Points into the render, so it is read before the system, and the render with it, leaves
        // the scene.
        const veved2d::Particle3DMesh* mesh = nullptr;
        size_t perParticle = 0;
        if (kind == 0) {
            auto* quad = PUParticle3DQuadRender::create();
            render = quad;
            mesh = &quad->getMesh();
            perParticle = 4;
        } else if (kind == 1) {
            auto* box = PUParticle3DBoxRender::create();
            render = box;
            mesh = &box->getMesh();
            perParticle = 8;
        } else {
            auto* sphere = PUSphereRender::create();
            render = sphere;
            mesh = &sphere->getMesh();
            perParticle = sphere->verticesPerSphere();
        }
        // The maximum quota times 4 vertices no longer fits in 32 bits, while 10,000,000 boxes of
        // 36 indices still do, so both the wrapping and the merely huge request are covered.
        auto* s = system(render, kind == 1 ? 10000000u : std::numeric_limits<unsigned int>::max());
        particle(s, Vec3());
        const std::string log = testsupport::logOf([&] { frame(); });
        EXPECT_EQ(log, "") << kind;
        // One particle in the pool means room for exactly one: 4, 8 or 289 vertices.
        EXPECT_EQ(mesh->vertexCapacity(), perParticle) << kind;
        s->removeFromParent();
    }
}

// Adds nothing to the fixture; the separate name groups the model cases in a suite of their own.
class PUModelRenderGL : public PURenderGL {};

// One sprite per live particle, made as they come: a quota of 4e9 makes
// no more (its first draw used to make a sprite per quota slot).
TEST_F(PUModelRenderGL, OneSpritePerLiveParticleWithClampedColours)
{
    modeltest::QuadOptions options;
    // Half an extent of 1 makes the flat quad 2 x 2 x 0, the model size expected below.
    options.half = 1.0f;
    write("m.c3b", modeltest::quadModel(options));
    auto* render = PUParticle3DModelRender::create("m.c3b");
    auto* s = system(render, 4000000000u);
    // Replaces the mask set by system(). The sprites have to take over the whole mask, 4 | 2 = 6,
    // and not just the camera's bit.
    s->setCameraMask(4 | kCameraMask);
    auto* a = particle(s, Vec3());
    // Converting a float that is out of range or NaN to an integer is undefined in C++, so
    // channels are clamped first: 1e10 gives 255, -1 gives 0 and NaN gives 0.
    a->color = Vec4(1e10f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f);
    auto* b = particle(s, Vec3(3, 0, 0));
    b->color = Vec4(0.999f, 0.5f, 0.0f, 1.0f);
    frame();
    ASSERT_EQ(render->getSprites().size(), 2u);
    EXPECT_TRUE(near3(render->getModelSize(), Vec3(2, 2, 0)));
    veved2d::Sprite3D* first = render->getSprites()[0];
    EXPECT_EQ(first->getColor(), veved2d::Color3B(255, 0, 0));
    EXPECT_EQ(first->getOpacity(), 127);
    // Fractions are cut off, not rounded: 0.999 x 255 = 254.7 gives 254 and 0.5 x 255 = 127.5
    // gives 127.
    EXPECT_EQ(render->getSprites()[1]->getColor(), veved2d::Color3B(254, 127, 0));
    EXPECT_EQ(first->getCameraMask(), 4 | kCameraMask);
    EXPECT_TRUE(render->isVisible());
    particle(s, Vec3(-3, 0, 0));
    frame();
    EXPECT_EQ(render->getSprites().size(), 3u);
}

TEST_F(PUModelRenderGL, MissingModelHidesTheRender)
{
    auto* render = PUParticle3DModelRender::create("missing.c3b");
    auto* s = system(render, 3);
    particle(s, Vec3());
    // The captured log is dropped, so the case does not depend on the wording of any message; only
    // the missing sprites and the visibility count.
    testsupport::logOf([&] { frame(); });
    EXPECT_TRUE(render->getSprites().empty());
    EXPECT_FALSE(render->isVisible());
}

} // namespace
