/*
 * Turns the bytes of one binary builder document into a tree of engine nodes plus the animation
 * manager that drives it. The public read functions meet in readTopLevel, which sets up the limits
 * of the read and hands on to readOwnDocument and readDocument; there the header, the string
 * table, the sequences and the node tree are read strictly in stream order. One cursor (byte and
 * bit) and one sticky corrupt flag are shared by all read steps: once the flag is set the
 * primitives yield zero or empty values, so callers test the flag and not the value. Each document
 * root is entered with its manager in a map that is passed along the read, and a rejected document
 * is rolled back out of that map.
 */
#include "engine/editor-support/builder/CCBReader.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/editor-support/builder/NodeLoader.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

using veved2d::Node;
using veved2d::Value;

namespace vevedbuilder {

namespace {

// One value for all readers, not a setting of a single reader.
float resolutionScale = 1.0f;

// Compared for equality in readHeader: a document with a lower or a higher number is rejected.
constexpr int kVersion = 5;

} // namespace

// CCBAnimationManagerMap

void CCBAnimationManagerMap::insert(Node* node, CCBAnimationManager* manager)
{
    // A node has at most one entry. A second insert for the same node swaps the manager and leaves
    // the entry's position as it was, so marks taken from size() stay valid.
    if (!node || !manager)
        return;
    for (auto& entry : _entries) {
        if (entry.first == node) {
            veved2d::replaceRetained(entry.second, manager);
            return;
        }
    }
    // Each entry owns one reference to its node and one to its manager; dropFrom and clear give
    // them back.
    node->retain();
    manager->retain();
    _entries.emplace_back(node, manager);
}

CCBAnimationManager* CCBAnimationManagerMap::at(Node* node) const
{
    for (const auto& entry : _entries)
        if (entry.first == node)
            return entry.second;
    return nullptr;
}

// Undoes the entries added since a mark. With 3 entries and from = 1, the first stays and the
// other two go; from at or past the size does nothing.
void CCBAnimationManagerMap::dropFrom(size_t from)
{
    if (from >= _entries.size())
        return;
    // The entries are moved out of reach before anything is released, so code set off by a release
    // finds a map that no longer holds them. All managers forget their nodes in a pass of their
    // own, before the first node can die.
    std::vector<std::pair<Node*, CCBAnimationManager*>> dropped(_entries.begin() + static_cast<ptrdiff_t>(from),
                                                                _entries.end());
    _entries.resize(from);
    for (auto& entry : dropped)
        entry.second->forgetNodes();
    for (auto& entry : dropped)
        entry.second->release();
    for (auto& entry : dropped)
        entry.first->release();
}

// Unlike dropFrom this does not make the managers forget their nodes: it only gives up the map's
// references, and managers held elsewhere keep working.
void CCBAnimationManagerMap::clear()
{
    auto dropped = std::move(_entries);
    _entries.clear();
    for (auto& entry : dropped)
        entry.second->release();
    for (auto& entry : dropped)
        entry.first->release();
}

// CCBReader: construction

CCBReader::CCBReader(NodeLoaderLibrary* nodeLoaderLibrary, CCBMemberVariableAssigner* memberVariableAssigner,
                     CCBSelectorResolver* selectorResolver, NodeLoaderListener* nodeLoaderListener)
    : _nodeLoaderListener(nodeLoaderListener)
    , _memberVariableAssigner(memberVariableAssigner)
    , _selectorResolver(selectorResolver)
{
    _nodeLoaderLibrary = nodeLoaderLibrary;
    init();
}

// Makes a reader for a document nested in the one being read. It takes over the node depth and
// shares the read state, so depth and budget count across the whole nest instead of starting
// again. The owner, the document bytes and the animation manager are not taken over: init gives
// the new reader a manager of its own.
CCBReader::CCBReader(CCBReader* ccbReader)
{
    if (ccbReader) {
        _loadedSpriteSheets = ccbReader->_loadedSpriteSheets;
        _nodeLoaderLibrary = ccbReader->_nodeLoaderLibrary.get();
        _memberVariableAssigner = ccbReader->_memberVariableAssigner;
        _selectorResolver = ccbReader->_selectorResolver;
        _nodeLoaderListener = ccbReader->_nodeLoaderListener;
        _ccbRootPath = ccbReader->_ccbRootPath;
        _nestingDepth = ccbReader->_nestingDepth + 1;
        _nodeDepth = ccbReader->_nodeDepth;
        _readState = ccbReader->_readState;
    }
    init();
}

CCBReader::CCBReader()
{
    init();
}

CCBReader::~CCBReader()
{
    _owner.reset();
    _nodeLoaderLibrary.reset();
    _ownerOutletNames.clear();
    _ownerCallbackNames.clear();
    _stringCache.clear();
    setAnimationManager(nullptr);
}

bool CCBReader::init()
{
    // The new object starts with one reference, which release gives up once the member has taken
    // its own; the local pointer stays usable because the member still holds the manager.
    auto* manager = new CCBAnimationManager();
    setAnimationManager(manager);
    manager->release();
    if (veved2d::Director* director = veved2d::Director::getInstance())
        manager->setRootContainerSize(director->getWinSize());
    return true;
}

void CCBReader::setAnimationManager(CCBAnimationManager* animationManager)
{
    _animationManager = animationManager;
}

float CCBReader::getResolutionScale()
{
    return resolutionScale;
}

void CCBReader::setResolutionScale(float scale)
{
    resolutionScale = scale;
}

// Reading

Node* CCBReader::readNodeGraphFromFile(const char* ccbFileName)
{
    return readNodeGraphFromFile(ccbFileName, nullptr);
}

Node* CCBReader::readNodeGraphFromFile(const char* ccbFileName, veved2d::Ref* owner)
{
    return readNodeGraphFromFile(ccbFileName, owner, veved2d::Director::getInstance()->getWinSize());
}

// The extension is added when missing: "menu" becomes "menu.ccbi". The test is case-sensitive, so
// "menu.CCBI" becomes "menu.CCBI.ccbi". A null or empty name returns null before the reader's
// state is touched.
Node* CCBReader::readNodeGraphFromFile(const char* ccbFileName, veved2d::Ref* owner, const veved2d::Size& parentSize)
{
    if (!ccbFileName || !*ccbFileName)
        return nullptr;
    std::string name = ccbFileName;
    if (!endsWith(name, ".ccbi"))
        name += ".ccbi";
    veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    // A file without content is not caught here: setDocument turns a size of 0 into null bytes,
    // and readHeader then refuses the document.
    auto data = std::make_shared<veved2d::Data>(files->getDataFromFile(path));
    return readTopLevel(data, owner, parentSize, path);
}

// There is no path for bytes from memory, so readTopLevel puts nothing on the loading stack for
// this document.
Node* CCBReader::readNodeGraphFromData(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner,
                                       const veved2d::Size& parentSize)
{
    return readTopLevel(std::move(data), owner, parentSize, std::string());
}

Node* CCBReader::readTopLevel(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner,
                              const veved2d::Size& parentSize, const std::string& path)
{
    // The first read uses the manager made by the constructor. A later read needs a new one, or
    // its sequences and nodes would be added to those of the earlier document.
    if (_readOnce) {
        // The first document keeps its manager through its root's user object.
        init();
        // These lists describe the latest document only; anyone who needs those of an earlier read
        // must take them before reading again.
        _ownerOutletNames.clear();
        _ownerOutletNodes.clear();
        _ownerCallbackNames.clear();
        _ownerCallbackNodes.clear();
        _ownerCallbackControlEvents.clear();
        _nodesWithAnimationManagers.clear();
        _animationManagersForNodes.clear();
    }
    _readOnce = true;
    // A new read state, so that the budget and the nesting stack are this
    // read's alone, even while a script reads from a callback.
    _readState = std::make_shared<ReadState>();
    // The local pointer keeps this read's state alive and makes begin and end act on the same
    // budget, even if a callback starts another read on this reader and so replaces _readState.
    std::shared_ptr<ReadState> state = _readState;
    state->budget.begin();
    // Null data is admitted as zero bytes, and a negative size is raised to 0 before the cast,
    // which would otherwise turn it into a huge count.
    state->budget.admitFile(path, data ? data->getBytes() : nullptr,
                            data ? static_cast<size_t>(std::max<ssize_t>(data->getSize(), 0)) : 0, "CCBReader");
    if (!path.empty())
        state->loading.push_back(path);
    Node* root = readOwnDocument(std::move(data), owner, parentSize);
    state->budget.end();
    return root;
}

// Reads the document of this reader and finishes its tree. The container size and the owner are
// given to the manager before any node is read, since loaders and callbacks may ask for them
// during the read.
Node* CCBReader::readOwnDocument(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner,
                                 const veved2d::Size& parentSize)
{
    setDocument(std::move(data), owner);
    _animationManager->setRootContainerSize(parentSize);
    _animationManager->setOwner(_owner.get());

    auto map = std::make_shared<CCBAnimationManagerMap>();
    Node* root = readDocument(true, map);
    if (!root) {
        map->dropFrom(0);
        return nullptr;
    }
    // An id of -1 means that no sequence starts by itself. The start waits until the tree is
    // complete, because the tracks act on nodes that are only there after readDocument.
    if (_animationManager->getAutoPlaySequenceId() != -1)
        _animationManager->runAnimationsForSequenceIdTweenDuration(_animationManager->getAutoPlaySequenceId(), 0);

    // This must follow readDocument, whose clean-up sets every user object in the tree to null.
    // Under script control the two lists are filled in step: node i belongs to manager i.
    for (const auto& entry : map->entries()) {
        entry.first->setUserObject(entry.second);
        if (_scriptControlled) {
            _nodesWithAnimationManagers.pushBack(entry.first);
            _animationManagersForNodes.pushBack(entry.second);
        }
    }
    return root;
}

veved2d::Scene* CCBReader::createSceneFromFile(const char* ccbFileName)
{
    return createSceneFromFile(ccbFileName, nullptr);
}

veved2d::Scene* CCBReader::createSceneFromFile(const char* ccbFileName, veved2d::Ref* owner)
{
    return createSceneFromFile(ccbFileName, owner, veved2d::Director::getInstance()->getWinSize());
}

// The scene is returned even when the document could not be read; it then has no child. A null
// result therefore does not report a bad document.
veved2d::Scene* CCBReader::createSceneFromFile(const char* ccbFileName, veved2d::Ref* owner,
                                               const veved2d::Size& parentSize)
{
    Node* root = readNodeGraphFromFile(ccbFileName, owner, parentSize);
    veved2d::Scene* scene = veved2d::Scene::create();
    if (scene && root)
        scene->addChild(root);
    return scene;
}

// Puts the reader at the start of new bytes. _data keeps the buffer alive for the raw pointer
// _bytes, which is null exactly when there is nothing to read. The string table must be emptied
// because readStringCache appends, and leftovers would shift every index.
void CCBReader::setDocument(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner)
{
    _data = std::move(data);
    _bytes = _data && _data->getSize() > 0 ? _data->getBytes() : nullptr;
    _length = _bytes ? static_cast<size_t>(_data->getSize()) : 0;
    _currentByte = 0;
    _currentBit = 0;
    _corrupt = false;
    _stringCache.clear();
    _owner = owner;
}

Node* CCBReader::readDocument(bool cleanUp, CCBAnimationManagerMapPtr am)
{
    if (!am)
        am = std::make_shared<CCBAnimationManagerMap>();
    // Entries below the mark were made before this document and survive its failure.
    const size_t mark = am->size();
    Node* root = nullptr;
    // The order is that of the stream, and each step starts where the one before it stopped. A
    // failed step ends the chain, so no node is built from a document with a bad header, string
    // table or sequence list.
    if (readHeader() && readStringCache() && readSequences()) {
        _animationManagerMap = am;
        root = readNode(nullptr);
    }
    // The flag outranks the node: a tree from a stream that turned out corrupt is refused as a
    // whole.
    if (_corrupt)
        root = nullptr;
    if (!root) {
        // Nothing of a rejected document may keep pointers to its nodes.
        am->dropFrom(mark);
        // This document's own manager enters the map only on success, so dropFrom does not reach
        // it and it has to be told separately.
        _animationManager->forgetNodes();
        return nullptr;
    }
    am->insert(root, _animationManager.get());
    // The walk covers nested documents too, as their nodes are already part of this tree.
    if (cleanUp)
        clearUserObjects(root);
    return root;
}

void CCBReader::clearUserObjects(Node* node)
{
    node->setUserObject(nullptr);
    for (Node* child : node->getChildren())
        clearUserObjects(child);
}

// Expects the four bytes "ibcc", an unsigned version number and the script flag, in this order.
// Missing bytes fail quietly, without the corrupt flag.
bool CCBReader::readHeader()
{
    if (!_bytes)
        return false;
    if (!need(4))
        return false;
    if (std::memcmp(_bytes + _currentByte, "ibcc", 4) != 0)
        return false;
    _currentByte += 4;
    const int version = readInt(false);
    if (_corrupt)
        return false;
    if (version != kVersion) {
        veved2d::log("WARNING! Incompatible ccbi file version (file: %d reader: %d)", version, kVersion);
        return false;
    }
    // The flag decides the layout of what follows: readNode expects one more string for each node
    // when it is set. It must be known before the first node is read.
    _scriptControlled = readBool();
    _animationManager->setScriptControlled(_scriptControlled);
    return !_corrupt;
}

// A string's position in this table is the index by which readCachedString finds it, so the order
// must be kept and duplicates must not be merged.
bool CCBReader::readStringCache()
{
    const int count = readInt(false);
    if (!checkCount(count))
        return false;
    for (int i = 0; i < count && !_corrupt; ++i)
        _stringCache.push_back(readUTF8());
    return !_corrupt;
}

// A sequence joins the manager's list only after both its channels were read. The chained id and
// the autoplay id are read as signed numbers, which lets them be -1; the sequence's own id is
// unsigned.
bool CCBReader::readSequences()
{
    const int count = readInt(false);
    if (!checkCount(count))
        return false;
    veved2d::Vector<CCBSequence*>& sequences = _animationManager->getSequences();
    for (int i = 0; i < count; ++i) {
        auto* seq = new CCBSequence();
        seq->autorelease();
        seq->setDuration(readFloat());
        seq->setName(readCachedString().c_str());
        seq->setSequenceId(readInt(false));
        seq->setChainedSequenceId(readInt(true));
        if (!readCallbackKeyframesForSeq(seq) || !readSoundKeyframesForSeq(seq) || _corrupt)
            return false;
        sequences.pushBack(seq);
    }
    _animationManager->setAutoPlaySequenceId(readInt(true));
    return !_corrupt;
}

// Each keyframe's value is a list with the callback name at index 0 and its type at index 1. With
// a count of 0 no channel is set. A failure returns before setCallbackChannel, so the sequence
// does not get a half-filled channel.
bool CCBReader::readCallbackKeyframesForSeq(CCBSequence* seq)
{
    const int count = readInt(false);
    if (!checkCount(count) || !seq)
        return false;
    if (count == 0)
        return true;
    auto* channel = new CCBSequenceProperty();
    channel->autorelease();
    for (int i = 0; i < count; ++i) {
        const float time = readFloat();
        const std::string callbackName = readCachedString();
        const int callbackType = readInt(false);
        if (_corrupt)
            return false;
        veved2d::ValueVector value;
        value.push_back(Value(callbackName));
        value.push_back(Value(callbackType));
        auto* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(Value(std::move(value)));
        // Scripts get one "type:name" entry for each keyframe, such as "1:onHit" for type 1 and
        // name "onHit". A callback used by two keyframes is listed twice.
        if (_scriptControlled)
            _animationManager->getKeyframeCallbacks().push_back(
                Value(std::to_string(callbackType) + ":" + callbackName));
        channel->getKeyframes().pushBack(keyframe);
    }
    seq->setCallbackChannel(channel);
    return true;
}

// Works as readCallbackKeyframesForSeq does, with four values for each keyframe: sound file,
// pitch, pan and gain at indexes 0 to 3.
bool CCBReader::readSoundKeyframesForSeq(CCBSequence* seq)
{
    const int count = readInt(false);
    if (!checkCount(count) || !seq)
        return false;
    if (count == 0)
        return true;
    auto* channel = new CCBSequenceProperty();
    channel->autorelease();
    for (int i = 0; i < count; ++i) {
        const float time = readFloat();
        const std::string soundFile = readCachedString();
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();
        if (_corrupt)
            return false;
        veved2d::ValueVector value;
        value.push_back(Value(soundFile));
        value.push_back(Value(pitch));
        value.push_back(Value(pan));
        value.push_back(Value(gain));
        auto* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(Value(std::move(value)));
        channel->getKeyframes().pushBack(keyframe);
    }
    seq->setSoundChannel(channel);
    return true;
}

// With no sheet name the file is an image of its own and the frame covers the whole texture.
// Otherwise the file is the name of a frame in that sheet. The root path is put before image and
// sheet paths, but not before a frame name. The result may be null.
veved2d::SpriteFrame* CCBReader::loadSpriteFrame(const std::string& spriteSheet, const std::string& spriteFile)
{
    if (spriteFile.empty())
        return nullptr;
    if (spriteSheet.empty()) {
        const std::string path = _ccbRootPath + spriteFile;
        veved2d::Texture2D* texture = veved2d::Director::getInstance()->getTextureCache()->addImage(path);
        if (!texture)
            return nullptr;
        veved2d::Rect bounds(0, 0, texture->getContentSize().width, texture->getContentSize().height);
        return veved2d::SpriteFrame::createWithTexture(texture, bounds);
    }
    const std::string path = _ccbRootPath + spriteSheet;
    veved2d::SpriteFrameCache* frames = veved2d::SpriteFrameCache::getInstance();
    // A sheet is handed to the shared frame cache once for each path this reader knows; later
    // frames from it go straight to the lookup.
    if (!_loadedSpriteSheets.count(path)) {
        frames->addSpriteFramesWithFile(path);
        _loadedSpriteSheets.insert(path);
    }
    return frames->getSpriteFrameByName(spriteFile);
}

// Reads time, easing and then a value whose length depends on the kind of the property, so the
// caller must pass the type of the track. Null means a corrupt stream; the unfinished keyframe is
// left to the autorelease pool.
CCBKeyframe* CCBReader::readKeyframe(int type)
{
    auto* keyframe = new CCBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(readFloat());
    const int easingType = readInt(false);
    float easingOpt = 0;
    // Only easing types 2 to 7 are followed by an option in the stream. Type 3 takes one more
    // float, type 1 takes none and keeps 0; a wrong range here would misplace everything after it.
    if (easingType >= 2 && easingType <= 7)
        easingOpt = readFloat();
    keyframe->setEasingType(easingType);
    keyframe->setEasingOption(easingOpt);

    switch (static_cast<CCBPropertyKind>(type)) {
    case CCBPropertyKind::Bool:
        keyframe->setValue(Value(readBool()));
        break;
    case CCBPropertyKind::Byte:
        keyframe->setValue(Value(readByte()));
        break;
    case CCBPropertyKind::Color3: {
        // The parts are read in separate statements because C++ does not fix the order in which
        // function arguments are evaluated, and the stream order matters.
        const unsigned char r = readByte();
        const unsigned char g = readByte();
        const unsigned char b = readByte();
        veved2d::ValueMap color;
        color["r"] = Value(r);
        color["g"] = Value(g);
        color["b"] = Value(b);
        keyframe->setValue(Value(std::move(color)));
        break;
    }
    case CCBPropertyKind::Degrees:
        keyframe->setValue(Value(readFloat()));
        break;
    case CCBPropertyKind::Position:
    case CCBPropertyKind::Scale:
    case CCBPropertyKind::FloatPair: {
        const float a = readFloat();
        const float b = readFloat();
        veved2d::ValueVector pair;
        pair.push_back(Value(a));
        pair.push_back(Value(b));
        keyframe->setValue(Value(std::move(pair)));
        break;
    }
    case CCBPropertyKind::SpriteFrame: {
        const std::string spriteSheet = readCachedString();
        const std::string spriteFile = readCachedString();
        if (!_corrupt)
            keyframe->setObject(loadSpriteFrame(spriteSheet, spriteFile));
        break;
    }
    default:
        break;
    }
    return _corrupt ? nullptr : keyframe;
}

// Reads one node and, by recursion, its subtree: identity, animation tracks, properties, outlet,
// custom properties, children. A parent is therefore built and assigned before its children, while
// its nodeLoaded call comes after theirs. Null comes with the corrupt flag for a bad stream, and
// without it when there is no loader or the loader builds no node.
Node* CCBReader::readNode(Node* parent)
{
    if (_nodeDepth >= kMaxNodeDepth) {
        markCorrupt();
        return nullptr;
    }
    // Lowers the depth again on every way out, including the many early returns. The count starts
    // at the outer reader's depth in a nested document, so the limit holds for the nest as a
    // whole.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(_nodeDepth);

    const std::string className = readCachedString();
    std::string controllerName;
    // Read for every node to keep the cursor right, although only the root's name is used, further
    // down.
    if (_scriptControlled)
        controllerName = readCachedString();
    const int memberVarAssignmentType = readInt(false);
    std::string memberVarAssignmentName;
    // The name is in the stream only when there is a target; reading it regardless would consume
    // the next field.
    if (memberVarAssignmentType != static_cast<int>(CCBTargetKind::None))
        memberVarAssignmentName = readCachedString();
    if (_corrupt)
        return nullptr;

    NodeLoader* loader = _nodeLoaderLibrary ? _nodeLoaderLibrary->getLoader(className) : nullptr;
    if (!loader) {
        veved2d::log("no corresponding node loader for %s", className.c_str());
        return nullptr;
    }
    Node* node = loader->buildNode(parent, this);
    if (!node)
        return nullptr;
    // One unit for each node built, from the budget that nested readers share.
    _readState->budget.spend();

    // Parents are built before children, so the first node to get here is the document's root. It
    // must be set before the outlets below, which may use it as their target.
    if (!_animationManager->getRootNode())
        _animationManager->setRootNode(node);
    if (_scriptControlled && node == _animationManager->getRootNode())
        _animationManager->setDocumentControllerName(controllerName);

    // Animated properties.
    struct Animated {
        std::unique_ptr<std::set<std::string>>& slot;
        explicit Animated(std::unique_ptr<std::set<std::string>>& s) : slot(s) { slot.reset(new std::set<std::string>()); }
        ~Animated() { slot.reset(); }
    };
    {
        // The set of animated names lives only for this block. It is filled from the tracks before
        // readProperties runs, and the block ends before the children are read, because each child
        // puts a set of its own into the same member.
        Animated animated(_animatedProperties);
        CCBAnimationManager::NodeTracks seqs;
        const int numSequence = readInt(false);
        if (!checkCount(numSequence))
            return nullptr;
        for (int i = 0; i < numSequence; ++i) {
            const int seqId = readInt(false);
            const int numProps = readInt(false);
            if (!checkCount(numProps))
                return nullptr;
            veved2d::Map<std::string, CCBSequenceProperty*> seqNodeProps;
            for (int j = 0; j < numProps; ++j) {
                auto* seqProp = new CCBSequenceProperty();
                seqProp->autorelease();
                seqProp->setName(readCachedString().c_str());
                seqProp->setType(readInt(false));
                _animatedProperties->insert(seqProp->getName());
                const int numKeyframes = readInt(false);
                if (!checkCount(numKeyframes))
                    return nullptr;
                for (int k = 0; k < numKeyframes; ++k) {
                    CCBKeyframe* keyframe = readKeyframe(seqProp->getType());
                    if (!keyframe)
                        return nullptr;
                    seqProp->getKeyframes().pushBack(keyframe);
                }
                // If a name occurs twice within a sequence, the later track replaces the earlier
                // one. A repeated sequence id likewise replaces the whole earlier set.
                seqNodeProps.erase(seqProp->getName());
                seqNodeProps.insert(seqProp->getName(), seqProp);
            }
            seqs[seqId] = seqNodeProps;
        }
        if (!seqs.empty())
            _animationManager->addNode(node, seqs);

        // Properties; the animated ones also give base values.
        loader->readProperties(node, parent, this);
        if (_corrupt)
            return nullptr;
    }

    // Kept now because node may be replaced just below, after which its class no longer tells that
    // a nested file was here.
    const bool isCCBFileNode = dynamic_cast<CCBFile*>(node) != nullptr;
    if (auto* ccbFileNode = dynamic_cast<CCBFile*>(node)) {
        // The root of the nested document takes the place of the node that stood for it: it
        // receives position, rotation, scale, tag and tracks, and from here on outlets and
        // children go to it. Visibility is not copied but set to true.
        if (Node* embeddedNode = ccbFileNode->getEmbeddedNode()) {
            embeddedNode->setPosition(ccbFileNode->getPosition());
            embeddedNode->setRotation(ccbFileNode->getRotation());
            embeddedNode->setScaleX(ccbFileNode->getScaleX());
            embeddedNode->setScaleY(ccbFileNode->getScaleY());
            embeddedNode->setTag(ccbFileNode->getTag());
            embeddedNode->setVisible(true);
            _animationManager->moveAnimationsFromNode(ccbFileNode, embeddedNode);
            // The nested-file node goes away: the root may not stay it.
            if (_animationManager->getRootNode() == ccbFileNode)
                _animationManager->setRootNode(embeddedNode);
            // The next lines make the nested-file node let go of its embedded node. This extra
            // reference, given back by the autorelease pool, keeps the node alive until it has a
            // parent or the caller has taken it.
            embeddedNode->retain();
            embeddedNode->autorelease();
            ccbFileNode->setEmbeddedNode(nullptr);
            node = embeddedNode;
        }
    }

    if (memberVarAssignmentType != static_cast<int>(CCBTargetKind::None)) {
        // Under script control nothing is assigned; name and node are only recorded, at the same
        // index of their lists. Document-root outlets go to the manager, and all other targets to
        // this reader's owner lists.
        if (_scriptControlled) {
            if (memberVarAssignmentType == static_cast<int>(CCBTargetKind::DocumentRoot)) {
                _animationManager->addDocumentOutletName(memberVarAssignmentName);
                _animationManager->addDocumentOutletNode(node);
            } else {
                _ownerOutletNames.push_back(memberVarAssignmentName);
                _ownerOutletNodes.pushBack(node);
            }
        } else {
            veved2d::Ref* target = nullptr;
            if (memberVarAssignmentType == static_cast<int>(CCBTargetKind::DocumentRoot))
                target = _animationManager->getRootNode();
            else if (memberVarAssignmentType == static_cast<int>(CCBTargetKind::Owner))
                target = _owner.get();
            if (target) {
                // The target itself gets the first try, if it can assign members. The assigner
                // given to the reader is asked only when the target cannot or returns false.
                bool assigned = false;
                if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(target))
                    assigned = assigner->assignMember(target, memberVarAssignmentName.c_str(), node);
                if (!assigned && _memberVariableAssigner)
                    _memberVariableAssigner->assignMember(target, memberVarAssignmentName.c_str(), node);
            }
        }
    }

