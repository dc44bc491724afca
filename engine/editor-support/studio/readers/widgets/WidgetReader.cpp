/*
 * Moves the properties common to widgets between their stored forms and a live Widget. The XML
 * form is turned into a table by NodeReader, and setPropsFromTable later applies such a table; the
 * older JSON dictionary and binary options node are applied directly. The binary form delivers one
 * key at a time, so parts of position, size, colour and anchor are held in members of the reader
 * between beginBinaryProperties and endBinaryProperties, and one reader can work on only one
 * widget at a time there. The resource helpers reduce a reference to a path and a type, where 0 is
 * handled as a file and 1 as a sprite frame name.
 */
#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Utils.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/widget/Widget.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::LinearLayoutParameter;
using veved2d::ui::RelativeLayoutParameter;
using veved2d::ui::Widget;

namespace {

// The enumerators a file field may name.
constexpr readers::EnumRange<LinearLayoutParameter::LinearGravity> kLinearGravities{
    LinearLayoutParameter::LinearGravity::NONE, LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL};
constexpr readers::EnumRange<Widget::PositionType> kPositionTypes{Widget::PositionType::ABSOLUTE,
                                                                  Widget::PositionType::PERCENT};
constexpr readers::EnumRange<Widget::SizeType> kSizeTypes{Widget::SizeType::ABSOLUTE, Widget::SizeType::PERCENT};

// Nothing else refers to this object, which is visible in this file alone. It matters for what its
// constructor does with the name and the creation function during static initialisation.
const veved2d::ObjectFactory::TInfo widgetReaderFactoryRecord("WidgetReader", &WidgetReader::createInstance);

} // namespace

VEVED_READER_INSTANCE(WidgetReader)

WidgetReader::WidgetReader()
    : stringToInt([](const std::string& s) { return std::atoi(s.c_str()); })
    , stringToBool([this](const std::string& s) { return stringToInt(s) == 1; })
    , stringToFloat([](const std::string& s) { return veved2d::checked::toFloat(veved2d::utils::atof(s.c_str())); })
    , _color(255, 255, 255)
{
}

// --- .csd and .csb ------------------------------------------------------------

flatbuffers::Offset<flatbuffers::Table> WidgetReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    // The table has the layout NodeReader writes, which is why setPropsFromTable can read it back
    // as CsbNodeProps.
    return NodeReader::buildNodeProps(objectData, builder, true);
}

// Applies a table to an existing node. A node that is not a Widget, or a null one, fails the cast
// and is left as it was.
void WidgetReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions)
{
    auto* widget = dynamic_cast<Widget*>(node);
    if (!widget)
        return;
    const auto* t = readers::tableAs<CsbNodeProps>(nodeOptions);
    // The names below are references obtained through v, so v has to stay in scope as long as they
    // are used.
    const NodeTableValues v(t);
    const CsbRotationSkew& skew = v.skew;
    const CsbPosition& position = v.position;
    const CsbScale& scale = v.scale;
    const CsbAnchorPoint& anchor = v.anchor;
    const CsbColor& color = v.color;
    const CsbFlatSize& size = v.size;

    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    // A provisional anchor. The table's own anchor replaces it further down, once size and
    // position are set.
    widget->setAnchorPoint(veved2d::Vec2(0, 0));

    // The table's ignoreSize is passed on only while unified sizing is switched on. Afterwards the
    // flag is passed again as false, whatever the table says, before the stored size is set. The
    // order of these calls therefore matters.
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(t->ignoreSize());
    widget->setUnifySizeEnabled(false);
    widget->setLayoutComponentEnabled(true);
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(veved2d::Size(size.width(), size.height()));

    widget->setTag(t->tag());
    widget->setActionTag(t->actionTag());
    NodeReader::replaceExtensionData(widget, readers::text(t->userData()), t->actionTag());

    widget->setTouchEnabled(t->touchEnable());
    widget->setName(readers::text(t->name()));
    widget->setPosition(position.x(), position.y());
    widget->setScaleX(scale.scaleX());
    widget->setScaleY(scale.scaleY());
    widget->setRotationSkewX(skew.rotationSkewX());
    widget->setRotationSkewY(skew.rotationSkewY());
    widget->setVisible(t->visibleForFrame());
    widget->setLocalZOrder(t->zOrder());

    widget->setColor(veved2d::Color3B(color.r(), color.g(), color.b()));
    // Opacity comes from the table's separate alpha field; the alpha component of the colour
    // structure is not used.
    widget->setOpacity(t->alpha());
    widget->setAnchorPoint(veved2d::Vec2(anchor.scaleX(), anchor.scaleY()));
    widget->setFlippedX(t->flipX());
    widget->setFlippedY(t->flipY());

    widget->setCallbackType(readers::text(t->callBackType()));
    widget->setCallbackName(readers::text(t->callBackName()));

    // Kept last so that the plain size, position and anchor set above cannot overwrite what the
    // layout component applies.
    NodeReader::applyLayoutComponent(widget, t->layoutComponent());
}

