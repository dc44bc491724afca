/*
 * Links Lua scripts to node graphs read from builder files. A proxy is created first, makes a
 * reader, and reads the graph through it, by default passing itself as the owner. Scripts then ask
 * for the Lua class name of a node, found by trying a fixed list of dynamic casts in order, and
 * hand over callback ids. The ids go to the shared ScriptHandlerMgr; the proxy keeps no table of
 * its own.
 */
#include "scripting/lua-engine/CCBProxy.h"

#include "engine/base/deprecated/__String.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <new>

using veved2d::Node;
using veved2d::ScriptHandlerMgr;

namespace {

// Bits 0 to 8 count as control events: (1 << 9) - 1 is 511, so a mask of 512 selects none.
constexpr int kControlEventBits = 9;

template <class T>
bool is(const veved2d::Ref* object)
{
    // A null object casts to null, so the test answers false for it.
    return dynamic_cast<const T*>(object) != nullptr;
}

// Most derived first: each class comes before its bases.
struct NodeTypeName {
    bool (*test)(const veved2d::Ref*);
    const char* luaName;
};
// The first match wins, so a new class must go above any of its bases in the list.
const NodeTypeName kNodeTypeNames[] = {
    {is<veved2d::Label>, "cc.Label"},
    {is<veved2d::ui::Scale9Sprite>, "ccui.Scale9Sprite"},
    {is<veved2d::Sprite>, "cc.Sprite"},
    {is<veved2d::extension::ControlButton>, "cc.ControlButton"},
    {is<veved2d::LayerGradient>, "cc.LayerGradient"},
    {is<veved2d::LayerColor>, "cc.LayerColor"},
    {is<veved2d::Menu>, "cc.Menu"},
    {is<veved2d::MenuItemAtlasFont>, "cc.MenuItemAtlasFont"},
    {is<veved2d::MenuItemFont>, "cc.MenuItemFont"},
    {is<veved2d::MenuItemLabel>, "cc.MenuItemLabel"},
    {is<veved2d::MenuItemImage>, "cc.MenuItemImage"},
    {is<veved2d::MenuItemToggle>, "cc.MenuItemToggle"},
    {is<veved2d::MenuItemSprite>, "cc.MenuItemSprite"},
    {is<veved2d::MenuItem>, "cc.MenuItem"},
    {is<veved2d::Layer>, "cc.Layer"},
    {is<veved2d::__String>, "cc.String"},
    {is<veved2d::ParticleSystemQuad>, "cc.ParticleSystemQuad"},
};

} // namespace

CCBProxy* CCBProxy::create()
{
    auto* proxy = new (std::nothrow) CCBProxy();
    if (proxy && proxy->init()) {
        proxy->autorelease();
        return proxy;
    }
    // Reached with null or with a proxy whose init failed; the latter is not in the autorelease
    // pool yet, so it is deleted directly.
    delete proxy;
    return nullptr;
}

vevedbuilder::CCBReader* CCBProxy::createCCBReader()
{
    auto* reader = new vevedbuilder::CCBReader(vevedbuilder::NodeLoaderLibrary::getInstance());
    reader->autorelease();
    return reader;
}

Node* CCBProxy::readCCBFromFile(const char* fileName, vevedbuilder::CCBReader* reader, bool setOwner)
{
    if (!reader || !fileName || !*fileName)
        return nullptr;
    return setOwner ? reader->readNodeGraphFromFile(fileName, this) : reader->readNodeGraphFromFile(fileName);
}

const char* CCBProxy::getNodeTypeName(Node* node)
{
    if (!node)
        return nullptr;
    for (const NodeTypeName& entry : kNodeTypeNames)
        if (entry.test(node))
            return entry.luaName;
    // A text, not null: callers tell an unlisted node by comparing it.
    return "No Support";
}

bool CCBProxy::takesCallback(Node* node, int controlEvents)
{
    if (is<veved2d::MenuItem>(node))
        return true;
    return is<veved2d::extension::Control>(node) && (controlEvents & ((1 << kControlEventBits) - 1)) != 0;
}

void CCBProxy::setCallback(Node* node, int handler, int controlEvents)
{
    if (!node)
        return;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    // For a menu item controlEvents plays no part.
    if (is<veved2d::MenuItem>(node)) {
        handlers->registerScriptHandler(node, handler, ScriptHandlerMgr::HandlerType::MENU_ITEM_TAP);
        return;
    }
    if (!is<veved2d::extension::Control>(node))
        return;
    handlers->registerControlEventHandlers(node, handler, controlEvents);
}
