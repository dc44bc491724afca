/*
 * Creates and fills a CheckBox from a compiled flatbuffers table, a JSON object or a binary tree,
 * and builds that table from an XML element. The three loading paths share one list of five image
 * operations: the table path walks it by index, the other two by resource key. Common widget
 * properties are delegated to WidgetReader or its helpers, before, after or during the image work
 * depending on the path. A node that turns out not to be a CheckBox gets no check box properties.
 */
#include "engine/editor-support/studio/readers/widgets/CheckBoxReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/ui/controls/CheckBox.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::AbstractCheckButton;
using veved2d::ui::CheckBox;
using veved2d::ui::Widget;

namespace {

const veved2d::ObjectFactory::TInfo checkBoxReaderFactoryRecord("CheckBoxReader", &CheckBoxReader::createInstance);

// Resource keys of the older forms and their load operations, in load order.
struct CheckBoxImage {
    const char* key;
    WidgetReader::LoadOp<AbstractCheckButton> op;
};
// The order is part of the contract with setPropsFromTable, which pairs entry i here with refs[i]
// there. Index 2, for example, joins nodeNormalFileData to loadTextureFrontCross, so moving an
// entry means moving its table field as well.
const CheckBoxImage kImages[] = {
    {"backGroundBoxData", &AbstractCheckButton::loadTextureBackGround},
    {"backGroundBoxSelectedData", &AbstractCheckButton::loadTextureBackGroundSelected},
    {"frontCrossData", &AbstractCheckButton::loadTextureFrontCross},
    {"backGroundBoxDisabledData", &AbstractCheckButton::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", &AbstractCheckButton::loadTextureFrontCrossDisabled},
};

} // namespace

VEVED_READER_INSTANCE(CheckBoxReader)

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    // The value is later written with its own negation as the default. For false the default given
    // is true, for true it is false, so the two differ either way and the builder doesn't drop the
    // field as a default.
    const bool checked = readers::xmlBool(objectData->Attribute("CheckedState"));
    const char* display = objectData->Attribute("DisplayState");
    // An absent attribute means displayed; the text is parsed only when it is there.
    const bool displayState = display ? readers::xmlBool(display) : true;
    auto normalBack = xmlResourceData(objectData, "NormalBackFileData", builder);
    auto pressedBack = xmlResourceData(objectData, "PressedBackFileData", builder);
    auto nodeNormal = xmlResourceData(objectData, "NodeNormalFileData", builder);
    auto disableBack = xmlResourceData(objectData, "DisableBackFileData", builder);
    auto nodeDisable = xmlResourceData(objectData, "NodeDisableFileData", builder);
    // Flatbuffers can't build a nested table or string while another table is open, so the node
    // properties and the five resources above must be finished before this builder starts.
    CsbCheckBoxPropsBuilder props(*builder);
    props.add_nodeProps(flatbuffers::Offset<CsbNodeProps>(nodeProps.o));
    props.add_normalBackFileData(normalBack);
    props.add_pressedBackFileData(pressedBack);
    props.add_nodeNormalFileData(nodeNormal);
    props.add_disableBackFileData(disableBack);
    props.add_nodeDisableFileData(nodeDisable);
    // The table's default is true: false is written explicitly.
    builder->AddElement<uint8_t>(CsbCheckBoxProps::VT_CHECKEDSTATE, checked, !checked);
    props.add_displayState(displayState);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

void CheckBoxReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbCheckBoxProps>(options);
    auto* box = dynamic_cast<CheckBox*>(node);
    if (!box)
        return;
    // The operations in kImages are member pointers of AbstractCheckButton, so the object passed
    // along with them is given that same base type.
    AbstractCheckButton* button = box;
    const ResourceData* refs[] = {t->normalBackFileData(), t->pressedBackFileData(), t->nodeNormalFileData(),
                                  t->disableBackFileData(), t->nodeDisableFileData()};
    // The bound 5 has to match the length of both refs and kImages.
    for (size_t i = 0; i < 5; ++i)
        loadFromTable(button, refs[i], false, kImages[i].op);
    box->setSelected(t->checkedState());
    // One stored flag drives both states: a box with displayState false is neither bright nor
    // enabled.
    box->setBright(t->displayState());
    box->setEnabled(t->displayState());
    // Common properties go last in this path, so their values stand wherever they touch the same
    // state as the calls above. The JSON path runs them first.
    WidgetReader::getInstance()->setPropsFromTable(box, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
}

veved2d::Node* CheckBoxReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(CheckBox::create(), options);
}

// Common properties are applied before the type check, so a widget of another class still receives
// them and then returns without image or colour work.
void CheckBoxReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJson(widget, options);
    auto* box = dynamic_cast<CheckBox*>(widget);
    if (!box)
        return;
    AbstractCheckButton* button = box;
    for (const CheckBoxImage& image : kImages)
        loadFromJson(button, options, image.key, image.op);
    setColorPropsFromJson(box, options);
}

void CheckBoxReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    auto* box = dynamic_cast<CheckBox*>(widget);
    // The tree and the options are both dereferenced in the loop, so null for either ends the call
    // here, before beginBinaryProperties has opened a pass that would need closing.
    if (!box || !tree || !options)
        return;
    AbstractCheckButton* button = box;
    beginBinaryProperties(box);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        // A child that the common handler accepts is finished; the remaining ones are compared
        // with the image keys, and a name that matches none is skipped.
        if (setBinaryProperty(box, tree, child))
            continue;
        const char* key = child->getName(tree);
        for (const CheckBoxImage& image : kImages) {
            if (isKey(key, image.key)) {
                loadFromBinary(button, tree, child, image.op);
                break;
            }
        }
    }
    endBinaryProperties(box);
}

} // namespace vevedstudio
