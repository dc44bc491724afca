// The readers of the scrolling containers: page, scroll and list views,
// each over the layout reader's background and size steps.

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/widgets/ListViewReader.h"
#include "engine/editor-support/studio/readers/widgets/PageViewReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/widgets/ScrollViewReader.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;
using veved2d::ui::ListView;
using veved2d::ui::PageView;
using veved2d::ui::ScrollView;
using veved2d::ui::Widget;

namespace {

// The enumerators a file field may name.
constexpr readers::EnumRange<ScrollView::Direction> kDirections{ScrollView::Direction::NONE,
                                                                ScrollView::Direction::BOTH};
constexpr readers::EnumRange<ListView::Gravity> kGravities{ListView::Gravity::LEFT, ListView::Gravity::CENTER_VERTICAL};

// A "direction": one that names no direction (or NaN) gives the default.
ScrollView::Direction directionOf(double value, ScrollView::Direction fallback)
{
    return readers::checkedEnum(value, kDirections, fallback, "direction");
}

// Serves the JSON and binary paths, where gravity is a number; one outside kGravities gives TOP.
// The table path maps alignment text itself and doesn't come through here.
ListView::Gravity gravityOf(double value)
{
    return readers::checkedEnum(value, kGravities, ListView::Gravity::TOP, "gravity");
}

} // namespace

namespace {

// These three records give the object factory each reader's name and createInstance. The strings
// are lookup keys, so renaming a class doesn't require changing them, but changing them breaks
// lookups by the old name.
const veved2d::ObjectFactory::TInfo pageViewReaderFactoryRecord("PageViewReader", &PageViewReader::createInstance);
const veved2d::ObjectFactory::TInfo scrollViewReaderFactoryRecord("ScrollViewReader",
                                                                  &ScrollViewReader::createInstance);
const veved2d::ObjectFactory::TInfo listViewReaderFactoryRecord("ListViewReader", &ListViewReader::createInstance);

// Reads the inner container size for both the scroll view and the list view XML. Each side has its
// own default: an InnerNodeSize with just Width="500" gives 500 by 300, and a missing element
// gives 200 by 300.
CsbFlatSize innerNodeSize(const tinyxml2::XMLElement* objectData)
{
    CsbFlatSize size(200, 300);
    if (const tinyxml2::XMLElement* inner = objectData->FirstChildElement("InnerNodeSize")) {
        if (const char* w = inner->Attribute("Width"))
            size.mutate_width(readers::xmlFloat(w));
        if (const char* h = inner->Attribute("Height"))
            size.mutate_height(readers::xmlFloat(h));
    }
    return size;
}

} // namespace

// --- page view ----------------------------------------------------------------

VEVED_READER_INSTANCE(PageViewReader)

flatbuffers::Offset<flatbuffers::Table> PageViewReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    // The layout data is read before the props builder opens, because FlatBuffers forbids creating
    // strings or tables while another table is under construction. addLayoutFields then stores the
    // finished results. The scroll and list views below keep the same order.
    const LayoutXml x = readLayoutXml(objectData, builder);
    CsbPageViewPropsBuilder props(*builder);
    addLayoutFields(props, x);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

void PageViewReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    // The cast is just a type check: a node that is null or not a PageView is left alone. The page
    // view adds no settings of its own, so the layout step does the rest.
    if (dynamic_cast<PageView*>(node))
        LayoutReader::setPropsFromTable(node, options);
}

veved2d::Node* PageViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(PageView::create(), options);
}

void PageViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    // There is no page view key to read, so this forwards without the type check that
    // setPropsFromTable makes.
    LayoutReader::setPropsFromJson(widget, options);
}

void PageViewReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    LayoutReader::setPropsFromBinaryTree(widget, tree, options);
}

// --- scroll view --------------------------------------------------------------

VEVED_READER_INSTANCE(ScrollViewReader)

flatbuffers::Offset<flatbuffers::Table> ScrollViewReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    const LayoutXml x = readLayoutXml(objectData, builder);
    const CsbFlatSize inner = innerNodeSize(objectData);
    const std::string direction = xmlText(objectData, "ScrollDirectionType");
    // Turns the text into the number that setPropsFromTable later checks against kDirections.
    // Vertical_Horizontal, for example, gives 3, and any text not listed gives 0.
    const int directionType =
        direction == "Vertical" ? 1 : direction == "Horizontal" ? 2 : direction == "Vertical_Horizontal" ? 3 : 0;
    // The raw pointers are kept so that a missing attribute can be told from one that says false.
    // Missing ones mean an enabled bar that hides itself, with a time of 0.2.
    const char* barEnabled = objectData->Attribute("BarEnabled");
    const char* barAutoHide = objectData->Attribute("BarAutoHide");
    const char* barTime = objectData->Attribute("BarAutoHideTime");
    CsbScrollViewPropsBuilder props(*builder);
    addLayoutFields(props, x);
    // CsbFlatSize is a FlatBuffers struct, so its bytes are copied into the table at this call. It
    // may be a local variable and, unlike a string or table, needs no creation beforehand.
    props.add_innerNodeSize(&inner);
    props.add_scrollDirectionType(directionType);
    props.add_isBounceEnabled(readers::xmlBool(objectData->Attribute("IsBounceEnabled")));
    props.add_barEnabled(barEnabled ? readers::xmlBool(barEnabled) : true);
    props.add_barAutoHide(barAutoHide ? readers::xmlBool(barAutoHide) : true);
    props.add_barAutoHideTime(barTime ? readers::xmlFloat(barTime) : 0.2f);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

void ScrollViewReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    auto* view = dynamic_cast<ScrollView*>(node);
    if (!view)
        return;
    const auto* t = readers::tableAs<CsbScrollViewProps>(options);
    applyLayoutBackground(view, options);
    // A struct field that was not stored reads as null, and the view then keeps its current inner
    // size.
    if (const CsbFlatSize* inner = t->innerNodeSize())
        view->setInnerContainerSize(veved2d::Size(inner->width(), inner->height()));
    view->setDirection(readers::checkedEnum(t->scrollDirectionType(), kDirections, ScrollView::Direction::NONE,
                                            "scrollDirectionType"));
    view->setBounceEnabled(t->isBounceEnabled());
    view->setScrollBarEnabled(t->barEnabled());
    // The auto-hide settings are applied only when the bar is on; with barEnabled false, the
    // stored barAutoHide and barAutoHideTime have no effect.
    if (t->barEnabled()) {
        view->setScrollBarAutoHideEnabled(t->barAutoHide());
        view->setScrollBarAutoHideTime(t->barAutoHideTime());
    }
    // The common properties come after the scroll settings and the layout size comes last, so
    // where both steps set a size, the layout's is the one that stays.
    WidgetReader::getInstance()->setPropsFromTable(view, nodePropsOf(options));
    applyLayoutSize(view, options);
}

veved2d::Node* ScrollViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(ScrollView::create(), options);
}

void ScrollViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    // The layout step runs before the cast, so a widget that isn't a ScrollView still gets its
    // layout properties and then skips the scroll settings.
    LayoutReader::setPropsFromJson(widget, options);
    auto* view = dynamic_cast<ScrollView*>(widget);
    if (!view)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // Each missing side defaults to 200 here; the XML path uses 200 by 300 instead.
    view->setInnerContainerSize(veved2d::Size(json->getFloatValue(options, "innerWidth", 200),
                                              json->getFloatValue(options, "innerHeight", 200)));
    // Two defaults meet here: a missing key reads as 1, while a value that names no direction
    // becomes VERTICAL. ListViewReader calls this method first and then sets the direction again
    // with its own defaults.
    view->setDirection(directionOf(json->getFloatValue(options, "direction", 1), ScrollView::Direction::VERTICAL));
    view->setBounceEnabled(json->getBoolValue(options, "bounceEnable", false));
    setColorPropsFromJson(view, options);
}

void ScrollViewReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    LayoutReader::setPropsFromBinaryTree(widget, tree, options);
    auto* view = dynamic_cast<ScrollView*>(widget);
    if (!view || !tree || !options)
        return;
    // Keys that are absent keep the current inner size.
    veved2d::Size inner = view->getInnerContainerSize();
    // The layout step has already been given these same children; this second pass picks out the
    // scroll keys and ignores the others. Direction and bounce take effect at once, while the two
    // sides of the inner size are gathered.
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        if (isKey(key, "innerWidth"))
            inner.width = stringToFloat(value);
        else if (isKey(key, "innerHeight"))
            inner.height = stringToFloat(value);
        else if (isKey(key, "direction"))
            view->setDirection(directionOf(stringToInt(value), ScrollView::Direction::VERTICAL));
        else if (isKey(key, "bounceEnable"))
            view->setBounceEnabled(stringToBool(value));
    }
    // Both sides are set together once all children are read. With a current size of 400 by 300
    // and just innerHeight at 600, the view gets 400 by 600.
    view->setInnerContainerSize(inner);
}

// --- list view ----------------------------------------------------------------

VEVED_READER_INSTANCE(ListViewReader)

