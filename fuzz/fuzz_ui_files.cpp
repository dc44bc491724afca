// The older interface files: after a selector byte, an even selector takes
// the input as an older binary file (loaded by the binary loader, and its
// root and the root's object children handed as options nodes to every
// widget reader's binary form), an odd one as a JSON dictionary handed to
// every widget reader's JSON form. Each reader gets a fresh widget of its
// class. A window is opened once, for the widgets' textures and fonts.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/readers/widgets/ButtonReader.h"
#include "engine/editor-support/studio/readers/widgets/CheckBoxReader.h"
#include "engine/editor-support/studio/readers/widgets/ImageViewReader.h"
#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"
#include "engine/editor-support/studio/readers/widgets/ListViewReader.h"
#include "engine/editor-support/studio/readers/widgets/LoadingBarReader.h"
#include "engine/editor-support/studio/readers/widgets/PageViewReader.h"
#include "engine/editor-support/studio/readers/widgets/ScrollViewReader.h"
#include "engine/editor-support/studio/readers/widgets/SliderReader.h"
#include "engine/editor-support/studio/readers/widgets/TextAtlasReader.h"
#include "engine/editor-support/studio/readers/widgets/TextBMFontReader.h"
#include "engine/editor-support/studio/readers/widgets/TextFieldReader.h"
#include "engine/editor-support/studio/readers/widgets/TextReader.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vevedstudio;
namespace ui = veved2d::ui;

namespace {

// Pairs each reader with a factory for the widget class it fills, so both input forms run through
// one table. The entry point prepares the window on its first run, strips the selector, then lets
// readBinary or readJson walk the whole table. The readers are shared instances that live on
// between inputs, while widgets are made anew for each use. Nothing here releases a widget by
// hand: they gather in the current autorelease pool until the entry point clears it.
struct ReaderCase {
    WidgetReader* reader;
    std::function<ui::Widget*()> make;
};

// Each factory is stored as returning ui::Widget*, so the compiler cannot tell when a reader is
// paired with the wrong class; keep the two halves of a new entry in step.
std::vector<ReaderCase> readers()
{
    return {
        {WidgetReader::getInstance(), [] { return ui::Widget::create(); }},
        {ButtonReader::getInstance(), [] { return ui::Button::create(); }},
        {CheckBoxReader::getInstance(), [] { return ui::CheckBox::create(); }},
        {SliderReader::getInstance(), [] { return ui::Slider::create(); }},
        {ImageViewReader::getInstance(), [] { return ui::ImageView::create(); }},
        {LoadingBarReader::getInstance(), [] { return ui::LoadingBar::create(); }},
        {TextAtlasReader::getInstance(), [] { return ui::TextAtlas::create(); }},
        {TextReader::getInstance(), [] { return ui::Text::create(); }},
        {TextBMFontReader::getInstance(), [] { return ui::TextBMFont::create(); }},
        {TextFieldReader::getInstance(), [] { return ui::TextField::create(); }},
        {LayoutReader::getInstance(), [] { return ui::Layout::create(); }},
        {PageViewReader::getInstance(), [] { return ui::PageView::create(); }},
        {ScrollViewReader::getInstance(), [] { return ui::ScrollView::create(); }},
        {ListViewReader::getInstance(), [] { return ui::ListView::create(); }},
    };
}

bool setUp()
{
    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect("fuzz-ui-files", veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_ui_files: no GL window (run under xvfb-run)\n");
        return false;
    }
    // The view and the file path are both set before the first widget is made, since setUp runs
    // ahead of any reader.
    veved2d::Director::getInstance()->setOpenGLView(view);
    GUIReader::getInstance()->setFilePath(fuzzsupport::scratch().path());
    return true;
}

// The work is readers times nodes: a root with three object children gives four options nodes, so
// the 14 readers make 56 widgets for one input.
void readBinary(const uint8_t* data, size_t size)
{
    // Nodes find their names, types and children through this loader, so it has to outlive every
    // pointer in options.
    BinaryFileLoader tree;
    if (!tree.loadBuffer(data, size)) {
        // A refused buffer must not leave a half-built root behind.
        FUZZ_CHECK(tree.rootNode() == nullptr);
        return;
    }
    const BinaryNode* root = tree.rootNode();
    FUZZ_CHECK(root != nullptr);
    // The root goes in whatever its type is; only its direct children are filtered, and deeper
    // levels are not visited.
    std::vector<const BinaryNode*> options{root};
    for (int i = 0; i < root->getChildCount(); ++i) {
        const BinaryNode* child = root->getChild(&tree, i);
        // A null child is accepted only when the whole child array is null, as when a node reports
        // a count but has no array to back it.
        FUZZ_CHECK(child != nullptr || root->getChildArray(&tree) == nullptr);
        if (child && child->getType(&tree) == BinaryNode::kObject)
            options.push_back(child);
    }
    unsigned sum = 0;
    for (const ReaderCase& r : readers()) {
        for (const BinaryNode* node : options) {
            // The sum only gives the touched names a use; its value is never checked.
            sum += fuzzsupport::touch(node->getName(&tree), 1);
            r.reader->setPropsFromBinaryTree(r.make(), &tree, node);
        }
    }
    (void)sum;
}

void readJson(const uint8_t* data, size_t size)
{
    rapidjson::Document doc;
    // The input has no terminating zero, so its length goes along with the pointer.
    doc.Parse(reinterpret_cast<const char*>(data), size);
    // Only a parse error stops here: a text such as [1] is valid JSON and reaches the readers
    // although it is no dictionary.
    if (doc.HasParseError())
        return;
    for (const ReaderCase& r : readers()) {
        ui::Widget* widget = r.make();
        r.reader->setPropsFromJson(widget, doc);
        r.reader->setColorPropsFromJson(widget, doc);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process; if the window fails, ready stays false and every later input returns
    // at once.
    static const bool ready = setUp();
    uint8_t selector = 0;
    if (!ready || !fuzzsupport::takeSelector(data, size, selector))
        return 0;
    if (selector % 2 == 0)
        readBinary(data, size);
    else
        readJson(data, size);
    // No main loop runs here to drain the pool, so without this the widgets of every input would
    // pile up.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
