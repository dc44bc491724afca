#include "engine/editor-support/studio/loader/CSLoader.h"

#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/editor-support/studio/readers/ProjectNodeReader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

#include <cstring>
#include <vector>

namespace veved2d {

using vevedstudio::timeline::ActionTimeline;
using vevedstudio::timeline::ActionTimelineCache;
namespace csb = vevedstudio::csb;

namespace {
CSLoader* sharedLoader = nullptr;
}

CSLoader* CSLoader::getInstance()
{
    if (!sharedLoader) {
        sharedLoader = new CSLoader();
        sharedLoader->init();
    }
    return sharedLoader;
}

void CSLoader::destroyInstance()
{
    delete sharedLoader;
    sharedLoader = nullptr;
    ActionTimelineCache::destroyInstance();
}

CSLoader::~CSLoader() = default;

std::string CSLoader::getFileSuffix(const std::string& filename)
{
    const size_t dot = filename.find_last_of('.');
    return dot == std::string::npos ? filename : filename.substr(dot + 1);
}

std::string CSLoader::mapEditorClassName(const std::string& name)
{
    return csb::aliasClassName(name);
}

namespace {

bool isJsonSuffix(const std::string& suffix)
{
    return suffix == "json" || suffix == "ExportJson";
}

} // namespace

Node* CSLoader::createNode(const std::string& filename)
{
    const std::string suffix = getFileSuffix(filename);
    if (suffix == "csb")
        return getInstance()->createNodeWithFlatBuffersFile(filename);
    if (isJsonSuffix(suffix))
        return getInstance()->createNodeFromJson(filename);
    return nullptr;
}

Node* CSLoader::createNode(const std::string& filename, const ccNodeLoadCallback& callback)
{
    const std::string suffix = getFileSuffix(filename);
    if (suffix == "csb")
        return getInstance()->createNodeWithFlatBuffersFile(filename, callback);
    if (isJsonSuffix(suffix))
        return getInstance()->createNodeFromJson(filename);
    return nullptr;
}

Node* CSLoader::createNode(const Data& data)
{
    return createNode(data, nullptr);
}

Node* CSLoader::createNode(const Data& data, const ccNodeLoadCallback& callback)
{
    CSLoader* loader = getInstance();
    Node* node = nullptr;
    if (!data.isNull() && data.getSize() > 0)
        node = loader->nodeFromBuffer(data.getBytes(), data.getSize(), callback);
    loader->popCallbackHandler(node);
    return node;
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename)
{
    return createNodeWithVisibleSize(filename, nullptr);
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename, const ccNodeLoadCallback& callback)
{
    Node* node = callback ? createNode(filename, callback) : createNode(filename);
    if (node) {
        node->setContentSize(Director::getInstance()->getVisibleSize());
        ui::Helper::doLayout(node);
    }
    return node;
}

Node* CSLoader::createNodeWithFlatBuffersFile(const std::string& filename)
{
    return createNodeWithFlatBuffersFile(filename, nullptr);
}

Node* CSLoader::createNodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback)
{
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filename);
    if (fullPath.empty() || !files->isFileExist(fullPath))
        return nullptr;
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0)
        return nullptr;
    _loading.insert(fullPath);
    Node* node = nodeFromBuffer(data.getBytes(), data.getSize(), callback);
    _loading.erase(_loading.find(fullPath));
    popCallbackHandler(node);
    return node;
}

Node* CSLoader::nodeFromBuffer(const unsigned char* bytes, ssize_t size, const ccNodeLoadCallback& callback)
{
    // The tables are read in place: keep them aligned.
    std::vector<uint32_t> words(static_cast<size_t>(size) / 4 + 1);
    std::memcpy(words.data(), bytes, static_cast<size_t>(size));
    const auto* data = reinterpret_cast<const uint8_t*>(words.data());
    if (!csb::verifyCsbFile(data, static_cast<size_t>(size)))
        return nullptr;
    const auto* file = flatbuffers::GetRoot<csb::CsbFile>(data);
    if (file->textures()) {
        for (const flatbuffers::String* plist : *file->textures())
            if (plist && plist->size())
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
    }
    return buildNodeFromTable(file->nodeTree(), callback);
}

ActionTimeline* CSLoader::createTimeline(const std::string& filename)
{
    const std::string suffix = getFileSuffix(filename);
    if (suffix == "csb")
        return ActionTimelineCache::getInstance()->createActionWithFlatBuffersFile(filename);
    if (isJsonSuffix(suffix))
        return ActionTimelineCache::getInstance()->createActionFromJson(filename);
    return nullptr;
}

