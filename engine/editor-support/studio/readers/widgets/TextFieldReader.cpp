/*
 * Turns a studio text field into a flatbuffers table and back into a live widget, and also reads
 * the two older forms, JSON and the binary tree. The XML path only writes the table, and the table
 * path later applies it to a TextField. In each form the properties common to widgets are left to
 * WidgetReader, while this code handles the font, text, placeholder, length limit and password
 * settings. The order of the two parts matters, because the common properties can overwrite what
 * was set before them.
 */
#include "engine/editor-support/studio/readers/widgets/TextFieldReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/text/TextField.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::TextField;
using veved2d::ui::Widget;

namespace {

// Registers the reader under its class name during static initialisation, so the object factory
// can create it from that string.
const veved2d::ObjectFactory::TInfo textFieldReaderFactoryRecord("TextFieldReader", &TextFieldReader::createInstance);

} // namespace

VEVED_READER_INSTANCE(TextFieldReader)

flatbuffers::Offset<flatbuffers::Table> TextFieldReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    // Nested tables and strings must be finished before the table that refers to them is started,
    // as flatbuffers cannot build one object inside another. That is why every offset is made
    // ahead of CreateCsbTextFieldProps.
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    const readers::XmlResource res = readers::xmlResource(objectData, "FontResource");
    auto fontPath = builder->CreateString(res.path);
    auto fontPlist = builder->CreateString(res.plist);
    auto font = CreateResourceData(*builder, fontPath, fontPlist, 0);
    auto fontName = builder->CreateString(xmlText(objectData, "FontName", ""));
    auto text = builder->CreateString(xmlText(objectData, "LabelText", ""));
    auto placeHolder = builder->CreateString(xmlText(objectData, "PlaceHolderText", "Text Field"));
    auto style = builder->CreateString(xmlText(objectData, "PasswordStyleText", "*"));
    // These two are kept as raw pointers so that a missing attribute can be told from a written 0:
    // without FontSize the table gets 20, without MaxLengthText it gets 10, while FontSize="0"
    // goes through xmlInt.
    const char* fontSize = objectData->Attribute("FontSize");
    const char* maxLength = objectData->Attribute("MaxLengthText");
    auto props = CreateCsbTextFieldProps(
        *builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), font, fontName, fontSize ? readers::xmlInt(fontSize) : 20,
        text, placeHolder, readers::xmlBool(objectData->Attribute("PasswordEnable")), style,
        readers::xmlBool(objectData->Attribute("MaxLengthEnable")), maxLength ? readers::xmlInt(maxLength) : 10, 0, 0,
        readers::xmlBool(objectData->Attribute("IsCustomSize")), readers::xmlBool(objectData->Attribute("IsLocalized")));
    // An offset is just a number with a type, so the typed one is rewrapped to fit the interface
    // shared by the readers.
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Applies the field's own values first, then the common properties, then the sizing, which has to
// come last. A node that is not a TextField is left untouched.
void TextFieldReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbTextFieldProps>(options);
    auto* field = dynamic_cast<TextField*>(node);
    if (!field)
        return;
    field->setPlaceHolder(readers::text(t->placeHolderText()));
    std::string text = readers::text(t->labelText());
    // For a localized field the stored text is a lookup key. What comes back is cut at its first
    // line break, so "Name\nHint" shows as "Name"; without a break, find gives npos and substr
    // keeps the whole string.
    if (t->isLocalized()) {
        text = getCurrentLocalizationManager()->getLocalizationString(text);
        text = text.substr(0, text.find('\n'));
    }
    field->setString(text);
    field->setFontSize(t->fontSize());
    field->setFontName(readers::text(t->fontName()));
    field->setMaxLengthEnabled(t->maxLengthEnable());
    // The limit is passed on just when it is enabled; a disabled one leaves the widget's own
    // maximum as it was.
    if (t->maxLengthEnable())
        field->setMaxLength(t->maxLengthText());
    field->setPasswordEnabled(t->passwordEnable());
    if (t->passwordEnable())
        field->setPasswordStyleText(readers::text(t->passwordStyleText()).c_str());
    // A font file that exists replaces the font name set above. If the resource is absent, its
    // path empty or the file missing, the name stays in force.
    if (const ResourceData* font = t->fontResource()) {
        const std::string path = readers::text(font->path());
        if (!path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path))
            field->setFontName(path);
    }
    // Kept in a variable because the size is read from it again below.
    const auto* common = readers::tableAs<CsbNodeProps>(reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    WidgetReader::getInstance()->setPropsFromTable(field, reinterpret_cast<const flatbuffers::Table*>(common));
    // The size mode is switched after the common properties, so that their handling cannot undo
    // it. The stored size is then set once more in fixed-size mode; a table without a size leaves
    // the current one.
    field->setUnifySizeEnabled(false);
    field->ignoreContentAdaptWithSize(false);
    if (!field->isIgnoreContentAdaptWithSize()) {
        if (auto* label = dynamic_cast<veved2d::Label*>(field->getVirtualRenderer()))
            label->setLineBreakWithoutSpace(true);
        if (common->size())
            field->setContentSize(veved2d::Size(common->size()->width(), common->size()->height()));
    }
}