// Fills a plain Widget through the virtual setPropsFromTable. A derived reader for another widget
// class needs its own override, because inheriting this one would apply its properties to a plain
// Widget.
veved2d::Node* WidgetReader::createNodeFromTable(const flatbuffers::Table* nodeOptions)
{
    Widget* widget = Widget::create();
    setPropsFromTable(widget, nodeOptions);
    return widget;
}

// --- JSON ---------------------------------------------------------------------

void WidgetReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    if (!widget)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // Absent keys are treated in two ways in this method. For ignoreSize and visible the widget
    // keeps its current setting, while the other plain properties are written with a default: a
    // dictionary without scaleX sets the scale to 1 even if the widget had another.
    if (json->hasMember(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(json->getBoolValue(options, "ignoreSize", false));
    widget->setSizeType(readers::checkedEnum(json->getIntValue(options, "sizeType", 0), kSizeTypes,
                                             Widget::SizeType::ABSOLUTE, "sizeType"));
    widget->setPositionType(readers::checkedEnum(json->getIntValue(options, "positionType", 0), kPositionTypes,
                                                 Widget::PositionType::ABSOLUTE, "positionType"));
    widget->setSizePercent(veved2d::Vec2(json->getFloatValue(options, "sizePercentX", 0),
                                         json->getFloatValue(options, "sizePercentY", 0)));
    widget->setPositionPercent(veved2d::Vec2(json->getFloatValue(options, "positionPercentX", 0),
                                             json->getFloatValue(options, "positionPercentY", 0)));
    // With adaptScreen set, the window size is used and the stored width and height are not read
    // at all.
    if (json->getBoolValue(options, "adaptScreen", false)) {
        widget->setContentSize(veved2d::Director::getInstance()->getWinSize());
    } else {
        widget->setContentSize(veved2d::Size(json->getFloatValue(options, "width", 0),
                                             json->getFloatValue(options, "height", 0)));
    }
    widget->setTag(json->getIntValue(options, "tag", 0));
    widget->setActionTag(json->getIntValue(options, "actiontag", 0));
    widget->setTouchEnabled(json->getBoolValue(options, "touchAble", false));
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPosition(json->getFloatValue(options, "x", 0), json->getFloatValue(options, "y", 0));
    widget->setScaleX(json->getFloatValue(options, "scaleX", 1));
    widget->setScaleY(json->getFloatValue(options, "scaleY", 1));
    widget->setRotation(json->getFloatValue(options, "rotation", 0));
    if (json->hasMember(options, "visible"))
        widget->setVisible(json->getBoolValue(options, "visible", false));
    widget->setLocalZOrder(json->getIntValue(options, "ZOrder", 0));

    // Without this entry the widget keeps whatever layout parameter it already has; everything
    // above has been applied by then.
    if (!json->hasMember(options, "layoutParameter"))
        return;
    const rapidjson::Value& lp = json->getSubDictionary(options, "layoutParameter");
    veved2d::ui::LayoutParameter* parameter = nullptr;
    switch (json->getIntValue(lp, "type", 0)) {
    case 1: {
        auto* linear = LinearLayoutParameter::create();
        linear->setGravity(readers::checkedEnum(json->getIntValue(lp, "gravity", 0), kLinearGravities,
                                                LinearLayoutParameter::LinearGravity::NONE, "gravity"));
        parameter = linear;
        break;
    }
    case 2: {
        auto* relative = RelativeLayoutParameter::create();
        relative->setRelativeName(json->getStringValue(lp, "relativeName", ""));
        relative->setRelativeToWidgetName(json->getStringValue(lp, "relativeToName", ""));
        relative->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(json->getIntValue(lp, "align", 0)));
        parameter = relative;
        break;
    }
    // Also taken when the type is missing, since that reads as 0. Returning here guarantees that
    // parameter is not null when the margin is set below.
    default:
        return;
    }
    // The arguments go left, top, right, bottom, so the key marginDown supplies the bottom margin.
    parameter->setMargin(veved2d::ui::Margin(json->getFloatValue(lp, "marginLeft", 0),
                                             json->getFloatValue(lp, "marginTop", 0),
                                             json->getFloatValue(lp, "marginRight", 0),
                                             json->getFloatValue(lp, "marginDown", 0)));
    widget->setLayoutParameter(parameter);
}