ActionTimeline* CSLoader::createTimeline(const Data& data, const std::string& filename)
{
    const std::string suffix = getFileSuffix(filename);
    if (suffix == "csb")
        return ActionTimelineCache::getInstance()->createActionFromBuffer(data, filename);
    if (isJsonSuffix(suffix)) {
        const std::string content = data.isNull() ? std::string()
                                                  : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                                static_cast<size_t>(data.getSize()));
        return ActionTimelineCache::getInstance()->createActionFromContent(filename, content);
    }
    return nullptr;
}

void CSLoader::registerReaderCreator(const std::string& className, Ref* (*creator)())
{
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo(className, creator));
}

bool CSLoader::bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                            Node* handler)
{
    if (callbackName.empty() || !sender)
        return false;
    auto* protocol = dynamic_cast<vevedstudio::WidgetCallBackHandlerProtocol*>(handler);
    if (!protocol)
        return false;
    if (callbackType == "Click") {
        auto callback = protocol->clickCallbackFor(callbackName);
        if (callback) {
            sender->addClickEventListener(callback);
            return true;
        }
    } else if (callbackType == "Touch") {
        auto callback = protocol->touchCallbackFor(callbackName);
        if (callback) {
            sender->addTouchEventListener(callback);
            return true;
        }
    } else if (callbackType == "Event") {
        auto callback = protocol->eventCallbackFor(callbackName);
        if (callback) {
            sender->addEventCodeListener(callback);
            return true;
        }
    }
    return false;
}

void CSLoader::popCallbackHandler(Node* node)
{
    if (!dynamic_cast<vevedstudio::WidgetCallBackHandlerProtocol*>(node) || _callbackHandlers.empty())
        return;
    _callbackHandlers.popBack();
    _rootNode = _callbackHandlers.empty() ? nullptr : _callbackHandlers.back();
}

Node* CSLoader::buildNodeFromTable(const csb::CsbNodeTree* tree)
{
    return buildNodeFromTable(tree, nullptr);
}

Node* CSLoader::projectNode(const std::string& path, const ccNodeLoadCallback& callback, ActionTimeline** action)
{
    *action = nullptr;
    auto* files = FileUtils::getInstance();
    const std::string fullPath = path.empty() ? std::string() : files->fullPathForFilename(path);
    // A file nesting itself, or nesting too deep, gives the empty node.
    if (fullPath.empty() || _loading.count(fullPath) || _nesting >= kMaxNesting || !files->isFileExist(fullPath))
        return nullptr;
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0)
        return nullptr;
    _loading.insert(fullPath);
    ++_nesting;
    Node* node = createNode(data, callback);
    --_nesting;
    _loading.erase(_loading.find(fullPath));
    if (node)
        *action = createTimeline(data, path);
    return node;
}

Node* CSLoader::buildNodeFromTable(const csb::CsbNodeTree* tree, const ccNodeLoadCallback& callback)
{
    if (!tree)
        return nullptr;
    const std::string className = tree->className() ? tree->className()->str() : std::string();
    const auto* options = tree->options();
    const auto* data = options ? reinterpret_cast<const flatbuffers::Table*>(options->data()) : nullptr;

    Node* node = nullptr;
    if (className == "ProjectNode") {
        const auto* props = reinterpret_cast<const csb::CsbProjectNodeProps*>(data);
        const std::string path = props && props->fileName() ? props->fileName()->str() : std::string();
        ActionTimeline* action = nullptr;
        node = projectNode(path, callback, &action);
        if (!node)
            node = Node::create();
        vevedstudio::ProjectNodeReader::getInstance()->setPropsFromTable(node, data);
        if (action) {
            action->setTimeSpeed(props ? props->innerActionSpeed() : 0.0f);
            node->runAction(action);
            action->gotoFrameAndPause(0);
        }
    } else if (className == "SimpleAudio") {
        node = Node::create();
        auto* reader = vevedstudio::ComAudioReader::getInstance();
        if (vevedstudio::ComAudio* audio = reader->createComAudio(data)) {
            audio->setName("playable_extension");
            node->addComponent(audio);
            reader->setPropsFromTable(node, data);
        }
    } else {
        const std::string custom = tree->customClassName() ? tree->customClassName()->str() : std::string();
        const std::string readerName = mapEditorClassName(custom.empty() ? className : custom) + "Reader";
        auto* reader =
            dynamic_cast<vevedstudio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
        if (reader)
            node = reader->createNodeFromTable(data);
        if (auto* widget = dynamic_cast<ui::Widget*>(node))
            bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _rootNode);
        if (node && dynamic_cast<vevedstudio::WidgetCallBackHandlerProtocol*>(node)) {
            _callbackHandlers.pushBack(node);
            _rootNode = node;
        }
    }
    if (!node)
        return nullptr;

    attachChildren(
        node, tree, [this, &callback](const csb::CsbNodeTree* child) { return buildNodeFromTable(child, callback); },
        callback);
    return node;
}

