/*
 * Builds a node tree from a scene file, JSON or ".csb", and attaches the components listed for
 * each game object. createNodeWithSceneFile brackets the read with the shared file budget,
 * readSceneFile chooses the format, and the two createObject overloads recurse through the game
 * objects. For each object the components are read first, because a render component may supply
 * the node itself; then come properties, components and children. The target callback hears of the
 * components as they are read and may start another read or even destroy the reader, so roots are
 * held in locals and deletion can be deferred. Triggers are parsed last, once the tree stands.
 */
#include "engine/editor-support/studio/older/SceneReader.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Utils.h"
#include "engine/editor-support/studio/components/ComAttribute.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/components/ComController.h"
#include "engine/editor-support/studio/components/ComRender.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdlib>
#include <cstring>

namespace vevedstudio {

using veved2d::Component;
using veved2d::Node;

namespace {

// Cleared by destroyInstance even while a read still runs on the old object, so getInstance may
// then create a second reader beside it.
SceneReader* s_sceneReader = nullptr;

// A null node answers false, so a true result also tells the caller that the node can be used.
bool named(BinaryFileLoader* loader, BinaryNode* node, const char* name)
{
    return node && std::strcmp(node->getName(loader), name) == 0;
}

// Adds the components in order; a name already on the node keeps the first.
void addComponents(Node* node, const std::vector<Component*>& components)
{
    for (Component* com : components)
        node->addComponent(com);
}

// The node of a child game object, added to its parent: the render node
// itself (taken from its component) in RENDER_NODE mode, else an empty node
// that gets the render component with the others.
Node* childNode(Node* parent, ComRender* render, SceneReader::AttachComponentType type,
                std::vector<Component*>& components)
{
    Node* node = nullptr;
    if (render && render->getNode() && type == SceneReader::AttachComponentType::RENDER_NODE) {
        node = render->getNode();
        // The component may hold the last reference, so the node is retained before
        // setNode(nullptr) lets go of it. The autorelease then balances that retain, and the
        // parent's own reference keeps the node alive. In this branch the render component is not
        // added to the list and so is not attached.
        node->retain();
        render->setNode(nullptr);
        node->autorelease();
    } else {
        // Also taken in RENDER_NODE mode when there is no render component or it carries no node.
        // The render component goes to the end of the list, so an earlier component of the same
        // name wins.
        node = Node::create();
        if (render)
            components.push_back(render);
    }
    parent->addChild(node);
    return node;
}

} // namespace

SceneReader* SceneReader::getInstance()
{
    if (!s_sceneReader)
        s_sceneReader = new SceneReader();
    return s_sceneReader;
}

// Null when no reader exists; unlike getInstance it creates none.
SceneReader* SceneReader::peekInstance()
{
    return s_sceneReader;
}

// Also shuts down the JSON value reader, the trigger manager and the audio engine, whether or not
// a scene reader exists.
void SceneReader::destroyInstance()
{
    JsonValueReader::destroyInstance();
    TriggerMng::destroyInstance();
    VevedAudio::SimpleAudioEngine::end();
    SceneReader* reader = s_sceneReader;
    s_sceneReader = nullptr;
    // The target callback can call this in the middle of a read, while members of the reader are
    // still in use up the stack. The flag leaves the deletion to createNodeWithSceneFile.
    if (reader && reader->_files.budget().inRead())
        reader->_deleteAfterRead = true;
    else
        delete reader;
}

// These are the names getComponentClassName returns for components; a new component class needs an
// entry in both places.
SceneReader::SceneReader()
{
    using veved2d::ObjectFactory;
    ObjectFactory::TInfo("ComAttribute", &ComAttribute::createInstance);
    ObjectFactory::TInfo("ComRender", &ComRender::createInstance);
    ObjectFactory::TInfo("ComAudio", &ComAudio::createInstance);
    ObjectFactory::TInfo("ComController", &ComController::createInstance);
}

SceneReader::~SceneReader()
{
    _node.reset();
}

// Sets the tree that getNodeByTag searches.
void SceneReader::setCurrentNode(Node* node)
{
    _node = node;
}

// Maps the class names written in scene files to factory names. Everything that can be drawn
// shares ComRender, which carries the actual node. An unknown name gives "", for which
// createComponent makes nothing.
std::string SceneReader::getComponentClassName(const std::string& name)
{
    if (name == "CCSprite" || name == "CCTMXTiledMap" || name == "CCParticleSystemQuad" || name == "CCArmature" ||
        name == "GUIComponent")
        return "ComRender";
    if (name == "CCComAudio" || name == "CCBackgroundAudio")
        return "ComAudio";
    if (name == "CCComController")
        return "ComController";
    if (name == "CCComAttribute")
        return "ComAttribute";
    if (name == "CCScene")
        return "Scene";
    return "";
}

// Null for an unknown class name, and for a factory object that is not a component.
Component* SceneReader::createComponent(const std::string& classname)
{
    const std::string className = getComponentClassName(classname);
    if (className.empty())
        return nullptr;
    veved2d::Ref* object = veved2d::ObjectFactory::getInstance()->createObject(className);
    // Factory objects are autoreleased; one of another kind goes with the pool.
    return dynamic_cast<Component*>(object);
}

Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, AttachComponentType attachType)
{
    // A read started from the target of another shares its budget.
    _files.begin();
    Node* root = readSceneFile(fileName, attachType);
    _files.end();
    // After a nested read the budget is still in use by the outer one, so only the outermost call
    // deletes the reader. That is why end() comes before this test, and why nothing but the local
    // root may be touched afterwards.
    if (_deleteAfterRead && !_files.budget().inRead()) {
        // Ended from the target while it read: the root stays autoreleased.
        delete this;
    }
    return root;
}

