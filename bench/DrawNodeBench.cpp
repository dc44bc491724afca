// A draw node of 10,000 segments cleared and rebuilt every frame, queued and
// rendered by the renderer (upload of the whole buffer, one draw call),
// against one glBufferData and one glDrawArrays of the same 180,000
// vertices with the same program. Each frame clears the window first and
// ends with glFinish. Needs a GL window
// (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/drawing/DrawNode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSegments = 10000;

// Never made: names the detected vertex-array-object support, so that the
// node's plain attribute path can be measured too.
struct VAOFlag : veved2d::Configuration {
    static bool& flag() { return veved2d::Configuration::getInstance()->*(&VAOFlag::_supportsShareableVAO); }
};

veved2d::Director* benchDirector()
{
    static veved2d::Director* made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 960, 640));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        auto* director = veved2d::Director::getInstance();
        director->setOpenGLView(view);
        director->mainLoop();
        return director;
    }();
    return made;
}

// Pixels of the back buffer that the last draw lit, as a check that both
// sides rasterise the same picture.
double litPixels()
{
    std::vector<unsigned char> pixels(960 * 640 * 4);
    glReadPixels(0, 0, 960, 640, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double lit = 0;
    for (size_t i = 1; i < pixels.size(); i += 4)
        lit += pixels[i] > 100;
    return lit;
}

void drawSegments(veved2d::DrawNode* node, int frame)
{
    const veved2d::Color4F colour(0.2f, 0.8f, 0.4f, 1.0f);
    for (int i = 0; i < kSegments; ++i) {
        const float x = static_cast<float>((i * 7 + frame) % 960);
        const float y = static_cast<float>((i * 13) % 640);
        node->drawSegment(veved2d::Vec2(x, y), veved2d::Vec2(x + 20, y + 10), 2.0f, colour);
    }
}

void BM_DrawNodeSegmentsRebuilt(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = director->getRenderer();
    const bool detected = VAOFlag::flag();
    VAOFlag::flag() = detected && state.range(0) != 0;
    auto* node = veved2d::DrawNode::create();
    VAOFlag::flag() = detected;
    node->retain();
    int frame = 0;
    for (auto _ : state) {
        renderer->clear();
        node->clear();
        drawSegments(node, ++frame);
        node->visit(renderer, veved2d::Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }
    state.counters["vertices"] = node->getTriangleVertexCount();
    state.counters["lit"] = litPixels();
    node->release();
}
BENCHMARK(BM_DrawNodeSegmentsRebuilt)->Arg(1)->Arg(0)->ArgName("vao")->Unit(benchmark::kMillisecond);

// The same node drawn again unchanged: no upload.
void BM_DrawNodeSegmentsRedrawn(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = director->getRenderer();
    auto* node = veved2d::DrawNode::create();
    node->retain();
    drawSegments(node, 1);
    for (auto _ : state) {
        renderer->clear();
        node->visit(renderer, veved2d::Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }
    state.counters["capacity"] = node->getTriangleCapacity();
    state.counters["lit"] = litPixels();
    node->release();
}
BENCHMARK(BM_DrawNodeSegmentsRedrawn)->Unit(benchmark::kMillisecond);

// The appending alone, without GL.
void BM_DrawNodeSegmentsAppendOnly(benchmark::State& state)
{
    if (!benchDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    auto* node = veved2d::DrawNode::create();
    node->retain();
    int frame = 0;
    for (auto _ : state) {
        node->clear();
        drawSegments(node, ++frame);
        benchmark::DoNotOptimize(node->getTriangleVertices());
    }
    node->release();
}
BENCHMARK(BM_DrawNodeSegmentsAppendOnly)->Unit(benchmark::kMillisecond);

void BM_PlainBufferDataAndDrawArrays(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    // The same vertices, made once by a draw node.
    auto* source = veved2d::DrawNode::create();
    source->retain();
    drawSegments(source, 1);
    const int count = source->getTriangleVertexCount();
    std::vector<veved2d::Pos2ColorTexVertex> vertices(source->getTriangleVertices(),
                                                      source->getTriangleVertices() + count);
    source->release();

    veved2d::GLProgram* program =
        veved2d::GLProgramCache::getInstance()->getGLProgram("ShaderPositionLengthTextureColor");
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    const GLsizei stride = sizeof(veved2d::Pos2ColorTexVertex);
    veved2d::Renderer* renderer = director->getRenderer();
    // Run by the renderer, so that both sides draw under the same GL state.
    veved2d::CustomCommand command;
    command.func = [&] {
        program->use();
        program->setUniformsForBuiltins(veved2d::Mat4::IDENTITY);
        program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), 1.0f);
        veved2d::GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        veved2d::GLStateCache::enableVertexAttribs(7u);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * stride, vertices.data(), GL_STREAM_DRAW);
        glVertexAttribPointer(veved2d::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(veved2d::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(8));
        glVertexAttribPointer(veved2d::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(12));
        glDrawArrays(GL_TRIANGLES, 0, count);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    };
    for (auto _ : state) {
        renderer->clear();
        command.init(0.0f, veved2d::Mat4::IDENTITY, 0);
        renderer->addCommand(&command);
        renderer->render();
        glFinish();
    }
    state.counters["lit"] = litPixels();
    glDeleteBuffers(1, &vbo);
    state.counters["vertices"] = count;
}
BENCHMARK(BM_PlainBufferDataAndDrawArrays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
