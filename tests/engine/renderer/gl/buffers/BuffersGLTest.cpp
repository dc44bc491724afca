/*
 * Checks GPU buffers and what is built on them: vertex data that maps streams to buffers,
 * attribute bindings made for a mesh and a program state, and primitives drawn through the
 * renderer. The tests compare reference counts, buffer contents, attribute state queried from GL,
 * counted GL calls and pixels. A stream's semantic number is also the GL attribute slot it ends up
 * in. Objects from create are autoreleased, so those needed across a frame are handed to the
 * fixture's keeper.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/Primitive.h"
#include "engine/renderer/commands/PrimitiveCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/renderer/buffers/VertexData.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include "engine/renderer/gl/ClipSpaceMesh.h"
#include "support/GLTestFixture.h"
#include "support/VAOSwitch.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::IndexBuffer;
using veved2d::VertexBuffer;
using veved2d::VertexData;
using veved2d::VertexStreamAttribute;

class BuffersGL : public testsupport::GLTestFixture {
protected:
    // The keeper has to let go of its objects before the director goes, so the base TearDown comes
    // last.
    void TearDown() override
    {
        keeper.releaseAll();
        GLTestFixture::TearDown();
    }

    template <class T>
    T* keep(T* object)
    {
        return keeper.keep(object);
    }

    // Reads 32-bit words straight from GL. The -7 filling makes a failed read visible, since the
    // tests never write that value.
    static std::vector<int32_t> contents(uint32_t target, uint32_t buffer, int words)
    {
        std::vector<int32_t> out(static_cast<size_t>(words), -7);
        glBindBuffer(target, buffer);
        glGetBufferSubData(target, 0, words * 4, out.data());
        glBindBuffer(target, 0);
        return out;
    }

    clipspace::Keeper keeper;
};

TEST_F(BuffersGL, SizesFollowTheTypeAndBadSizesAreRefused)
{
    VertexBuffer* vb = VertexBuffer::create(12, 100);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->getSizePerVertex(), 12);
    EXPECT_EQ(vb->getVertexNumber(), 100);
    EXPECT_EQ(vb->getSize(), 1200);
    EXPECT_TRUE(glIsBuffer(vb->getVBO()));

    IndexBuffer* wide = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 6);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getSizePerIndex(), 4);
    EXPECT_EQ(wide->getSize(), 24);
    IndexBuffer* narrow = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    EXPECT_EQ(narrow->getSize(), 12);

    struct Sizes {
        int perVertex, count;
    };
    // Besides zero and negative values, the last two pairs are positive but overflow: 65536 *
    // 65536 is 2^32, which wraps to 0 in 32 bits, and 4 * 0x20000000 is 2^31, one more than an int
    // can hold.
    for (const Sizes& s : {Sizes{0, 10}, Sizes{10, 0}, Sizes{-4, 10}, Sizes{10, -1}, Sizes{65536, 65536},
                           Sizes{4, 0x20000000}})
        EXPECT_EQ(VertexBuffer::create(s.perVertex, s.count), nullptr) << s.perVertex << " x " << s.count;
    for (int n : {0, -1, 0x40000000})
        EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, n), nullptr) << n;
}

TEST_F(BuffersGL, UpdatesAreCutAtTheEndAndRefusedOutsideIt)
{
    // At 4 bytes a vertex, each vertex is one int32_t, so contents() can be compared word by word.
    VertexBuffer* vb = keep(VertexBuffer::create(4, 100));
    const std::vector<int32_t> zeros(100, 0);
    // Filled first, so that words the later updates must leave alone have a known value.
    ASSERT_TRUE(vb->updateVertices(zeros.data(), 100, 0));
    const int32_t values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    EXPECT_TRUE(vb->updateVertices(values, 10, 95)) << "10 vertices at 95 of 100 write 5";
    EXPECT_TRUE(vb->updateVertices(values, 2, -3)) << "a negative start counts as 0";
    std::vector<int32_t> expected(100, 0);
    // The update at -3 puts 1 and 2 at vertices 0 and 1; the one at 95 puts 1 to 5 at 95 to 99,
    // and its 6 to 10 are cut off.
    expected[0] = 1;
    expected[1] = 2;
    for (int i = 0; i < 5; ++i)
        expected[static_cast<size_t>(95 + i)] = values[i];
    EXPECT_EQ(contents(GL_ARRAY_BUFFER, vb->getVBO(), 100), expected);

    testsupport::GLCallCounter::reset();
    struct Refused {
        const void* data;
        int count, start;
    };
    // No data, a count of zero or less, or a start at or past the end: 99 is the last vertex, so
    // 100 is the first start refused.
    for (const Refused& r : {Refused{nullptr, 5, 0}, Refused{values, 0, 0}, Refused{values, -2, 0},
                             Refused{values, 5, 100}, Refused{values, 5, 150}})
        EXPECT_FALSE(vb->updateVertices(r.data, r.count, r.start)) << r.count << " at " << r.start;
    EXPECT_EQ(count("glBufferSubData"), 0) << "refused updates write nothing";

    IndexBuffer* ib = keep(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 6));
    ASSERT_TRUE(ib->updateIndices(zeros.data(), 6, 0));
    // Four indices at 4 of 6 leave room for two, so only 1 and 2 are written.
    EXPECT_TRUE(ib->updateIndices(values, 4, 4));
    EXPECT_FALSE(ib->updateIndices(values, 1, 6));
    EXPECT_EQ(contents(GL_ELEMENT_ARRAY_BUFFER, ib->getVBO(), 6), (std::vector<int32_t>{0, 0, 0, 0, 1, 2}));
}

TEST_F(BuffersGL, ReplacingAStreamReleasesTheOldBufferOnce)
{
    VertexBuffer* a = keep(VertexBuffer::create(28, 4));
    VertexBuffer* b = keep(VertexBuffer::create(28, 4));
    VertexData* data = keep(VertexData::create());
    // Taken as a baseline, because the reference from create is still pending in the pool beside
    // the keeper's own.
    const unsigned int aRefs = a->getReferenceCount();
    const unsigned int bRefs = b->getReferenceCount();

    EXPECT_FALSE(data->setStream(nullptr, VertexStreamAttribute(0, 0, GL_FLOAT, 3)));
    ASSERT_TRUE(data->setStream(a, VertexStreamAttribute(0, 0, GL_FLOAT, 3)));
    EXPECT_EQ(a->getReferenceCount(), aRefs + 1);
    // Semantic 0 is already set, so this replaces its stream: a loses the reference that the
    // vertex data held and b gains one.
    ASSERT_TRUE(data->setStream(b, VertexStreamAttribute(12, 0, GL_FLOAT, 4)));
    EXPECT_EQ(a->getReferenceCount(), aRefs);
    EXPECT_EQ(b->getReferenceCount(), bRefs + 1);
    EXPECT_EQ(data->getVertexStreamCount(), 1u);
    EXPECT_EQ(data->getStreamBuffer(0), b);
    ASSERT_NE(data->getStreamAttribute(0), nullptr);
    EXPECT_EQ(data->getStreamAttribute(0)->_offset, 12);
    EXPECT_EQ(data->getStreamAttribute(3), nullptr);

    data->setStream(b, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    EXPECT_EQ(b->getReferenceCount(), bRefs + 1) << "the same buffer again keeps one reference";
    data->removeStream(5);
    data->removeStream(0);
    EXPECT_EQ(b->getReferenceCount(), bRefs);
    EXPECT_EQ(data->getVertexStreamCount(), 0u);

    // Not kept: the frame's autorelease pool destroys it.
    VertexData* second = VertexData::create();
    second->setStream(a, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    second->setStream(b, VertexStreamAttribute(0, 1, GL_FLOAT, 4));
    // Draining the pool destroys second, which gives up its references on a and b, and also drops
    // those left from create. The keeper holds the last one.
    frame();
    EXPECT_EQ(a->getReferenceCount(), 1u) << "only the test's reference is left";
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

struct AttribState {
    bool enabled;
    int size;
    int stride;
    uintptr_t offset;
    int buffer;

    // For a disabled slot the other fields are left out of the comparison, since a stale size or
    // pointer there has no effect on drawing.
    bool operator==(const AttribState& o) const
    {
        return enabled == o.enabled && (!enabled
                                        || (size == o.size && stride == o.stride && offset == o.offset
                                            && buffer == o.buffer));
    }
};

std::ostream& operator<<(std::ostream& os, const AttribState& s)
{
    return os << (s.enabled ? "on" : "off") << " size " << s.size << " stride " << s.stride << " offset "
              << s.offset << " buffer " << s.buffer;
}

// Reads back what GL holds for the slot. When a buffer was bound as the pointer was set, the
// pointer value is a byte offset into that buffer, hence the cast to an integer.
AttribState attribState(GLuint slot)
{
    GLint enabled = 0, size = 0, stride = 0, buffer = 0;
    void* pointer = nullptr;
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glGetVertexAttribPointerv(slot, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    return {enabled != 0, size, stride, reinterpret_cast<uintptr_t>(pointer), buffer};
}

TEST_F(BuffersGL, UseSetsEveryStreamAndBindsASharedBufferOnce)
{
    VertexBuffer* a = keep(VertexBuffer::create(28, 4));
    VertexBuffer* b = keep(VertexBuffer::create(8, 4));
    VertexData* data = keep(VertexData::create());
    data->setStream(b, VertexStreamAttribute(0, 2, GL_FLOAT, 2));
    data->setStream(a, VertexStreamAttribute(12, 1, GL_FLOAT, 4));
    data->setStream(a, VertexStreamAttribute(0, 0, GL_FLOAT, 3));

    testsupport::GLCallCounter::reset();
    data->use();
    EXPECT_EQ(count("glBindBuffer"), 2) << "streams 0 and 1 share a buffer";
    EXPECT_EQ(count("glVertexAttribPointer"), 3);
    const int va = static_cast<int>(a->getVBO());
    const int vb = static_cast<int>(b->getVBO());
    // The stride is the buffer's size per vertex: 28 bytes hold 3 + 4 floats, with the second
    // stream at byte 12, and b holds 2 floats in 8 bytes.
    EXPECT_EQ(attribState(0), (AttribState{true, 3, 28, 0, va}));
    EXPECT_EQ(attribState(1), (AttribState{true, 4, 28, 12, va}));
    EXPECT_EQ(attribState(2), (AttribState{true, 2, 8, 0, vb}));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Runs with the detected vertex array support and with it turned off.
class BindingsGL : public BuffersGL, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BuffersGL::SetUp();
        // Made after the base SetUp and dropped before the base TearDown, so the switch lives
        // inside the fixture's lifetime.
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(
            GetParam() && veved2d::Configuration::getInstance()->supportsVertexArrayObject());
    }
    void TearDown() override
    {
        vaoSwitch.reset();
        BuffersGL::TearDown();
    }

    // position (3 floats), normal (3 floats), texture coordinate (2 floats).
    veved2d::MeshIndexData* meshData()
    {
        // 32 floats are four vertices of 3 + 3 + 2 floats, which gives a stride of 32 bytes and
        // the texture coordinate at 24. The values can stay 0, as only attribute state is checked
        // and nothing is drawn.
        return clipspace::subMeshOf(keeper, std::vector<float>(32, 0.0f),
                                    {{3, GL_FLOAT, veved2d::GLProgram::VERTEX_ATTRIB_POSITION, 12},
                                     {3, GL_FLOAT, veved2d::GLProgram::VERTEX_ATTRIB_NORMAL, 12},
                                     {2, GL_FLOAT, veved2d::GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}},
                                    {0, 1, 2, 2, 1, 3});
    }

    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
};

TEST_P(BindingsGL, OneBindingPerPairSettingOnlyTheProgramsAttributes)
{
    auto* program = veved2d::GLProgram::createWithByteArrays(
        "attribute vec4 a_position; attribute vec2 a_texCoord; varying vec2 v_uv;\n"
        "void main() { gl_Position = a_position; v_uv = a_texCoord; }\n",
        "varying vec2 v_uv; void main() { gl_FragColor = vec4(v_uv, 0.0, 1.0); }\n");
    // Two states of one program: a binding belongs to the pair of mesh and state, so sharing the
    // program must not mean sharing the binding.
    auto* state = keep(veved2d::GLProgramState::create(program));
    auto* otherState = keep(veved2d::GLProgramState::create(program));
    veved2d::MeshIndexData* mesh = meshData();

    testsupport::GLCallCounter::reset();
    auto* binding = keep(veved2d::VertexAttribBinding::create(mesh, state));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(count("glGenVertexArrays"), GetParam() ? 1 : 0);
    EXPECT_EQ(veved2d::VertexAttribBinding::create(mesh, state), binding);
    auto* other = keep(veved2d::VertexAttribBinding::create(mesh, otherState));
    EXPECT_NE(other, binding);
    EXPECT_EQ(veved2d::VertexAttribBinding::create(nullptr, state), nullptr);

    // Bit n stands for attribute slot n: 1 << 0 for position and 1 << 2 for texture coordinate
    // give 0b101.
    EXPECT_EQ(binding->getVertexAttribsFlags(), 0b101u) << "no a_normal in the program: bit 6 stays clear";

    testsupport::GLCallCounter::reset();
    binding->bind();
    if (GetParam()) {
        EXPECT_EQ(count("glBindVertexArray"), 1) << "the VAO path is one bind";
    }
    // From here on the expected state is the same with and without vertex arrays, so both paths
    // have to leave GL set up alike.
    const int vbo = static_cast<int>(mesh->getMeshVertexData()->getVertexBuffer()->getVBO());
    EXPECT_EQ(attribState(0), (AttribState{true, 3, 32, 0, vbo}));
    EXPECT_EQ(attribState(2), (AttribState{true, 2, 32, 24, vbo}));
    EXPECT_FALSE(attribState(6).enabled);
    EXPECT_FALSE(attribState(1).enabled);
    GLint elements = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(elements, static_cast<int>(mesh->getIndexBuffer()->getVBO()));

    binding->unbind();
    // The element buffer binding is part of a vertex array's state, so an array left bound would
    // still report its index buffer here.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(elements, 0);
}

INSTANTIATE_TEST_SUITE_P(VAO, BindingsGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "detected" : "off"; });

// Two quads, left green and right red, drawn by primitives.
class PrimitivesGL : public BuffersGL {
protected:
    void SetUp() override
    {
        BuffersGL::SetUp();
        std::vector<clipspace::Vertex> verts;
        clipspace::appendQuad(verts, -1, -1, 0, 1, 0, 1, 0);
        clipspace::appendQuad(verts, 0, -1, 1, 1, 1, 0, 0);
        vertices = keep(VertexData::create());
        // Not kept: setStream takes a reference of its own, so the buffer lives on with the vertex
        // data.
        auto* buffer = clipspace::vertexBufferWith(verts);
        // Both streams read the same interleaved buffer, position at byte 0 and colour at byte 12,
        // after three floats.
        vertices->setStream(buffer, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
        vertices->setStream(buffer, VertexStreamAttribute(12, 1, GL_FLOAT, 4));
        state = keep(veved2d::GLProgramState::create(clipspace::colorProgram()));
    }

    // One frame with a primitive command of the primitive queued.
    void drawPrimitive(veved2d::Primitive* primitive)
    {
        // The command may live on the stack because frame() renders it before this method returns.
        // The counters are reset just before that, so they cover this frame alone.
        veved2d::PrimitiveCommand command;
        command.init(0.0f, 0, state, veved2d::BlendFunc{GL_ONE, GL_ZERO}, primitive, veved2d::Mat4::IDENTITY);
        renderer()->addCommand(&command);
        renderer()->clearDrawStats();
        testsupport::GLCallCounter::reset();
        frame();
    }

    void expectOnlyRightHalf()
    {
        EXPECT_TRUE(near(pixel(kWidth - 20, kHeight / 2), 255, 0, 0));
        EXPECT_TRUE(near(pixel(20, kHeight / 2), 0, 0, 0)) << "the left quad lies before start";
    }

    VertexData* vertices = nullptr;
    veved2d::GLProgramState* state = nullptr;
};

TEST_F(PrimitivesGL, WithoutIndicesCountVerticesFromStartAreDrawn)
{
    EXPECT_EQ(veved2d::Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);
    auto* strip = keep(veved2d::Primitive::create(vertices, nullptr, GL_TRIANGLE_STRIP));
    // Vertices 0 to 3 are the left quad and 4 to 7 the right one. The corner order of appendQuad
    // also works as a strip, so four vertices give two triangles.
    strip->setStart(4);
    strip->setCount(4);
    drawPrimitive(strip);
    EXPECT_EQ(count("glDrawArrays"), 1);
    EXPECT_EQ(count("glDrawElements"), 0);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 4);
    expectOnlyRightHalf();
}

TEST_F(PrimitivesGL, IndexedPrimitivesStartAtTheirIndexSizeOffset)
{
    // Indices 0-2 belong to the left quad; start 3 skips them.
    const uint32_t wide[9] = {0, 1, 2, 4, 5, 6, 6, 5, 7};
    const uint16_t narrow[9] = {0, 1, 2, 4, 5, 6, 6, 5, 7};
    auto* wideBuffer = keep(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 9));
    wideBuffer->updateIndices(wide, 9, 0);
    auto* narrowBuffer = keep(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 9));
    narrowBuffer->updateIndices(narrow, 9, 0);

    // The start counts indices, not bytes: 3 becomes byte 12 with 32-bit indices and byte 6 with
    // 16-bit ones. The six indices from there, 4, 5, 6, 6, 5, 7, form the right quad.
    for (IndexBuffer* indices : {wideBuffer, narrowBuffer}) {
        auto* primitive = keep(veved2d::Primitive::create(vertices, indices, GL_TRIANGLES));
        EXPECT_EQ(primitive->getIndexData(), indices);
        primitive->setStart(3);
        primitive->setCount(6);
        drawPrimitive(primitive);
        EXPECT_EQ(count("glDrawElements"), 1);
        EXPECT_EQ(renderer()->getDrawnVertices(), 6);
        expectOnlyRightHalf();
    }
}

} // namespace
