#pragma once

// Reads one builder document (".ccbi") into a tree of nodes: the bit-level
// stream, the string table, the sequences and the node records, handed to
// the class loaders of a loader library. Every read checks the bytes left;
// a corrupt or truncated document gives null with one log line.

#include "engine/base/Data.h"
#include "engine/base/ReadBudget.h"
#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Geometry.h"
#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBValue.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veved2d {
class Node;
class Scene;
class SpriteFrame;
} // namespace veved2d

namespace vevedbuilder {

class CCBSequence;
class NodeLoader;
class NodeLoaderLibrary;

// Takes named nodes and custom properties of a document.
class CCBMemberVariableAssigner {
public:
    virtual ~CCBMemberVariableAssigner() = default;
    // True when the target took the node.
    virtual bool assignMember(veved2d::Ref* target, const char* memberVariableName, veved2d::Node* node) = 0;
    // True when the target took the value.
    virtual bool assignCustomProperty(veved2d::Ref*, const char*, const veved2d::Value&) { return false; }
};

// Told about every node once it is read.
class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    virtual void nodeLoaded(veved2d::Node* node, NodeLoader* nodeLoader) = 0;
};

// The managers of one top-level read and its nested documents, by the root
// they belong to, in the order they were entered. Both are retained while
// the map lives, so no manager is handed to a node that went away.
class CCBAnimationManagerMap {
public:
    CCBAnimationManagerMap() = default;
    ~CCBAnimationManagerMap() { clear(); }
    CCBAnimationManagerMap(const CCBAnimationManagerMap&) = delete;
    CCBAnimationManagerMap& operator=(const CCBAnimationManagerMap&) = delete;

    // An entry for the same node is replaced.
    void insert(veved2d::Node* node, CCBAnimationManager* manager);
    CCBAnimationManager* at(veved2d::Node* node) const;
    const std::vector<std::pair<veved2d::Node*, CCBAnimationManager*>>& entries() const { return _entries; }
    size_t size() const { return _entries.size(); }
    // Drops the entries from index `from` on (those of a rejected
    // document): their managers forget their nodes first.
    void dropFrom(size_t from);
    // Releases every manager, then every node.
    void clear();

private:
    // Plain: insert retains both; dropFrom and clear, which the destructor
    // runs, release them.
    std::vector<std::pair<veved2d::Node*, CCBAnimationManager*>> _entries;
};

using CCBAnimationManagerMapPtr = std::shared_ptr<CCBAnimationManagerMap>;

class CCBReader : public veved2d::Ref {
public:
    // Nested documents deeper than this are not read.
    static constexpr int kMaxNestingDepth = 32;
    // Node records nested deeper than this, nested documents included,
    // make the document corrupt.
    static constexpr int kMaxNodeDepth = 512;

    CCBReader(NodeLoaderLibrary* nodeLoaderLibrary, CCBMemberVariableAssigner* memberVariableAssigner = nullptr,
              CCBSelectorResolver* selectorResolver = nullptr, NodeLoaderListener* nodeLoaderListener = nullptr);
    explicit CCBReader(CCBReader* ccbReader);
    CCBReader();
    ~CCBReader() override;
    bool init();

    veved2d::Node* readNodeGraphFromFile(const char* ccbFileName);
    veved2d::Node* readNodeGraphFromFile(const char* ccbFileName, veved2d::Ref* owner);
    veved2d::Node* readNodeGraphFromFile(const char* ccbFileName, veved2d::Ref* owner,
                                         const veved2d::Size& parentSize);
    veved2d::Node* readNodeGraphFromData(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner,
                                         const veved2d::Size& parentSize);
    veved2d::Scene* createSceneFromFile(const char* ccbFileName);
    veved2d::Scene* createSceneFromFile(const char* ccbFileName, veved2d::Ref* owner);
    veved2d::Scene* createSceneFromFile(const char* ccbFileName, veved2d::Ref* owner,
                                        const veved2d::Size& parentSize);
    veved2d::Node* readDocument(bool cleanUp, CCBAnimationManagerMapPtr am);

    // Stream primitives. Past the end of the data each gives 0 (or empty)
    // and marks the document corrupt.
    bool readBit();
    void alignToByte();
    int readInt(bool pSigned);
    float readFloat();
    bool readBool();
    unsigned char readByte();
    std::string readUTF8();
    std::string readCachedString();

    bool readCallbackKeyframesForSeq(CCBSequence* seq);
    bool readSoundKeyframesForSeq(CCBSequence* seq);

    // A count of items that the bytes left could not hold (or a negative
    // one) marks the document corrupt; true when it fits.
    bool checkCount(int count);
    bool isCorrupt() const { return _corrupt; }

