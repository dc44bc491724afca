/*
 * Converts tab controls from XML to FlatBuffers tables and builds live controls from those tables.
 * Three readers share the work: TabControlReader walks the tabs and calls TabItemReader for each,
 * which in turn has TabHeaderReader pack the header and CsbConverter pack the content. On loading,
 * TabControlReader builds each tab's content through CSLoader and its header through
 * TabHeaderReader, then inserts the pair into the control. Common node properties are applied in
 * the createNodeFromTable methods, not in setPropsFromTable.
 */
#include "engine/editor-support/studio/readers/widgets/TabControlReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/controls/TabControl.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

using namespace vevedstudio::csb;
using vevedstudio::WidgetReader;
using veved2d::ui::AbstractCheckButton;
using veved2d::ui::TabControl;
using veved2d::ui::TabHeader;

namespace {
// The enumerators a file field may name.
constexpr vevedstudio::readers::EnumRange<TabControl::Dock> kDocks{TabControl::Dock::TOP, TabControl::Dock::RIGHT};

// The control's reader is registered by name for the object factory. The header and item readers
// have no record here; the code below reaches them through getInstance.
const veved2d::ObjectFactory::TInfo tabControlReaderFactoryRecord("TabControlReader",
                                                                  &TabControlReader::createInstance);
}

VEVED_READER_INSTANCE(TabHeaderReader)
VEVED_READER_INSTANCE(TabItemReader)
VEVED_READER_INSTANCE(TabControlReader)

// --- header -------------------------------------------------------------------

flatbuffers::Offset<flatbuffers::Table> TabHeaderReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    const char* size = objectData->Attribute("FontSize");
    const int fontSize = size ? vevedstudio::readers::xmlInt(size) : 12;
    CsbColor textColor(255, 255, 255, 255);
    // The text colour is white unless a TextColor element is present. Alpha is forced to 255
    // afterwards, so a colour given with alpha 100 is still stored as opaque.
    if (const tinyxml2::XMLElement* color = objectData->FirstChildElement("TextColor")) {
        textColor = WidgetReader::xmlColor(color, textColor);
        textColor.mutate_a(255);
    }
    const vevedstudio::readers::XmlResource font = vevedstudio::readers::xmlResource(objectData, "FontResource");
    auto fontPath = builder->CreateString(font.path);
    auto fontPlist = builder->CreateString(font.plist);
    // A font with no type is stored as type 0. The path and plist strings come first, because the
    // resource table refers to them by offset.
    auto fontData = CreateResourceData(*builder, fontPath, fontPlist,
                                       font.hasType ? WidgetReader::getInstance()->getResourceType(font.type) : 0);
    const WidgetReader* widgets = WidgetReader::getInstance();
    auto normalBack = widgets->xmlResourceData(objectData, "NormalBackFileData", builder);
    auto pressedBack = widgets->xmlResourceData(objectData, "PressedBackFileData", builder);
    auto disableBack = widgets->xmlResourceData(objectData, "DisableBackFileData", builder);
    auto nodeNormal = widgets->xmlResourceData(objectData, "NodeNormalFileData", builder);
    auto nodeDisable = widgets->xmlResourceData(objectData, "NodeDisableFileData", builder);
    auto title = builder->CreateString(vevedstudio::readers::orEmpty(objectData->Attribute("TitleText")));
    // All strings and nested tables exist by now, as FlatBuffers requires. The colour is a struct,
    // so it is passed by address and copied into the table.
    auto props = CreateCsbTabHeaderProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), fontData, fontSize,
                                         title, &textColor, normalBack, pressedBack, disableBack, nodeNormal,
                                         nodeDisable);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Applies the header's own settings only. A caller that also wants the common node properties must
