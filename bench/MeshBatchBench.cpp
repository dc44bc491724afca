// 1,000 mesh commands of one material id (one small quad held in GL
// buffers, each command with its own translation) drawn through the
// renderer's 3D batch, against one hand-written set-up of the same buffers,
// program and GL state followed by 1,000 glDrawElements, each after its
// model-view-projection uniform. Each iteration is one frame in a GLFW
// window: clear, draw, swap, finish. Needs a GL window (run under xvfb-run
// with LIBGL_ALWAYS_SOFTWARE=1). The ratio of the frame times is the mesh
// command path's overhead.

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/buffers/VertexBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kMeshes = 1000;
constexpr int kSide = 512;
// Enters the material id of the mesh commands. The commands are marked opaque, and the
// hand-written path draws with blending off.
const veved2d::BlendFunc kMeshBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

// Buffers, program state and transforms used by both benchmarks, so that they draw the same quads.
// The GL objects are retained and the scene is kept for the life of the process.
struct MeshScene {
    veved2d::Director* director = nullptr;
    veved2d::GLView* view = nullptr;
    veved2d::VertexBuffer* vertices = nullptr;
    veved2d::IndexBuffer* indices = nullptr;
    veved2d::GLProgramState* state = nullptr;
    std::vector<veved2d::Mat4> transforms;
};

MeshScene* meshScene()
{
    // Runs once, on the first call. If no window can be made, the null result is remembered and
    // both benchmarks skip without trying again.
    static MeshScene* made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, kSide, kSide));
        // The cast gives both return statements of the lambda the type MeshScene*; a bare nullptr
        // would make the deduced types differ.
        if (!view)
            return static_cast<MeshScene*>(nullptr);
        auto* s = new MeshScene();
        s->view = view;
        s->director = veved2d::Director::getInstance();
        s->director->setOpenGLView(view);
        s->director->mainLoop();

        // Counter-clockwise, 4 points wide, at depth 0.
        const float quad[12] = {0, 0, 0, 4, 0, 0, 0, 4, 0, 4, 4, 0};
        // Both triangles wind counter-clockwise: (0,0), (4,0), (0,4) and then (0,4), (4,0), (4,4).
        // The hand-written path enables face culling, which by default would drop a triangle wound
        // the other way.
        const uint16_t quadIndices[6] = {0, 1, 2, 2, 1, 3};
        // 12 is the size of one vertex in bytes, three floats, and 4 the number of vertices. The
        // attribute pointers in both paths use the same stride.
        s->vertices = veved2d::VertexBuffer::create(12, 4);
        s->vertices->retain();
        s->vertices->updateVertices(quad, 4, 0);
        s->indices = veved2d::IndexBuffer::create(veved2d::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
        s->indices->retain();
        s->indices->updateIndices(quadIndices, 6, 0);

        auto* program = veved2d::GLProgram::createWithByteArrays(
            "attribute vec4 a_position; void main() { gl_Position = CC_MVPMatrix * a_position; }\n",
            "uniform vec4 u_color; void main() { gl_FragColor = u_color; }\n");
        s->state = veved2d::GLProgramState::create(program);
        s->state->retain();
        s->state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        s->state->setUniformVec4("u_color", veved2d::Vec4(0.2f, 0.6f, 0.9f, 1.0f));

        for (int m = 0; m < kMeshes; ++m) {
            veved2d::Mat4 mv;
            // Spreads the quads while keeping them within the side: offsets run from 0 to 507 and
            // a quad is 4 wide, so the far edge is at most 511. Mesh 100 lands at 700 % 508 = 192
            // and 1300 % 508 = 284.
            mv.translate(static_cast<float>((m * 7) % (kSide - 4)), static_cast<float>((m * 13) % (kSide - 4)),
                         0.0f);
            s->transforms.push_back(mv);
        }
        return s;
    }();
    return made;
}

void endMeshFrame(MeshScene* s)
{
    s->view->swapBuffers();
    // Waits until GL has completed the frame, so its drawing is charged to the iteration that
    // issued it. Both benchmarks end their frames here.
    glFinish();
}

void BM_MeshesThroughRenderer(benchmark::State& state)
{
    MeshScene* s = meshScene();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = s->director->getRenderer();
    // Sized once and never resized, because the renderer is given the addresses of the elements
    // and uses them in render().
    std::vector<veved2d::MeshCommand> commands(kMeshes);
    const uint32_t vbo = s->vertices->getVBO();
    const uint32_t ibo = s->indices->getVBO();
    // Zeroes the counters before the loop so that the batch total read afterwards covers only
    // these frames.
    renderer->clearDrawStats();
    for (auto _ : state) {
        renderer->clear();
        for (int m = 0; m < kMeshes; ++m) {
            veved2d::MeshCommand& cmd = commands[static_cast<size_t>(m)];
            cmd.init(0.0f, 0, s->state, nullptr, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                     s->transforms[static_cast<size_t>(m)], 0);
            // The inputs are the same for each command, which gives them one material id and lets
            // them share a batch. The transform is not among the inputs.
            cmd.genMaterialID(0, s->state, vbo, ibo, kMeshBlend);
            cmd.setTransparent(false);
            renderer->addCommand(&cmd);
        }
        renderer->render();
        endMeshFrame(s);
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
    // Total batches divided by frames: 50,000 over 50 iterations would report 1,000, one draw per
    // mesh.
    state.counters["draws_per_frame"] =
        static_cast<double>(renderer->getDrawnBatches()) / static_cast<double>(state.iterations());
    state.counters["vao"] = veved2d::Configuration::getInstance()->supportsVertexArrayObject() ? 1 : 0;
}
BENCHMARK(BM_MeshesThroughRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MeshesByHandDrawElements(benchmark::State& state)
{
    MeshScene* s = meshScene();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = s->director->getRenderer();
    veved2d::GLProgram* program = s->state->getGLProgram();
    // Uniform locations are fixed once the program is linked, so they are looked up outside the
    // timed loop.
    const GLint mvpLocation = program->getUniformLocationForName("CC_MVPMatrix");
    const GLint colorLocation = program->getUniformLocationForName("u_color");
    for (auto _ : state) {
        renderer->clear();
        // The GL state of the renderer's opaque 3D bucket.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        // Goes through the engine's state cache rather than glUseProgram, so the cache still knows
        // which program is bound when the renderer next draws.
        veved2d::GLStateCache::useProgram(program->getProgram());
        glUniform4f(colorLocation, 0.2f, 0.6f, 0.9f, 1.0f);
        veved2d::GLStateCache::enableVertexAttribs(1);
        glBindBuffer(GL_ARRAY_BUFFER, s->vertices->getVBO());
        // This path addresses a_position as attribute 0. The null pointer is an offset into the
        // bound vertex buffer, not a client address.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->indices->getVBO());
        const veved2d::Mat4& projection =
            s->director->getMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        for (int m = 0; m < kMeshes; ++m) {
            // The translation applies first and the projection second. The product is computed
            // inside the timed loop because it is part of the work each mesh needs.
            const veved2d::Mat4 mvp = projection * s->transforms[static_cast<size_t>(m)];
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        endMeshFrame(s);
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_MeshesByHandDrawElements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