    const veved2d::ValueMap customProperties = loader->getCustomProperties();
    if (!customProperties.empty() && !_scriptControlled) {
        // The node must itself be an assigner for its custom properties to be looked at. The
        // reader's own assigner is only a second try for single properties, not a substitute for a
        // node that is none.
        if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(node)) {
            for (const auto& entry : customProperties) {
                const bool assigned = assigner->assignCustomProperty(node, entry.first.c_str(), entry.second);
                if (!assigned && _memberVariableAssigner)
                    _memberVariableAssigner->assignCustomProperty(node, entry.first.c_str(), entry.second);
            }
        }
    }

    const int numChildren = readInt(false);
    if (!checkCount(numChildren))
        return nullptr;
    for (int i = 0; i < numChildren; ++i) {
        Node* child = readNode(node);
        if (_corrupt)
            return nullptr;
        // A child that already has a parent, for instance because its loader attached it, stays
        // where it is; adding it again would give it a second parent.
        if (child && !child->getParent())
            node->addChild(child);
    }

    // By now the children have been read. The node's own listener takes precedence, and the
    // reader's listener is called only when the node has none. For a nested file neither is called
    // here.
    if (!isCCBFileNode) {
        if (auto* listener = dynamic_cast<NodeLoaderListener*>(node))
            listener->nodeLoaded(node, loader);
        else if (_nodeLoaderListener)
            _nodeLoaderListener->nodeLoaded(node, loader);
    }
    return node;
}

