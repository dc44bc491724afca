#pragma once

// The older editors' JSON files for a fuzz target that opened a window: kind
// 2 a GUI file (the GUI reader), kind 3 a scene-editor file (the scene
// reader, in both attach modes). The input is written to the scratch
// directory and read back by name, as the readers take files.

#include "FuzzSupport.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SceneReader.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Widget.h"

#include <cstddef>
#include <cstdint>

// One scene file through the scene reader in both attach modes.
inline void fuzzOlderScene(const std::string& path)
{
    using vevedstudio::SceneReader;
    SceneReader* reader = SceneReader::getInstance();
    for (auto mode : {SceneReader::AttachComponentType::EMPTY_NODE, SceneReader::AttachComponentType::RENDER_NODE})
        if (reader->createNodeWithSceneFile(path, mode))
            reader->getNodeByTag(1);
    vevedstudio::TriggerMng::getInstance()->removeAllTriggers();
    // Audio components of the file preload through the engine; it goes too.
    VevedAudio::SimpleAudioEngine::end();
}

inline int fuzzOlderEditorJson(int kind, const uint8_t* data, size_t size)
{
    using namespace vevedstudio;
    if (kind == 2) {
        const std::string path = fuzzsupport::writeScratch("older-gui.json", data, size);
        if (veved2d::Node* root = GUIReader::getInstance()->widgetFromJsonFile(path.c_str()))
            fuzzsupport::touch(root->getName().data(), root->getName().size());
        ActionManagerEx::getInstance()->releaseActions();
    } else if (kind == 3) {
        fuzzOlderScene(fuzzsupport::writeScratch("older-scene.json", data, size));
    }
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
