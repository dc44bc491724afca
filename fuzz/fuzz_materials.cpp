// Material files: the input (after a selector byte) is written as a material
// file into the scratch directory, beside two small valid shaders
// ("material.vsh", "material.fsh") and an image ("checker.png") found
// through the search path, and read with Material::createWithFilename. Every
// technique and pass is walked; with an odd selector the material is also
// cloned and each pass of the clone bound and unbound. A window is opened
// once, for the programs and textures.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/TextureCache.h"

#include "engine/renderer/gl/MaterialFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool setUp()
{
    veved2d::Director* director = veved2d::Director::getInstance();
    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect("fuzz-materials", veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_materials: no GL window (run under xvfb-run)\n");
        return false;
    }
    director->setOpenGLView(view);
    const testsupport::TempDir& dir = fuzzsupport::scratch();
    dir.write("material.vsh", materialtest::vertexShaderSource());
    dir.write("material.fsh", materialtest::fragmentShaderSource());
    std::vector<unsigned char> pixels(8 * 8 * 4, 200);
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8, false);
    image->saveToFile(dir / "checker.png", false);
    image->release();
    veved2d::FileUtils::getInstance()->addSearchPath(dir.path());
    return true;
}

// The tree is consistent: parents point up, the current technique is one
// of the list, indices past the end give null.
void walk(veved2d::Material* material, bool bind)
{
    const ssize_t count = material->getTechniqueCount();
    FUZZ_CHECK(material->getTechniqueByIndex(count) == nullptr);
    FUZZ_CHECK(!material->getTechnique() || material->getTechniques().contains(material->getTechnique()));
    for (veved2d::Technique* technique : material->getTechniques()) {
        FUZZ_CHECK(technique->getParent() == material);
        FUZZ_CHECK(technique->getPassByIndex(technique->getPassCount()) == nullptr);
        for (veved2d::Pass* pass : technique->getPasses()) {
            FUZZ_CHECK(pass->getParent() == technique);
            pass->getHash();
            if (bind && pass->bind(veved2d::Mat4::IDENTITY))
                pass->unbind();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    uint8_t selector = 0;
    if (!ready || !fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string path = fuzzsupport::writeScratch("input.material", data, size);
    if (veved2d::Material* material = veved2d::Material::createWithFilename(path)) {
        walk(material, false);
        if (selector % 2 == 1) {
            veved2d::Material* copy = material->clone();
            FUZZ_CHECK(copy != nullptr);
            FUZZ_CHECK(copy->getTechniqueCount() == material->getTechniqueCount());
            walk(copy, true);
        }
    }
    veved2d::Director::getInstance()->getTextureCache()->removeAllTextures();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