template <class Build>
void CSLoader::attachChildren(Node* node, const csb::CsbNodeTree* tree, const Build& build,
                              const ccNodeLoadCallback& callback)
{
    if (!tree->children())
        return;
    for (const csb::CsbNodeTree* childTree : *tree->children()) {
        Node* child = build(childTree);
        if (!child)
            continue;
        if (auto* pages = dynamic_cast<ui::PageView*>(node)) {
            if (auto* page = dynamic_cast<ui::Layout*>(child))
                pages->addPage(page);
        } else if (auto* list = dynamic_cast<ui::ListView*>(node)) {
            if (auto* item = dynamic_cast<ui::Widget*>(child))
                list->pushBackCustomItem(item);
        } else {
            node->addChild(child);
        }
        if (callback)
            callback(child);
    }
}

Node* CSLoader::createNodeWithFlatBuffersForSimulator(const std::string& filename)
{
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filename);
    // A file nesting itself, or nesting too deep, gives no node.
    if (fullPath.empty() || _loading.count(fullPath) || _nesting >= kMaxNesting)
        return nullptr;
    auto* converter = vevedstudio::CsbConverter::getInstance();
    converter->isSimulator = true;
    flatbuffers::FlatBufferBuilder* builder = converter->buildFromCsdForSimulator(filename);
    if (!builder)
        return nullptr;
    Node* node = nullptr;
    if (csb::verifyCsbFile(builder->GetBufferPointer(), builder->GetSize())) {
        const auto* file = flatbuffers::GetRoot<csb::CsbFile>(builder->GetBufferPointer());
        if (file->textures()) {
            for (const flatbuffers::String* plist : *file->textures())
                if (plist && plist->size())
                    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
        }
        _loading.insert(fullPath);
        ++_nesting;
        node = buildNodeFromTableForSimulator(file->nodeTree());
        --_nesting;
        _loading.erase(_loading.find(fullPath));
    }
    _rootNode = nullptr;
    converter->releaseBuilder();
    return node;
}

Node* CSLoader::buildNodeFromTableForSimulator(const csb::CsbNodeTree* tree)
{
    if (!tree)
        return nullptr;
    const std::string className = tree->className() ? tree->className()->str() : std::string();
    const auto* options = tree->options();
    const auto* data = options ? reinterpret_cast<const flatbuffers::Table*>(options->data()) : nullptr;

    Node* node = nullptr;
    if (className == "ProjectNode") {
        const auto* props = reinterpret_cast<const csb::CsbProjectNodeProps*>(data);
        const std::string path = props && props->fileName() ? props->fileName()->str() : std::string();
        ActionTimeline* action = nullptr;
        if (!path.empty() && FileUtils::getInstance()->isFileExist(path)) {
            node = createNodeWithFlatBuffersForSimulator(path);
            if (node)
                action = ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(path);
        }
        if (!node)
            node = Node::create();
        vevedstudio::ProjectNodeReader::getInstance()->setPropsFromTable(node, data);
        if (action) {
            action->setTimeSpeed(props ? props->innerActionSpeed() : 0.0f);
            node->runAction(action);
            action->gotoFrameAndPause(0);
        }
    } else if (className == "SimpleAudio") {
        node = Node::create();
        auto* reader = vevedstudio::ComAudioReader::getInstance();
        if (vevedstudio::ComAudio* audio = reader->createComAudio(data)) {
            node->addComponent(audio);
            reader->setPropsFromTable(node, data);
        }
    } else {
        const std::string readerName = mapEditorClassName(className) + "Reader";
        auto* reader =
            dynamic_cast<vevedstudio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
        if (reader)
            node = reader->createNodeFromTable(data);
        if (auto* widget = dynamic_cast<ui::Widget*>(node))
            bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _rootNode);
        if (node && !_rootNode)
            _rootNode = node;
    }
    if (!node)
        return nullptr;
    attachChildren(
        node, tree, [this](const csb::CsbNodeTree* child) { return buildNodeFromTableForSimulator(child); }, nullptr);
    return node;
}

} // namespace veved2d
