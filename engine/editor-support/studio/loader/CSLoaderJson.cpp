// The JSON half of the scene loader: node entries by editor class name,
// their components and children.

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReaderProtocol.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/editor-support/studio/timeline/ActionTimelineData.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/particles/ParticlesFromFile.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"

#include <memory>

namespace veved2d {

using vevedstudio::JsonValueReader;
using vevedstudio::timeline::ActionTimelineCache;
using vevedstudio::timeline::ActionTimelineData;

namespace {

// This one list does two jobs. init routes each of these names to loadWidgetNode, and
// isEditorWidgetClass uses it there to choose between the editor branch and the custom class
// branch. A name added here therefore also needs a class from mapEditorClassName and a reader
// called that class plus "Reader".
const char* const kEditorWidgetClasses[] = {
    "LabelAtlas", "LabelBMFont", "Panel",      "Button",    "CheckBox",   "ImageView",
    "TextAtlas",  "TextBMFont",  "Text",       "LoadingBar", "TextField", "Slider",
    "Layout",     "ScrollView",  "ListView",   "PageView",  "Widget",     "Label",
};

const JsonValueReader& sceneJson()
{
    return *JsonValueReader::getInstance();
}

// Turns the reader's null into an empty string, since building a std::string from null is
// undefined. Callers can't tell a missing key from an empty one.
std::string sceneText(const rapidjson::Value& v, const char* key)
{
    const char* text = sceneJson().getStringValue(v, key);
    return text ? text : "";
}

// Keeps the low eight bits instead of clamping: 300 becomes 44, 256 becomes 0 and -1 becomes 255.
uint8_t sceneByte(int value)
{
    return static_cast<uint8_t>(static_cast<unsigned int>(value) & 0xFF);
}

// Calls the setter with the option unless it reads as the default.
void setUnlessDefault(Node* node, const rapidjson::Value& options, const char* key, float def,
                      void (Node::*set)(float))
{
    const float value = sceneJson().getFloatValue(options, key, def);
    // The exact float comparison is enough because a missing key hands back def itself. A skipped
    // setter leaves what the node already holds, so the root of a nested scene keeps its own scale
    // when the entry says 1.
    if (value != def)
        (node->*set)(value);
}

// Separate from applyCommonNodeProperties because widgets need only this part; their other
// properties come from their widget reader.
void applySkews(Node* node, const rapidjson::Value& options)
{
    setUnlessDefault(node, options, "rotationSkewX", 0, &Node::setRotationSkewX);
    setUnlessDefault(node, options, "rotationSkewY", 0, &Node::setRotationSkewY);
    setUnlessDefault(node, options, "skewX", 0, &Node::setSkewX);
    setUnlessDefault(node, options, "skewY", 0, &Node::setSkewY);
}

// Resets the nesting state of one file load when the load returns.
class LoadingScope {
public:
    // Both references point at loader members, so the loader must outlive the scope. The path is
    // kept as a copy because the destructor needs it to find its entry.
    LoadingScope(std::multiset<std::string>& loading, int& nesting, std::string path)
        : _loading(loading), _nesting(nesting), _path(std::move(path))
    {
        _loading.insert(_path);
        ++_nesting;
    }
    ~LoadingScope()
    {
        --_nesting;
        // Erasing through the iterator removes a single entry; erasing by value would drop every
        // equal path in the multiset.
        _loading.erase(_loading.find(_path));
    }

private:
    std::multiset<std::string>& _loading;
    int& _nesting;
    std::string _path;
};

} // namespace

void CSLoader::init()
{
    // emplace leaves an existing entry alone, so the first loader registered for a name stays and
    // a second init changes nothing.
    auto node = [this](const char* name, NodeLoader loader) { _nodeLoaders.emplace(name, loader); };
    node("Node", &CSLoader::loadPlainNode);
    node("SubGraph", &CSLoader::loadNestedScene);
    node("Sprite", &CSLoader::loadSpriteNode);
    node("Particle", &CSLoader::loadParticleNode);
    node("TMXTiledMap", &CSLoader::loadTileMapNode);
    for (const char* name : kEditorWidgetClasses)
        node(name, &CSLoader::loadWidgetNode);
    _componentLoaders.emplace("ComAudio", &CSLoader::loadAudioComponent);
}

Node* CSLoader::createNodeFromJson(const std::string& filename)
{
    // The folder keeps its trailing slash because later code joins names to it by plain
    // concatenation: "ui/menu/Main.json" gives "ui/menu/", and "Main.json" gives an empty prefix.
    // It must be set before the load below, which uses it for sprite sheets and images.
    if (_recordJsonPath) {
        const size_t slash = filename.find_last_of('/');
        _jsonPath = slash == std::string::npos ? std::string() : filename.substr(0, slash + 1);
    } else {
        _jsonPath.clear();
    }
    vevedstudio::GUIReader::getInstance()->setFilePath(_jsonPath);
    return loadNodeWithFile(filename);
}

Node* CSLoader::loadNodeWithFile(const std::string& fileName)
{
    // Declared first so that it is destroyed last. As the outermost scope it may delete the
    // loader, while LoadingScope still writes to loader members when it ends.
    LoadScope read(this);
    auto* files = FileUtils::getInstance();
    // The resolved path serves as the key, so two names that lead to the same file count as one. A
    // name that doesn't resolve stands for itself.
    const std::string fullPath = files->fullPathForFilename(fileName);
    // A file nesting itself, or nesting too deep, gives no node.
    const std::string key = fullPath.empty() ? fileName : fullPath;
    // The depth test runs before the increment: a file met while _nesting is 31 still loads and
    // raises it to 32, and the next one inside it is refused.
    if (_loading.count(key) || _nesting >= kMaxNesting)
        return nullptr;
    const std::string content = files->getStringFromFile(fileName);
    // The size is charged before parsing, so a refused file costs no parse and leaves no timeline
    // in the cache.
    if (!_budget.admitFile(key, content.data(), content.size(), "CSLoader"))
        return nullptr;
    Node* node = nullptr;
    {
        // The inner block ends this scope before the timeline is cached, so the file counts as
        // loading only while its tree is built.
        LoadingScope scope(_loading, _nesting, key);
        node = loadNodeWithContent(content);
    }
    // Runs even when the tree came out null, and passes the name as the caller gave it, not the
    // resolved key.
    ActionTimelineCache::getInstance()->loadAnimationActionWithContent(fileName, content);
    return node;
}

Node* CSLoader::loadNodeWithContent(const std::string& content)
{
    LoadScope read(this);
    // The walk below works on references into this document, so it has to live until
    // loadNodeFromJson returns. 1024 is the starting capacity of the parse stack.
    rapidjson::Document doc(nullptr, 1024);
    vevedstudio::parseStudioJson(doc, content);
    // Stored before the walk because loadNodeFromJson reads it to decide how child positions are
    // measured.
    _jsonEditorVersion = sceneText(doc, "veved2dVersion");
    const int textures = sceneJson().getArrayCount(doc, "textures");
    // Sheets are loaded before the tree because loadSpriteNode looks frames up by name. The two
    // arrays are paired by index: texturesPng[2] is the image for textures[2].
    for (int i = 0; i < textures; ++i) {
        const char* plist = sceneJson().getStringValueFromArray(doc, "textures", i, nullptr);
        if (!plist)
            continue;
        // Without its image the sheet names its own.
        const char* png = sceneJson().getStringValueFromArray(doc, "texturesPng", i, nullptr);
        if (png)
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_jsonPath + plist, _jsonPath + png);
        else
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_jsonPath + plist);
    }
    return loadNodeFromJson(sceneJson().getSubDictionary(doc, "nodeTree"));
}

