// The older editors' binary files: after a selector byte, an even selector
// takes the input as a binary GUI file (the GUI reader), an odd one as a
// binary scene-editor file with its components and triggers (the scene
// reader, in both attach modes). A window is opened once, for the widgets'
// and sprites' textures.

#include "FuzzSupport.h"
#include "OlderEditorJsonFuzz.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/platform/view/GLViewImpl.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using namespace vevedstudio;

namespace {

bool setUp()
{
    veved2d::GLViewImpl* view =
        veved2d::GLViewImpl::createWithRect("fuzz-binary-scenes", veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_binary_scenes: no GL window (run under xvfb-run)\n");
        return false;
    }
    veved2d::Director::getInstance()->setOpenGLView(view);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    uint8_t selector = 0;
    if (!ready || !fuzzsupport::takeSelector(data, size, selector))
        return 0;
    if (selector % 2 == 0) {
        const std::string path = fuzzsupport::writeScratch("gui.csb", data, size);
        GUIReader::getInstance()->widgetFromBinaryFile(path.c_str());
        ActionManagerEx::getInstance()->releaseActions();
    } else {
        fuzzOlderScene(fuzzsupport::writeScratch("scene.csb", data, size));
    }
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