// apply them afterwards, as createNodeFromTable does.
void TabHeaderReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    auto* header = dynamic_cast<TabHeader*>(node);
    if (!header)
        return;
    const auto* t = vevedstudio::readers::tableAs<CsbTabHeaderProps>(options);
    header->setTitleFontSize(static_cast<float>(t->fontSize()));
    header->setTitleText(vevedstudio::readers::text(t->titleText()));
    const CsbColor color = t->textColor() ? *t->textColor() : CsbColor(255, 255, 255, 255);
    header->setTitleColor(veved2d::Color4B(color.r(), color.g(), color.b(), color.a()));
    if (const ResourceData* font = t->fontResource()) {
        // The font name changes only when the path is not empty and the file exists; otherwise the
        // header keeps the font it has.
        const std::string path = vevedstudio::readers::text(font->path());
        if (!path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path))
            header->setTitleFontName(path);
    }
    // The load methods belong to AbstractCheckButton, so the header is passed as that base type to
    // match the type of the ops entries.
    AbstractCheckButton* button = header;
    // The two arrays are paired by index and must be changed together. Index 2, for example, sends
    // nodeNormalFileData to loadTextureFrontCross. The order differs from that in
    // createPropsFromXML, where the disabled background comes before the normal node image.
    const ResourceData* refs[] = {t->normalBackFileData(), t->pressedBackFileData(), t->nodeNormalFileData(),
                                  t->disableBackFileData(), t->nodeDisableFileData()};
    const WidgetReader::LoadOp<AbstractCheckButton> ops[] = {
        &AbstractCheckButton::loadTextureBackGround, &AbstractCheckButton::loadTextureBackGroundSelected,
        &AbstractCheckButton::loadTextureFrontCross, &AbstractCheckButton::loadTextureBackGroundDisabled,
        &AbstractCheckButton::loadTextureFrontCrossDisabled};
    for (size_t i = 0; i < 5; ++i)
        WidgetReader::loadFromTable(button, refs[i], false, ops[i]);
}

veved2d::Node* TabHeaderReader::createNodeFromTable(const flatbuffers::Table* options)
{
    TabHeader* header = TabHeader::create();
    setPropsFromTable(header, options);
    const auto* t = vevedstudio::readers::tableAs<CsbTabHeaderProps>(options);
    WidgetReader::getInstance()->setPropsFromTable(header, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    return header;
}

// --- one tab ------------------------------------------------------------------

flatbuffers::Offset<CsbTabItem> TabItemReader::createTabItemFromXML(tinyxml2::XMLElement* objectData,
                                                                   flatbuffers::FlatBufferBuilder* builder)
{
    // Stays null unless a Header element is found, and a null offset is left out of the finished
    // item.
    flatbuffers::Offset<CsbTabHeaderProps> header;
    tinyxml2::XMLElement* container = nullptr;
    tinyxml2::XMLElement* children = nullptr;
    // The walk just notes where Container and Children are. Moving an element during it would
    // change the sibling links that the loop follows. If a name occurs twice, the later element
    // wins.
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "Header") == 0)
            header = flatbuffers::Offset<CsbTabHeaderProps>(
                TabHeaderReader::getInstance()->createPropsFromXML(child, builder).o);
        else if (std::strcmp(child->Name(), "Container") == 0)
            container = child;
        else if (std::strcmp(child->Name(), "Children") == 0)
            children = child;
    }
    flatbuffers::Offset<CsbNodeTree> tree;
    // tinyxml2's InsertEndChild relinks an existing element instead of copying it, so the Children
    // element leaves the tab and the XML document is changed. A tab without a Container gets no
    // content tree, even if it has Children.
    if (container) {
        // The tab's content becomes the container's children.
        if (children)
            container->InsertEndChild(children);
        // The content is converted as a panel node. It must be complete before the item builder
        // opens below, since tables can't be built inside one another.
        tree = vevedstudio::CsbConverter::getInstance()->createNodeTree(container, "PanelObjectData");
    }
    CsbTabItemBuilder item(*builder);
    if (!header.IsNull())
        item.add_header(header);
    if (!tree.IsNull())
        item.add_container(tree);
    return item.Finish();
}

// --- the control --------------------------------------------------------------

