/*
 * Reads slider settings from XML, FlatBuffers tables, JSON and binary trees. XML is first packed
 * into a table, which createNodeFromTable and setPropsFromTable use to configure a Slider; the
 * other two formats act on an existing widget. The table, JSON and binary paths share
 * kSliderImages, which joins each texture's key to its load method. JSON and binary go by the key,
 * whereas the table path goes by position, so the order of the entries matters.
 */
#include "engine/editor-support/studio/readers/widgets/SliderReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/ui/controls/Slider.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::Slider;
using veved2d::ui::Widget;

namespace {

const veved2d::ObjectFactory::TInfo sliderReaderFactoryRecord("SliderReader", &SliderReader::createInstance);

// One texture of the slider: the key that names it in JSON and binary files, and the Slider method
// that loads it.
struct SliderImage {
    const char* key;
    WidgetReader::LoadOp<Slider> op;
};
// The bar first, then the ball's three states and the progress bar.
const SliderImage kSliderImages[] = {
    {"barFileNameData", &Slider::loadBarTexture},
    {"ballNormalData", &Slider::loadSlidBallTextureNormal},
    {"ballPressedData", &Slider::loadSlidBallTexturePressed},
    {"ballDisabledData", &Slider::loadSlidBallTextureDisabled},
    {"progressBarData", &Slider::loadProgressBarTexture},
};

} // namespace

VEVED_READER_INSTANCE(SliderReader)

flatbuffers::Offset<flatbuffers::Table> SliderReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    const int percent = readers::xmlInt(objectData->Attribute("PercentInfo"));
    const char* display = objectData->Attribute("DisplayState");
    // A missing DisplayState counts as true, so the slider starts bright and enabled unless the
    // file says otherwise.
    const bool displayState = display ? readers::xmlBool(display) : true;
    // All five images are created before the props builder opens, since FlatBuffers doesn't allow
    // nested construction.
    auto back = xmlResourceData(objectData, "BackGroundData", builder);
    auto ballNormal = xmlResourceData(objectData, "BallNormalData", builder);
    auto ballPressed = xmlResourceData(objectData, "BallPressedData", builder);
    auto ballDisabled = xmlResourceData(objectData, "BallDisabledData", builder);
    auto progress = xmlResourceData(objectData, "ProgressBarData", builder);
    CsbSliderPropsBuilder props(*builder);
    props.add_nodeProps(flatbuffers::Offset<CsbNodeProps>(nodeProps.o));
    props.add_backGroundData(back);
    props.add_ballNormalData(ballNormal);
    props.add_ballPressedData(ballPressed);
    props.add_ballDisabledData(ballDisabled);
    props.add_progressBarData(progress);
    // The table's default is 50: every percent is written.
    builder->AddElement<int32_t>(CsbSliderProps::VT_PERCENTINFO, percent, percent + 1);
    props.add_displayState(displayState);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

void SliderReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbSliderProps>(options);
    auto* slider = dynamic_cast<Slider*>(node);
    if (!slider)
        return;
    const int percent = t->percentInfo();
    // The references must stand in the order of kSliderImages, because the index alone pairs an
    // image with its loader. Index 1, for example, passes ballNormalData to
    // loadSlidBallTextureNormal. A new image needs an entry in both lists and a higher loop bound.
    const ResourceData* refs[] = {t->backGroundData(), t->ballNormalData(), t->ballPressedData(),
                                  t->ballDisabledData(), t->progressBarData()};
    for (size_t i = 0; i < 5; ++i)
        loadFromTable(slider, refs[i], true, kSliderImages[i].op);
    // One stored flag drives both the look and the enabled state. The common properties are
    // applied after it.
    slider->setBright(t->displayState());
    slider->setEnabled(t->displayState());
    WidgetReader::getInstance()->setPropsFromTable(slider, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    // Set last, once the textures and the common properties are in place.
    slider->setPercent(percent);
}

veved2d::Node* SliderReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(Slider::create(), options);
}

void SliderReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* slider = dynamic_cast<Slider*>(widget);
    if (!slider)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    const bool scale9 = json->getBoolValue(options, "scale9Enable", false);
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getIntValue(options, "percent", 0));
    const float length = json->getFloatValue(options, "length", 290);
    // The bar image is loaded on its own, ahead of the others, so that the resize below reads the
    // slider's height after that load. Entry 0 of kSliderImages must therefore remain the bar.
    loadFromJson(slider, options, kSliderImages[0].key, kSliderImages[0].op);
    // Length replaces just the width: with a height of 20, the default of 290 gives 290 by 20.
    // Without scale9 the length is not used.
    if (scale9)
        slider->setContentSize(veved2d::Size(length, slider->getContentSize().height));
    for (size_t i = 1; i < 5; ++i)
        loadFromJson(slider, options, kSliderImages[i].key, kSliderImages[i].op);
    setColorPropsFromJson(slider, options);
}

void SliderReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    auto* slider = dynamic_cast<Slider*>(widget);
    // Tested before beginBinaryProperties, so an early return can't leave a begin without its
    // matching end.
    if (!slider || !tree || !options)
        return;
    beginBinaryProperties(slider);
    // The current percent is the default, so a tree without that key leaves the slider's position
    // as it was.
    int percent = slider->getPercent();
    float length = 0;
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // Shared widget properties are handled here child by child; this method makes no separate
        // call to the WidgetReader version.
        if (setBinaryProperty(slider, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        if (isKey(key, "scale9Enable")) {
            slider->setScale9Enabled(stringToBool(value));
        } else if (isKey(key, "percent")) {
            percent = stringToInt(value);
        } else if (isKey(key, "length")) {
            length = stringToFloat(value);
        } else {
            // Any remaining key is compared with the texture keys, and one that matches none of
            // them is ignored.
            for (const SliderImage& image : kSliderImages) {
                if (isKey(key, image.key)) {
                    loadFromBinary(slider, tree, child, image.op);
                    break;
                }
            }
        }
    }
    // Scale9 and length may arrive in either order, so the width is set only after all children
    // have been read.
    if (slider->isScale9Enabled())
        slider->setContentSize(veved2d::Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    endBinaryProperties(slider);
}

} // namespace vevedstudio