// Applies opacity, colour, anchor and flips. setPropsFromJson does not call this, so a caller that
// wants these properties from a dictionary has to run both.
void WidgetReader::setColorPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    if (!widget)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    if (json->hasMember(options, "opacity"))
        widget->setOpacity(static_cast<uint8_t>(json->getIntValue(options, "opacity", 255)));
    // A missing channel counts as 255, so a dictionary holding only colorR = 10 gives (10, 255,
    // 255), and one without colour keys turns the widget white.
    auto channel = [&](const char* key) {
        return static_cast<uint8_t>(json->hasMember(options, key) ? json->getIntValue(options, key, 255) : 255);
    };
    widget->setColor(veved2d::Color3B(channel("colorR"), channel("colorG"), channel("colorB")));
    const bool hasX = json->hasMember(options, "anchorPointX");
    const bool hasY = json->hasMember(options, "anchorPointY");
    // Either coordinate may be given alone, and the other is then kept from the widget. With a
    // current anchor of (0.5, 0.5) and only anchorPointX = 0, the result is (0, 0.5).
    if (hasX || hasY) {
        veved2d::Vec2 anchor = widget->getAnchorPoint();
        if (hasX)
            anchor.x = json->getFloatValue(options, "anchorPointX", anchor.x);
        if (hasY)
            anchor.y = json->getFloatValue(options, "anchorPointY", anchor.y);
        widget->setAnchorPoint(anchor);
    }
    // Unlike opacity and anchor, the flips are written even when their keys are absent, which
    // resets them to false.
    widget->setFlippedX(json->getBoolValue(options, "flipX", false));
    widget->setFlippedY(json->getBoolValue(options, "flipY", false));
}

// --- older binary -------------------------------------------------------------

void WidgetReader::beginBinaryProperties(Widget* widget)
{
    // Position, opacity and anchor start from the widget's own values, because endBinaryProperties
    // writes them back whether or not their keys appeared. A widget at (3, 4) whose node holds
    // only x = 10 ends up at (10, 4).
    _position = widget->getPosition();
    // Colour starts from white and not from the widget's current colour. A node with only colorG =
    // 0 therefore ends as (255, 0, 255).
    _color = veved2d::Color3B(255, 255, 255);
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _originalAnchorPoint = widget->getAnchorPoint();
}

// Writes the values gathered since beginBinaryProperties. They wait until now because their parts
// arrive as separate keys, in whatever order the node lists them.
void WidgetReader::endBinaryProperties(Widget* widget)
{
    widget->setPositionPercent(veved2d::Vec2(_positionPercentX, _positionPercentY));
    widget->setSizePercent(veved2d::Vec2(_sizePercentX, _sizePercentY));
    if (_isAdaptScreen) {
        const veved2d::Size win = veved2d::Director::getInstance()->getWinSize();
        _width = win.width;
        _height = win.height;
    }
    widget->setColor(_color);
    widget->setOpacity(static_cast<uint8_t>(_opacity));
    // Tested after the key loop, since ignoreSize may come before or after width and height in the
    // node. Setting the size inside the loop would make the result depend on that order.
    if (!widget->isIgnoreContentAdaptWithSize())
        widget->setContentSize(veved2d::Size(_width, _height));
    widget->setPosition(_position);
    widget->setAnchorPoint(_originalAnchorPoint);
}