Node* SceneReader::readSceneFile(const std::string& fileName, AttachComponentType attachType)
{
    // Cleared first, so after a failed read getNodeByTag finds nothing instead of searching the
    // previous scene.
    setCurrentNode(nullptr);
    _attachComponentType = attachType;
    auto* files = veved2d::FileUtils::getInstance();
    const std::string ext = files->getFileExtension(fileName);
    if (ext == ".json") {
        const std::string fullPath = files->fullPathForFilename(fileName);
        const std::string text = files->getStringFromFile(fullPath);
        rapidjson::Document doc;
        if (!parseStudioJson(doc, text) || !_files.budget().admitFile(fullPath, text.data(), text.size(), "SceneReader"))
            return nullptr;
        // Kept here: a read started from the target replaces the current node.
        Node* root = createObject(doc, nullptr, attachType);
        // Unlike in the binary branch, the root becomes current only when its whole tree is built.
        // It is null when the top object's class is not "CCNode"; the triggers are parsed all the
        // same.
        setCurrentNode(root);
        TriggerMng::getInstance()->parse(doc);
        return root;
    }
    if (ext == ".csb") {
        veved2d::Data data;
        BinaryFileLoader loader;
        if (!loadBinaryFile(fileName, data, loader) ||
            !_files.budget().admitFile(fileName, data.getBytes(), static_cast<size_t>(data.getSize()), "SceneReader"))
            return nullptr;
        BinaryNode* top = loader.rootNode();
        if (!top || top->getType(&loader) != BinaryNode::kObject || top->getChildCount() == 0)
            return nullptr;
        // Current from the start (a target may look it up); kept here, as a
        // read started from the target replaces the current node.
        Node* root = Node::create();
        setCurrentNode(root);
        _files.budget().spend();
        std::vector<Component*> components;
        ComRender* render = nullptr;
        // Fields of a binary object are reached by position. The root has its components at 15 and
        // its children at 11, while a game object, read in createObject, has them at 13 and 12.
        BinaryNode* list = top->getChild(&loader, 15);
        if (named(&loader, list, "components"))
            readBinaryComponents(&loader, list, components, render);
        setPropertyFromBinary(&loader, top, root);
        addComponents(root, components);
        if (BinaryNode* children = top->getChild(&loader, 11))
            for (int i = 0; i < children->getChildCount(); ++i)
                createObject(&loader, children->getChild(&loader, i), root, attachType);
        setCurrentNode(root);
        TriggerMng::getInstance()->parse(&loader, top->getChildArray(&loader));
        return root;
    }
    veved2d::log("read file [%s] error!\n", fileName.c_str());
    return nullptr;
}

// Charges the budget for a node and all its descendants, so that a render node loaded from its own
// file counts in full. A node with two children, one of which has a child, costs 4.
void SceneReader::spendNodes(Node* node)
{
    if (!node)
        return;
    // Iterative: a render node's tree may be deep.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        _files.budget().spend();
        for (Node* child : n->getChildren())
            pending.push_back(child);
    }
}

