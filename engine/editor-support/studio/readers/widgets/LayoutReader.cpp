/*
 * Creates and fills a Layout from a compiled flatbuffers table, a JSON object or a binary tree,
 * and builds that table from an XML element. The XML and table work is cut into steps that depend
 * only on the shared layout fields: reading them, adding them to a builder, applying the
 * background and applying the size. Applying a table runs background, common properties, then
 * size, in that order. The JSON and binary paths start with the WidgetReader pass instead, and the
 * binary one gathers values that are spread over several keys before setting them.
 */
#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"

#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::Layout;
using veved2d::ui::Widget;

namespace {

// The enumerators a file field may name.
constexpr readers::EnumRange<Layout::BackGroundColorType> kColorTypes{Layout::BackGroundColorType::NONE,
                                                                      Layout::BackGroundColorType::GRADIENT};
// First and last enumerator accepted from a file; checkedEnum gets this range together with a
// fallback value.
constexpr readers::EnumRange<Layout::Type> kLayoutTypes{Layout::Type::ABSOLUTE, Layout::Type::RELATIVE};

const veved2d::ObjectFactory::TInfo layoutReaderFactoryRecord("LayoutReader", &LayoutReader::createInstance);

// A colour missing from the table becomes black. The alpha channel is left out, as the
// background's opacity travels separately in backColorAlpha.
veved2d::Color3B rgb(const CsbColor* c)
{
    return c ? veved2d::Color3B(c->r(), c->g(), c->b()) : veved2d::Color3B(0, 0, 0);
}

// The JSON background colours by class: background, start, end.
struct ClassColours {
    veved2d::Color3B bg, start, end;
};

// The first matching cast wins, so a class that derives from another one tested here must be
// tested before it, or it would get its base's colours. A widget that matches none of the three
// gets the plain layout colours at the end.
ClassColours jsonColourDefaults(const Widget* widget)
{
    if (dynamic_cast<const veved2d::ui::PageView*>(widget))
        return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    if (dynamic_cast<const veved2d::ui::ListView*>(widget))
        return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
    if (dynamic_cast<const veved2d::ui::ScrollView*>(widget))
        return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

} // namespace

VEVED_READER_INSTANCE(LayoutReader)

LayoutReader::LayoutXml LayoutReader::readLayoutXml(const tinyxml2::XMLElement* objectData,
                                                  flatbuffers::FlatBufferBuilder* builder)
{
    // Starts from the initialisers in LayoutXml, which remain in force for the colours, vector and
    // alpha that the element doesn't mention.
    LayoutXml x;
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    x.nodeProps = flatbuffers::Offset<CsbNodeProps>(nodeProps.o);
    x.clipAble = readers::xmlBool(objectData->Attribute("ClipAble"));
    x.comboBoxIndex = readers::xmlInt(objectData->Attribute("ComboBoxIndex"));
    // Keeps the low eight bits, so 300 is stored as 44. Without the attribute the alpha stays at
    // 255.
    if (const char* alpha = objectData->Attribute("BackColorAlpha"))
        x.backColorAlpha = static_cast<uint8_t>(readers::xmlInt(alpha) & 0xFF);
    x.scale9Enable = readers::xmlBool(objectData->Attribute("Scale9Enable"));
    x.capInsets = CsbCapInsets(readers::xmlFloat(objectData->Attribute("Scale9OriginX")),
                               readers::xmlFloat(objectData->Attribute("Scale9OriginY")),
                               readers::xmlFloat(objectData->Attribute("Scale9Width")),
                               readers::xmlFloat(objectData->Attribute("Scale9Height")));
    // Children are matched by element name in one pass, in any order. If a name is repeated, the
    // later element is read over the earlier one.
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* e = child->Name();
        // Relies on scale9Enable having been read before the loop. With the switch off, a Size
        // element matches no branch and scale9Size stays 0 by 0.
        if (isKey(e, "Size") && x.scale9Enable)
            x.scale9Size =
                CsbFlatSize(readers::xmlFloat(child->Attribute("X")), readers::xmlFloat(child->Attribute("Y")));
        else if (isKey(e, "SingleColor"))
            x.singleColor = xmlColor(child, x.singleColor);
        else if (isKey(e, "FirstColor"))
            x.firstColor = xmlColor(child, x.firstColor);
        else if (isKey(e, "EndColor"))
            x.endColor = xmlColor(child, x.endColor);
        else if (isKey(e, "ColorVector"))
            x.colorVector = CsbColorVector(readers::xmlFloat(child->Attribute("ScaleX")),
                                           readers::xmlFloat(child->Attribute("ScaleY")));
    }
    // Forces the three colours opaque whatever alpha the file gave, leaving backColorAlpha as the
    // one that carries transparency. It must follow the loop, which replaces the colours.
    for (CsbColor* c : {&x.singleColor, &x.firstColor, &x.endColor})
        c->mutate_a(255);
    // Written to the buffer here, like the node properties above, because callers open their own
    // table builder next and flatbuffers forbids nested objects from then on.
    x.fileData = xmlResourceData(objectData, "FileData", builder);
    return x;
}