// Stream primitives

void CCBReader::markCorrupt()
{
    // The flag stays set until setDocument, and only the first failure is logged, so one bad byte
    // does not fill the log while the callers unwind.
    if (_corrupt)
        return;
    _corrupt = true;
    veved2d::log("CCBReader: corrupt or truncated file");
}

size_t CCBReader::bytesLeft() const
{
    // Counts whole bytes from the cursor; a byte of which some bits were already taken still
    // counts as left.
    if (!_bytes || _currentByte < 0 || static_cast<size_t>(_currentByte) >= _length)
        return 0;
    return _length - static_cast<size_t>(_currentByte);
}

bool CCBReader::need(size_t count)
{
    // Every bounds check of the primitives comes through here. Too few bytes mark the stream as
    // corrupt, while having no document at all just fails.
    if (!_bytes || _corrupt)
        return false;
    if (bytesLeft() < count) {
        markCorrupt();
        return false;
    }
    return true;
}

// Bounds a count before a loop trusts it. Each element takes at least one byte, so a count of 10
// with 6 bytes left cannot be true and marks the stream as corrupt. Zero passes even at the very
// end.
bool CCBReader::checkCount(int count)
{
    if (!_bytes || _corrupt)
        return false;
    if (count < 0 || static_cast<size_t>(count) > bytesLeft()) {
        markCorrupt();
        return false;
    }
    return true;
}

