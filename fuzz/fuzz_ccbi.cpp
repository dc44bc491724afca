// Builder documents: the input is saved as "doc.ccbi" and "doc0.ccbi" to
// "doc7.ccbi" on the search path of the scratch directory and read by name
// with an owner, through the default loaders (nested records naming those
// read it again, within the reader's budget). Every sequence of the
// document is then run with tween durations 0 and 0.5 over a few steps of
// the scheduler, inside an entered scene that is never drawn. A window is
// opened once, for the textures.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/editor-support/builder/ClassLoaders.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace veved2d;
using namespace vevedbuilder;

namespace {

Scene* g_stage = nullptr;
NodeLoaderLibrary* g_library = nullptr;

bool setUp()
{
    Director* director = Director::getInstance();
    GLViewImpl* view = GLViewImpl::createWithRect("fuzz-ccbi", Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_ccbi: no GL window (run under xvfb-run)\n");
        return false;
    }
    director->setOpenGLView(view);
    std::vector<unsigned char> pixels(16 * 16 * 4, 200);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
    image->saveToFile(fuzzsupport::scratch() / "image.png", false);
    image->release();
    FileUtils::getInstance()->addSearchPath(fuzzsupport::scratch().path(), true);

    g_library = NodeLoaderLibrary::create();
    g_library->retain();
    g_library->registerDefaultLoaders();

    g_stage = Scene::create();
    g_stage->retain();
    g_stage->onEnter();
    g_stage->onEnterTransitionDidFinish();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return true;
}

void steps(int n)
{
    for (int i = 0; i < n; ++i)
        Director::getInstance()->getScheduler()->update(0.2f);
}

} // namespace

// Labels reach the system fonts: fontconfig's default configuration, loaded
// on first use, stays for the process (as in the tests' suppressions).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        return 0;
    fuzzsupport::writeScratch("doc.ccbi", data, size);
    fuzzsupport::writeNestedCopies(".ccbi", data, size);

    auto* owner = Node::create();
    auto* reader = new CCBReader(g_library);
    Node* root = reader->readNodeGraphFromFile("doc", owner, Size(64, 48));
    if (root) {
        g_stage->addChild(root);
        if (auto* manager = dynamic_cast<CCBAnimationManager*>(root->getUserObject())) {
            std::vector<int> ids;
            for (CCBSequence* seq : manager->getSequences())
                ids.push_back(seq->getSequenceId());
            for (int id : ids) {
                manager->runAnimationsForSequenceIdTweenDuration(id, 0);
                steps(3);
                manager->runAnimationsForSequenceIdTweenDuration(id, 0.5f);
                steps(3);
            }
        }
        steps(1);
        g_stage->removeAllChildren();
    }
    reader->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    AnimationCache::destroyInstance();
    Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
