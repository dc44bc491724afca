// Scene files whose nodes are of custom classes, each made by its own
// reader: the callback-handler stack across nested files and loads, and
// page and list views taking their children.

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/editor-support/studio/readers/nodes/SingleNodeReader.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/widget/Widget.h"

#include "support/CallbackHandlerNode.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veved2d::CSLoader;
using veved2d::Node;

// Keeps its scene files in a temporary directory and destroys the loader after each test. The
// readers of one test are therefore not counted on in the next, and both tests register them again
// before their first load.
class CustomClassesTest : public testsupport::GLTestFixture {
protected:
    void TearDown() override
    {
        // The loader goes while the GL fixture still stands; the base class tears down last.
        CSLoader::destroyInstance();
        GLTestFixture::TearDown();
    }

    // Converts the object data `content` to <name>.csb; its path.
    std::string csb(const std::string& name, const std::string& content)
    {
        // The smallest .csd around `content`, which must be one complete ObjectData element with
        // its children. The name serves for both the source and the target, so files of one test
        // need different names.
        const std::string source =
            dir.write(name + ".csd", "<GameFile><PropertyGroup Name=\"s\" Type=\"Node\" Version=\"3.10.0.0\"/>"
                                     "<Content ctype=\"GameProjectContent\"><Content>" +
                                         content + "</Content></Content></GameFile>");
        const std::string target = dir / (name + ".csb");
        // The converter answers with an error text, empty on success. This is an EXPECT because
        // ASSERT cannot be used in a function that returns a value; after a failure the path is
        // still returned, and the load that follows shows the rest.
        EXPECT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, target));
        return target;
    }

    testsupport::TempDir dir;
};

using HandlerNode = testsupport::CallbackHandlerNode;

// Custom classes, each made by its own reader over the properties of the
// editor class it stands on: a file root handing out callbacks, widgets
// asking for the click callback of their own name, page and list views.
template <class Props, Node* (*Make)()>
class CustomReader : public veved2d::Ref, public vevedstudio::NodeReaderProtocol {
public:
    // Static and without arguments, so that its address can be registered as a creator.
    static veved2d::Ref* createInstance()
    {
        // A static local of a class template exists once per instantiation, so every pair of Props
        // and Make has a reader of its own.
        static CustomReader reader;
        return &reader;
    }
    // Returns a null offset: this reader builds nodes from tables and writes none itself.
    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement*,
                                                               flatbuffers::FlatBufferBuilder*) override
    {
        return {};
    }
    // The table must have the layout that Props reads, which the ctype of the element in the scene
    // file decides.
    void setPropsFromTable(Node* node, const flatbuffers::Table* table) override
    {
        Props::getInstance()->setPropsFromTable(node, table);
    }
    Node* createNodeFromTable(const flatbuffers::Table* table) override
    {
        Node* node = Make();
        // Has to come before the callback lines: the widget's name comes from the table, and the
        // callback name is copied from it.
        setPropsFromTable(node, table);
        if (auto* widget = dynamic_cast<veved2d::ui::Widget*>(node)) {
            // A widget named "go" thus asks the handler for a callback "go", which is how the
            // tests tell from `asked` who asked whom.
            widget->setCallbackName(widget->getName());
            widget->setCallbackType("Click");
        }
        return node;
    }
};

// These return Node* rather than their own class, because a pointer to a function returning
// Widget* does not convert to the type of Make.
Node* makeHandler() { return HandlerNode::create(); }
Node* makeTap() { return veved2d::ui::Widget::create(); }
Node* makePage() { return veved2d::ui::Layout::create(); }
Node* makePages() { return veved2d::ui::PageView::create(); }
Node* makeList() { return veved2d::ui::ListView::create(); }

// The key is the CustomClassName of the scene file followed by "Reader": "Tap" in tap() is served
// by "TapReader".
void registerCustomReaders()
{
    using vevedstudio::NodeReader;
    using vevedstudio::SingleNodeReader;
    // The handler stands on NodeReader because handlerRoot() writes a GameNodeObjectData; the
    // others stand on SingleNodeReader to match the SingleNodeObjectData of custom().
    CSLoader::registerReaderCreator("HandlerReader", &CustomReader<NodeReader, makeHandler>::createInstance);
    CSLoader::registerReaderCreator("TapReader", &CustomReader<SingleNodeReader, makeTap>::createInstance);
    CSLoader::registerReaderCreator("PageReader", &CustomReader<SingleNodeReader, makePage>::createInstance);
    CSLoader::registerReaderCreator("PagesReader", &CustomReader<SingleNodeReader, makePages>::createInstance);
    CSLoader::registerReaderCreator("ListReader", &CustomReader<SingleNodeReader, makeList>::createInstance);
}