// Builds a subtree depth first: the node from its options, then its components, then each child
// with its own subtree finished before it is attached. An unknown class or a failed loader returns
// null before the children are read, so the whole branch is left out.
Node* CSLoader::loadNodeFromJson(const rapidjson::Value& entry)
{
    auto loader = _nodeLoaders.find(sceneText(entry, "classname"));
    if (loader == _nodeLoaders.end())
        return nullptr;
    const rapidjson::Value& options = sceneJson().getSubDictionary(entry, "options");
    Node* node = (this->*(loader->second))(options);
    if (!node)
        return nullptr;
    _budget.spend();

    // Components are listed inside the options, while children sit beside the options in the entry
    // itself.
    const int components = sceneJson().getArrayCount(options, "components");
    for (int i = 0; i < components; ++i)
        if (Component* component = loadComponentFromJson(sceneJson().getDictionaryFromArray(options, "components", i)))
            node->addComponent(component);

    // Null for a plain node, which turns off the anchor correction below.
    auto* parentWidget = dynamic_cast<ui::Widget*>(node);
    const int children = sceneJson().getArrayCount(entry, "children");
    for (int i = 0; i < children; ++i) {
        Node* child = loadNodeFromJson(sceneJson().getDictionaryFromArray(entry, "children", i));
        if (!child)
            continue;
        auto* childWidget = dynamic_cast<ui::Widget*>(child);
        // PageView is tested before ListView, so a class that is both gets pages. A page view
        // takes only Layout children and a list view only widgets; other children are not
        // attached.
        if (auto* pages = dynamic_cast<ui::PageView*>(node)) {
            if (auto* page = dynamic_cast<ui::Layout*>(child))
                pages->addPage(page);
        } else if (auto* list = dynamic_cast<ui::ListView*>(node)) {
            if (childWidget)
                list->pushBackCustomItem(childWidget);
        } else {
            // For these files a child's position counts from its parent's anchor point, so the
            // anchor offset is added. A missing version reads as empty and is corrected too;
            // Layout parents are left out.
            if (_jsonEditorVersion != "3.x" && childWidget && parentWidget &&
                !dynamic_cast<ui::Layout*>(parentWidget)) {
                const Vec2 anchor = parentWidget->getAnchorPoint();
                if (childWidget->getPositionType() == ui::Widget::PositionType::PERCENT) {
                    const Vec2 percent = childWidget->getPositionPercent();
                    // Percentage and position move by the same offset so that they agree. Under a
                    // parent anchored at (0.5, 0.5), a percentage of (0.1, 0.2) becomes (0.6,
                    // 0.7).
                    childWidget->setPositionPercent(Vec2(percent.x + anchor.x, percent.y + anchor.y));
                    childWidget->setPosition(childWidget->getPosition() + parentWidget->getAnchorPointInPoints());
                } else {
                    const Size size = parentWidget->getContentSize();
                    // With a 200 by 100 parent anchored at (0.5, 0.5), a child at (10, -20) moves
                    // to (110, 30).
                    childWidget->setPosition(childWidget->getPosition() +
                                             Vec2(size.width * anchor.x, size.height * anchor.y));
                }
            }
            node->addChild(child);
        }
    }
    return node;
}