    CCBAnimationManager* getAnimationManager() const { return _animationManager.get(); }
    void setAnimationManager(CCBAnimationManager* animationManager);
    CCBAnimationManagerMapPtr getAnimationManagerMap() const { return _animationManagerMap; }
    void setAnimationManagerMap(CCBAnimationManagerMapPtr x) { _animationManagerMap = std::move(x); }
    // Null outside the reading of a node record.
    std::set<std::string>* getAnimatedProperties() { return _animatedProperties.get(); }
    std::set<std::string>& getLoadedSpriteSheets() { return _loadedSpriteSheets; }
    veved2d::Ref* getOwner() const { return _owner.get(); }
    CCBMemberVariableAssigner* getMemberAssigner() const { return _memberVariableAssigner; }
    CCBSelectorResolver* getSelectorResolver() const { return _selectorResolver; }
    NodeLoaderListener* getNodeLoaderListener() const { return _nodeLoaderListener; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _nodeLoaderLibrary.get(); }
    bool isScriptControlled() const { return _scriptControlled; }
    const std::string& getCCBRootPath() const { return _ccbRootPath; }
    void setCCBRootPath(const char* ccbRootPath) { _ccbRootPath = ccbRootPath ? ccbRootPath : ""; }
    int getNestingDepth() const { return _nestingDepth; }
    // What the current top-level read and its nested documents share: the
    // files being read, outermost first, and the read's budget.
    struct ReadState {
        std::vector<std::string> loading;
        veved2d::ReadBudget budget;
    };
    std::shared_ptr<ReadState> getReadState() const { return _readState; }

    static float getResolutionScale();
    static void setResolutionScale(float scale);

    veved2d::ValueVector getOwnerCallbackNames();
    veved2d::Vector<veved2d::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
    veved2d::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }
    veved2d::ValueVector getOwnerOutletNames();
    veved2d::Vector<veved2d::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
    veved2d::Vector<veved2d::Node*>& getNodesWithAnimationManagers() { return _nodesWithAnimationManagers; }
    veved2d::Vector<CCBAnimationManager*>& getAnimationManagersForNodes() { return _animationManagersForNodes; }

    void addOwnerOutletName(const std::string& name) { _ownerOutletNames.push_back(name); }
    void addOwnerOutletNode(veved2d::Node* node);
    void addOwnerCallbackName(const std::string& name) { _ownerCallbackNames.push_back(name); }
    void addOwnerCallbackNode(veved2d::Node* node) { _ownerCallbackNodes.pushBack(node); }
    void addOwnerCallbackControlEvents(unsigned int type);
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackNode(veved2d::Node* node);
    void addDocumentCallbackControlEvents(unsigned int eventType);

    static bool endsWith(const std::string& string, const std::string& ending);
    static std::string removeExtension(const std::string& path);
    static std::string lastPathComponent(const std::string& path);
    static std::string toLowerCase(const std::string& string);

    // Points the stream at a document's bytes and takes the owner; the
    // nested-document read of the loaders starts a second reader this way.
    void setDocument(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner);
    // The frame of an image in a sheet (loaded once per reader), or of a
    // whole image when the sheet is empty; null when not found.
    veved2d::SpriteFrame* loadSpriteFrame(const std::string& spriteSheet, const std::string& spriteFile);

private:
    // A top-level read: its own read state, a new manager from the second on.
    veved2d::Node* readTopLevel(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner,
                                const veved2d::Size& parentSize, const std::string& path);
    veved2d::Node* readOwnDocument(std::shared_ptr<veved2d::Data> data, veved2d::Ref* owner,
                                   const veved2d::Size& parentSize);
    bool readHeader();
    bool readStringCache();
    bool readSequences();
    CCBKeyframe* readKeyframe(int type);
    veved2d::Node* readNode(veved2d::Node* parent);
    void markCorrupt();
    static void clearUserObjects(veved2d::Node* node);
    // Bytes from the position on.
    size_t bytesLeft() const;
    bool need(size_t count);

    std::shared_ptr<veved2d::Data> _data;
    const unsigned char* _bytes = nullptr;
    int _currentByte = -1;
    int _currentBit = -1;
    size_t _length = 0;
    bool _corrupt = false;
    int _nestingDepth = 0;
    int _nodeDepth = 0;
    std::shared_ptr<ReadState> _readState = std::make_shared<ReadState>();
    // A second top-level read starts with a new manager and empty lists.
    bool _readOnce = false;
    std::vector<std::string> _stringCache;
    std::set<std::string> _loadedSpriteSheets;
    veved2d::Retained<veved2d::Ref> _owner;
    veved2d::Retained<CCBAnimationManager> _animationManager;
    CCBAnimationManagerMapPtr _animationManagerMap;
    std::unique_ptr<std::set<std::string>> _animatedProperties;
    veved2d::Retained<NodeLoaderLibrary> _nodeLoaderLibrary;
    // The caller's helpers (interfaces, not engine objects), kept as given.
    NodeLoaderListener* _nodeLoaderListener = nullptr;
    CCBMemberVariableAssigner* _memberVariableAssigner = nullptr;
    CCBSelectorResolver* _selectorResolver = nullptr;
    std::vector<std::string> _ownerOutletNames;
    veved2d::Vector<veved2d::Node*> _ownerOutletNodes;
    veved2d::Vector<veved2d::Node*> _nodesWithAnimationManagers;
    veved2d::Vector<CCBAnimationManager*> _animationManagersForNodes;
    std::vector<std::string> _ownerCallbackNames;
    veved2d::Vector<veved2d::Node*> _ownerCallbackNodes;
    veved2d::ValueVector _ownerCallbackControlEvents;
    std::string _ccbRootPath;
    bool _scriptControlled = false;
};

} // namespace vevedbuilder
