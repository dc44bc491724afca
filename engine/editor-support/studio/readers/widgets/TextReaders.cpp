// The readers of the three text widgets: character-map, font and
// bitmap-font text.

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/widgets/TextAtlasReader.h"
#include "engine/editor-support/studio/readers/widgets/TextBMFontReader.h"
#include "engine/editor-support/studio/readers/widgets/TextReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::Text;
using veved2d::ui::TextAtlas;
using veved2d::ui::TextBMFont;
using veved2d::ui::Widget;

namespace {

// The three records register their readers by class name during static initialisation, so the
// object factory can create a reader from a name string.
const veved2d::ObjectFactory::TInfo textAtlasReaderFactoryRecord("TextAtlasReader", &TextAtlasReader::createInstance);
const veved2d::ObjectFactory::TInfo textReaderFactoryRecord("TextReader", &TextReader::createInstance);
const veved2d::ObjectFactory::TInfo textBMFontReaderFactoryRecord("TextBMFontReader",
                                                                  &TextBMFontReader::createInstance);

// A resource child whose type is always written as 0.
flatbuffers::Offset<ResourceData> plainResource(const tinyxml2::XMLElement* objectData, const char* element,
                                                flatbuffers::FlatBufferBuilder* builder)
{
    // Both strings are finished before the resource table is started, since flatbuffers does not
    // allow building one object inside another. For the same reason callers must call this before
    // they create their own table.
    const readers::XmlResource res = readers::xmlResource(objectData, element);
    auto path = builder->CreateString(res.path);
    auto plist = builder->CreateString(res.plist);
    return CreateResourceData(*builder, path, plist, 0);
}

// For localized text the stored string is a key and the current localization manager supplies what
// is shown; otherwise the stored string is shown as it is.
std::string shownText(const flatbuffers::String* text, bool localized)
{
    const std::string key = readers::text(text);
    return localized ? getCurrentLocalizationManager()->getLocalizationString(key) : key;
}

// A plain resource's path when that file exists, else "".
std::string existingPlainFile(const ResourceData* res)
{
    // Gives "" for a null resource, for a type other than 0, for an empty path and for a missing
    // file alike. Callers need a single empty() test and then keep the font or image the widget
    // already has.
    if (!res || res->resourceType() != 0)
        return std::string();
    const std::string path = readers::text(res->path());
    return !path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path) ? path : std::string();
}

// Joins the folder of the interface file and the name without adding a separator, so "ui/" and
// "a.fnt" give "ui/a.fnt". Whether the result exists is not checked here.
std::string relative(const std::string& name)
{
    return GUIReader::getInstance()->getFilePath() + name;
}

} // namespace

// --- character-map text -------------------------------------------------------

VEVED_READER_INSTANCE(TextAtlasReader)

flatbuffers::Offset<flatbuffers::Table> TextAtlasReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    // The common properties become a table of their own, which the atlas table refers to; it has
    // to be complete before CreateCsbTextAtlasProps runs.
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    auto image = plainResource(objectData, "LabelAtlasFileImage_CNB", builder);
    auto text = builder->CreateString(WidgetReader::xmlText(objectData, "LabelText", "0123456789"));
    auto start = builder->CreateString(WidgetReader::xmlText(objectData, "StartChar", ""));
    auto props = CreateCsbTextAtlasProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), image, text, start,
                                         readers::xmlInt(objectData->Attribute("CharWidth")),
                                         readers::xmlInt(objectData->Attribute("CharHeight")));
    // The typed offset is rewrapped as a generic one to match the return type the readers share;
    // the number inside stays the same.
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Sets the character map first, then the common properties, then the size mode. A node of another
// type is left alone.
void TextAtlasReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbTextAtlasProps>(options);
    auto* atlas = dynamic_cast<TextAtlas*>(node);
    if (!atlas)
        return;
    // Text, image, cell size and first character go to the atlas in one call. Without a usable
    // image that call is skipped, so the stored text is not applied either.
    const std::string file = existingPlainFile(t->labelAtlasFileImageCnb());
    if (!file.empty())
        atlas->setProperty(readers::text(t->labelText()), file, t->charWidth(), t->charHeight(),
                           readers::text(t->startChar()));
    WidgetReader::getInstance()->setPropsFromTable(atlas, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    // Comes after the common properties so that the size follows the characters instead of the
    // size stored for the node.
    atlas->ignoreContentAdaptWithSize(true);
}

