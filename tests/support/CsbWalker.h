#pragma once

// Builds the scene of a .csb buffer the way the scene loader does, until the
// loader itself lands: the buffer is verified first, its sprite sheets are
// added to the frame cache, and each node is made by the reader of its class
// (the two fixed classes first, then the custom class, aliased) and given
// its children. Embedded scene files are walked in turn, a few levels deep.

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/ComAudio.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/editor-support/studio/readers/ProjectNodeReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

class CsbWalker {
public:
    // The scene's root node (autoreleased), or null when the buffer is not
    // a scene or its root has no reader.
    veved2d::Node* walk(const std::string& bytes) { return walkAt(bytes, 0); }

    // Nodes built, for the fuzz targets' bookkeeping.
    int nodes = 0;

private:
    static constexpr int kMostEmbedding = 4;

    veved2d::Node* walkAt(const std::string& bytes, int embedding)
    {
        std::vector<uint32_t> words(bytes.size() / 4 + 1);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        const auto* data = reinterpret_cast<const uint8_t*>(words.data());
        if (!vevedstudio::csb::verifyCsbFile(data, bytes.size()))
            return nullptr;
        const auto* file = flatbuffers::GetRoot<vevedstudio::csb::CsbFile>(data);
        if (file->textures()) {
            for (const flatbuffers::String* plist : *file->textures())
                if (plist->size() && veved2d::FileUtils::getInstance()->isFileExist(plist->str()))
                    veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
        }
        return file->nodeTree() ? node(file->nodeTree(), embedding) : nullptr;
    }

    veved2d::Node* node(const vevedstudio::csb::CsbNodeTree* tree, int embedding)
    {
        using namespace vevedstudio;
        const std::string className = tree->className() ? tree->className()->str() : std::string();
        const std::string custom = tree->customClassName() ? tree->customClassName()->str() : std::string();
        const flatbuffers::Table* data =
            tree->options() ? reinterpret_cast<const flatbuffers::Table*>(tree->options()->data()) : nullptr;

        veved2d::Node* made = nullptr;
        if (className == "ProjectNode") {
            const auto* props = reinterpret_cast<const csb::CsbProjectNodeProps*>(data);
            const std::string name = props && props->fileName() ? props->fileName()->str() : std::string();
            auto* files = veved2d::FileUtils::getInstance();
            if (!name.empty() && embedding < kMostEmbedding && files->isFileExist(name))
                made = walkAt(files->getStringFromFile(name), embedding + 1);
            if (!made)
                made = veved2d::Node::create();
            ProjectNodeReader::getInstance()->setPropsFromTable(made, data);
        } else if (className == "SimpleAudio") {
            made = veved2d::Node::create();
            ComAudio* audio = ComAudioReader::getInstance()->createComAudio(data);
            audio->setName("playable_extension");
            made->addComponent(audio);
            ComAudioReader::getInstance()->setPropsFromTable(made, data);
        } else {
            const std::string readerName = csb::aliasClassName(custom.empty() ? className : custom) + "Reader";
            auto* reader = dynamic_cast<NodeReaderProtocol*>(
                veved2d::ObjectFactory::getInstance()->createObject(readerName));
            if (reader)
                made = reader->createNodeFromTable(data);
        }
        if (!made)
            return nullptr;
        ++nodes;
        if (tree->children()) {
            for (const csb::CsbNodeTree* childTree : *tree->children()) {
                veved2d::Node* child = node(childTree, embedding);
                if (!child)
                    continue;
                if (auto* pages = dynamic_cast<veved2d::ui::PageView*>(made)) {
                    if (auto* page = dynamic_cast<veved2d::ui::Layout*>(child))
                        pages->addPage(page);
                } else if (auto* list = dynamic_cast<veved2d::ui::ListView*>(made)) {
                    if (auto* item = dynamic_cast<veved2d::ui::Widget*>(child))
                        list->pushBackCustomItem(item);
                } else {
                    made->addChild(child);
                }
            }
        }
        return made;
    }
};

} // namespace testsupport
