/*
 * Builds a node from a scene record and hands it to the component's owner in a separate step. In
 * serialize the resource type and class name choose the loader, and the resulting node is retained
 * in _render. Attaching waits for onAdd or onEnter, which both go through attachToOwner, so the
 * order of reading a record and adding the component can vary. Armatures take a longer path, as
 * their name must first be read out of the file.
 */
#include "engine/editor-support/studio/components/ComRender.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "engine/ui/widget/Widget.h"

#include <cstring>

namespace vevedstudio {

namespace {

const veved2d::ObjectFactory::TInfo comRenderFactoryRecord("ComRender", &ComRender::createInstance);

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The armature name of a binary armature file ("" when it has none).
std::string binaryArmatureName(const std::string& filePath)
{
    veved2d::Data data;
    BinaryFileLoader loader;
    if (!loadBinaryFile(filePath, data, loader))
        return "";
    BinaryNode* root = loader.rootNode();
    if (!root || root->getType(&loader) != BinaryNode::kObject || root->getChildCount() == 0)
        return "";
    // Walks root object, "armature_data", its first entry, then that entry's "name" member; later
    // armatures in the file are not looked at.
    for (int i = 0; i < root->getChildCount(); ++i) {
        BinaryNode* child = root->getChild(&loader, i);
        if (!child || std::strcmp(child->getName(&loader), "armature_data") != 0 || child->getChildCount() == 0)
            continue;
        BinaryNode* first = child->getChild(&loader, 0);
        for (int k = 0; first && k < first->getChildCount(); ++k) {
            BinaryNode* member = first->getChild(&loader, k);
            // Returned as a std::string, so the name outlives the local data and loader.
            if (member && std::strcmp(member->getName(&loader), "name") == 0)
                return member->getValue(&loader);
        }
    }
    return "";
}

} // namespace

const char* const ComRender::COMPONENT_NAME = "CCComRender";

ComRender::ComRender()
{
    _name = COMPONENT_NAME;
}

ComRender::ComRender(veved2d::Node* node, const char* comName)
{
    _render = node;
    _name = comName ? comName : "";
}

ComRender::~ComRender()
{
    _render.reset();
}

ComRender* ComRender::create()
{
    return createComponent<ComRender>();
}

ComRender* ComRender::create(veved2d::Node* node, const char* comName)
{
    return createComponent<ComRender>(node, comName);
}

veved2d::Ref* ComRender::createInstance()
{
    return create();
}

void ComRender::setNode(veved2d::Node* node)
{
    _render = node;
}

void ComRender::attachToOwner()
{
    // The parent test makes the call repeatable: onAdd may attach the node and a following onEnter
    // then finds it has a parent and does nothing.
    if (_owner && _render && !_render->getParent())
        _owner->addChild(_render.get());
}

void ComRender::onEnter()
{
    attachToOwner();
}

void ComRender::onAdd()
{
    attachToOwner();
}

void ComRender::onExit() {}
void ComRender::onRemove() {}

veved2d::Node* ComRender::createArmature(const std::string& filePath, const char* actionName)
{
    const std::string ext = veved2d::FileUtils::getInstance()->getFileExtension(filePath);
    std::string armatureName;
    if (ext == ".json" || ext == ".exportjson") {
        rapidjson::Document doc;
        if (!parseStudioJson(doc, veved2d::FileUtils::getInstance()->getStringFromFile(filePath))) {
            veved2d::log("read json file[%s] error!\n", filePath.c_str());
            return nullptr;
        }
        // Takes entry 0 of "armature_data", matching the first entry that the binary branch reads.
        const rapidjson::Value& first = studioJson()->getSubDictionary(doc, "armature_data", 0);
        const char* name = studioJson()->getStringValue(first, "name");
        armatureName = name ? name : "";
    } else if (ext == ".csb") {
        armatureName = binaryArmatureName(filePath);
    } else {
        return nullptr;
    }
    // Comes before Armature::create, which is given only a name and so depends on the file's data
    // being registered.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
    Armature* armature = Armature::create(armatureName);
    // A null action leaves the armature created but not playing.
    if (armature && actionName && armature->getAnimation())
        armature->getAnimation()->play(actionName, -1, -1);
    return armature;
}

bool ComRender::serialize(void* r)
{
    const auto* data = static_cast<const SerData*>(r);
    std::string className, name;
    if (!serDataNames(data, className, name))
        return false;
    const SerFileData file = serDataFile(data, 4);
    // Either path will do at this point: a plain file needs file.path, a sprite sheet needs
    // file.plist.
    if (!file.present || (!file.path && !file.plist))
        return false;
    setName(name);

    auto* files = veved2d::FileUtils::getInstance();
    const std::string filePath = file.path ? files->fullPathForFilename(file.path) : "";
    const std::string plistPath = file.plist ? files->fullPathForFilename(file.plist) : "";
    veved2d::Node* node = nullptr;
    if (file.resourceType == 0) {
        // Each reader's file counts in the scene's budget; a sprite's
        // texture the cache holds is not read again.
        const auto admitted = [&](bool cached) { return serDataAdmitFile(data, filePath, cached); };
        const std::string ext = files->getFileExtension(filePath);
        if (className == "CCSprite" && (contains(filePath, ".png") || contains(filePath, ".pvr.ccz"))) {
            // The cache is asked by the resolved path, the same string that Sprite::create
            // receives; a texture found there is passed on as cached.
            if (admitted(veved2d::Director::getInstance()->getTextureCache()->getTextureForKey(filePath)))
                node = veved2d::Sprite::create(filePath);
        } else if (className == "CCTMXTiledMap" && contains(filePath, ".tmx")) {
            if (admitted(false))
                node = veved2d::TMXTiledMap::create(filePath);
        } else if (className == "CCParticleSystemQuad" && contains(filePath, ".plist")) {
            if (admitted(false))
                node = veved2d::ParticleSystemQuad::create(filePath);
            if (node)
                node->setPosition(0, 0);
        } else if (className == "CCArmature") {
            // The action name comes from a named member in JSON records and from a value slot in
            // binary ones; it may be null, which createArmature accepts.
            const char* action = data->json ? studioJson()->getStringValue(*data->json, "selectedactionname")
                                            : serDataValue(data, 6);
            if (admitted(false))
                node = createArmature(filePath, action);
        } else if (className == "GUIComponent") {
            // The extension is tested before admitted is called, so a file of another type is not
            // counted. If a JSON file is refused, the .csb test fails too, so it is not counted
            // twice.
            if ((ext == ".json" || ext == ".exportjson") && admitted(false))
                node = GUIReader::getInstance()->widgetFromJsonFile(filePath.c_str());
            else if (ext == ".csb" && admitted(false))
                node = GUIReader::getInstance()->widgetFromBinaryFile(filePath.c_str());
        }
    } else if (file.resourceType == 1) {
        if (className != "CCSprite" || !contains(plistPath, ".plist"))
            return false;
        // The texture is expected beside the sheet under the same name: "ui/icons.plist" gives
        // "ui/icons.png". The check above guarantees that find succeeds.
        const std::string texture = plistPath.substr(0, plistPath.find(".plist")) + ".png";
        auto* frames = veved2d::SpriteFrameCache::getInstance();
        // The sheet must be admitted and its frames added before the look-up by name below can
        // find them.
        if (!serDataAdmitFile(data, plistPath, frames->isSpriteFramesWithFileLoaded(plistPath)))
            return false;
        frames->addSpriteFramesWithFile(plistPath, texture);
        // Frames carry the names written in the sheet: the resolved path
        // only when a frame has it, else the path as written.
        const std::string frameName = frames->getSpriteFrameByName(filePath) ? filePath : (file.path ? file.path : "");
        node = veved2d::Sprite::createWithSpriteFrameName(frameName);
    }
    // Reached with null for an unhandled class or resource type, a refused file or a failed load;
    // any node set earlier is then kept, though the name has changed.
    if (!node)
        return false;
    // Only retains the node; it joins the owner when onAdd or onEnter next runs.
    setNode(node);
    return true;
}

} // namespace vevedstudio