veved2d::Node* TextAtlasReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(TextAtlas::create(), options);
}

// Applies the common properties through the base version, named explicitly to avoid dispatching
// back into this override, and then the character map. The colours come last, after the atlas has
// been set up.
void TextAtlasReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* atlas = dynamic_cast<TextAtlas*>(widget);
    if (!atlas)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    const rapidjson::Value& data = json->getSubDictionary(options, "charMapFileData");
    // A missing resourceType reads as 0 and so counts as a plain file. With another type the atlas
    // is not set up, but the colours below are still applied.
    if (json->getIntValue(data, "resourceType", 0) == 0) {
        atlas->setProperty(json->getStringValue(options, "stringValue", "12345678"),
                           relative(json->getStringValue(data, "path", "")),
                           json->getIntValue(options, "itemWidth", 24), json->getIntValue(options, "itemHeight", 32),
                           json->getStringValue(options, "startCharMap", ""));
    }
    setColorPropsFromJson(atlas, options);
}

// The atlas needs its five values in one call, yet they arrive as separate children in whatever
// order the file has. The loop therefore collects them in locals, and setProperty runs once
// afterwards.
void TextAtlasReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    auto* atlas = dynamic_cast<TextAtlas*>(widget);
    if (!atlas || !tree || !options)
        return;
    beginBinaryProperties(atlas);
    // These start values also stand in for missing children: with no startCharMap, for example, an
    // empty string is passed on.
    std::string value, file, start;
    float itemWidth = 0, itemHeight = 0;
    // Nothing is set without a character map.
    int type = -1;
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // Common properties are consumed here, so the keys below are the atlas's own.
        if (setBinaryProperty(atlas, tree, child))
            continue;
        const char* key = child->getName(tree);
        if (isKey(key, "stringValue")) {
            value = child->getValue(tree);
        } else if (isKey(key, "charMapFileData")) {
            // The type has to be read first, because resolving the path depends on it. If the key
            // occurs twice, the later child wins.
            type = binaryResourceType(tree, child);
            file = getResourcePath(tree, child, type);
        } else if (isKey(key, "itemWidth")) {
            itemWidth = stringToFloat(child->getValue(tree));
        } else if (isKey(key, "itemHeight")) {
            itemHeight = stringToFloat(child->getValue(tree));
        } else if (isKey(key, "startCharMap")) {
            start = child->getValue(tree);
        }
    }
    // Cell sizes are read as floats but the atlas takes whole numbers, so "24" becomes 24.0 and
    // then 24. The second argument, 0, is the fallback of the checked conversion.
    if (type == 0)
        atlas->setProperty(value, file, veved2d::checked::orDefault<int>(itemWidth, 0),
                           veved2d::checked::orDefault<int>(itemHeight, 0), start);
    // Closes what beginBinaryProperties opened. It runs even if no character map was found, so the
    // common properties still take effect.
    endBinaryProperties(atlas);
}

// --- font text ----------------------------------------------------------------

VEVED_READER_INSTANCE(TextReader)

