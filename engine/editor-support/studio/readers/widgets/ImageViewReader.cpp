/*
 * Creates and fills an ImageView from a compiled flatbuffers table, a JSON object or a binary
 * tree, and builds that table from an XML element. Each loading path sets the texture, the
 * scale-nine switch, the content size and the cap insets, and hands the common properties to
 * WidgetReader before it settles the size. The insets are applied only with scale nine on, so the
 * switch has to be known first; the binary path, whose keys may come in any order, holds them back
 * until its loop is done.
 */
#include "engine/editor-support/studio/readers/widgets/ImageViewReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/ui/controls/ImageView.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::ImageView;
using veved2d::ui::Widget;

namespace {
const veved2d::ObjectFactory::TInfo imageViewReaderFactoryRecord("ImageViewReader", &ImageViewReader::createInstance);
}

VEVED_READER_INSTANCE(ImageViewReader)

flatbuffers::Offset<flatbuffers::Table> ImageViewReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    const bool scale9 = readers::xmlBool(objectData->Attribute("Scale9Enable"));
    // The insets are read and stored whether or not scale nine is on; setPropsFromTable is what
    // ignores them when the switch is off.
    const CsbCapInsets caps(readers::xmlFloat(objectData->Attribute("Scale9OriginX")),
                            readers::xmlFloat(objectData->Attribute("Scale9OriginY")),
                            readers::xmlFloat(objectData->Attribute("Scale9Width")),
                            readers::xmlFloat(objectData->Attribute("Scale9Height")));
    // Stays 0 by 0 unless scale nine is on and a Size element exists. With the switch off, the
    // reader takes its size from the node properties instead.
    CsbFlatSize scale9Size(0, 0);
    if (scale9) {
        if (const tinyxml2::XMLElement* size = objectData->FirstChildElement("Size"))
            scale9Size = CsbFlatSize(readers::xmlFloat(size->Attribute("X")), readers::xmlFloat(size->Attribute("Y")));
    }
    auto file = xmlResourceData(objectData, "FileData", builder);
    // Insets and size are flatbuffers structs, copied inline into the table, so pointers to locals
    // are enough. The file resource is a table of its own and had to be finished before this call.
    auto props = CreateCsbImageViewProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), file, &caps,
                                         &scale9Size, scale9);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void ImageViewReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbImageViewProps>(options);
    auto* image = dynamic_cast<ImageView*>(node);
    if (!image)
        return;
    loadFromTable<ImageView>(image, t->fileData(), true, &ImageView::loadTexture);
    const bool scale9 = t->scale9Enable();
    image->setScale9Enabled(scale9);
    const auto* common = readers::tableAs<CsbNodeProps>(reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    // This runs before the size is set below, so the size chosen there is the one that stays.
    WidgetReader::getInstance()->setPropsFromTable(image, reinterpret_cast<const flatbuffers::Table*>(common));
    if (scale9) {
        // Both switches are turned off ahead of setContentSize, so that the stored scale-nine size
        // is applied to a widget already set to take an explicit size.
        image->setUnifySizeEnabled(false);
        image->ignoreContentAdaptWithSize(false);
        if (const CsbFlatSize* size = t->scale9Size())
            image->setContentSize(veved2d::Size(size->width(), size->height()));
        if (const CsbCapInsets* caps = t->capInsets())
            image->setCapInsets(veved2d::Rect(caps->x(), caps->y(), caps->width(), caps->height()));
    } else if (const CsbFlatSize* size = common->size()) {
        // Without scale nine the size in the common properties is used, since scale9Size was
        // written as 0 by 0 in that case. A table with no size leaves the widget's size alone.
        image->setContentSize(veved2d::Size(size->width(), size->height()));
    }
}

veved2d::Node* ImageViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(ImageView::create(), options);
}

void ImageViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* image = dynamic_cast<ImageView*>(widget);
    if (!image)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    const rapidjson::Value& data = json->getSubDictionary(options, "fileNameData");
    // The null default makes a missing path look the same as an empty one to the test below; in
    // both cases no texture is loaded and the rest of the properties are still applied.
    const char* name = json->getStringValue(data, "path", nullptr);
    if (name && *name)
        loadFromJson<ImageView>(image, options, "fileNameData", &ImageView::loadTexture);
    const bool scale9 = json->getBoolValue(options, "scale9Enable", false);
    image->setScale9Enabled(scale9);
    if (scale9) {
        // Each dimension falls back to 80 by itself: a file with scale9Width 120 and no height
        // gives 120 by 80. With scale nine off, neither the size nor the insets are touched here.
        image->setContentSize(veved2d::Size(json->getFloatValue(options, "scale9Width", 80),
                                            json->getFloatValue(options, "scale9Height", 80)));
        image->setCapInsets(veved2d::Rect(
            json->getFloatValue(options, "capInsetsX", 0), json->getFloatValue(options, "capInsetsY", 0),
            json->getFloatValue(options, "capInsetsWidth", 1), json->getFloatValue(options, "capInsetsHeight", 1)));
    }
    setColorPropsFromJson(image, options);
}

void ImageViewReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    // The base pass runs before the null checks, so it is called with whatever pointers the caller
    // gave.
    WidgetReader::setPropsFromBinaryTree(widget, tree, options);
    auto* image = dynamic_cast<ImageView*>(widget);
    if (!image || !tree || !options)
        return;
    beginBinaryProperties(image);
    // The four inset values arrive as separate keys, so they are gathered here and set as one
    // rectangle after the loop. A key that is absent leaves its part at 0, whereas the JSON path
    // uses 1 for width and height.
    veved2d::Rect caps(0, 0, 0, 0);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        if (setBinaryProperty(image, tree, child))
            continue;
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        // Read afresh for each child so that width and height can come in either order. From 50 by
        // 40, scale9Width 120 gives 120 by 40, and a later scale9Height 60 then gives 120 by 60.
        const veved2d::Size current = image->getContentSize();
        if (isKey(key, "scale9Enable"))
            image->setScale9Enabled(stringToBool(value));
        else if (isKey(key, "fileNameData"))
            loadFromBinary<ImageView>(image, tree, child, &ImageView::loadTexture);
        else if (isKey(key, "scale9Width"))
            image->setContentSize(veved2d::Size(stringToFloat(value), current.height));
        else if (isKey(key, "scale9Height"))
            image->setContentSize(veved2d::Size(current.width, stringToFloat(value)));
        else if (isKey(key, "capInsetsX"))
            caps.origin.x = stringToFloat(value);
        else if (isKey(key, "capInsetsY"))
            caps.origin.y = stringToFloat(value);
        else if (isKey(key, "capInsetsWidth"))
            caps.size.width = stringToFloat(value);
        else if (isKey(key, "capInsetsHeight"))
            caps.size.height = stringToFloat(value);
    }
    // Tested after the loop because scale9Enable may follow the inset keys in the file.
    if (image->isScale9Enabled())
        image->setCapInsets(caps);
    endBinaryProperties(image);
}

} // namespace vevedstudio
