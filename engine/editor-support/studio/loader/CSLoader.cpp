/*
 * Builds node trees from .csb files, memory buffers and, for the simulator, converted .csd files,
 * and chooses timeline loaders by file suffix. The entry points that take in bytes open a
 * LoadScope, have the budget admit the data, verify it, load its sprite sheets and let walkTable
 * create the nodes through readers found by name. A ProjectNode loads another file in the middle
 * of that walk, so _loading, _nesting and the budget span the whole outermost load.
 * _callbackHandlers and _rootNode track the node that supplies callbacks to the widgets being
 * created.
 */
#include "engine/editor-support/studio/loader/CSLoader.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/editor-support/studio/readers/ReaderRecords.h"
#include "engine/editor-support/studio/readers/nodes/ProjectNodeReader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"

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
        // Runs after the pointer is stored, so a getInstance call made during init gets this
        // loader and does not create a second one.
        sharedLoader->init();
    }
    return sharedLoader;
}

// Null when no loader exists; unlike getInstance it never creates one.
CSLoader* CSLoader::peekInstance()
{
    return sharedLoader;
}

void CSLoader::destroyInstance()
{
    CSLoader* loader = sharedLoader;
    // Cleared before the loader goes, so a getInstance call made while an old walk is still
    // finishing starts a new loader.
    sharedLoader = nullptr;
    // A script's callback may end the loader in the middle of its walk: the
    // outermost load deletes it when it returns.
    if (loader && loader->_loads > 0)
        loader->_deleteAfterLoad = true;
    else
        delete loader;
    ActionTimelineCache::destroyInstance();
}

// walkTable finds readers by name in the ObjectFactory, so they have to be registered before the
// first load.
CSLoader::CSLoader()
{
    vevedstudio::registerNodeReaders();
}

CSLoader::~CSLoader() = default;

// Counts nested loads and starts the budget only for the outermost one. A simulator file that
// nests another takes _loads from 0 to 1 to 2 and back, with a single budget for both.
CSLoader::LoadScope::LoadScope(CSLoader* loader)
    : _loader(loader)
{
    if (_loader->_loads++ == 0)
        _loader->_budget.begin();
}

// May delete the loader, so a load function declares its scope before its other locals; the scope
// then ends last and nothing touches the loader afterwards.
CSLoader::LoadScope::~LoadScope()
{
    if (--_loader->_loads > 0)
        return;
    _loader->_budget.end();
    if (_loader->_deleteAfterLoad)
        delete _loader;
}

// "ui/menu.v2.csb" gives "csb". A name without a dot comes back whole, so a file called just "csb"
// counts as one too. The comparisons made on the result are case-sensitive.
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
    return getInstance()->loadFile(filename);
}

// An unknown suffix gives null without touching the file.
Node* CSLoader::loadFile(const std::string& filename)
{
    const std::string suffix = getFileSuffix(filename);
    if (suffix == "csb")
        return createNodeWithFlatBuffersFile(filename);
    if (isJsonSuffix(suffix))
        return createNodeFromJson(filename);
    return nullptr;
}

// Only the .csb path hands the callback on; the JSON path loads without it.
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

// Raw bytes have no path, so nothing is entered in _loading for them, and "a buffer" serves as
// their name in messages.
Node* CSLoader::createNode(const Data& data, const ccNodeLoadCallback& callback)
{
    CSLoader* loader = getInstance();
    LoadScope scope(loader);
    if (data.isNull() || data.getSize() <= 0) {
        loader->popCallbackHandler(nullptr);
        return nullptr;
    }
    if (!loader->_budget.admitFile("a buffer", data.getBytes(), static_cast<size_t>(data.getSize()), "CSLoader"))
        return nullptr;
    return loader->loadBuffer(data.getBytes(), data.getSize(), callback, "a buffer");
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename)
{
    return createNodeWithVisibleSize(filename, nullptr);
}

// The new size has to be set before doLayout, which lays out the tree against it. An empty
// callback takes the plain overload, and a failed load stays null.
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
    LoadScope scope(this);
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filename);
    if (fullPath.empty() || !files->isFileExist(fullPath))
        return nullptr;
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0 ||
        !_budget.admitFile(fullPath, data.getBytes(), static_cast<size_t>(data.getSize()), "CSLoader"))
        return nullptr;
    // Marks the file as being read, so that a ProjectNode inside it that points back here is
    // refused by projectNode. The entry goes away again once the tree is built.
    _loading.insert(fullPath);
    Node* node = loadBuffer(data.getBytes(), data.getSize(), callback, filename);
    _loading.erase(_loading.find(fullPath));
    return node;
}