flatbuffers::Offset<flatbuffers::Table> TabControlReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = WidgetReader::getInstance()->createPropsFromXML(objectData, builder);
    // Stays 0, the same value as TOP, when the attribute is missing or its text is not one of the
    // four places. BOTTOM, for example, gives 2.
    int headerPlace = 0;
    if (const char* place = objectData->Attribute("HeaderPlace")) {
        const std::string p = place;
        headerPlace = p == "TOP" ? 0 : p == "LEFT" ? 1 : p == "BOTTOM" ? 2 : p == "RIGHT" ? 3 : headerPlace;
    }
    const char* width = objectData->Attribute("HeaderWidth");
    const char* height = objectData->Attribute("HeaderHeight");
    const char* ignore = objectData->Attribute("IgnoreHeaderTextureSize");
    // A missing attribute means true. When the field is written below, the opposite of this value
    // is passed as the default, so FlatBuffers stores it whether it is true or false.
    const bool ignoreSize = ignore ? vevedstudio::readers::xmlBool(ignore) : true;
    std::vector<flatbuffers::Offset<CsbTabItem>> items;
    // The converter walks a document it may change; the tabs' elements are
    // rearranged in place.
    auto* element = const_cast<tinyxml2::XMLElement*>(objectData);
    if (tinyxml2::XMLElement* list = element->FirstChildElement("Children")) {
        // Elements without a ctype are passed over, but the first one with a ctype other than
        // TabItemObjectData ends the walk, and tabs after it are not read.
        for (auto* tab = list->FirstChildElement(); tab; tab = tab->NextSiblingElement()) {
            const char* ctype = tab->Attribute("ctype");
            if (!ctype)
                continue;
            if (std::strcmp(ctype, "TabItemObjectData") != 0)
                break;
            items.push_back(TabItemReader::getInstance()->createTabItemFromXML(tab, builder));
        }
    }
    // The vector needs every item finished, and it must itself be created before the control's
    // table is started. With no tabs an empty vector is stored.
    auto tabs = builder->CreateVector(items);
    CsbTabControlPropsBuilder props(*builder);
    props.add_nodeProps(flatbuffers::Offset<CsbNodeProps>(nodeProps.o));
    props.add_headerPlace(headerPlace);
    // A missing width gives 50 and a missing height gives 20.
    props.add_headerWidth(width ? vevedstudio::readers::xmlInt(width) : 50);
    props.add_headerHeight(height ? vevedstudio::readers::xmlInt(height) : 20);
    props.add_selectedTabZoom(vevedstudio::readers::xmlFloat(objectData->Attribute("SelectedTabZoom")));
    props.add_selectedTabIndex(vevedstudio::readers::xmlInt(objectData->Attribute("SelectedTabIndex")));
    // The table's default is false: true is written explicitly.
    builder->AddElement<uint8_t>(CsbTabControlProps::VT_IGNOREHEADERTEXTURESIZE, ignoreSize, !ignoreSize);
    props.add_tabItems(tabs);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

// Sets up the headers' size, place and zoom first, then adds the tabs, and selects one at the end.
// The common node properties are left to createNodeFromTable.
void TabControlReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    auto* control = dynamic_cast<TabControl*>(node);
    if (!control)
        return;
    const auto* t = vevedstudio::readers::tableAs<CsbTabControlProps>(options);
    control->ignoreHeadersTextureSize(t->ignoreHeaderTextureSize());
    control->setHeaderDockPlace(
        vevedstudio::readers::checkedEnum(t->headerPlace(), kDocks, TabControl::Dock::TOP, "headerPlace"));
    control->setHeaderWidth(static_cast<float>(t->headerWidth()));
    control->setHeaderHeight(static_cast<float>(t->headerHeight()));
    control->setHeaderSelectedZoom(t->selectedTabZoom());
    if (const auto* items = t->tabItems()) {
        // Counts inserted tabs rather than stored items, so positions have no gaps. If the second
        // of three items is skipped, the others are inserted at 0 and 1.
        int index = 0;
        for (const CsbTabItem* item : *items) {
            // A tab without its header or a layout container is skipped.
            if (!item->header() || !item->container())
                continue;
            // The content is built before the header, so when it turns out not to be a Layout, the
            // tab is dropped without a header having been made.
            veved2d::Node* content = veved2d::CSLoader::getInstance()->buildNodeFromTable(item->container());
            auto* container = dynamic_cast<veved2d::ui::Layout*>(content);
            if (!container)
                continue;
            // The static cast holds because TabHeaderReader's createNodeFromTable returns the
            // TabHeader that it creates.
            auto* header = static_cast<TabHeader*>(TabHeaderReader::getInstance()->createNodeFromTable(
                reinterpret_cast<const flatbuffers::Table*>(item->header())));
            control->insertTab(index++, header, container);
        }
    }
    // Must follow the loop, because the index refers to tabs that have been inserted.
    control->setSelectTab(t->selectedTabIndex());
}

veved2d::Node* TabControlReader::createNodeFromTable(const flatbuffers::Table* options)
{
    TabControl* control = TabControl::create();
    // Tabs and header settings go in first; the common node properties are then applied to the
    // filled control.
    setPropsFromTable(control, options);
    const auto* t = vevedstudio::readers::tableAs<CsbTabControlProps>(options);
    WidgetReader::getInstance()->setPropsFromTable(control, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    return control;
}