flatbuffers::Offset<flatbuffers::Table> TextReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder)
{
    // Done before the text's own attributes are looked at. The loop below sees the same element
    // again and passes over attribute names it has no branch for.
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    // These initial values are the defaults written to the table when an attribute is missing: for
    // example size 20, outline width 1 and a shadow offset of 2, -2.
    bool touchScale = false, localized = false, customSize = false, outline = false, shadow = false;
    std::string text = "Text Label", fontName;
    int fontSize = 20, areaWidth = 0, areaHeight = 0, hAlign = 0, vAlign = 0, outlineSize = 1, blur = 0;
    float shadowX = 2, shadowY = -2;
    // One pass over the attributes, in which each known name overwrites its default. Alignment
    // names become numbers, so HT_Left, HT_Center and HT_Right give 0, 1 and 2; an unknown name
    // keeps the value held so far, which is 0 at the start.
    for (auto* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* n = a->Name();
        const char* v = a->Value();
        const std::string value = v;
        if (isKey(n, "TouchScaleChangeAble"))
            touchScale = readers::xmlBool(v);
        else if (isKey(n, "LabelText"))
            text = value;
        else if (isKey(n, "IsLocalized"))
            localized = readers::xmlBool(v);
        else if (isKey(n, "FontSize"))
            fontSize = readers::xmlInt(v);
        else if (isKey(n, "FontName"))
            fontName = value;
        else if (isKey(n, "AreaWidth"))
            areaWidth = readers::xmlInt(v);
        else if (isKey(n, "AreaHeight"))
            areaHeight = readers::xmlInt(v);
        else if (isKey(n, "HorizontalAlignmentType"))
            hAlign = value == "HT_Left" ? 0 : value == "HT_Center" ? 1 : value == "HT_Right" ? 2 : hAlign;
        else if (isKey(n, "VerticalAlignmentType"))
            vAlign = value == "VT_Top" ? 0 : value == "VT_Center" ? 1 : value == "VT_Bottom" ? 2 : vAlign;
        else if (isKey(n, "IsCustomSize"))
            customSize = readers::xmlBool(v);
        else if (isKey(n, "OutlineEnabled"))
            outline = readers::xmlBool(v);
        else if (isKey(n, "OutlineSize"))
            outlineSize = readers::xmlInt(v);
        else if (isKey(n, "ShadowEnabled"))
            shadow = readers::xmlBool(v);
        else if (isKey(n, "ShadowOffsetX"))
            shadowX = readers::xmlFloat(v);
        else if (isKey(n, "ShadowOffsetY"))
            shadowY = readers::xmlFloat(v);
        else if (isKey(n, "ShadowBlurRadius"))
            blur = readers::xmlInt(v);
    }
    // Colours are child elements rather than attributes, so they need a second loop. The colour
    // held so far is handed to xmlColor as its starting value, and a missing child leaves the
    // default.
    CsbColor outlineColor(255, 0, 0, 0), shadowColor(255, 0, 0, 0);
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (isKey(child->Name(), "OutlineColor"))
            outlineColor = xmlColor(child, outlineColor);
        else if (isKey(child->Name(), "ShadowColor"))
            shadowColor = xmlColor(child, shadowColor);
    }
    // The remaining nested objects are created here, before CreateCsbTextProps starts the table
    // that holds their offsets.
    auto font = plainResource(objectData, "FontResource", builder);
    auto fontNameOff = builder->CreateString(fontName);
    auto textOff = builder->CreateString(text);
    // The two colours are flatbuffers structs, which are stored inside the table itself, so
    // pointers to the local variables are enough and no offsets are needed.
    auto props = CreateCsbTextProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), font, fontNameOff,
                                    fontSize, textOff, areaWidth, areaHeight, hAlign, vAlign, touchScale, customSize,
                                    outline, &outlineColor, outlineSize, shadow, &shadowColor, shadowX, shadowY, blur,
                                    localized);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Applies the text's own settings, then the common properties, then the colour and size that the
// common step would otherwise decide. The later blocks rely on running after that step.
void TextReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbTextProps>(options);
    auto* label = dynamic_cast<Text*>(node);
    if (!label)
        return;
    label->setTouchScaleChangeEnabled(t->touchScaleChangeAble());
    label->setFontSize(static_cast<float>(t->fontSize()));
    // An area of 0 x 0 means no area was given and the label keeps its own. If one side is set,
    // both are passed on: 200 and 0 give an area of 200 x 0.
    if (t->areaWidth() != 0 || t->areaHeight() != 0)
        label->setTextAreaSize(veved2d::Size(static_cast<float>(t->areaWidth()), static_cast<float>(t->areaHeight())));
    // An existing font file wins; otherwise the stored font name is used.
    const std::string fontFile = existingPlainFile(t->fontResource());
    label->setFontName(fontFile.empty() ? readers::text(t->fontName()) : fontFile);
    // The alignments are plain integers in the file, so they go through a check before becoming
    // enum values; the field name is passed along with the number.
    label->setTextHorizontalAlignment(
        readers::checkedAlignment<veved2d::TextHAlignment>(t->horizontalAlignmentType(), "horizontalAlignmentType"));
    label->setTextVerticalAlignment(
        readers::checkedAlignment<veved2d::TextVAlignment>(t->verticalAlignmentType(), "verticalAlignmentType"));
    // The colour is a pointer that is null when the table has no such field, so the flag alone is
    // not enough to read it. The shadow below follows the same rule.
    if (t->outlineEnabled() && t->outlineColor()) {
        const CsbColor* c = t->outlineColor();
        label->enableOutline(veved2d::Color4B(c->r(), c->g(), c->b(), c->a()), t->outlineSize());
    }
    if (t->shadowEnabled() && t->shadowColor()) {
        const CsbColor* c = t->shadowColor();
        label->enableShadow(veved2d::Color4B(c->r(), c->g(), c->b(), c->a()),
                            veved2d::Size(t->shadowOffsetX(), t->shadowOffsetY()), t->shadowBlurRadius());
    }
    label->setString(shownText(t->labelText(), t->isLocalized()));

    // The common properties set the node's colour, but for this widget the stored colour belongs
    // to the text. The node's colour is saved before that step and put back after it, so a stored
    // red ends up as the text colour and does not tint the node as well.
    const veved2d::Color3B nodeColor = label->getColor();
    const auto* common = readers::tableAs<CsbNodeProps>(reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    WidgetReader::getInstance()->setPropsFromTable(label, reinterpret_cast<const flatbuffers::Table*>(common));
    label->setColor(nodeColor);
    // A table without a colour gives 255 in all four channels, which is opaque white.
    const CsbColor color = common->cColor() ? *common->cColor() : CsbColor(255, 255, 255, 255);
    label->setTextColor(veved2d::Color4B(color.r(), color.g(), color.b(), color.a()));

    // Last, because the common properties also deal with size. With a custom size the label stops
    // fitting itself to its content and takes the stored width and height; without one the stored
    // size is not applied here.
    label->setUnifySizeEnabled(false);
    label->ignoreContentAdaptWithSize(!t->isCustomSize());
    if (!label->isIgnoreContentAdaptWithSize() && common->size())
        label->setContentSize(veved2d::Size(common->size()->width(), common->size()->height()));
}

