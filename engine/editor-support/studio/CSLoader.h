#pragma once

// Turns the editor's binary scene files into node trees: verified buffers
// only, each node made by the reader of its class, nested scene files with
// their paused timelines, widget callbacks bound through handler nodes.

#include "engine/base/Data.h"
#include "engine/base/Vector.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <set>
#include <string>

namespace vevedstudio {
namespace csb {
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

class Node;
class Ref;

class CSLoader {
public:
    using ccNodeLoadCallback = std::function<void(Ref*)>;

    // Loaders of their own (scripts make them) besides the shared one.
    CSLoader() = default;
    ~CSLoader();

    static CSLoader* getInstance();
    static void destroyInstance();

    void init() {}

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

    static std::string getFileSuffix(const std::string& filename);
    static std::string mapEditorClassName(const std::string& name);

    // Nested scene files deeper than this give an empty node.
    static constexpr int kMaxNesting = 32;

private:

    // A verified buffer's tree; null for anything else.
    Node* nodeFromBuffer(const unsigned char* bytes, ssize_t size, const ccNodeLoadCallback& callback);
    // A nested scene file with its timeline paused at 0, or an empty node.
    Node* projectNode(const std::string& path, const ccNodeLoadCallback& callback,
                      vevedstudio::timeline::ActionTimeline** action);
    void popCallbackHandler(Node* node);
    Node* buildNodeFromTableForSimulator(const vevedstudio::csb::CsbNodeTree* tree);
    // Reads the child entries of `tree` into `node`.
    template <class Build>
    void attachChildren(Node* node, const vevedstudio::csb::CsbNodeTree* tree, const Build& build,
                        const ccNodeLoadCallback& callback);

    bool _recordJsonPath = true;
    std::string _jsonPath;
    Node* _rootNode = nullptr;
    Vector<Node*> _callbackHandlers;
    std::string _csBuildID = "2.1.0.0";
    // Files being loaded, outermost first.
    std::multiset<std::string> _loading;
    int _nesting = 0;
};

} // namespace veved2d