// Handles one key between beginBinaryProperties and endBinaryProperties. Complete values go
// straight to the widget, while parts of a larger value go into members and reach it only at the
// end. Booleans are true only for text that parses to the number 1, so "1" is true but "true"
// parses to 0 and is false.
bool WidgetReader::setBinaryProperty(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* child)
{
    const char* key = child->getName(tree);
    const std::string value = child->getValue(tree);
    if (isKey(key, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(stringToBool(value));
    else if (isKey(key, "sizeType"))
        widget->setSizeType(
            readers::checkedEnum(stringToInt(value), kSizeTypes, Widget::SizeType::ABSOLUTE, "sizeType"));
    else if (isKey(key, "positionType"))
        widget->setPositionType(
            readers::checkedEnum(stringToInt(value), kPositionTypes, Widget::PositionType::ABSOLUTE, "positionType"));
    else if (isKey(key, "sizePercentX"))
        _sizePercentX = stringToFloat(value);
    else if (isKey(key, "sizePercentY"))
        _sizePercentY = stringToFloat(value);
    else if (isKey(key, "positionPercentX"))
        _positionPercentX = stringToFloat(value);
    else if (isKey(key, "positionPercentY"))
        _positionPercentY = stringToFloat(value);
    else if (isKey(key, "width"))
        _width = stringToFloat(value);
    else if (isKey(key, "height"))
        _height = stringToFloat(value);
    else if (isKey(key, "tag"))
        widget->setTag(stringToInt(value));
    else if (isKey(key, "actiontag"))
        widget->setActionTag(stringToInt(value));
    else if (isKey(key, "touchAble"))
        widget->setTouchEnabled(stringToBool(value));
    else if (isKey(key, "name"))
        widget->setName(value.empty() ? "default" : value);
    else if (isKey(key, "x"))
        _position.x = stringToFloat(value);
    else if (isKey(key, "y"))
        _position.y = stringToFloat(value);
    else if (isKey(key, "scaleX"))
        widget->setScaleX(stringToFloat(value));
    else if (isKey(key, "scaleY"))
        widget->setScaleY(stringToFloat(value));
    else if (isKey(key, "rotation"))
        widget->setRotation(stringToFloat(value));
    else if (isKey(key, "visible"))
        widget->setVisible(stringToBool(value));
    else if (isKey(key, "ZOrder"))
        widget->setLocalZOrder(stringToInt(value));
    else if (isKey(key, "layoutParameter")) {
        // The type key may follow the keys that depend on it, so both kinds of parameter are
        // created and filled as the children are read. Which one to attach is decided after the
        // loop.
        auto* linear = LinearLayoutParameter::create();
        auto* relative = RelativeLayoutParameter::create();
        veved2d::ui::Margin margin;
        // Stays -1 when the node has no type key, and then neither parameter is attached.
        int type = -1;
        for (int i = 0; i < child->getChildCount(); ++i) {
            const BinaryNode* p = child->getChild(tree, i);
            const char* k = p->getName(tree);
            const std::string v = p->getValue(tree);
            if (isKey(k, "type"))
                type = stringToInt(v);
            else if (isKey(k, "gravity"))
                linear->setGravity(readers::checkedEnum(stringToInt(v), kLinearGravities,
                                                        LinearLayoutParameter::LinearGravity::NONE, "gravity"));
            else if (isKey(k, "relativeName"))
                relative->setRelativeName(v);
            else if (isKey(k, "relativeToName"))
                relative->setRelativeToWidgetName(v);
            else if (isKey(k, "align"))
                relative->setAlign(static_cast<RelativeLayoutParameter::RelativeAlign>(stringToInt(v)));
            else if (isKey(k, "marginLeft"))
                margin.left = stringToFloat(v);
            else if (isKey(k, "marginTop"))
                margin.top = stringToFloat(v);
            else if (isKey(k, "marginRight"))
                margin.right = stringToFloat(v);
            else if (isKey(k, "marginDown"))
                margin.bottom = stringToFloat(v);
        }
        // The four sides come as separate keys, so the margin is complete only here. Both
        // parameters get it, as only the type check below picks one.
        linear->setMargin(margin);
        relative->setMargin(margin);
        if (type == 1)
            widget->setLayoutParameter(linear);
        else if (type == 2)
            widget->setLayoutParameter(relative);
    }
    // The colour keys, read by the class readers' loops.
    else if (isKey(key, "opacity"))
        _opacity = stringToInt(value);
    else if (isKey(key, "colorR"))
        _color.r = static_cast<uint8_t>(stringToInt(value));
    else if (isKey(key, "colorG"))
        _color.g = static_cast<uint8_t>(stringToInt(value));
    else if (isKey(key, "colorB"))
        _color.b = static_cast<uint8_t>(stringToInt(value));
    else if (isKey(key, "flipX"))
        widget->setFlippedX(stringToBool(value));
    else if (isKey(key, "flipY"))
        widget->setFlippedY(stringToBool(value));
    else if (isKey(key, "anchorPointX"))
        _originalAnchorPoint.x = stringToFloat(value);
    else if (isKey(key, "anchorPointY"))
        _originalAnchorPoint.y = stringToFloat(value);
    else
        return false;
    // Reached for any matched key, even a layoutParameter whose type attached nothing. True means
    // the key was recognised, not that the widget changed.
    return true;
}

// Runs the whole binary sequence for a plain widget: begin, one call per child, end. A null
// argument leaves both the widget and the remembered values untouched.
void WidgetReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    if (!widget || !tree || !options)
        return;
    beginBinaryProperties(widget);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        const char* key = child->getName(tree);
        // The plain widget's loop leaves the colour keys to the class readers.
        if (isKey(key, "opacity") || isKey(key, "colorR") || isKey(key, "colorG") || isKey(key, "colorB") || isKey(key, "flipX")
            || isKey(key, "flipY") || isKey(key, "anchorPointX") || isKey(key, "anchorPointY"))
            continue;
        // The result is ignored, so a key that is not a common one is passed over silently.
        setBinaryProperty(widget, tree, child);
    }
    // As the colour keys were skipped, this writes back the opacity and anchor taken from the
    // widget at the start, and the white colour.
    endBinaryProperties(widget);
}