veved2d::Node* TextReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(Text::create(), options);
}

namespace {

// A font name of the older forms: the file beside the interface file when
// it exists, else the name as a font name.
std::string olderFontName(const std::string& name)
{
    // The file test comes first, so a file with the same name as an installed font is preferred.
    const std::string path = relative(name);
    return veved2d::FileUtils::getInstance()->isFileExist(path) ? path : name;
}

} // namespace

// Runs the base version for the common properties, then the text's own members, then the colours.
// A widget that is not a Text still gets the common part.
void TextReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* label = dynamic_cast<Text*>(widget);
    if (!label)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // The touch flag, text, size and font name are written even if their members are missing, with
    // the defaults given here; the area and alignments below are left alone in that case.
    label->setTouchScaleChangeEnabled(json->getBoolValue(options, "touchScaleEnable", false));
    label->setString(json->getStringValue(options, "text", "Text Label"));
    label->setFontSize(static_cast<float>(json->getIntValue(options, "fontSize", 20)));
    label->setFontName(olderFontName(json->getStringValue(options, "fontName", "")));
    // Both sides are needed; an object with one of them leaves the area unchanged.
    if (json->hasMember(options, "areaWidth") && json->hasMember(options, "areaHeight"))
        label->setTextAreaSize(veved2d::Size(json->getFloatValue(options, "areaWidth", 0),
                                             json->getFloatValue(options, "areaHeight", 0)));
    if (json->hasMember(options, "hAlignment"))
        label->setTextHorizontalAlignment(
            readers::checkedAlignment<veved2d::TextHAlignment>(json->getIntValue(options, "hAlignment", 0), "hAlignment"));
    if (json->hasMember(options, "vAlignment"))
        label->setTextVerticalAlignment(
            readers::checkedAlignment<veved2d::TextVAlignment>(json->getIntValue(options, "vAlignment", 0), "vAlignment"));
    // Comes after the label's own settings, as in the other JSON paths of these readers.
    setColorPropsFromJson(label, options);
}