// Bits come lowest first: the byte 0x05 gives 1, 0, 1 and then five zeros. The cursor moves to the
// next byte after the eighth bit.
bool CCBReader::readBit()
{
    if (!need(1))
        return false;
    const bool bit = (_bytes[_currentByte] & (1u << _currentBit)) != 0;
    if (++_currentBit >= 8) {
        _currentBit = 0;
        ++_currentByte;
    }
    return bit;
}

// Drops the unused bits of a partly read byte. At a byte boundary nothing moves, so calling it
// twice does no harm.
void CCBReader::alignToByte()
{
    if (!_bytes)
        return;
    if (_currentBit != 0) {
        _currentBit = 0;
        ++_currentByte;
    }
}

// A number is n zero bits, a one, then n more bits, highest first; the one and those bits form
// current. Unsigned, the result is current - 1; signed, an odd current gives +current/2 and an
// even one -current/2. The byte 0x14 yields 0, 0, 1, 0, 1, so n = 2 and current = 5: 4 unsigned,
// +2 signed. The byte 0x02 gives current = 2, which is -1 signed.
int CCBReader::readInt(bool pSigned)
{
    int numBits = 0;
    while (!readBit()) {
        if (_corrupt || !_bytes)
            return 0;
        // With at most 32 zeros current stays below 2^33, well within 64 bits. Without the limit a
        // long run of zeros would lead to a shift beyond the width of the type.
        if (++numBits > 32) {
            markCorrupt();
            return 0;
        }
    }
    std::uint64_t current = 1ull << numBits;
    for (int a = numBits - 1; a >= 0; --a) {
        if (readBit())
            current |= 1ull << a;
        if (_corrupt)
            return 0;
    }
    // The whole-byte readers ignore the bit position, so each number must leave the cursor at a
    // byte boundary.
    alignToByte();

    std::int64_t num;
    if (pSigned) {
        const std::int64_t half = static_cast<std::int64_t>(current / 2);
        num = (current % 2) ? half : -half;
    } else {
        num = static_cast<std::int64_t>(current) - 1;
    }
    // Keeps the low 32 bits. An unsigned value above 2147483647 comes out negative, 4294967295 as
    // -1, which is why checkCount and readCachedString also test for negative numbers.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(num)));
}

