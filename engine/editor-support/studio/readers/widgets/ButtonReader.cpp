/*
 * Fills buttons from three sources: XML by way of a flatbuffer table, a JSON object and a binary
 * node tree. Each route leaves the shared widget properties to WidgetReader and adds textures,
 * title, font and nine-slice settings itself. The JSON and binary routes run the widget part
 * first, while the table route runs it after the button's own values and then sets size and
 * brightness. All button state is written straight to the Button; the reader keeps none in this
 * code.
 */
#include "engine/editor-support/studio/readers/widgets/ButtonReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/controls/Button.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;
using readers::xmlBool;
using readers::xmlFloat;
using readers::xmlInt;
using veved2d::ui::Button;
using veved2d::ui::Widget;

namespace {

const veved2d::ObjectFactory::TInfo buttonReaderFactoryRecord("ButtonReader", &ButtonReader::createInstance);

} // namespace

VEVED_READER_INSTANCE(ButtonReader)

flatbuffers::Offset<flatbuffers::Table> ButtonReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    // The widget table is finished first, because the button table opened at the end stores its
    // offset.
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    std::string text, fontName;
    // Values for attributes the XML leaves out: font size 14, outline width 1, shadow offset (2,
    // -2) without blur, an active button, and nine-slice, outline, shadow and localisation off.
    int fontSize = 14, outlineSize = 1, shadowBlur = 0;
    float capX = 0, capY = 0, capW = 0, capH = 0, shadowX = 2, shadowY = -2;
    bool scale9 = false, displayState = true, outline = false, shadow = false, localized = false;
    // Attributes are read before the children because the child loop needs `scale9` to decide
    // whether Size matters.
    for (auto* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* n = a->Name();
        const char* v = a->Value();
        if (isKey(n, "ButtonText"))
            text = v;
        else if (isKey(n, "FontName"))
            fontName = v;
        else if (isKey(n, "FontSize"))
            fontSize = xmlInt(v);
        else if (isKey(n, "Scale9OriginX"))
            capX = xmlFloat(v);
        else if (isKey(n, "Scale9OriginY"))
            capY = xmlFloat(v);
        else if (isKey(n, "Scale9Width"))
            capW = xmlFloat(v);
        else if (isKey(n, "Scale9Height"))
            capH = xmlFloat(v);
        else if (isKey(n, "Scale9Enable"))
            scale9 = xmlBool(v);
        else if (isKey(n, "DisplayState"))
            displayState = xmlBool(v);
        else if (isKey(n, "OutlineEnabled"))
            outline = xmlBool(v);
        else if (isKey(n, "OutlineSize"))
            outlineSize = xmlInt(v);
        else if (isKey(n, "ShadowEnabled"))
            shadow = xmlBool(v);
        else if (isKey(n, "ShadowOffsetX"))
            shadowX = xmlFloat(v);
        else if (isKey(n, "ShadowOffsetY"))
            shadowY = xmlFloat(v);
        else if (isKey(n, "ShadowBlurRadius"))
            shadowBlur = xmlInt(v);
        else if (isKey(n, "IsLocalized"))
            localized = xmlBool(v);
    }
    CsbFlatSize scale9Size(0, 0);
    // The first argument is alpha, so these are opaque white for the text and opaque black for
    // outline and shadow.
    CsbColor textColor(255, 255, 255, 255), outlineColor(255, 0, 0, 0), shadowColor(255, 0, 0, 0);
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* e = child->Name();
        // Without nine-slice the Size child matches no branch, and the nine-slice size stays (0,
        // 0).
        if (isKey(e, "Size") && scale9) {
            scale9Size.mutate_width(xmlFloat(child->Attribute("X")));
            scale9Size.mutate_height(xmlFloat(child->Attribute("Y")));
        } else if (isKey(e, "TextColor")) {
            textColor = xmlColor(child, textColor);
            // Text is stored fully opaque whatever alpha the XML gives; outline and shadow keep
            // the alpha that was read.
            textColor.mutate_a(255);
        } else if (isKey(e, "OutlineColor")) {
            outlineColor = xmlColor(child, outlineColor);
        } else if (isKey(e, "ShadowColor")) {
            shadowColor = xmlColor(child, shadowColor);
        }
    }
    // The font's sheet never joins the texture list.
    const readers::XmlResource font = readers::xmlResource(objectData, "FontResource");
    auto fontPath = builder->CreateString(font.path);
    auto fontPlist = builder->CreateString(font.plist);
    // The type is looked up directly here, and it is 0 when the element names none.
    auto fontData = CreateResourceData(*builder, fontPath, fontPlist, font.hasType ? getResourceType(font.type) : 0);
    // The order in which the three images are written doesn't matter to the table, but the
    // argument order below does: normal, pressed, disabled. All three offsets have the same type,
    // so the compiler wouldn't notice a swap.
    auto disabled = xmlResourceData(objectData, "DisabledFileData", builder);
    auto pressed = xmlResourceData(objectData, "PressedFileData", builder);
    auto normal = xmlResourceData(objectData, "NormalFileData", builder);
    auto textOff = builder->CreateString(text);
    auto fontNameOff = builder->CreateString(fontName);
    const CsbCapInsets caps(capX, capY, capW, capH);
    auto props = CreateCsbButtonProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), normal, pressed,
                                      disabled, fontData, textOff, fontNameOff, fontSize, &textColor, &caps,
                                      &scale9Size, scale9, displayState, outline, &outlineColor, outlineSize, shadow,
                                      &shadowColor, shadowX, shadowY, shadowBlur, localized);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void ButtonReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbButtonProps>(options);
    auto* button = dynamic_cast<Button*>(node);
    // Returns before anything is applied, so a node that isn't a button gets no widget properties
    // either. The JSON and binary routes differ: there the widget part runs before this test.
    if (!button)
        return;
    const bool scale9 = t->scale9Enable();
    button->setScale9Enabled(scale9);
    loadFromTable<Button>(button, t->normalFileData(), true, &Button::loadTextureNormal);
    loadFromTable<Button>(button, t->pressedFileData(), false, &Button::loadTexturePressed);
    loadFromTable<Button>(button, t->disabledFileData(), false, &Button::loadTextureDisabled);

    const std::string text = readers::text(t->buttonText());
    // With localisation on, the stored text is a key for the current localisation manager,
    // otherwise it is the title itself.
    button->setTitleText(t->isLocalized() ? getCurrentLocalizationManager()->getLocalizationString(text) : text);
    // A table without a colour gives a white title. The title takes three channels, so the alpha
    // is dropped here.
    const CsbColor textColor = t->textColor() ? *t->textColor() : CsbColor(255, 255, 255, 255);
    button->setTitleColor(veved2d::Color3B(textColor.r(), textColor.g(), textColor.b()));
    button->setTitleFontName(readers::text(t->fontName()));
    // The font name set above is the fallback. It is replaced by the font file's path only when
    // that file exists, so a missing file leaves the named font in use.
    if (const ResourceData* font = t->fontResource()) {
        const std::string fontPath = readers::text(font->path());
        if (!fontPath.empty() && veved2d::FileUtils::getInstance()->isFileExist(fontPath))
            button->setTitleFontName(fontPath);
    }
    button->setTitleFontSize(static_cast<float>(t->fontSize()));
    button->setBright(t->displayState());
    button->setEnabled(t->displayState());
    // Outline and shadow belong to the title's label, so both are skipped when there is none. Each
    // also needs its switch and its colour in the table.
    if (veved2d::Label* title = button->getTitleRenderer()) {
        if (t->outlineEnabled() && t->outlineColor()) {
            const CsbColor* c = t->outlineColor();
            title->enableOutline(veved2d::Color4B(c->r(), c->g(), c->b(), c->a()), t->outlineSize());
        }
        if (t->shadowEnabled() && t->shadowColor()) {
            const CsbColor* c = t->shadowColor();
            // The shadow offset travels as a Size: width is the x offset and height the y offset,
            // so a negative height is valid, as in the default (2, -2).
            title->enableShadow(veved2d::Color4B(c->r(), c->g(), c->b(), c->a()),
                                veved2d::Size(t->shadowOffsetX(), t->shadowOffsetY()), t->shadowBlurRadius());
        }
    }

    const auto* common = readers::tableAs<CsbNodeProps>(reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    // Follows the button's own values, so what the widget reader sets stands over them. Size and
    // brightness are set again below for that reason.
    WidgetReader::getInstance()->setPropsFromTable(button, reinterpret_cast<const flatbuffers::Table*>(common));
    veved2d::Size size = common->size() ? veved2d::Size(common->size()->width(), common->size()->height())
                                        : veved2d::Size(0, 0);
    // A nine-slice button takes its size from its own field instead of the common one: with a
    // common size of 100 by 40 and a nine-slice size of 200 by 60 it ends up 200 by 60. If that
    // field is missing, the size is (0, 0) and the common one isn't used.
    if (scale9) {
        button->setUnifySizeEnabled(false);
        button->ignoreContentAdaptWithSize(false);
        if (const CsbCapInsets* caps = t->capInsets())
            button->setCapInsets(veved2d::Rect(caps->x(), caps->y(), caps->width(), caps->height()));
        size = t->scale9Size() ? veved2d::Size(t->scale9Size()->width(), t->scale9Size()->height())
                               : veved2d::Size(0, 0);
    }
    button->setContentSize(size);
    // Set a second time so that the stored display state has the last word, whatever the widget
    // properties and the size change did to the brightness.
    button->setBright(t->displayState());
}