// Hands the loader the whole entry, as component fields have no options level of their own. An
// unknown type gives null, which the caller skips.
Component* CSLoader::loadComponentFromJson(const rapidjson::Value& component)
{
    auto loader = _componentLoaders.find(sceneText(component, "componentType"));
    if (loader == _componentLoaders.end())
        return nullptr;
    return (this->*(loader->second))(component);
}

Component* CSLoader::loadAudioComponent(const rapidjson::Value& options)
{
    vevedstudio::ComAudio* audio = vevedstudio::ComAudio::create();
    if (!audio)
        return nullptr;
    audio->setName(sceneText(options, "componentName"));
    // A missing "componentEnabled" reads false, so the component starts disabled unless the file
    // enables it.
    audio->setEnabled(sceneJson().getBoolValue(options, "componentEnabled", false));
    audio->setFile(sceneText(options, "comAudioFilePath"));
    audio->setLoop(sceneJson().getBoolValue(options, "comAudioloop", false));
    return audio;
}

// Compares the editor's own spelling, before mapEditorClassName is applied, and is case sensitive.
bool CSLoader::isEditorWidgetClass(const std::string& name) const
{
    for (const char* editorClass : kEditorWidgetClasses)
        if (name == editorClass)
            return true;
    return false;
}

// Answers by building a real object, so each call costs a construction. An object that is not a
// widget gives false, as does a null result.
bool CSLoader::isRegisteredWidgetClass(const std::string& name) const
{
    // Factory objects are autoreleased: the probe goes with the pool.
    return dynamic_cast<ui::Widget*>(ObjectFactory::getInstance()->createObject(name)) != nullptr;
}