// --- resources ----------------------------------------------------------------

namespace {

// Turns a stored name into a loadable path by type. With a reader file path of "ui/" and the name
// "a.png", type 0 gives "ui/a.png", type 1 gives "a.png" unchanged as a frame name, and any other
// type gives an empty string.
std::string pathOfType(const std::string& name, int type)
{
    if (type == 0)
        return GUIReader::getInstance()->getFilePath() + name;
    if (type == 1)
        return name;
    return std::string();
}

} // namespace

std::string WidgetReader::getResourcePath(const rapidjson::Value& dict, const std::string& key, int type) const
{
    // The default is null, and it is replaced by "" below because a std::string must not be built
    // from a null pointer. With type 0 an empty name yields just the reader's file path.
    const char* name = JsonValueReader::getInstance()->getStringValue(dict, key.c_str(), nullptr);
    return pathOfType(name ? name : "", type);
}

std::string WidgetReader::getResourcePath(const BinaryFileLoader* tree, const BinaryNode* node, int type) const
{
    const BinaryNode* first = node ? node->getChild(tree, 0) : nullptr;
    const std::string name = first ? first->getValue(tree) : "";
    // Names shorter than three characters count as no resource, whatever the type. The check comes
    // before pathOfType so that the file path is not returned on its own; the JSON overload has no
    // such rule.
    if (name.size() < 3)
        return std::string();
    return pathOfType(name, type);
}

std::string WidgetReader::jsonResourcePath(const rapidjson::Value& options, const char* key, int& type) const
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    const rapidjson::Value& data = json->getSubDictionary(options, key);
    // The type is read first because it decides how the path is formed. It is also handed back to
    // the caller, which needs the pair for its load operation; a missing resourceType means 0, a
    // file.
    type = json->getIntValue(data, "resourceType", 0);
    return getResourcePath(data, "path", type);
}