veved2d::Node* ButtonReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(Button::create(), options);
}

void ButtonReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    // The qualified call runs the base version on this object. It precedes the type test, so a
    // widget that isn't a button still gets its common properties.
    WidgetReader::setPropsFromJson(widget, options);
    auto* button = dynamic_cast<Button*>(widget);
    if (!button)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    const bool scale9 = json->getBoolValue(options, "scale9Enable", false);
    button->setScale9Enabled(scale9);
    loadFromJson<Button>(button, options, "normalData", &Button::loadTextureNormal);
    loadFromJson<Button>(button, options, "pressedData", &Button::loadTexturePressed);
    loadFromJson<Button>(button, options, "disabledData", &Button::loadTextureDisabled);
    // Insets and size are applied only in nine-slice mode. Each missing inset counts as 0, but the
    // size needs both members: with "scale9Width" alone the button keeps the size it has.
    if (scale9) {
        button->setCapInsets(veved2d::Rect(
            json->getFloatValue(options, "capInsetsX", 0), json->getFloatValue(options, "capInsetsY", 0),
            json->getFloatValue(options, "capInsetsWidth", 0), json->getFloatValue(options, "capInsetsHeight", 0)));
        if (json->hasMember(options, "scale9Width") && json->hasMember(options, "scale9Height"))
            button->setContentSize(veved2d::Size(json->getFloatValue(options, "scale9Width", 0),
                                                 json->getFloatValue(options, "scale9Height", 0)));
    }
    // Null as the default tells "no text" from an empty text: an absent member leaves the title as
    // it is, while "" clears it.
    if (const char* text = json->getStringValue(options, "text", nullptr))
        button->setTitleText(text);
    // Unlike the text, colour, size and font name are set even when their members are missing,
    // using white, 14 and an empty name. The cast keeps the low byte, so 256 becomes 0.
    button->setTitleColor(veved2d::Color3B(static_cast<uint8_t>(json->getIntValue(options, "textColorR", 255)),
                                           static_cast<uint8_t>(json->getIntValue(options, "textColorG", 255)),
                                           static_cast<uint8_t>(json->getIntValue(options, "textColorB", 255))));
    button->setTitleFontSize(static_cast<float>(json->getIntValue(options, "fontSize", 14)));
    button->setTitleFontName(json->getStringValue(options, "fontName", ""));
    // Runs after the title colour, so any colour it sets comes later than the one above.
    setColorPropsFromJson(button, options);
}

void ButtonReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    // Called before the null checks below, so the base version receives the tree and options
    // exactly as they were passed in.
    WidgetReader::setPropsFromBinaryTree(widget, tree, options);
    auto* button = dynamic_cast<Button*>(widget);
    if (!button || !tree || !options)
        return;
    // Opens the bracket that endBinaryProperties closes after the loop; the setBinaryProperty
    // calls belong between the two.
    beginBinaryProperties(button);
    // Insets, size and title colour arrive as separate children, one number each, in whatever
    // order the tree has them. They are gathered here and applied once after the loop; a missing
    // number keeps its starting value, 0 or 255.
    float capX = 0, capY = 0, capW = 0, capH = 0, scale9W = 0, scale9H = 0;
    veved2d::Color3B titleColor(255, 255, 255);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // The shared properties get the first look at each child. A key taken there doesn't reach
        // the chain below, and a key that neither side knows is passed over.
        if (setBinaryProperty(button, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        if (isKey(key, "scale9Enable")) {
            // Set at once rather than gathered, because the test after the loop asks the button
            // itself for its mode.
            button->setScale9Enabled(stringToBool(value));
        } else if (isKey(key, "normalData")) {
            loadFromBinary<Button>(button, tree, child, &Button::loadTextureNormal);
        } else if (isKey(key, "pressedData")) {
            loadFromBinary<Button>(button, tree, child, &Button::loadTexturePressed);
        } else if (isKey(key, "disabledData")) {
            loadFromBinary<Button>(button, tree, child, &Button::loadTextureDisabled);
        } else if (isKey(key, "text")) {
            button->setTitleText(value);
        } else if (isKey(key, "capInsetsX")) {
            capX = stringToFloat(value);
        } else if (isKey(key, "capInsetsY")) {
            capY = stringToFloat(value);
        } else if (isKey(key, "capInsetsWidth")) {
            capW = stringToFloat(value);
        } else if (isKey(key, "capInsetsHeight")) {
            capH = stringToFloat(value);
        } else if (isKey(key, "scale9Width")) {
            scale9W = stringToFloat(value);
        } else if (isKey(key, "scale9Height")) {
            scale9H = stringToFloat(value);
        } else if (isKey(key, "textColorR")) {
            // Each channel is cut to its low byte. If "textColorR" is the only one present with
            // value 0, the title becomes (0, 255, 255).
            titleColor.r = static_cast<uint8_t>(stringToInt(value));
        } else if (isKey(key, "textColorG")) {
            titleColor.g = static_cast<uint8_t>(stringToInt(value));
        } else if (isKey(key, "textColorB")) {
            titleColor.b = static_cast<uint8_t>(stringToInt(value));
        } else if (isKey(key, "fontSize")) {
            button->setTitleFontSize(stringToFloat(value));
        } else if (isKey(key, "fontName")) {
            button->setTitleFontName(value);
        }
    }
    endBinaryProperties(button);
    // Checked after the loop so that the place of "scale9Enable" among the children makes no
    // difference. Without nine-slice the gathered insets and size are dropped. With it both are
    // applied, and a width or height that didn't appear counts as 0.
    if (button->isScale9Enabled()) {
        button->setCapInsets(veved2d::Rect(capX, capY, capW, capH));
        button->setContentSize(veved2d::Size(scale9W, scale9H));
    }
    // Applied in either mode, so a tree without colour keys gives a white title.
    button->setTitleColor(titleColor);
}

} // namespace vevedstudio
