#pragma once

// Shared by the studio scene targets: a hidden window opened once (sprites
// load textures), and a verified buffer's nodes built by their readers, both
// through the scene loader and each table applied to a plain node.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/actions/ActionManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace csbfuzz {

inline bool openWindow(const char* name)
{
    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect(name, veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "%s: no GL window (run under xvfb-run)\n", name);
        return false;
    }
    veved2d::Director::getInstance()->setOpenGLView(view);
    return true;
}

// Nested project nodes run their timelines through the director's action
// manager, which keeps each target: without this every input's trees would
// stay for the whole run.
inline void dropActions()
{
    veved2d::Director::getInstance()->getActionManager()->removeAllActions();
}

// Every table of a verified tree applied by its reader to a plain node (the
// readers skip their class steps there).
inline void applyTables(const vevedstudio::csb::CsbNodeTree* tree)
{
    using namespace vevedstudio;
    const std::string className = tree->className() ? tree->className()->str() : std::string();
    const std::string custom = tree->customClassName() ? tree->customClassName()->str() : std::string();
    const auto* data = tree->options() ? reinterpret_cast<const flatbuffers::Table*>(tree->options()->data()) : nullptr;
    const std::string readerName = csb::aliasClassName(custom.empty() ? className : custom) + "Reader";
    if (auto* reader =
            dynamic_cast<NodeReaderProtocol*>(veved2d::ObjectFactory::getInstance()->createObject(readerName))) {
        veved2d::Node* node = veved2d::Node::create();
        reader->setPropsFromTable(node, data);
    }
    if (tree->children())
        for (const csb::CsbNodeTree* child : *tree->children())
            applyTables(child);
}

// The buffer's timeline action run on the root for a few hundred ticks of
// mixed lengths, through its clips, looping and not; the cache entry is
// dropped afterwards.
inline void runAction(const std::string& bytes, veved2d::Node* root)
{
    using vevedstudio::timeline::ActionTimelineCache;
    veved2d::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    auto* cache = ActionTimelineCache::getInstance();
    vevedstudio::timeline::ActionTimeline* action = cache->createActionFromBuffer(data, "fuzz.csb");
    cache->removeAction("fuzz.csb");
    if (!action)
        return;
    if (!root)
        root = veved2d::Node::create();
    action->startWithTarget(root);
    int events = 0;
    action->setFrameEventCallFunc([&events](vevedstudio::timeline::Frame*) { ++events; });
    action->setLastFrameCallFunc([&events] { ++events; });
    action->gotoFrameAndPlay(0);
    static const float ticks[] = {1.0f / 60, 1.0f / 120, 0.5f, 1.0f / 30};
    for (int i = 0; i < 300; ++i) {
        action->step(ticks[i % 4]);
        if (i == 150)
            action->gotoFrameAndPlay(0, action->getDuration(), false);
    }
    action->play("", true);
    action->step(1.0f / 60);
    action->stop();
}

// A scene buffer: refused, or walked and applied; the search paths and the
// frame cache are put back afterwards. Its "ProjectNode" entries find the
// buffer itself as "doc0.csb" to "doc7.csb".
inline void runScene(const std::string& bytes)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    fuzzsupport::writeNestedCopies(".csb", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    files->addSearchPath(fuzzsupport::scratch().path(), true);
    std::vector<uint32_t> words(bytes.size() / 4 + 1);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(words.data());
    if (vevedstudio::csb::verifyCsbFile(data, bytes.size())) {
        veved2d::Data buffer;
        buffer.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
        int reported = 0;
        veved2d::Node* root = veved2d::CSLoader::createNode(buffer, [&reported](veved2d::Ref*) { ++reported; });
        if (root) {
            veved2d::Renderer* renderer = veved2d::Director::getInstance()->getRenderer();
            root->visit(renderer, veved2d::Mat4::IDENTITY, 0);
            renderer->clean();
        }
        runAction(bytes, root);
        const auto* file = flatbuffers::GetRoot<vevedstudio::csb::CsbFile>(data);
        if (file->nodeTree())
            applyTables(file->nodeTree());
    }
    files->setSearchPaths(paths);
    dropActions();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace csbfuzz
