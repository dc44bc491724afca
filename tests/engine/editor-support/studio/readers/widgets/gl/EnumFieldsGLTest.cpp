/*
 * Runs one check over a table of enumeration fields: a value in range reads as itself, and a value
 * out of range reads as the field's default and leaves a line in the log. Each row of kFields
 * carries a function that builds the smallest input holding that one field, feeds it to the
 * reader, and returns the widget's resulting enumerator as an int. The inputs come in three forms:
 * FlatBuffers tables built by OneField, JSON from jsonOf, and binary trees from textsOf. The
 * single test at the end walks the rows and compares both the value and the log.
 */
#include "WidgetFormsFixture.h"

#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"
#include "engine/editor-support/studio/readers/widgets/ListViewReader.h"
#include "engine/editor-support/studio/readers/widgets/LoadingBarReader.h"
#include "engine/editor-support/studio/readers/widgets/ScrollViewReader.h"
#include "engine/editor-support/studio/readers/widgets/TabControlReader.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/controls/TabControl.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/widget/Widget.h"
#include "support/LogCapture.h"

#include <string>

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using namespace veved2d::ui;

// Turns enumerators of different types into plain ints, so that one table and one comparison can
// serve them all. Scoped enumerations do not convert by themselves.
template <class E>
int asInt(E e)
{
    return static_cast<int>(e);
}

// A table of one int field, built by Add on the props builder B.
template <class B, void (B::*Add)(int32_t)>
struct OneField {
    // The int goes straight into the table without passing through the XML conversion, which makes
    // it possible to store numbers that name no enumerator.
    explicit OneField(int value)
    {
        B props(builder);
        (props.*Add)(value);
        // The inner Finish closes the table and returns its offset, and the outer one makes that
        // table the root of the buffer. GetRoot needs both to have happened.
        builder.Finish(props.Finish());
    }
    // The pointer refers to memory owned by the builder, so it is valid only as long as this
    // object lives. The rows below keep the object in a local variable until the reader has
    // returned.
    const flatbuffers::Table* table() const
    {
        return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    }
    flatbuffers::FlatBufferBuilder builder;
};

// The JSON options {"<key>": value} and their binary form (values as texts).
std::string jsonOf(const std::string& key, int value)
{
    // For "direction" and 3 this gives {"direction":3}, with the value as a number.
    return "{\"" + key + "\":" + std::to_string(value) + "}";
}
std::string textsOf(const std::string& key, int value)
{
    // For "direction" and 3 this gives {"direction":"3"}; the binary input takes its values as
    // quoted texts.
    return "{\"" + key + "\":\"" + std::to_string(value) + "\"}";
}

// Makes keep public, because the functions in kFields are not members of the fixture and reach it
// through a reference.
class EnumFields : public ReadersTest {
public:
    using ReadersTest::keep;
};

// One enumeration field of one reader in one format: the value read into a
// new widget, as an int.
struct Field {
    // Used with the key in the trace message, to tell which row failed.
    const char* form;
    const char* key; // the key the log line names
    // It differs from byDefault in each row, so a reader that ignored the field and left the
    // default would fail.
    int inRange;     // a value that reads as itself
    // The default belongs to the form as well as to the field: the scroll view direction falls
    // back to 0 in a table but to 1 in JSON and binary.
    int byDefault;   // what a value naming no enumerator reads as
    // A plain function pointer, so the lambdas in the table must not capture anything; the fixture
    // and the value come in as arguments.
    int (*read)(EnumFields& t, int value);
};