// Names and children go into the XML unescaped, so `children` must be finished elements, simply
// joined one after another.
std::string custom(const std::string& className, const std::string& name, const std::string& children = "")
{
    return "<AbstractNodeData Name=\"" + name + "\" CustomClassName=\"" + className +
           "\" ctype=\"SingleNodeObjectData\"><Children>" + children + "</Children></AbstractNodeData>";
}

std::string tap(const std::string& name)
{
    return custom("Tap", name);
}

// A file's root is an ObjectData element, not an AbstractNodeData as in custom(), so the result
// can only be given to csb() and not nested as a child.
std::string handlerRoot(const std::string& name, const std::string& children)
{
    return "<ObjectData Name=\"" + name + "\" CustomClassName=\"Handler\" ctype=\"GameNodeObjectData\"><Children>" +
           children + "</Children></ObjectData>";
}

// The outer file has a tap, a nested file with a handler root of its own, and another tap. The
// nested handler must take over for its own file and give way afterwards, so "go", which comes
// after the nested file, has to reach the outer handler again.
TEST_F(CustomClassesTest, HandlerStackFollowsNestedFilesAndEmptiesAfterTheLoad)
{
    registerCustomReaders();
    // Converted first, because the text of the outer file contains the path of this one.
    const std::string inner = csb("inner", handlerRoot("inner", tap("in-tap")));
    const std::string outer = csb(
        "outer", handlerRoot("outer", tap("before") +
                                          "<AbstractNodeData Name=\"p\" ctype=\"ProjectNodeObjectData\"><FileData "
                                          "Type=\"Normal\" Path=\"" + inner + "\"/></AbstractNodeData>" +
                                          tap("go")));
    auto* root = dynamic_cast<HandlerNode*>(CSLoader::createNode(outer));
    ASSERT_NE(root, nullptr);
    // The nested root is found as "p", the name of the project node in the outer file, and not as
    // "inner", the name in its own file.
    auto* nested = dynamic_cast<HandlerNode*>(root->getChildByName("p"));
    ASSERT_NE(nested, nullptr);
    // Without the push "in-tap" would be in this list too; without the pop "go" would be missing
    // from it.
    EXPECT_EQ(root->asked, (std::vector<std::string>{"before", "go"}));
    EXPECT_EQ(nested->asked, std::vector<std::string>{"in-tap"});
    // Its paused timeline holds it in the action manager.
    nested->stopAllActions();

    // A later file without a handler of its own binds nothing.
    Node* plain = CSLoader::createNode(
        csb("plain", "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>" + tap("go") +
                         "</Children></ObjectData>"));
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getChildByName("go"), nullptr);
    // The plain file has a tap named "go" as well, so a handler left on the stack would have been
    // asked once more and the counts would have grown.
    EXPECT_EQ(root->asked.size(), 2u);
    EXPECT_EQ(nested->asked.size(), 1u);
}

TEST_F(CustomClassesTest, PageAndListViewsTakeTheirChildrenAsPagesAndItems)
{
    registerCustomReaders();
    // Without a CustomClassName this is an ordinary node and no widget, so neither view can take
    // it.
    const std::string plain = "<AbstractNodeData Name=\"plain\" ctype=\"SingleNodeObjectData\"/>";
    std::vector<std::string> seen;
    Node* root = CSLoader::createNode(
        csb("views", "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>" +
                         custom("Pages", "pages", custom("Page", "one") + plain + custom("Page", "two")) +
                         custom("List", "list", tap("a") + plain + custom("Page", "b")) +
                         "</Children></ObjectData>"),
        [&](veved2d::Ref* r) { seen.push_back(static_cast<Node*>(r)->getName()); });
    ASSERT_NE(root, nullptr);
    auto* pages = dynamic_cast<veved2d::ui::PageView*>(root->getChildByName("pages"));
    auto* list = dynamic_cast<veved2d::ui::ListView*>(root->getChildByName("list"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(list, nullptr);
    // A page view is a list view as well, so one pointer type and one loop serve both.
    struct Case {
        veved2d::ui::ListView* view;
        std::vector<std::string> items;
    };
    for (const Case& c : {Case{pages, {"one", "two"}}, Case{list, {"a", "b"}}}) {
        std::vector<std::string> names;
        for (veved2d::ui::Widget* item : c.view->getItems())
            names.push_back(item->getName());
        // The items keep the order of the file, and the refused node between them leaves no gap.
        EXPECT_EQ(names, c.items) << c.view->getName();
        // A refused child is dropped altogether, not attached as an ordinary child beside the
        // items.
        EXPECT_EQ(c.view->getChildByName("plain"), nullptr) << c.view->getName();
    }
    // Children that are not taken are still reported.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "plain", "two", "pages", "a", "plain", "b", "list"}));
}

} // namespace