std::string CSLoader::getWidgetReaderName(ui::Widget* widget)
{
    return vevedstudio::WidgetPropertiesReader::getWidgetReaderClassName(widget);
}

// Applied on top of whatever the node already has. Most values are written only when they differ
// from the default, so a nested scene's root keeps its own; tag and user object are always
// replaced. Visibility can only be switched off here, so a root hidden by its own file stays
// hidden.
void CSLoader::applyCommonNodeProperties(Node* node, const rapidjson::Value& options)
{
    const JsonValueReader& r = sceneJson();
    const float x = r.getFloatValue(options, "x", 0), y = r.getFloatValue(options, "y", 0);
    // Both coordinates are written together if either is non-zero: a file with only y = 50 gives
    // (0, 50).
    if (x != 0 || y != 0)
        node->setPosition(Vec2(x, y));
    setUnlessDefault(node, options, "scaleX", 1, &Node::setScaleX);
    setUnlessDefault(node, options, "scaleY", 1, &Node::setScaleY);
    setUnlessDefault(node, options, "rotation", 0, &Node::setRotation);
    applySkews(node, options);
    const float anchorX = r.getFloatValue(options, "anchorPointX", 0.5f);
    const float anchorY = r.getFloatValue(options, "anchorPointY", 0.5f);
    // An anchor of (0.5, 0.5), given or missing, leaves the node's current anchor as it is.
    if (anchorX != 0.5f || anchorY != 0.5f)
        node->setAnchorPoint(Vec2(anchorX, anchorY));
    const float width = r.getFloatValue(options, "width", 0), height = r.getFloatValue(options, "height", 0);
    // With both sizes zero or missing the node keeps its own size, such as a sprite's from its
    // image. If only the height is given, the width becomes 0.
    if (width != 0 || height != 0)
        node->setContentSize(Size(width, height));
    const int zOrder = r.getIntValue(options, "ZOrder", 0);
    if (zOrder != 0)
        node->setLocalZOrder(zOrder);
    // A missing "visible" reads false: such a node is hidden.
    if (!r.getBoolValue(options, "visible", false))
        node->setVisible(false);
    const uint8_t opacity = sceneByte(r.getIntValue(options, "opacity", 255));
    // The test sees the masked byte, so 511 reads as 255 and is skipped like the default.
    if (opacity != 255)
        node->setOpacity(opacity);
    const Color3B color(sceneByte(r.getIntValue(options, "colorR", 255)), sceneByte(r.getIntValue(options, "colorG", 255)),
                        sceneByte(r.getIntValue(options, "colorB", 255)));
    if (color.r != 255 || color.g != 255 || color.b != 255)
        node->setColor(color);
    node->setTag(r.getIntValue(options, "tag", 0));
    // The action tag travels as the node's user object, replacing any object set there earlier.
    node->setUserObject(ActionTimelineData::create(r.getIntValue(options, "actionTag", 0)));
}

Node* CSLoader::loadPlainNode(const rapidjson::Value& options)
{
    Node* node = Node::create();
    applyCommonNodeProperties(node, options);
    return node;
}

Node* CSLoader::loadNestedScene(const rapidjson::Value& options)
{
    const std::string fileName = sceneText(options, "fileName");
    // An entry without a file name becomes a plain node and keeps its properties and children. A
    // named file that gives no node drops the entry.
    Node* node = fileName.empty() ? Node::create() : loadFile(fileName);
    if (!node)
        return nullptr;
    // Comes after the file is loaded so that the entry's values override those of the file's root.
    applyCommonNodeProperties(node, options);
    return node;
}