// Applies each child as soon as it is read, since the settings do not depend on one another.
// Nothing happens, not even the begin call, unless widget, tree and options are all present.
void TextReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    auto* label = dynamic_cast<Text*>(widget);
    if (!label || !tree || !options)
        return;
    beginBinaryProperties(label);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // A common property is finished at this point, and its key and value need not be read
        // again.
        if (setBinaryProperty(label, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        // The area's two sides arrive as separate children. Fetching the current area each round
        // lets one side change while the other is kept: width 200, then height 50, ends as 200 x
        // 50, and the reverse order gives the same.
        const veved2d::Size area = label->getTextAreaSize();
        if (isKey(key, "touchScaleEnable"))
            label->setTouchScaleChangeEnabled(stringToBool(value));
        else if (isKey(key, "text"))
            label->setString(value);
        else if (isKey(key, "fontSize"))
            label->setFontSize(static_cast<float>(stringToInt(value)));
        else if (isKey(key, "fontName"))
            label->setFontName(olderFontName(value));
        else if (isKey(key, "areaWidth"))
            label->setTextAreaSize(veved2d::Size(stringToFloat(value), area.height));
        else if (isKey(key, "areaHeight"))
            label->setTextAreaSize(veved2d::Size(area.width, stringToFloat(value)));
        else if (isKey(key, "hAlignment"))
            label->setTextHorizontalAlignment(
                readers::checkedAlignment<veved2d::TextHAlignment>(stringToInt(value), "hAlignment"));
        else if (isKey(key, "vAlignment"))
            label->setTextVerticalAlignment(
                readers::checkedAlignment<veved2d::TextVAlignment>(stringToInt(value), "vAlignment"));
    }
    // Has to come after the loop, when the common properties have been gathered through
    // setBinaryProperty.
    endBinaryProperties(label);
}

// --- bitmap-font text ---------------------------------------------------------

VEVED_READER_INSTANCE(TextBMFontReader)

flatbuffers::Offset<flatbuffers::Table> TextBMFontReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    // As with the other readers, the common table, the resource and the text are completed before
    // the table that refers to them.
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    auto font = plainResource(objectData, "LabelBMFontFile_CNB", builder);
    auto text = builder->CreateString(WidgetReader::xmlText(objectData, "LabelText", "Fnt Text Label"));
    auto props = CreateCsbTextBMFontProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), font, text,
                                          readers::xmlBool(objectData->Attribute("IsLocalized")));
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Sets font and text first, then the common properties, and finally the size mode.
void TextBMFontReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbTextBMFontProps>(options);
    auto* label = dynamic_cast<TextBMFont*>(node);
    if (!label)
        return;
    const std::string file = existingPlainFile(t->labelBMFontFileCnb());
    // It is not enough that the file exists: it must also yield a font atlas. If it does not, the
    // label keeps the font it has, and the text is still set below.
    if (!file.empty() && veved2d::FontAtlasCache::getFontAtlasFNT(file))
        label->setFntFile(file);
    label->setString(shownText(t->labelText(), t->isLocalized()));
    WidgetReader::getInstance()->setPropsFromTable(label, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    // Placed after the common properties so that the label's size follows its text and not the
    // stored node size.
    label->ignoreContentAdaptWithSize(true);
}

veved2d::Node* TextBMFontReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(TextBMFont::create(), options);
}

// The base call handles the common properties; the font, the text and then the colours follow. The
// base class is named explicitly so that the call does not come back to this override.
void TextBMFontReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* label = dynamic_cast<TextBMFont*>(widget);
    if (!label)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    const rapidjson::Value& data = json->getSubDictionary(options, "fileNameData");
    // No resourceType means 0, a plain file below the interface file's folder. Another type leaves
    // the font alone, while text and colours are still applied.
    if (json->getIntValue(data, "resourceType", 0) == 0)
        label->setFntFile(relative(json->getStringValue(data, "path", "")));
    label->setString(json->getStringValue(options, "text", "Text Label"));
    setColorPropsFromJson(label, options);
}

// Font and text are independent settings, so each is applied as its child turns up, without the
// collecting step the character-map reader needs.
void TextBMFontReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    auto* label = dynamic_cast<TextBMFont*>(widget);
    if (!label || !tree || !options)
        return;
    beginBinaryProperties(label);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // Children recognised as common properties stop here; the two keys below are the label's
        // own.
        if (setBinaryProperty(label, tree, child))
            continue;
        const char* key = child->getName(tree);
        if (isKey(key, "fileNameData")) {
            // The type is needed both to resolve the path and to decide whether the file can be
            // used: a type other than 0 is passed over and the current font stays.
            const int type = binaryResourceType(tree, child);
            if (type == 0)
                label->setFntFile(getResourcePath(tree, child, type));
        } else if (isKey(key, "text")) {
            label->setString(child->getValue(tree));
        }
    }
    // Ends the stretch opened by beginBinaryProperties; it is reached even if neither font nor
    // text was present.
    endBinaryProperties(label);
}

} // namespace vevedstudio