// A code byte comes first. Common values need nothing more, whole numbers follow as a signed
// readInt, and every other code is followed by four raw bytes.
float CCBReader::readFloat()
{
    const unsigned char type = readByte();
    // A failed readByte returns 0, which must not be taken for a code from the stream.
    if (_corrupt || !_bytes)
        return 0.0f;
    switch (static_cast<CCBFloatCode>(type)) {
    case CCBFloatCode::Zero:
        return 0.0f;
    case CCBFloatCode::One:
        return 1.0f;
    case CCBFloatCode::MinusOne:
        return -1.0f;
    case CCBFloatCode::Half:
        return 0.5f;
    case CCBFloatCode::Integer:
        return static_cast<float>(readInt(true));
    default: {
        if (!need(4))
            return 0.0f;
        const unsigned char* p = _bytes + _currentByte;
        // The bytes are put together lowest first, so the result does not depend on the byte order
        // or alignment rules of the machine: 00 00 80 3F gives 0x3F800000, which is 1.0.
        const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
                                   | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        _currentByte += 4;
        return f;
    }
    }
}

bool CCBReader::readBool()
{
    return readByte() != 0;
}

unsigned char CCBReader::readByte()
{
    if (!need(1))
        return 0;
    return _bytes[_currentByte++];
}