// Verifies and walks a private copy of the bytes. The copy ends with this call, so whatever
// outlives the walk must not point into the tables.
Node* CSLoader::nodeFromBuffer(const unsigned char* bytes, ssize_t size, const ccNodeLoadCallback& callback,
                               const std::string& name)
{
    // The tables are read in place: keep them aligned.
    std::vector<uint32_t> words(static_cast<size_t>(size) / 4 + 1);
    std::memcpy(words.data(), bytes, static_cast<size_t>(size));
    const auto* data = reinterpret_cast<const uint8_t*>(words.data());
    // Uses the default customClasses of true, which must match the false passed for simulator to
    // walkTable below; otherwise a table could be checked as one class and read as another.
    if (!csb::verifyCsbFile(data, static_cast<size_t>(size))) {
        log("CSLoader: %s is not a valid .csb file", name.c_str());
        return nullptr;
    }
    const auto* file = flatbuffers::GetRoot<csb::CsbFile>(data);
    // Comes before the walk, so the sheets have been handed to the frame cache when the readers
    // create their nodes.
    addTextures(file);
    return walkTable(file->nodeTree(), callback, false);
}

void CSLoader::addTextures(const csb::CsbFile* file)
{
    if (!file->textures())
        return;
    for (const flatbuffers::String* plist : *file->textures())
        if (plist && plist->size())
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
}

// Pairs the walk with popCallbackHandler, so that after a nested file the widgets of the outer
// file bind to their own handler again.
Node* CSLoader::loadBuffer(const unsigned char* bytes, ssize_t size, const ccNodeLoadCallback& callback,
                           const std::string& name)
{
    Node* node = nodeFromBuffer(bytes, size, callback, name);
    popCallbackHandler(node);
    return node;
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

// The filename supplies the suffix and the name given to the cache, while the content comes from
// data. For JSON, null data becomes an empty string.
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

// className must be the full name walkTable looks up, with "Reader" at the end: a custom class
// "MyPanel" is found as "MyPanelReader".
void CSLoader::registerReaderCreator(const std::string& className, Ref* (*creator)())
{
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo(className, creator));
}

// True only when the handler supplied a callback and it was attached. A null handler, or one
// without the protocol, fails the cast and gives false, as does an unknown callback type.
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

// Uses the same protocol test by which walkTable pushes. With handler A outside and a nested file
// whose root is handler B, _rootNode is B during the nested walk and A again after it.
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

// Expects tables that have already passed verifyCsbFile, because the walk reads them without a
// check. The sprite sheets of the file are not loaded here either.
Node* CSLoader::buildNodeFromTable(const csb::CsbNodeTree* tree, const ccNodeLoadCallback& callback)
{
    LoadScope scope(this);
    return walkTable(tree, callback, false);
}

// Loads the file a ProjectNode names, plus its timeline. Null means no usable file, and walkTable
// then puts an empty node in its place so that the entry keeps its properties and children.
Node* CSLoader::projectNode(const std::string& path, const ccNodeLoadCallback& callback, bool simulator,
                            ActionTimeline** action)
{
    *action = nullptr;
    auto* files = FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path))
        return nullptr;
    if (simulator) {
        // Makes its own checks for self-nesting and depth, so none are needed before it.
        Node* node = createNodeWithFlatBuffersForSimulator(path);
        if (node)
            *action = ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(path);
        return node;
    }
    const std::string fullPath = files->fullPathForFilename(path);
    // A file nesting itself, or nesting too deep, gives the empty node.
    if (fullPath.empty() || _loading.count(fullPath) || _nesting >= kMaxNesting)
        return nullptr;
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0 ||
        !_budget.admitFile(fullPath, data.getBytes(), static_cast<size_t>(data.getSize()), "CSLoader"))
        return nullptr;
    // Guards only the files currently open: A nesting B nesting A stops at the second A, while two
    // siblings may both use B because its entry is erased after each load. _nesting limits chains
    // of different files.
    _loading.insert(fullPath);
    ++_nesting;
    Node* node = loadBuffer(data.getBytes(), data.getSize(), callback, path);
    --_nesting;
    _loading.erase(_loading.find(fullPath));
    // The timeline is read from the same bytes as the nodes, so the file is not fetched twice.
    if (node)
        *action = createTimeline(data, path);
    return node;
}

