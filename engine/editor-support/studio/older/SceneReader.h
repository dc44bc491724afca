#pragma once

// The reader of the older scene editor's files (".json" and the older binary
// ".csb"): a tree of empty nodes carrying components, and the scene's
// triggers.

#include "engine/base/Retained.h"
#include "engine/editor-support/studio/older/SerData.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
class Component;
class Node;
class Ref;
} // namespace veved2d

namespace vevedstudio {

class BinaryFileLoader;
class BinaryNode;
class ComRender;

class SceneReader {
public:
    enum class AttachComponentType {
        // Every game object is a fresh empty node.
        EMPTY_NODE = 0,
        // A child whose render component was read becomes its render node.
        RENDER_NODE = 1,
    };

    static SceneReader* getInstance();
    // The reader when there is one, without making it.
    static SceneReader* peekInstance();
    // Ends the value reader, the trigger manager and the audio engine too.
    // Called during a read (from the target), the reader goes when the read
    // returns.
    static void destroyInstance();
    static const char* sceneReaderVersion() { return "1.0.0.0"; }

    // The scene's root (autoreleased) or null.
    veved2d::Node* createNodeWithSceneFile(const std::string& fileName,
                                           AttachComponentType attachType = AttachComponentType::EMPTY_NODE);

    // Called with each component read (null when none was made) and its
    // record (null in JSON scenes).
    void setTarget(const std::function<void(veved2d::Ref*, void*)>& selector) { _fnSelector = selector; }

    // The last scene's root, or its first descendant with the tag
    // (depth-first).
    veved2d::Node* getNodeByTag(int tag);
    AttachComponentType getAttachComponentType() const { return _attachComponentType; }

    // The work of the last top-level read: its nodes and components, and the
    // files its components read, within a multiple of its bytes
    // (veved2d::ReadBudget); past it a component gets no file.
    const veved2d::ReadBudget& budget() const { return _files.budget(); }
    // Units per byte from the next top-level read on (tests lower it).
    void setBudgetUnitsPerByte(size_t units) { _files.budget().setUnitsPerByte(units); }

    virtual ~SceneReader();

private:
    SceneReader();

    static std::string getComponentClassName(const std::string& name);
    veved2d::Component* createComponent(const std::string& classname);

    veved2d::Node* createObject(const rapidjson::Value& dict, veved2d::Node* parent, AttachComponentType type);
    veved2d::Node* createObject(BinaryFileLoader* loader, BinaryNode* node, veved2d::Node* parent,
                                AttachComponentType type);
    void readJsonComponents(const rapidjson::Value& dict, std::vector<veved2d::Component*>& components,
                            ComRender*& render);
    void readBinaryComponents(BinaryFileLoader* loader, BinaryNode* list,
                              std::vector<veved2d::Component*>& components, ComRender*& render);
    static void setPropertyFromJsonDict(const rapidjson::Value& dict, veved2d::Node* node);
    static void setPropertyFromBinary(BinaryFileLoader* loader, BinaryNode* object, veved2d::Node* node);
    static veved2d::Node* nodeByTag(veved2d::Node* parent, int tag);
    void setCurrentNode(veved2d::Node* node);
    veved2d::Node* readSceneFile(const std::string& fileName, AttachComponentType attachType);
    // The nodes a render component brought, counted in the budget.
    void spendNodes(veved2d::Node* node);
    void callTarget(veved2d::Ref* com, void* data);

    std::function<void(veved2d::Ref*, void*)> _fnSelector;
    // The last scene's root, retained until the next load.
    veved2d::Retained<veved2d::Node> _node;
    AttachComponentType _attachComponentType = AttachComponentType::EMPTY_NODE;
    ComponentFiles _files;
    bool _deleteAfterRead = false;
};

} // namespace vevedstudio