// The length is two bytes, highest first, unlike the raw floats. The text ends at the first zero
// byte, but the cursor skips the full length: "ab", a zero and "cd" with length 5 give "ab" and
// move on by 5.
std::string CCBReader::readUTF8()
{
    if (!need(2))
        return std::string();
    const size_t size = static_cast<size_t>(_bytes[_currentByte]) << 8 | _bytes[_currentByte + 1];
    _currentByte += 2;
    if (!need(size))
        return std::string();
    const char* text = reinterpret_cast<const char*>(_bytes + _currentByte);
    const void* zero = std::memchr(text, 0, size);
    std::string result(text, zero ? static_cast<const char*>(zero) - text : size);
    _currentByte += static_cast<int>(size);
    return result;
}

// Strings in the node and sequence data are indexes into the table that readStringCache filled. An
// index outside it marks the stream as corrupt, so an empty result is an error only when the flag
// is set.
std::string CCBReader::readCachedString()
{
    const int n = readInt(false);
    if (_corrupt || !_bytes)
        return std::string();
    if (n < 0 || static_cast<size_t>(n) >= _stringCache.size()) {
        markCorrupt();
        return std::string();
    }
    return _stringCache[static_cast<size_t>(n)];
}

// Owner lists

veved2d::ValueVector CCBReader::getOwnerCallbackNames()
{
    veved2d::ValueVector names;
    for (const auto& name : _ownerCallbackNames)
        names.push_back(Value(name));
    return names;
}