flatbuffers::Offset<flatbuffers::Table> ListViewReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    const LayoutXml x = readLayoutXml(objectData, builder);
    const CsbFlatSize inner = innerNodeSize(objectData);
    // Direction and alignment are stored as text and turned into enumerators in setPropsFromTable.
    // The three strings must be created before the props builder opens.
    auto directionType = builder->CreateString(xmlText(objectData, "DirectionType"));
    auto horizontalType = builder->CreateString(xmlText(objectData, "HorizontalType"));
    auto verticalType = builder->CreateString(xmlText(objectData, "VerticalType"));
    CsbListViewPropsBuilder props(*builder);
    addLayoutFields(props, x);
    props.add_innerNodeSize(&inner);
    props.add_direction(0);
    props.add_isBounceEnabled(readers::xmlBool(objectData->Attribute("IsBounceEnabled")));
    // The margin is parsed as a whole number here, while the JSON and binary paths take a float,
    // so a margin of 2.5 is possible only through those two.
    props.add_itemMargin(readers::xmlInt(objectData->Attribute("ItemMargin")));
    props.add_directionType(directionType);
    props.add_horizontalType(horizontalType);
    props.add_verticalType(verticalType);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

void ListViewReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    auto* list = dynamic_cast<ListView*>(node);
    if (!list)
        return;
    const auto* t = readers::tableAs<CsbListViewProps>(options);
    applyLayoutBackground(list, options);
    if (const CsbFlatSize* inner = t->innerNodeSize())
        list->setInnerContainerSize(veved2d::Size(inner->width(), inner->height()));
    list->setBounceEnabled(t->isBounceEnabled());

    const std::string direction = readers::text(t->directionType());
    const std::string horizontal = readers::text(t->horizontalType());
    const std::string vertical = readers::text(t->verticalType());
    // -1 means that no gravity was recognised, and the list then keeps the one it has.
    int gravity = -1;
    // Empty direction text means horizontal, and then the vertical alignment picks the gravity:
    // empty gives 3, Align_Bottom gives 4. With "Vertical" the horizontal alignment picks it:
    // empty gives 0, Align_Right gives 1. Any other direction text changes neither direction nor
    // gravity.
    if (direction.empty()) {
        list->setDirection(ScrollView::Direction::HORIZONTAL);
        gravity = vertical.empty() ? 3 : vertical == "Align_Bottom" ? 4 : vertical == "Align_VerticalCenter" ? 5 : -1;
    } else if (direction == "Vertical") {
        list->setDirection(ScrollView::Direction::VERTICAL);
        gravity = horizontal.empty()                        ? 0
                  : horizontal == "Align_Right"            ? 1
                  : horizontal == "Align_HorizontalCenter" ? 2
                                                           : -1;
    }
    // The cast has no range check because the branches above yield just -1 or 0 to 5. A new
    // alignment must map to a real Gravity enumerator.
    if (gravity >= 0)
        list->setGravity(static_cast<ListView::Gravity>(gravity));
    list->setItemsMargin(static_cast<float>(t->itemMargin()));
    // As in the scroll view, the common properties precede the layout size, so the order of these
    // two calls matters where both affect the size.
    WidgetReader::getInstance()->setPropsFromTable(list, nodePropsOf(options));
    applyLayoutSize(list, options);
}

veved2d::Node* ListViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createWith(ListView::create(), options);
}

void ListViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options)
{
    // The scroll step applies layout, inner size, bounce and colour, and also sets a direction,
    // which is replaced below.
    ScrollViewReader::setPropsFromJson(widget, options);
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // Overrides the scroll view's choice. Without a direction key the scroll step has just set 1
    // as its default; this call then sets 2, so the list ends with its own default.
    list->setDirection(directionOf(json->getFloatValue(options, "direction", 2), ScrollView::Direction::HORIZONTAL));
    list->setGravity(gravityOf(json->getIntValue(options, "gravity", 3)));
    list->setItemsMargin(json->getFloatValue(options, "itemMargin", 0));
}

void ListViewReader::setPropsFromBinaryTree(Widget* widget, const BinaryFileLoader* tree, const BinaryNode* options)
{
    // Inner size and bounce are dealt with in this call; the loop below doesn't look at those
    // keys.
    ScrollViewReader::setPropsFromBinaryTree(widget, tree, options);
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list || !tree || !options)
        return;
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryNode* child = options->getChild(tree, i);
        const char* key = child->getName(tree);
        const std::string value = child->getValue(tree);
        // The scroll step has already read this key with VERTICAL as its fallback. Reading it
        // again makes a value that names no direction end as HORIZONTAL for lists; without the
        // key, the list's direction is not touched here.
        if (isKey(key, "direction"))
            list->setDirection(directionOf(stringToInt(value), ScrollView::Direction::HORIZONTAL));
        else if (isKey(key, "gravity"))
            list->setGravity(gravityOf(stringToInt(value)));
        else if (isKey(key, "itemMargin"))
            list->setItemsMargin(stringToFloat(value));
    }
}

} // namespace vevedstudio
