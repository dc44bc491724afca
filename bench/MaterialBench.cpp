// Materials: reading the two-technique test material (shaders, uniforms of
// every form, a mipmapped sampler) from its file with the program and
// texture caches warm, as a mesh does per load; and binding then unbinding
// the first pass (program, uniforms, the state blocks of material,
// technique and pass), as a mesh does per pass and draw. Needs a GL window
// (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"

#include "tests/engine/renderer/gl/MaterialFiles.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct MaterialBenchFiles {
    testsupport::TempDir dir;
    std::string material;
};

// The window and the files, made once.
const MaterialBenchFiles* materialBenchSetUp()
{
    static MaterialBenchFiles* files = []() -> MaterialBenchFiles* {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-material-bench", veved2d::Rect(0, 0, 64, 64));
        if (!view)
            return nullptr;
        veved2d::Director::getInstance()->setOpenGLView(view);
        auto* made = new MaterialBenchFiles();
        materialtest::Files names;
        names.vertexShader = made->dir.write("bench.vsh", materialtest::vertexShaderSource());
        names.fragmentShader = made->dir.write("bench.fsh", materialtest::fragmentShaderSource());
        names.image = made->dir / "bench.png";
        std::vector<unsigned char> pixels(16 * 16 * 4, 180);
        auto* image = new veved2d::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
        image->saveToFile(names.image, false);
        image->release();
        made->material = made->dir.write("bench.material", names.full());
        return made;
    }();
    return files;
}

void BM_MaterialFromFile(benchmark::State& state)
{
    const MaterialBenchFiles* files = materialBenchSetUp();
    if (!files) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::AutoreleasePool pool;
    for (auto _ : state) {
        veved2d::Material* material = veved2d::Material::createWithFilename(files->material);
        benchmark::DoNotOptimize(material);
        if (!material) {
            state.SkipWithError("the material did not load");
            break;
        }
        pool.clear();
    }
}
BENCHMARK(BM_MaterialFromFile)->Unit(benchmark::kMicrosecond);

void BM_PassBindUnbind(benchmark::State& state)
{
    const MaterialBenchFiles* files = materialBenchSetUp();
    if (!files) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::AutoreleasePool pool;
    veved2d::Material* material = veved2d::Material::createWithFilename(files->material);
    if (!material) {
        state.SkipWithError("the material did not load");
        return;
    }
    veved2d::Pass* pass = material->getTechnique()->getPassByIndex(0);
    for (auto _ : state) {
        pass->bind(veved2d::Mat4::IDENTITY);
        pass->unbind();
    }
    glFinish();
    pool.clear();
}
BENCHMARK(BM_PassBindUnbind)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