flatbuffers::Offset<flatbuffers::Table> LayoutReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    // Must be complete before the builder on the next line is created, since reading the XML
    // itself writes objects to the same buffer.
    const LayoutXml x = readLayoutXml(objectData, builder);
    CsbLayoutPropsBuilder props(*builder);
    addLayoutFields(props, x);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

// Views the table as CsbLayoutProps whatever its real type, which works because the tables
// concerned keep these fields in the same slots.
const flatbuffers::Table* LayoutReader::nodePropsOf(const flatbuffers::Table* table)
{
    return reinterpret_cast<const flatbuffers::Table*>(readers::tableAs<CsbLayoutProps>(table)->nodeProps());
}

// The table must hold node properties, as the colour and opacity at the end are read from them
// directly.
void LayoutReader::applyLayoutBackground(Layout* layout, const flatbuffers::Table* table)
{
    const auto* t = readers::tableAs<CsbLayoutProps>(table);
    layout->setClippingEnabled(t->clipAble());
    layout->setBackGroundImageScale9Enabled(t->scale9Enable());
    if (const CsbColorVector* v = t->colorVector())
        layout->setBackGroundColorVector(veved2d::Vec2(v->vectorX(), v->vectorY()));
    // The stored index is an int from the file, so it goes through the range check with NONE as
    // fallback; the JSON and binary paths pass SOLID instead.
    layout->setBackGroundColorType(
        readers::checkedEnum(t->comboBoxIndex(), kColorTypes, Layout::BackGroundColorType::NONE, "comboBoxIndex"));
    // The two overloads store different things: the pair is the gradient's ends, the single colour
    // is the solid fill. Both are set regardless of the type chosen above.
    layout->setBackGroundColor(rgb(t->firstColor()), rgb(t->endColor()));
    layout->setBackGroundColor(rgb(t->singleColor()));
    layout->setBackGroundColorOpacity(t->backColorAlpha());
    std::string path;
    int type = 0;
    // The tests run left to right, so a missing resource, a missing path or an empty one stops
    // before anything is resolved, and the layout keeps the background image it has.
    if (t->fileData() && t->fileData()->path() && t->fileData()->path()->size() > 0
        && resolveResource(t->fileData(), false, path, type))
        layout->setBackGroundImage(path, texType(type));
    const auto* common = readers::tableAs<CsbNodeProps>(nodePropsOf(table));
    // The node colour is optional and leaves the layout's colour as it is when missing, while the
    // opacity is set in all cases.
    if (const CsbColor* c = common->cColor())
        layout->setColor(veved2d::Color3B(c->r(), c->g(), c->b()));
    layout->setOpacity(common->alpha());
}

void LayoutReader::applyLayoutSize(Layout* layout, const flatbuffers::Table* table)
{
    const auto* t = readers::tableAs<CsbLayoutProps>(table);
    const auto* common = readers::tableAs<CsbNodeProps>(nodePropsOf(table));
    // With scale nine on, the size comes from scale9Size and the common size is not consulted,
    // even if scale9Size is missing.
    if (t->scale9Enable()) {
        if (const CsbCapInsets* caps = t->capInsets())
            layout->setBackGroundImageCapInsets(veved2d::Rect(caps->x(), caps->y(), caps->width(), caps->height()));
        if (const CsbFlatSize* size = t->scale9Size())
            layout->setContentSize(veved2d::Size(size->width(), size->height()));
    } else if (!layout->isIgnoreContentAdaptWithSize() && common->size()) {
        // Reached only if the layout doesn't take its size from its content. The flag is read
        // after the common properties have been applied, so a change they make to it counts here.
        layout->setContentSize(veved2d::Size(common->size()->width(), common->size()->height()));
    }
}

void LayoutReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    auto* layout = dynamic_cast<Layout*>(node);
    if (!layout)
        return;
    // The three steps must stay in this order: the common pass may overwrite the colour and
    // opacity set by the first, and the last one decides the final size.
    applyLayoutBackground(layout, options);
    WidgetReader::getInstance()->setPropsFromTable(layout, nodePropsOf(options));
    applyLayoutSize(layout, options);
}

veved2d::Node* LayoutReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(Layout::create(), options);
}

void LayoutReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* layout = dynamic_cast<Layout*>(widget);
    if (!layout)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // With adaptScreen on, the window size replaces width and height, which are then not read.
    // Otherwise a missing dimension counts as 0.
    if (json->getBoolValue(options, "adaptScreen", false))
        layout->setContentSize(veved2d::Director::getInstance()->getWinSize());
    else
        layout->setContentSize(veved2d::Size(json->getFloatValue(options, "width", 0),
                                             json->getFloatValue(options, "height", 0)));
    layout->setClippingEnabled(json->getBoolValue(options, "clipAble", false));
    const bool scale9 = json->getBoolValue(options, "backGroundScale9Enable", false);
    layout->setBackGroundImageScale9Enabled(scale9);
    // The fallback colours depend on the run-time class of the widget, so a page, list or scroll
    // view passed to this method gets its own set.
    const ClassColours d = jsonColourDefaults(layout);
    // Each channel falls back separately. On a plain layout, a file with only bgColorR 10 gives
    // 10, 200, 255. The casts keep the low eight bits, so 256 becomes 0.
    auto colour = [&](const char* r, const char* g, const char* b, const veved2d::Color3B& def) {
        return veved2d::Color3B(static_cast<uint8_t>(json->getIntValue(options, r, def.r)),
                                static_cast<uint8_t>(json->getIntValue(options, g, def.g)),
                                static_cast<uint8_t>(json->getIntValue(options, b, def.b)));
    };
    const veved2d::Color3B bg = colour("bgColorR", "bgColorG", "bgColorB", d.bg);
    const veved2d::Color3B start = colour("bgStartColorR", "bgStartColorG", "bgStartColorB", d.start);
    const veved2d::Color3B end = colour("bgEndColorR", "bgEndColorG", "bgEndColorB", d.end);
    layout->setBackGroundColorVector(
        veved2d::Vec2(json->getFloatValue(options, "vectorX", 0), json->getFloatValue(options, "vectorY", -0.5f)));
    const int opacity = json->getIntValue(options, "bgColorOpacity", 100);
    // An absent colorType is read as 1 and a value outside the range falls back to SOLID, so the
    // two cases are settled by different defaults.
    layout->setBackGroundColorType(readers::checkedEnum(json->getIntValue(options, "colorType", 1), kColorTypes,
                                                        Layout::BackGroundColorType::SOLID, "colorType"));
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(bg);
    layout->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    int type = 0;
    // Kept as a separate statement because type is filled in by this call and read by texType in
    // the next; as arguments of one call their order would be unspecified.
    const std::string file = jsonResourcePath(options, "backGroundImageData", type);
    layout->setBackGroundImage(file, texType(type));
    if (scale9)
        layout->setBackGroundImageCapInsets(veved2d::Rect(
            json->getFloatValue(options, "capInsetsX", 0), json->getFloatValue(options, "capInsetsY", 0),
            json->getFloatValue(options, "capInsetsWidth", 1), json->getFloatValue(options, "capInsetsHeight", 1)));
    // Without the key the layout type is not touched, unlike the binary path, which sets it every
    // time.
    if (json->hasMember(options, "layoutType"))
        layout->setLayoutType(readers::checkedEnum(json->getIntValue(options, "layoutType", 0), kLayoutTypes,
                                                   Layout::Type::ABSOLUTE, "layoutType"));
    // White and full opacity are the defaults, which leave the background image untinted.
    layout->setBackGroundImageColor(colour("colorR", "colorG", "colorB", veved2d::Color3B(255, 255, 255)));
    layout->setBackGroundImageOpacity(static_cast<uint8_t>(json->getIntValue(options, "opacity", 255)));
    setColorPropsFromJson(layout, options);
}

void LayoutReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    // Called before the null checks, so the base pass sees the pointers just as the caller gave
    // them.
    WidgetReader::setPropsFromBinaryTree(widget, tree, options);
    auto* layout = dynamic_cast<Layout*>(widget);
    if (!layout || !tree || !options)
        return;
    beginBinaryProperties(layout);
    // Every channel is a key of its own while the setters take whole colours, so the parts are
    // collected here and set after the loop. A missing channel stays 0; the class-dependent
    // defaults of the JSON path are not used.
    int bg[3] = {0, 0, 0}, start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    veved2d::Vec2 vector(0, 0);
    veved2d::Rect caps(0, 0, 0, 0);
    int layoutType = 0;
    // Starts from the layout's current value, so a tree without bgColorOpacity leaves the opacity
    // as it was.
    int opacity = layout->getBackGroundColorOpacity();
    static const char* const kBg[] = {"bgColorR", "bgColorG", "bgColorB"};
    static const char* const kStart[] = {"bgStartColorR", "bgStartColorG", "bgStartColorB"};
    static const char* const kEnd[] = {"bgEndColorR", "bgEndColorG", "bgEndColorB"};
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        if (setBinaryProperty(layout, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        bool channel = false;
        // Index c picks the same channel in all three key lists: bgStartColorG matches at c = 1
        // and sets start[1]. The flag ends the loop at the first match and lets the test below
        // skip the remaining keys.
        for (int c = 0; c < 3 && !channel; ++c) {
            if (isKey(key, kBg[c]))
                bg[c] = stringToInt(value), channel = true;
            else if (isKey(key, kStart[c]))
                start[c] = stringToInt(value), channel = true;
            else if (isKey(key, kEnd[c]))
                end[c] = stringToInt(value), channel = true;
        }
        if (channel)
            continue;
        // Stored in the reader rather than applied to the layout at this point, so the value
        // belongs to the reader's state and not to this call alone.
        if (isKey(key, "adaptScreen"))
            _isAdaptScreen = stringToBool(value);
        else if (isKey(key, "clipAble"))
            layout->setClippingEnabled(stringToBool(value));
        else if (isKey(key, "backGroundScale9Enable"))
            layout->setBackGroundImageScale9Enabled(stringToBool(value));
        else if (isKey(key, "vectorX"))
            vector.x = stringToFloat(value);
        else if (isKey(key, "vectorY"))
            vector.y = stringToFloat(value);
        else if (isKey(key, "bgColorOpacity"))
            opacity = stringToInt(value);
        else if (isKey(key, "colorType"))
            layout->setBackGroundColorType(
                readers::checkedEnum(stringToInt(value), kColorTypes, Layout::BackGroundColorType::SOLID, "colorType"));
        else if (isKey(key, "backGroundImageData")) {
            // The resource is described by child nodes, so a childless entry sets no image. Its
            // type is needed first, as both the path lookup and texType take it.
            if (child->getChildCount() > 0) {
                const int type = binaryResourceType(tree, child);
                layout->setBackGroundImage(getResourcePath(tree, child, type), texType(type));
            }
        } else if (isKey(key, "capInsetsX"))
            caps.origin.x = stringToFloat(value);
        else if (isKey(key, "capInsetsY"))
            caps.origin.y = stringToFloat(value);
        else if (isKey(key, "capInsetsWidth"))
            caps.size.width = stringToFloat(value);
        else if (isKey(key, "capInsetsHeight"))
            caps.size.height = stringToFloat(value);
        else if (isKey(key, "layoutType"))
            layoutType = stringToInt(value);
    }
    // Narrows three collected ints to a colour by keeping the low eight bits of each, so 300 ends
    // up as 44.
    auto byte3 = [](const int* c) {
        return veved2d::Color3B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    };
    layout->setBackGroundColor(byte3(start), byte3(end));
    layout->setBackGroundColor(byte3(bg));
    // A vector component with no key is 0 here, whereas the JSON path gives a missing vectorY the
    // value -0.5.
    layout->setBackGroundColorVector(vector);
    layout->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    // The image takes its colour and opacity from the reader's members, not from locals. They are
    // read after the loop, when setBinaryProperty has been offered all the children.
    layout->setBackGroundImageColor(_color);
    layout->setBackGroundImageOpacity(static_cast<uint8_t>(_opacity));
    // Checked once the loop is over, since backGroundScale9Enable may come after the insets. With
    // no inset keys present, an all-zero rectangle is set.
    if (layout->isBackGroundImageScale9Enabled())
        layout->setBackGroundImageCapInsets(caps);
    // Set even when the tree has no layoutType, in which case the initial 0 goes through the range
    // check.
    layout->setLayoutType(readers::checkedEnum(layoutType, kLayoutTypes, Layout::Type::ABSOLUTE, "layoutType"));
    endBinaryProperties(layout);
}

} // namespace vevedstudio