// Collects the components that serialize successfully. The render component is returned apart from
// the others, since childNode decides what becomes of it; with several, the last one wins.
void SceneReader::readJsonComponents(const rapidjson::Value& dict, std::vector<Component*>& components,
                                     ComRender*& render)
{
    const int count = studioJson()->getArrayCount(dict, "components");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& element = studioJson()->getSubDictionary(dict, "components", i);
        // A null element ends the list, while the binary reader skips an empty element and goes
        // on.
        if (element.IsNull())
            break;
        const char* comName = studioJson()->getStringValue(element, "classname");
        Component* com = comName ? createComponent(comName) : nullptr;
        // Charged per entry, including those that make no component.
        _files.budget().spend();
        if (com) {
            SerData data;
            // The record points into the parsed document and at this reader's file state, so it is
            // only good during the serialize call.
            data.json = &element;
            data.files = &_files;
            if (com->serialize(&data)) {
                if (auto* asRender = dynamic_cast<ComRender*>(com)) {
                    render = asRender;
                    spendNodes(render->getNode());
                } else {
                    components.push_back(com);
                }
            }
        }
        // The target is called for each entry read: with null when no component could be made, and
        // with the component even when serialize failed. JSON reads pass no data.
        callTarget(com, nullptr);
    }
}

void SceneReader::readBinaryComponents(BinaryFileLoader* loader, BinaryNode* list,
                                       std::vector<Component*>& components, ComRender*& render)
{
    for (int i = 0; i < list->getChildCount(); ++i) {
        BinaryNode* element = list->getChild(loader, i);
        if (!element || element->getChildCount() == 0)
            continue;
        // The class name is expected at position 1; under another name there the entry makes no
        // component but still reaches the target.
        BinaryNode* cls = element->getChild(loader, 1);
        Component* com = named(loader, cls, "classname") ? createComponent(cls->getValue(loader)) : nullptr;
        SerData data;
        data.node = element->getChildArray(loader);
        data.loader = loader;
        data.childCount = element->getChildCount();
        data.files = &_files;
        _files.budget().spend();
        if (com) {
            if (!com->serialize(&data)) {
                // A failed component is reported to the target as null here, unlike in the JSON
                // reader.
                com = nullptr;
            } else if (auto* asRender = dynamic_cast<ComRender*>(com)) {
                render = asRender;
                spendNodes(render->getNode());
            } else {
                components.push_back(com);
            }
        }
        // Gives the target the raw record of the entry. It lives on this stack frame, so a target
        // must not keep the pointer.
        callTarget(com, &data);
    }
}

// Without a parent it makes the root. An object whose class is not "CCNode" is left out together
// with everything below it.
Node* SceneReader::createObject(const rapidjson::Value& dict, Node* parent, AttachComponentType type)
{
    const char* className = studioJson()->getStringValue(dict, "classname");
    if (!className || std::strcmp(className, "CCNode") != 0)
        return nullptr;
    std::vector<Component*> components;
    ComRender* render = nullptr;
    // The root is always a plain node. A child's node has to wait until its components are read,
    // as childNode may take it from the render component.
    Node* node = parent ? nullptr : Node::create();
    _files.budget().spend();
    readJsonComponents(dict, components, render);
    if (parent)
        node = childNode(parent, render, type, components);
    // Comes after childNode, so the scene's placement replaces whatever a render node brought from
    // its own file.
    setPropertyFromJsonDict(dict, node);
    addComponents(node, components);

    const int count = studioJson()->getArrayCount(dict, "gameobjects");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& child = studioJson()->getSubDictionary(dict, "gameobjects", i);
        if (child.IsNull())
            break;
        createObject(child, node, type);
    }
    // FindMember may only be called on an object. A "CanvasSize" of _width 960 and _height 640
    // gives a content size of 960 x 640; a missing side counts as 0.
    if (dict.IsObject()) {
        const auto canvas = dict.FindMember("CanvasSize");
        if (canvas != dict.MemberEnd() && !canvas->value.IsNull())
            node->setContentSize(veved2d::Size(static_cast<float>(studioJson()->getIntValue(canvas->value, "_width", 0)),
                                               static_cast<float>(studioJson()->getIntValue(canvas->value, "_height", 0))));
    }
    return node;
}