// Rows are grouped by form. A new enumeration field in a reader needs one row for each form that
// can carry it, with its own default.
const Field kFields[] = {
    // tables
    {"scroll view table", "scrollDirectionType", 3, 0,
     [](EnumFields& t, int v) {
         auto* view = t.keep(ScrollView::create());
         OneField<CsbScrollViewPropsBuilder, &CsbScrollViewPropsBuilder::add_scrollDirectionType> f(v);
         ScrollViewReader::getInstance()->setPropsFromTable(view, f.table());
         return asInt(view->getDirection());
     }},
    {"layout table", "comboBoxIndex", 2, 0,
     [](EnumFields& t, int v) {
         auto* layout = t.keep(Layout::create());
         OneField<CsbLayoutPropsBuilder, &CsbLayoutPropsBuilder::add_comboBoxIndex> f(v);
         LayoutReader::getInstance()->setPropsFromTable(layout, f.table());
         return asInt(layout->getBackGroundColorType());
     }},
    {"loading bar table", "progressType", 1, 0,
     [](EnumFields& t, int v) {
         auto* bar = t.keep(LoadingBar::create());
         OneField<CsbLoadingBarPropsBuilder, &CsbLoadingBarPropsBuilder::add_progressType> f(v);
         LoadingBarReader::getInstance()->setPropsFromTable(bar, f.table());
         return asInt(bar->getDirection());
     }},
    {"tab control table", "headerPlace", 2, 0,
     [](EnumFields& t, int v) {
         auto* tabs = t.keep(TabControl::create());
         OneField<CsbTabControlPropsBuilder, &CsbTabControlPropsBuilder::add_headerPlace> f(v);
         TabControlReader::getInstance()->setPropsFromTable(tabs, f.table());
         return asInt(tabs->getHeaderDockPlace());
     }},
    // JSON
    {"scroll view json", "direction", 3, 1,
     [](EnumFields& t, int v) {
         auto* view = t.keep(ScrollView::create());
         // The temporary Json lives until the end of this full expression, so it outlasts the call
         // that reads it.
         ScrollViewReader::getInstance()->setPropsFromJson(view, Json(jsonOf("direction", v)));
         return asInt(view->getDirection());
     }},
    {"list view json", "gravity", 5, 3,
     [](EnumFields& t, int v) {
         auto* list = t.keep(ListView::create());
         ListViewReader::getInstance()->setPropsFromJson(list, Json(jsonOf("gravity", v)));
         return asInt(list->getGravity());
     }},
    {"list view json", "direction", 1, 2,
     [](EnumFields& t, int v) {
         auto* list = t.keep(ListView::create());
         // The list view falls back to 2 here, unlike the scroll view's 1 for the same key.
         ListViewReader::getInstance()->setPropsFromJson(list, Json(jsonOf("direction", v)));
         return asInt(list->getDirection());
     }},
    {"layout json", "colorType", 2, 1,
     [](EnumFields& t, int v) {
         auto* layout = t.keep(Layout::create());
         LayoutReader::getInstance()->setPropsFromJson(layout, Json(jsonOf("colorType", v)));
         return asInt(layout->getBackGroundColorType());
     }},
    {"layout json", "layoutType", 3, 0,
     [](EnumFields& t, int v) {
         auto* layout = t.keep(Layout::create());
         LayoutReader::getInstance()->setPropsFromJson(layout, Json(jsonOf("layoutType", v)));
         return asInt(layout->getLayoutType());
     }},
    {"loading bar json", "direction", 1, 0,
     [](EnumFields& t, int v) {
         auto* bar = t.keep(LoadingBar::create());
         LoadingBarReader::getInstance()->setPropsFromJson(bar, Json(jsonOf("direction", v)));
         return asInt(bar->getDirection());
     }},
    {"widget json", "sizeType", 1, 0,
     [](EnumFields& t, int v) {
         auto* widget = t.keep(Widget::create());
         WidgetReader::getInstance()->setPropsFromJson(widget, Json(jsonOf("sizeType", v)));
         return asInt(widget->getSizeType());
     }},
    {"widget json", "positionType", 1, 0,
     [](EnumFields& t, int v) {
         auto* widget = t.keep(Widget::create());
         WidgetReader::getInstance()->setPropsFromJson(widget, Json(jsonOf("positionType", v)));
         return asInt(widget->getPositionType());
     }},
    {"widget json", "gravity", 6, 0,
     [](EnumFields& t, int v) {
         auto* widget = t.keep(Widget::create());
         // Gravity sits inside the nested layoutParameter object, and type 1 is what makes the
         // reader create a linear parameter. That is why jsonOf cannot be used for this row.
         WidgetReader::getInstance()->setPropsFromJson(
             widget, Json(R"({"layoutParameter":{"type":1,"gravity":)" + std::to_string(v) + "}}"));
         auto* linear = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
         // -100 is no expected value of the row, so a missing or different layout parameter fails
         // the comparison instead of passing as the default 0.
         return linear ? asInt(linear->getGravity()) : -100;
     }},
    // the older binary form
    {"scroll view binary", "direction", 2, 1,
     [](EnumFields& t, int v) {
         auto* view = t.keep(ScrollView::create());
         // The tree and its root are taken from this local object, so it has to stay alive during
         // the read.
         Binary b(textsOf("direction", v));
         ScrollViewReader::getInstance()->setPropsFromBinaryTree(view, &b.tree, b.root());
         return asInt(view->getDirection());
     }},
    {"list view binary", "gravity", 4, 3,
     [](EnumFields& t, int v) {
         auto* list = t.keep(ListView::create());
         Binary b(textsOf("gravity", v));
         ListViewReader::getInstance()->setPropsFromBinaryTree(list, &b.tree, b.root());
         return asInt(list->getGravity());
     }},
    {"list view binary", "direction", 1, 2,
     [](EnumFields& t, int v) {
         auto* list = t.keep(ListView::create());
         Binary b(textsOf("direction", v));
         ListViewReader::getInstance()->setPropsFromBinaryTree(list, &b.tree, b.root());
         return asInt(list->getDirection());
     }},
    {"layout binary", "colorType", 2, 1,
     [](EnumFields& t, int v) {
         auto* layout = t.keep(Layout::create());
         Binary b(textsOf("colorType", v));
         LayoutReader::getInstance()->setPropsFromBinaryTree(layout, &b.tree, b.root());
         return asInt(layout->getBackGroundColorType());
     }},
    {"layout binary", "layoutType", 2, 0,
     [](EnumFields& t, int v) {
         auto* layout = t.keep(Layout::create());
         Binary b(textsOf("layoutType", v));
         LayoutReader::getInstance()->setPropsFromBinaryTree(layout, &b.tree, b.root());
         return asInt(layout->getLayoutType());
     }},
    {"loading bar binary", "direction", 1, 0,
     [](EnumFields& t, int v) {
         auto* bar = t.keep(LoadingBar::create());
         Binary b(textsOf("direction", v));
         LoadingBarReader::getInstance()->setPropsFromBinaryTree(bar, &b.tree, b.root());
         return asInt(bar->getDirection());
     }},
    {"widget binary", "sizeType", 1, 0,
     [](EnumFields& t, int v) {
         auto* widget = t.keep(Widget::create());
         Binary b(textsOf("sizeType", v));
         WidgetReader::getInstance()->setPropsFromBinaryTree(widget, &b.tree, b.root());
         return asInt(widget->getSizeType());
     }},
    {"widget binary", "positionType", 1, 0,
     [](EnumFields& t, int v) {
         auto* widget = t.keep(Widget::create());
         Binary b(textsOf("positionType", v));
         WidgetReader::getInstance()->setPropsFromBinaryTree(widget, &b.tree, b.root());
         return asInt(widget->getPositionType());
     }},
    {"widget binary", "gravity", 5, 0,
     [](EnumFields& t, int v) {
         auto* widget = t.keep(Widget::create());
         // Same nesting as in the JSON row, but type and gravity are both quoted texts.
         Binary b(R"({"layoutParameter":{"type":"1","gravity":")" + std::to_string(v) + "\"}}");
         WidgetReader::getInstance()->setPropsFromBinaryTree(widget, &b.tree, b.root());
         auto* linear = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
         return linear ? asInt(linear->getGravity()) : -100;
     }},
};

TEST_F(EnumFields, OutsideTheirRangeReadAsTheDefault)
{
    for (const Field& f : kFields) {
        // Each field is tried with its valid value, then with one number far above the range and
        // one below zero, so both ends of the range check are covered.
        for (int value : {f.inRange, 99, -1}) {
            SCOPED_TRACE(std::string(f.form) + " " + f.key + " " + std::to_string(value));
            int read = 0;
            // The read runs inside the capture, which returns the log text it produced; the value
            // comes out through the captured reference.
            const std::string log = testsupport::logOf([&] { read = f.read(*this, value); });
            const bool outside = value != f.inRange;
            // For the scroll view JSON row, 3 must read as 3, while 99 and -1 must both read as 1.
            EXPECT_EQ(outside ? f.byDefault : value, read);
            // The log must name the key and the rejected number, such as "direction: 99", and must
            // not contain that text for a valid value. The comparison therefore catches a missing
            // message as well as a needless one.
            EXPECT_EQ(outside, log.find(std::string(f.key) + ": " + std::to_string(value)) != std::string::npos)
                << log;
        }
    }
}

} // namespace
} // namespace readerstest