veved2d::Node* TextFieldReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(TextField::create(), options);
}

void TextFieldReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    // The qualified call runs the base version directly; an unqualified one would dispatch back
    // into this override and recurse.
    WidgetReader::setPropsFromJson(widget, options);
    auto* field = dynamic_cast<TextField*>(widget);
    if (!field)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // The placeholder is touched just when the member is present, whereas the text and font size
    // below are written even when missing, using their defaults.
    if (json->hasMember(options, "placeHolder"))
        field->setPlaceHolder(json->getStringValue(options, "placeHolder", "input words here"));
    field->setString(json->getStringValue(options, "text", "Text Tield"));
    field->setFontSize(json->getIntValue(options, "fontSize", 20));
    const std::string name = json->getStringValue(options, "fontName", "");
    // The name is first tried as a file below the interface file's folder: with folder "ui/" and
    // name "a.ttf" that is "ui/a.ttf". If no such file exists, the name itself goes to the widget.
    const std::string path = GUIReader::getInstance()->getFilePath() + name;
    field->setFontName(veved2d::FileUtils::getInstance()->isFileExist(path) ? path : name);
    // Both members are required; one alone changes nothing.
    if (json->hasMember(options, "touchSizeWidth") && json->hasMember(options, "touchSizeHeight"))
        field->setTouchSize(veved2d::Size(json->getFloatValue(options, "touchSizeWidth", 0),
                                          json->getFloatValue(options, "touchSizeHeight", 0)));
    const bool maxLength = json->getBoolValue(options, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLength);
    if (maxLength)
        field->setMaxLength(json->getIntValue(options, "maxLength", 10));
    const bool password = json->getBoolValue(options, "passwordEnable", false);
    field->setPasswordEnabled(password);
    if (password)
        field->setPasswordStyleText(json->getStringValue(options, "passwordStyleText", "*"));
    setColorPropsFromJson(field, options);
}

// Walks the children in file order and applies each as it comes, between the begin and end calls
// that frame the common properties. The base method is not called here; setBinaryProperty does its
// work child by child.
void TextFieldReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    auto* field = dynamic_cast<TextField*>(widget);
    if (!field || !tree || !options)
        return;
    beginBinaryProperties(field);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // True means the child was a common property and is already dealt with, so the field's own
        // keys need no test.
        if (setBinaryProperty(field, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        // Width and height come as separate children, so the current touch size is fetched anew
        // each round and the other half is kept. Width 100 followed by height 40 ends as 100 x 40,
        // in either order.
        const veved2d::Size touch = field->getTouchSize();
        if (isKey(key, "placeHolder"))
            field->setPlaceHolder(value);
        else if (isKey(key, "text"))
            field->setString(value);
        else if (isKey(key, "fontSize"))
            field->setFontSize(stringToInt(value));
        else if (isKey(key, "fontName"))
            field->setFontName(value);
        else if (isKey(key, "touchSizeWidth"))
            field->setTouchSize(veved2d::Size(stringToFloat(value), touch.height));
        else if (isKey(key, "touchSizeHeight"))
            field->setTouchSize(veved2d::Size(touch.width, stringToFloat(value)));
        else if (isKey(key, "maxLengthEnable"))
            field->setMaxLengthEnabled(stringToBool(value));
        else if (isKey(key, "maxLength"))
            field->setMaxLength(stringToInt(value));
        else if (isKey(key, "passwordEnable"))
            field->setPasswordEnabled(stringToBool(value));
        else if (isKey(key, "passwordStyleText"))
            field->setPasswordStyleText(value.c_str());
    }
    // Must follow the loop, once the common properties have been collected; the early return above
    // happens before the matching begin call, so the pair stays balanced.
    endBinaryProperties(field);
}

} // namespace vevedstudio
