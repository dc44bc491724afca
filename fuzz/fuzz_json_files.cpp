// The older editors' JSON files: after a selector byte (its value modulo 4
// chooses), a JSON scene walked by the scene loader and drawn into the
// renderer's queues once, its timeline cached beside it; a JSON timeline
// read by the action cache, cloned and stepped on a plain node; a GUI file;
// or a scene-editor file.

#include "CsbFuzzSupport.h"
#include "OlderEditorJsonFuzz.h"

#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// "SubGraph" entries find the text itself as "doc0.json" to "doc7.json".
void runJsonScene(const std::string& text)
{
    static const bool onPath = [] {
        veved2d::FileUtils::getInstance()->addSearchPath(fuzzsupport::scratch().path(), true);
        return true;
    }();
    (void)onPath;
    fuzzsupport::writeNestedCopies(".json", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    veved2d::CSLoader* loader = veved2d::CSLoader::getInstance();
    loader->setJsonPath("");
    veved2d::Node* root = loader->loadNodeWithContent(text);
    if (root) {
        veved2d::Renderer* renderer = veved2d::Director::getInstance()->getRenderer();
        root->visit(renderer, veved2d::Mat4::IDENTITY, 0);
        renderer->clean();
    }
}

void runJsonTimeline(const std::string& text)
{
    using vevedstudio::timeline::ActionTimelineCache;
    auto* cache = ActionTimelineCache::getInstance();
    vevedstudio::timeline::ActionTimeline* action = cache->createActionFromContent("fuzz.json", text);
    cache->removeAction("fuzz.json");
    if (!action)
        return;
    veved2d::Node* target = veved2d::Node::create();
    action->startWithTarget(target);
    action->gotoFrameAndPlay(0);
    for (int i = 0; i < 60; ++i)
        action->step(1.0f / 30);
    action->stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = csbfuzz::openWindow("fuzz-json-files");
    if (!ready)
        return 0;
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    switch (selector % 4) {
    case 0:
        runJsonScene(text);
        break;
    case 1:
        runJsonTimeline(text);
        break;
    case 2:
    case 3:
        return fuzzOlderEditorJson(selector % 4, data, size);
    }
    vevedstudio::timeline::ActionTimelineCache::getInstance()->purge();
    csbfuzz::dropActions();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