veved2d::ValueVector CCBReader::getOwnerOutletNames()
{
    veved2d::ValueVector names;
    for (const auto& name : _ownerOutletNames)
        names.push_back(Value(name));
    return names;
}

void CCBReader::addOwnerOutletNode(Node* node)
{
    if (node)
        _ownerOutletNodes.pushBack(node);
}

void CCBReader::addOwnerCallbackControlEvents(unsigned int type)
{
    _ownerCallbackControlEvents.push_back(Value(static_cast<int>(type)));
}

// Callbacks aimed at the document are kept by the animation manager, which outlives this reader
// together with the tree; those aimed at the owner stay in the reader.
void CCBReader::addDocumentCallbackName(const std::string& name)
{
    _animationManager->addDocumentCallbackName(name);
}

void CCBReader::addDocumentCallbackNode(Node* node)
{
    _animationManager->addDocumentCallbackNode(node);
}

void CCBReader::addDocumentCallbackControlEvents(unsigned int eventType)
{
    _animationManager->addDocumentCallbackControlEvents(static_cast<int>(eventType));
}

// String helpers

bool CCBReader::endsWith(const std::string& string, const std::string& ending)
{
    // The sizes are compared first, as the subtraction would wrap around for a string shorter than
    // the ending.
    return string.size() >= ending.size() && string.compare(string.size() - ending.size(), ending.size(), ending) == 0;
}

// Cuts at the last dot only: "menu.hd.ccbi" becomes "menu.hd". A path without a dot is returned
// unchanged.
std::string CCBReader::removeExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Only '/' separates: "ui/menu.ccbi" gives "menu.ccbi", and a path that ends in a slash gives an
// empty string.
std::string CCBReader::lastPathComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CCBReader::toLowerCase(const std::string& string)
{
    std::string lower = string;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace vevedbuilder
