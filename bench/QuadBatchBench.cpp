// 10,000 one-quad triangles commands of one material drawn through the
// renderer (copied, transformed, merged into one draw call), against the
// same vertices uploaded and drawn by one hand-written glDrawElements with
// the same program, texture and blend pair. Each iteration is one frame in
// a GLFW window: clear, draw, swap, finish. Needs a GL window (run under
// xvfb-run with LIBGL_ALWAYS_SOFTWARE=1). The ratio of the two frame times
// is the renderer's overhead.

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/commands/TrianglesCommand.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

// Four vertices a quad give indices up to 39,999, which still fit the unsigned short index type;
// more than 16,384 quads would not.
constexpr int kQuads = 10000;
constexpr int kSide = 512;
const veved2d::BlendFunc kBlend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

// The input of both benchmarks, built once by scene() and only read afterwards. local, transforms
// and quadIndices feed the renderer; world and indices hold the same geometry with the transforms
// already applied. Quad q owns vertices q * 4 to q * 4 + 3 in both vertex arrays.
struct Scene {
    veved2d::Director* director = nullptr;
    veved2d::GLView* view = nullptr;
    veved2d::Texture2D* texture = nullptr;
    veved2d::GLProgramState* state = nullptr;
    // Per quad: local vertices and a translation (the node transform).
    std::vector<veved2d::PosColorTexVertex> local;
    std::vector<veved2d::Mat4> transforms;
    // Two triangles sharing the edge between corners 1 and 2, both wound counterclockwise. The
    // values are relative to one quad's four vertices, so every command can use the same six.
    std::vector<unsigned short> quadIndices{0, 1, 2, 3, 2, 1};
    // The same quads in world space, and their indices, for the hand path.
    std::vector<veved2d::PosColorTexVertex> world;
    std::vector<unsigned short> indices;
};

Scene* scene()
{
    // The static runs the lambda on the first call only and keeps its result, null included: if
    // the window fails once, both benchmarks skip without another attempt.
    static Scene* made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, kSide, kSide));
        if (!view)
            return static_cast<Scene*>(nullptr);
        auto* s = new Scene();
        s->view = view;
        s->director = veved2d::Director::getInstance();
        s->director->setOpenGLView(view);
        // One director frame sets the GL defaults, viewport and projection.
        s->director->mainLoop();

        // One opaque white RGBA pixel, four bytes, is the whole texture.
        const unsigned char white[4] = {255, 255, 255, 255};
        s->texture = new veved2d::Texture2D();
        s->texture->initWithData(white, 4, veved2d::Texture2D::PixelFormat::RGBA8888, 1, 1, veved2d::Size(1, 1));
        s->state = veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");

        const float size = 4.0f;
        // Order is top left, bottom left, top right, bottom right; the texture coordinates below
        // follow it, with v = 0 at the top edge.
        const veved2d::Vec3 corners[4] = {{0, size, 0}, {0, 0, 0}, {size, size, 0}, {size, 0, 0}};
        const veved2d::Tex2F coords[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (int q = 0; q < kQuads; ++q) {
            veved2d::Mat4 mv;
            // The remainder by 508 keeps each 4-unit quad inside the 512-unit side: offsets end at
            // 507, so edges reach at most 511. Quad 100 lands at x = 700 % 508 = 192 and y = 1300
            // % 508 = 284.
            mv.translate(static_cast<float>((q * 7) % (kSide - 4)), static_cast<float>((q * 13) % (kSide - 4)), 0.0f);
            s->transforms.push_back(mv);
            for (int v = 0; v < 4; ++v) {
                veved2d::PosColorTexVertex vertex;
                vertex.vertices = corners[v];
                // The cast keeps the low 8 bits, so red repeats every 256 quads. Alpha 180 keeps
                // the quads translucent, so blending affects the result.
                vertex.colors = veved2d::Color4B(static_cast<uint8_t>(q), 128, 200, 180);
                vertex.texCoords = coords[v];
                // The local copy has to be stored first, because transformPoint then overwrites
                // the position in place for the world copy.
                s->local.push_back(vertex);
                mv.transformPoint(&vertex.vertices);
                s->world.push_back(vertex);
            }
            // Shifts the shared indices to this quad's vertices: quad 2 gets 8, 9, 10, 11, 10, 9.
            for (unsigned short i : s->quadIndices)
                s->indices.push_back(static_cast<unsigned short>(q * 4 + i));
        }
        return s;
    }();
    return made;
}

// Ends a frame the same way for both benchmarks. glFinish blocks until GL has completed the
// submitted work, so the measured time covers the drawing and not just the queuing of calls.
void endFrame(Scene* s)
{
    s->view->swapBuffers();
    glFinish();
}

void BM_QuadsThroughRenderer(benchmark::State& state)
{
    Scene* s = scene();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = s->director->getRenderer();
    // Sized in full before the loop: the renderer is handed pointers to the elements, so they must
    // not move between addCommand and render.
    std::vector<veved2d::TrianglesCommand> commands(kQuads);
    for (auto _ : state) {
        renderer->clear();
        for (int q = 0; q < kQuads; ++q) {
            veved2d::TrianglesCommand::Triangles triangles{&s->local[static_cast<size_t>(q) * 4],
                                                           s->quadIndices.data(), 4, 6};
            // Texture, program state, blend pair and global order are the same for every quad,
            // which is what lets the renderer merge them; only the vertices and the transform
            // differ.
            commands[static_cast<size_t>(q)].init(0.0f, s->texture, s->state, kBlend, triangles,
                                                  s->transforms[static_cast<size_t>(q)], 0);
            renderer->addCommand(&commands[static_cast<size_t>(q)]);
        }
        renderer->render();
        endFrame(s);
    }
    // Counts quads rather than frames, so the items rate compares directly with the other
    // benchmark, while the reported time stays per frame.
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_QuadsThroughRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QuadsByOneDrawElements(benchmark::State& state)
{
    Scene* s = scene();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = s->director->getRenderer();
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // The indices never change, so their 60,000 two-byte values are uploaded once, outside the
    // timed loop; the vertices are uploaded again in every frame.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s->indices.size() * 2), s->indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(veved2d::PosColorTexVertex);
    veved2d::GLProgram* program = s->state->getGLProgram();
    for (auto _ : state) {
        renderer->clear();
        veved2d::GLStateCache::enableVertexAttribs(7);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        const auto bytes = static_cast<GLsizeiptr>(s->world.size() * sizeof(s->world[0]));
        // Passing null asks for fresh storage before the copy, so the driver need not wait for an
        // earlier draw still reading the old contents.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, s->world.data());
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(veved2d::PosColorTexVertex, vertices)));
        // GL_TRUE normalizes the color bytes to the range 0 to 1, so alpha 180 arrives as about
        // 0.71.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(veved2d::PosColorTexVertex, colors)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(veved2d::PosColorTexVertex, texCoords)));
        // Needed in each frame because the end of the loop body unbinds it; the null pointer in
        // glDrawElements then means offset 0 in this buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        veved2d::GLStateCache::bindTexture2D(s->texture->getName());
        // The GL state of the renderer's 2D bucket.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        veved2d::GLStateCache::blendFunc(kBlend.src, kBlend.dst);
        program->use();
        // The world vertices already carry their translations, so the model-view matrix passed
        // here is the identity.
        program->setUniformsForBuiltins(veved2d::Mat4::IDENTITY);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s->indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        endFrame(s);
    }
    glDeleteBuffers(2, buffers);
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_QuadsByOneDrawElements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