int WidgetReader::binaryResourceType(const BinaryFileLoader* tree, const BinaryNode* node) const
{
    // Children of a resource node are found by position and not by key, so their order in the file
    // carries meaning.
    const BinaryNode* third = node ? node->getChild(tree, 2) : nullptr;
    return third ? stringToInt(third->getValue(tree)) : 0;
}

// Virtual, and xmlResourceData calls it for its type text, so a derived reader can change the
// mapping without replacing that method.
int WidgetReader::getResourceType(const std::string& type) const
{
    return CsbConverter::getInstance()->getResourceType(type);
}

flatbuffers::Offset<ResourceData> WidgetReader::xmlResourceData(const tinyxml2::XMLElement* objectData,
                                                                const char* elementName,
                                                                flatbuffers::FlatBufferBuilder* builder) const
{
    const readers::XmlResource res = readers::xmlResource(objectData, elementName);
    const int type = res.hasType ? getResourceType(res.type) : 0;
    // A frame can be found only once its sheet is loaded, so the plist is recorded with the
    // converter for type 1. Type 0 references need no sheet.
    if (type == 1)
        CsbConverter::getInstance()->addTexture(builder, res.plist);
    // FlatBuffers does not allow a string to be created while a table is being built, so both
    // strings come before CreateResourceData. For the same reason a caller must finish this call
    // before it starts its own table.
    auto path = builder->CreateString(res.path);
    auto plist = builder->CreateString(res.plist);
    return CreateResourceData(*builder, path, plist, type);
}

// The returned pointer is not a copy. It belongs to the XML document or is the caller's fallback,
// so it must not be kept longer than either.
const char* WidgetReader::xmlText(const tinyxml2::XMLElement* element, const char* name, const char* fallback)
{
    const char* v = element->Attribute(name);
    return v ? v : fallback;
}

// The start colour is taken by value, and only channels named by an attribute are replaced.
// Starting from opaque white, an element with just G="0" gives opaque (255, 0, 255).
CsbColor WidgetReader::xmlColor(const tinyxml2::XMLElement* element, CsbColor start)
{
    for (auto* a = element->FirstAttribute(); a; a = a->Next()) {
        // Only the low eight bits are kept, so 300 becomes 44. Attributes with other names are
        // parsed as well, but their value is dropped.
        const uint8_t v = static_cast<uint8_t>(readers::xmlInt(a->Value()) & 0xFF);
        if (isKey(a->Name(), "A"))
            start.mutate_a(v);
        else if (isKey(a->Name(), "R"))
            start.mutate_r(v);
        else if (isKey(a->Name(), "G"))
            start.mutate_g(v);
        else if (isKey(a->Name(), "B"))
            start.mutate_b(v);
    }
    return start;
}

// Decides whether a table reference can be loaded at all. loadFromTable calls the load operation
// only on true, while its JSON and binary counterparts call theirs without such a check. On false,
// type is left alone, but path may already have been overwritten.
bool WidgetReader::resolveResource(const ResourceData* res, bool frameFallback, std::string& path, int& type)
{
    if (!res)
        return false;
    path = readers::text(res->path());
    auto* frames = veved2d::SpriteFrameCache::getInstance();
    switch (res->resourceType()) {
    case 0:
        if (!path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path)) {
            type = 0;
            return true;
        }
        // A type 0 reference whose file is not found may still name a cached frame. The type then
        // changes from 0 to 1, so that the load operation looks for a frame and not a file.
        if (frameFallback && frames->getSpriteFrameByName(path)) {
            type = 1;
            return true;
        }
        return false;
    case 1:
        // Only the cache is consulted, so the sheet holding the frame must have been loaded before
        // this call.
        if (frames->getSpriteFrameByName(path)) {
            type = 1;
            return true;
        }
        return false;
    // Any other stored type counts as no resource, so loadFromTable leaves the widget's image as
    // it is.
    default:
        return false;
    }
}

} // namespace vevedstudio