// Creates the node for one entry, then recurses into its children and attaches them. Null for an
// entry whose reader is unknown or makes no node, and its whole subtree is then skipped. The
// callback sees a child after that child's own descendants, and this walk does not pass it the
// node it returns.
Node* CSLoader::walkTable(const csb::CsbNodeTree* tree, const ccNodeLoadCallback& callback, bool simulator)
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
        node = projectNode(path, callback, simulator, &action);
        if (!node)
            node = Node::create();
        vevedstudio::ProjectNodeReader::getInstance()->setPropsFromTable(node, data);
        if (action) {
            // The speed comes from the outer file's ProjectNode entry, so two uses of one nested
            // file can run at different speeds.
            action->setTimeSpeed(props ? props->innerActionSpeed() : 0.0f);
            node->runAction(action);
            // The action is started on the node first and then parked at frame 0, so the nested
            // animation waits to be played.
            action->gotoFrameAndPause(0);
        }
    } else if (className == "SimpleAudio") {
        // The audio is a component and needs a node to carry it; that node stays even when no
        // component is created.
        node = Node::create();
        auto* reader = vevedstudio::ComAudioReader::getInstance();
        if (vevedstudio::ComAudio* audio = reader->createComAudio(data)) {
            if (!simulator)
                audio->setName("playable_extension");
            node->addComponent(audio);
            reader->setPropsFromTable(node, data);
        }
    } else {
        const std::string custom = tree->customClassName() ? tree->customClassName()->str() : std::string();
        // A "Panel" entry without a custom class looks up "LayoutReader". readerClassOf must get
        // the same customClasses choice here as in the verification of this buffer.
        const std::string readerName = csb::readerClassOf(className, custom, !simulator) + "Reader";
        auto* reader =
            dynamic_cast<vevedstudio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
        if (reader)
            node = reader->createNodeFromTable(data);
        // Binds before this node can become _rootNode below, so outside simulator mode a widget
        // that is itself a handler takes its callback from the enclosing handler.
        if (auto* widget = dynamic_cast<ui::Widget*>(node))
            bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _rootNode);
        if (simulator) {
            // The first node of a simulator read handles the whole file.
            if (node && !_rootNode)
                _rootNode = node;
        } else if (node && dynamic_cast<vevedstudio::WidgetCallBackHandlerProtocol*>(node)) {
            _callbackHandlers.pushBack(node);
            _rootNode = node;
        }
    }
    if (!node)
        return nullptr;
    // Charged once for each node that exists, before its children are walked.
    _budget.spend();

    if (!tree->children())
        return node;
    for (const csb::CsbNodeTree* childTree : *tree->children()) {
        Node* child = walkTable(childTree, callback, simulator);
        if (!child)
            continue;
        // Pages and list items go through the container's own methods and not addChild. A PageView
        // attaches only Layout children and a ListView only Widgets.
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
    return node;
}

// Converts a .csd to a buffer in memory and walks it in simulator mode. The tables live in the
// converter's builder, so the builder may be released only after the walk. Nested files build and
// release theirs in between, which keeps this one the most recent again when releaseBuilder runs.
Node* CSLoader::createNodeWithFlatBuffersForSimulator(const std::string& filename)
{
    LoadScope scope(this);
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
    // The budget decides before the verifier spends time on the buffer. The false matches the
    // simulator walk, which ignores custom classes.
    if (_budget.admitFile(fullPath, builder->GetBufferPointer(), builder->GetSize(), "CSLoader") &&
        csb::verifyCsbFile(builder->GetBufferPointer(), builder->GetSize(), false)) {
        const auto* file = flatbuffers::GetRoot<csb::CsbFile>(builder->GetBufferPointer());
        addTextures(file);
        _loading.insert(fullPath);
        ++_nesting;
        node = walkTable(file->nodeTree(), nullptr, true);
        --_nesting;
        _loading.erase(_loading.find(fullPath));
    }
    // Cleared so that the next simulator read picks its own first node as the handler.
    _rootNode = nullptr;
    converter->releaseBuilder();
    return node;
}

} // namespace veved2d
