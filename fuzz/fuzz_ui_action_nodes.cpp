// Older UI animation tracks: after a selector byte, JSON text (selector bit 0
// clear) or an older binary tree (set) holding one action-node entry, or an
// array of them, is read into action nodes over a small widget tree. Each
// node's action is rebuilt with a unit time from the selector, seeked across
// its frames, then played through the director's action manager for a few
// hundred steps and stopped.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/editor-support/studio/actions/ActionNode.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/widget/Widget.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace vevedstudio;

namespace {

// A layout root; widgets of action tags 1 and 2 in it, 3 inside 2.
veved2d::ui::Layout* widgetTree()
{
    auto* root = veved2d::ui::Layout::create();
    auto* a = veved2d::ui::Widget::create();
    a->setActionTag(1);
    auto* b = veved2d::ui::Layout::create();
    b->setActionTag(2);
    b->setContentSize(veved2d::Size(10, 10));
    auto* c = veved2d::ui::Widget::create();
    c->setActionTag(3);
    b->addChild(c);
    root->addChild(a);
    root->addChild(b);
    return root;
}

void exercise(ActionNode* node, float unitTime)
{
    node->setUnitTime(unitTime);
    node->rebuildAction();
    const float last = static_cast<float>(node->getLastFrameIndex()) * unitTime;
    for (int i = -2; i < 40; ++i)
        node->updateToTime(last * static_cast<float>(i) / 32.0f);
    node->play();
    veved2d::ActionManager* actions = veved2d::Director::getInstance()->getActionManager();
    for (int i = 0; i < 300 && !node->isDone(); ++i)
        actions->update(1.0f / 60);
    node->stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const float unitTime = static_cast<float>(selector >> 1) / 64.0f;
    veved2d::ui::Layout* root = widgetTree();
    root->retain();
    std::vector<ActionNode*> nodes;

    rapidjson::Document doc;
    BinaryFileLoader tree;
    if (selector & 1) {
        if (tree.loadBuffer(data, size)) {
            BinaryNode* top = tree.rootNode();
            // An array of entries, or one entry.
            const BinaryNode* first = top->getChild(&tree, 0);
            const bool list = first && first->getChildCount() > 0 && *top->getName(&tree) == '\0';
            const int count = list ? top->getChildCount() : 1;
            for (int i = 0; i < count && i < 8; ++i) {
                auto* node = new ActionNode();
                BinaryNode* entry = list ? top->getChild(&tree, i) : top;
                if (entry)
                    node->initFromBinaryTree(&tree, entry, root);
                nodes.push_back(node);
            }
        }
    } else {
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(
            reinterpret_cast<const char*>(data), size);
        if (!doc.HasParseError()) {
            const bool list = doc.IsArray();
            const rapidjson::SizeType count = list ? doc.Size() : 1;
            for (rapidjson::SizeType i = 0; i < count && i < 8; ++i) {
                auto* node = new ActionNode();
                node->initFromJson(list ? doc[i] : doc, root);
                nodes.push_back(node);
            }
        }
    }
    for (ActionNode* node : nodes) {
        exercise(node, unitTime);
        node->release();
    }
    root->release();
    veved2d::Director::getInstance()->getActionManager()->removeAllActions();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
