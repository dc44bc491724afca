/*
 * Moves loading bar settings from the studio's file formats onto LoadingBar widgets.
 * createPropsFromXML packs an XML element into a FlatBuffers table, which createNodeFromTable and
 * setPropsFromTable later turn into a configured bar. The JSON and binary tree paths need no
 * table: they set a live widget directly, after the WidgetReader step for the common properties.
 * Direction numbers taken from a file pass through checkedEnum with kBarDirections before they
 * reach setDirection.
 */
#include "engine/editor-support/studio/readers/widgets/LoadingBarReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/ui/controls/LoadingBar.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::LoadingBar;
using veved2d::ui::Widget;

namespace {
// The enumerators a file field may name.
constexpr readers::EnumRange<LoadingBar::Direction> kBarDirections{LoadingBar::Direction::LEFT,
                                                                   LoadingBar::Direction::RIGHT};

// Ties the reader's name to its createInstance for the object factory, so changing the string
// changes the name by which the reader can be looked up.
const veved2d::ObjectFactory::TInfo loadingBarReaderFactoryRecord("LoadingBarReader",
                                                                  &LoadingBarReader::createInstance);
}

VEVED_READER_INSTANCE(LoadingBarReader)

flatbuffers::Offset<flatbuffers::Table> LoadingBarReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    const char* type = objectData->Attribute("ProgressType");
    // A missing ProgressType gives 0, as does Left_To_Right; any other text, such as
    // Right_To_Left, gives 1. The null test comes first, so strcmp isn't called without a string.
    const int direction = type && std::strcmp(type, "Left_To_Right") != 0 ? 1 : 0;
    const char* info = objectData->Attribute("ProgressInfo");
    // An absent ProgressInfo means 80 percent here, whereas setPropsFromJson falls back to 100.
    const int percent = info ? readers::xmlInt(info) : 80;
    auto image = xmlResourceData(objectData, "ImageFileData", builder);
    // FlatBuffers can't build one table inside another, so the node properties and the image are
    // finished before this call starts the bar's own table.
    auto props =
        CreateCsbLoadingBarProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), image, percent, direction);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void LoadingBarReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbLoadingBarProps>(options);
    auto* bar = dynamic_cast<LoadingBar*>(node);
    if (!bar)
        return;
    loadFromTable<LoadingBar>(bar, t->imageFileData(), true, &LoadingBar::loadTexture);
    bar->setDirection(
        readers::checkedEnum(t->progressType(), kBarDirections, LoadingBar::Direction::LEFT, "progressType"));
    bar->setPercent(static_cast<float>(t->progressInfo()));
    // The nested table is cast to the generic type that the WidgetReader step takes. The common
    // properties follow the bar's own.
    WidgetReader::getInstance()->setPropsFromTable(bar, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
}

veved2d::Node* LoadingBarReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(LoadingBar::create(), options);
}

void LoadingBarReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    // Runs before the cast, so a widget of another type still receives the common properties.
    WidgetReader::setPropsFromJson(widget, options);
    auto* bar = dynamic_cast<LoadingBar*>(widget);
    if (!bar)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    loadFromJson<LoadingBar>(bar, options, "textureData", &LoadingBar::loadTexture);
    const bool scale9 = json->getBoolValue(options, "scale9Enable", false);
    bar->setScale9Enabled(scale9);
    // Missing keys give the rectangle (0, 0, 1, 1). It is read in either mode but applied only
    // with scale9 on.
    const veved2d::Rect caps(json->getFloatValue(options, "capInsetsX", 0), json->getFloatValue(options, "capInsetsY", 0),
                             json->getFloatValue(options, "capInsetsWidth", 1),
                             json->getFloatValue(options, "capInsetsHeight", 1));
    if (scale9)
        bar->setCapInsets(caps);
    bar->setContentSize(veved2d::Size(json->getFloatValue(options, "width", 0), json->getFloatValue(options, "height", 0)));
    bar->setDirection(readers::checkedEnum(json->getIntValue(options, "direction", 0), kBarDirections,
                                           LoadingBar::Direction::LEFT, "direction"));
    bar->setPercent(static_cast<float>(json->getIntValue(options, "percent", 100)));
    setColorPropsFromJson(bar, options);
}

void LoadingBarReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    WidgetReader::setPropsFromBinaryTree(widget, tree, options);
    auto* bar = dynamic_cast<LoadingBar*>(widget);
    if (!bar || !tree || !options)
        return;
    beginBinaryProperties(bar);
    // Starting from the bar's present value keeps it when there is no percent child; the cast
    // drops a fraction, so 42.5 becomes 42.
    int percent = static_cast<int>(bar->getPercent());
    veved2d::Rect caps(0, 0, 0, 0);
    // Children may come in any order, so the percent and cap insets are gathered here and applied
    // after the loop. A capInsetsX that precedes scale9Enable therefore still counts.
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // The shared properties get first claim on each child; keys they don't take reach the
        // chain below.
        if (setBinaryProperty(bar, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        if (isKey(key, "scale9Enable"))
            bar->setScale9Enabled(stringToBool(value));
        else if (isKey(key, "textureData"))
            loadFromBinary<LoadingBar>(bar, tree, child, &LoadingBar::loadTexture);
        else if (isKey(key, "capInsetsX"))
            caps.origin.x = stringToFloat(value);
        else if (isKey(key, "capInsetsY"))
            caps.origin.y = stringToFloat(value);
        else if (isKey(key, "capInsetsWidth"))
            caps.size.width = stringToFloat(value);
        else if (isKey(key, "capInsetsHeight"))
            caps.size.height = stringToFloat(value);
        else if (isKey(key, "direction"))
            bar->setDirection(
                readers::checkedEnum(stringToInt(value), kBarDirections, LoadingBar::Direction::LEFT, "direction"));
        else if (isKey(key, "percent"))
            percent = stringToInt(value);
    }
    // Asks the bar rather than the file, so a bar already in scale9 mode also gets the gathered
    // insets.
    if (bar->isScale9Enabled())
        bar->setCapInsets(caps);
    bar->setPercent(static_cast<float>(percent));
    endBinaryProperties(bar);
}

} // namespace vevedstudio