// Handles child objects only, hence the null result without a parent; readSceneFile builds the
// binary root itself.
Node* SceneReader::createObject(BinaryFileLoader* loader, BinaryNode* object, Node* parent, AttachComponentType type)
{
    if (!object || !parent)
        return nullptr;
    BinaryNode* cls = object->getChild(loader, 1);
    if (!named(loader, cls, "classname") || std::strcmp(cls->getValue(loader), "CCNode") != 0)
        return nullptr;
    std::vector<Component*> components;
    ComRender* render = nullptr;
    _files.budget().spend();
    BinaryNode* list = object->getChild(loader, 13);
    if (named(loader, list, "components"))
        readBinaryComponents(loader, list, components, render);
    Node* node = childNode(parent, render, type, components);
    setPropertyFromBinary(loader, object, node);
    addComponents(node, components);
    if (BinaryNode* children = object->getChild(loader, 12))
        for (int i = 0; i < children->getChildCount(); ++i)
            createObject(loader, children->getChild(loader, i), node, type);
    return node;
}

// Does nothing when no target is set. A null component is passed on, so a target has to expect it.
void SceneReader::callTarget(veved2d::Ref* com, void* data)
{
    // A copy: the target may set another target, or none, while it runs.
    if (const auto target = _fnSelector)
        target(com, data);
}

// Writes every property, using the default for an absent key: visible, tag -1, z-order 0, scale 1.
// A render node therefore loses its own values even where the file is silent.
void SceneReader::setPropertyFromJsonDict(const rapidjson::Value& dict, Node* node)
{
    JsonValueReader* json = studioJson();
    node->setPosition(json->getFloatValue(dict, "x", 0), json->getFloatValue(dict, "y", 0));
    node->setVisible(json->getIntValue(dict, "visible", 1) != 0);
    node->setTag(json->getIntValue(dict, "objecttag", -1));
    node->setLocalZOrder(json->getIntValue(dict, "zorder", 0));
    node->setScaleX(json->getFloatValue(dict, "scalex", 1));
    node->setScaleY(json->getFloatValue(dict, "scaley", 1));
    node->setRotation(json->getFloatValue(dict, "rotation", 0));
    const char* name = json->getStringValue(dict, "name");
    node->setName(name ? name : "");
}

// Sets only the properties present, so a render node keeps its own value for the rest. Other keys,
// such as the class name and the component list, match no branch and are passed over.
void SceneReader::setPropertyFromBinary(BinaryFileLoader* loader, BinaryNode* object, Node* node)
{
    for (int i = 0; i < object->getChildCount(); ++i) {
        BinaryNode* child = object->getChild(loader, i);
        if (!child)
            break;
        const char* key = child->getName(loader);
        const char* value = child->getValue(loader);
        // Values are stored as text, so "1.5" under "scalex" becomes 1.5. The conversion runs only
        // in the branches that call it, not for names or integers.
        const auto number = [value] { return veved2d::checked::toFloat(veved2d::utils::atof(value)); };
        if (std::strcmp(key, "x") == 0)
            node->setPositionX(number());
        else if (std::strcmp(key, "y") == 0)
            node->setPositionY(number());
        else if (std::strcmp(key, "visible") == 0)
            node->setVisible(std::atoi(value) != 0);
        else if (std::strcmp(key, "objecttag") == 0)
            node->setTag(std::atoi(value));
        else if (std::strcmp(key, "zorder") == 0)
            node->setLocalZOrder(std::atoi(value));
        else if (std::strcmp(key, "scalex") == 0)
            node->setScaleX(number());
        else if (std::strcmp(key, "scaley") == 0)
            node->setScaleY(number());
        else if (std::strcmp(key, "rotation") == 0)
            node->setRotation(number());
        else if (std::strcmp(key, "name") == 0)
            node->setName(value);
    }
}

// Depth first, without testing the parent itself: a child's whole subtree is searched before its
// next sibling. If the first child holds a grandchild tagged 7 and the second child is tagged 7
// too, the grandchild is returned.
Node* SceneReader::nodeByTag(Node* parent, int tag)
{
    for (Node* child : parent->getChildren()) {
        if (child->getTag() == tag)
            return child;
        if (Node* found = nodeByTag(child, tag))
            return found;
    }
    return nullptr;
}

// Searches the tree of the latest read, starting with its root; null when there is no current
// node. Tag -1 is what JSON objects without "objecttag" get, so it does not identify a single
// node.
Node* SceneReader::getNodeByTag(int tag)
{
    if (!_node)
        return nullptr;
    if (_node->getTag() == tag)
        return _node.get();
    return nodeByTag(_node.get(), tag);
}

} // namespace vevedstudio
