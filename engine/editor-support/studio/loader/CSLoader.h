#pragma once

// Turns the editor's binary scene files into node trees: verified buffers
// only, each node made by the reader of its class, nested scene files with
// their paused timelines, widget callbacks bound through handler nodes.

#include "engine/base/Data.h"
#include "engine/base/ReadBudget.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/ui/widget/Widget.h"

#include <rapidjson/document.h>

#include <functional>
#include <set>
#include <string>
#include <unordered_map>

namespace vevedstudio {
namespace csb {
struct CsbFile;
struct CsbNodeTree;
}
namespace timeline {
class ActionTimeline;
}

// Supplies widget callbacks by name; a game node may implement it.
class WidgetCallBackHandlerProtocol {
public:
    virtual ~WidgetCallBackHandlerProtocol() = default;
    virtual veved2d::ui::Widget::ccWidgetTouchCallback touchCallbackFor(const std::string&) { return nullptr; }
    virtual veved2d::ui::Widget::ccWidgetClickCallback clickCallbackFor(const std::string&) { return nullptr; }
    virtual veved2d::ui::Widget::ccWidgetEventCallback eventCallbackFor(const std::string&) { return nullptr; }
};

} // namespace vevedstudio

namespace veved2d {

class Component;
class Node;
class Ref;

class CSLoader {
public:
    using ccNodeLoadCallback = std::function<void(Ref*)>;

    // Loaders of their own (scripts make them) besides the shared one; each
    // registers the studio's node readers (a name keeps its first creator).
    CSLoader();
    ~CSLoader();

    static CSLoader* getInstance();
    // The shared loader when there is one, without making it.
    static CSLoader* peekInstance();
    // During a load (a node callback may call it) the loader is deleted when
    // the outermost load returns.
    static void destroyInstance();

    // Fills the JSON walk's node and component loader tables.
    void init();

    static Node* createNode(const std::string& filename);
    static Node* createNode(const std::string& filename, const ccNodeLoadCallback& callback);
    static Node* createNode(const Data& data);
    static Node* createNode(const Data& data, const ccNodeLoadCallback& callback);
    static Node* createNodeWithVisibleSize(const std::string& filename);
    static Node* createNodeWithVisibleSize(const std::string& filename, const ccNodeLoadCallback& callback);

    Node* createNodeWithFlatBuffersFile(const std::string& filename);
    Node* createNodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback);
    // An editor file converted in memory; never cached.
    Node* createNodeWithFlatBuffersForSimulator(const std::string& filename);

    static vevedstudio::timeline::ActionTimeline* createTimeline(const std::string& filename);
    static vevedstudio::timeline::ActionTimeline* createTimeline(const Data& data, const std::string& filename);

    bool bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                      Node* handler);

    static void registerReaderCreator(const std::string& className, Ref* (*creator)());

    void setRecordJsonPath(bool record) { _recordJsonPath = record; }
    bool isRecordJsonPath() const { return _recordJsonPath; }
    void setJsonPath(const std::string& jsonPath) { _jsonPath = jsonPath; }
    std::string getJsonPath() const { return _jsonPath; }

    Node* buildNodeFromTable(const vevedstudio::csb::CsbNodeTree* tree);
    Node* buildNodeFromTable(const vevedstudio::csb::CsbNodeTree* tree, const ccNodeLoadCallback& callback);

    // JSON scene files: the node tree, and the file's timeline cached.
    Node* createNodeFromJson(const std::string& filename);
    Node* loadNodeWithFile(const std::string& fileName);
    Node* loadNodeWithContent(const std::string& content);
    Node* loadNodeFromJson(const rapidjson::Value& json);
    Component* loadComponentFromJson(const rapidjson::Value& json);

    bool isEditorWidgetClass(const std::string& name) const;
    bool isRegisteredWidgetClass(const std::string& name) const;
    static std::string getWidgetReaderName(ui::Widget* widget);

    Node* loadPlainNode(const rapidjson::Value& options);
    Node* loadNestedScene(const rapidjson::Value& options);
    Node* loadSpriteNode(const rapidjson::Value& options);
    Node* loadParticleNode(const rapidjson::Value& options);
    Node* loadTileMapNode(const rapidjson::Value& options);
    Node* loadWidgetNode(const rapidjson::Value& options);
    Component* loadAudioComponent(const rapidjson::Value& options);
    void applyCommonNodeProperties(Node* node, const rapidjson::Value& options);

    static std::string getFileSuffix(const std::string& filename);
    static std::string mapEditorClassName(const std::string& name);

    // Nested scene files deeper than this give an empty node.
    static constexpr int kMaxNesting = 32;

    // The work of the current top-level read (nested files included), and
    // its units per byte of input (ReadBudget::kUnitsPerByte).
    const ReadBudget& budget() const { return _budget; }
    void setBudgetUnitsPerByte(size_t units) { _budget.setUnitsPerByte(units); }

private:
    // Brackets every public load: the outermost starts the read's budget
    // and deletes a loader destroyed during the load.
    class LoadScope {
    public:
        explicit LoadScope(CSLoader* loader);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        // Plain: the scope lives inside a call on that loader, and a loader
        // destroyed during the load is deleted only by the outermost scope.
        CSLoader* _loader;
    };

    // A verified buffer's tree; null, with a log line naming the file, for
    // anything else.
    Node* nodeFromBuffer(const unsigned char* bytes, ssize_t size, const ccNodeLoadCallback& callback,
                         const std::string& name);
    // nodeFromBuffer, then the handler scope of the file.
    Node* loadBuffer(const unsigned char* bytes, ssize_t size, const ccNodeLoadCallback& callback,
                     const std::string& name);
    void addTextures(const vevedstudio::csb::CsbFile* file);
    // A nested scene file (a converted editor file in the simulator walk)
    // with its timeline, or null for the empty node.
    Node* projectNode(const std::string& path, const ccNodeLoadCallback& callback, bool simulator,
                      vevedstudio::timeline::ActionTimeline** action);
    void popCallbackHandler(Node* node);
    // The table walk; the simulator walk ignores custom classes, keeps the
    // first node as the handler and opens nested editor files.
    Node* walkTable(const vevedstudio::csb::CsbNodeTree* tree, const ccNodeLoadCallback& callback, bool simulator);
    // The node of a file by its suffix, for nested JSON entries.
    Node* loadFile(const std::string& filename);

    using NodeLoader = Node* (CSLoader::*)(const rapidjson::Value&);
    using ComponentLoader = Component* (CSLoader::*)(const rapidjson::Value&);
    std::unordered_map<std::string, NodeLoader> _nodeLoaders;
    std::unordered_map<std::string, ComponentLoader> _componentLoaders;
    // "veved2dVersion" of the JSON scene last read.
    std::string _jsonEditorVersion;

    bool _recordJsonPath = true;
    std::string _jsonPath;
    // The innermost callback handler (kept by _callbackHandlers), or the
    // first node of a simulator read; weak either way.
    WeakRef<Node> _rootNode;
    Vector<Node*> _callbackHandlers;
    std::string _csBuildID = "2.1.0.0";
    // Files being loaded, outermost first.
    std::multiset<std::string> _loading;
    int _nesting = 0;
    ReadBudget _budget;
    int _loads = 0;
    bool _deleteAfterLoad = false;
};

} // namespace veved2d