Node* CSLoader::loadSpriteNode(const rapidjson::Value& options)
{
    Sprite* sprite = nullptr;
    if (const char* fileName = sceneJson().getStringValue(options, "fileName")) {
        // A sprite sheet frame wins over an image file. Frames are looked up by the bare name,
        // files under the scene's folder.
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName))
            sprite = Sprite::createWithSpriteFrame(frame);
        else
            sprite = Sprite::create(_jsonPath + fileName);
    }
    // A missing name or a failed creation still gives an empty sprite, so the entry's properties
    // and children survive.
    if (!sprite)
        sprite = Sprite::create();
    if (!sprite)
        return nullptr;
    applyCommonNodeProperties(sprite, options);
    if (sceneJson().getBoolValue(options, "flipX", false))
        sprite->setFlippedX(true);
    if (sceneJson().getBoolValue(options, "flipY", false))
        sprite->setFlippedY(true);
    return sprite;
}

Node* CSLoader::loadParticleNode(const rapidjson::Value& options)
{
    ParticleSystemQuad* particles = ParticleSystemQuad::create(sceneText(options, "plistFile"));
    if (!particles)
        return nullptr;
    // The scene's count replaces the one from the plist, after passing through particlesFromFile;
    // a missing count goes in as 0.
    particles->setTotalParticles(particlesFromFile(sceneJson().getIntValue(options, "particleNum", 0), "CSLoader"));
    applyCommonNodeProperties(particles, options);
    return particles;
}

Node* CSLoader::loadTileMapNode(const rapidjson::Value& options)
{
    const std::string tmxFile = sceneText(options, "tmxFile");
    // A map file takes precedence. Inline map text is used only together with a resource path; if
    // either is empty there is no node.
    if (!tmxFile.empty())
        return TMXTiledMap::create(tmxFile);
    const std::string tmxString = sceneText(options, "tmxString");
    const std::string resourcePath = sceneText(options, "resourcePath");
    if (!tmxString.empty() && !resourcePath.empty())
        return TMXTiledMap::createWithXML(tmxString, resourcePath);
    return nullptr;
}

Node* CSLoader::loadWidgetNode(const rapidjson::Value& options)
{
    using vevedstudio::WidgetPropertiesReader;
    // The entry's class name chose this loader, but the one inside the options decides the widget.
    // That is how a custom class can sit under an editor class name.
    const char* classNameText = sceneJson().getStringValue(options, "classname");
    if (!classNameText)
        return nullptr;
    const std::string className = classNameText;
    auto properties = std::make_unique<vevedstudio::WidgetPropertiesReader0300>();
    ui::Widget* widget = nullptr;
    if (isEditorWidgetClass(className)) {
        const std::string widgetClass = mapEditorClassName(className);
        widget = WidgetPropertiesReader::createGUI(widgetClass);
        // The reader is found by name: a mapped class of "Button" asks for "ButtonReader". Without
        // a reader the widget is kept with its default properties.
        vevedstudio::WidgetReaderProtocol* reader =
            WidgetPropertiesReader::createWidgetReaderProtocol(widgetClass + "Reader");
        if (widget && reader)
            properties->setPropsForAllWidgetFromJsonDictionary(reader, widget, options);
    } else if (isRegisteredWidgetClass(className)) {
        widget = WidgetPropertiesReader::createGUI(className);
        // The reader is chosen from the created widget, not from the custom class name, so the
        // built-in properties are read first and the custom ones can override them.
        vevedstudio::WidgetReaderProtocol* reader =
            WidgetPropertiesReader::createWidgetReaderProtocol(getWidgetReaderName(widget));
        if (widget && reader)
            properties->setPropsForAllWidgetFromJsonDictionary(reader, widget, options);
        rapidjson::Document custom(nullptr, 1024);
        // "customProperty" holds JSON as text inside a string, so it needs a parse and a document
        // of its own.
        vevedstudio::parseStudioJson(custom, sceneText(options, "customProperty"));
        if (widget)
            properties->setPropsForAllCustomWidgetFromJsonDictionary(className, widget, custom);
    }
    if (!widget)
        return nullptr;
    // Widgets don't go through applyCommonNodeProperties, so the skews and the action tag are
    // added here.
    applySkews(widget, options);
    widget->setUserObject(ActionTimelineData::create(sceneJson().getIntValue(options, "actionTag", 0)));
    return widget;
}

} // namespace veved2d
