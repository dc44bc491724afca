// ccui.Helper.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/widget/Helper.h"

namespace veved2d {

namespace lua_ui_helper {

using namespace binder;

using H = ui::Helper;

// The engine reads the node unchecked: nil gives a zero rectangle.
Rect helperScreenBox(Node* node)
{
    // The test comes before the engine call, so a null node never gets there and the script
    // receives a default-built Rect.
    return node ? H::convertBoundingBoxToScreen(node) : Rect();
}

// Each row is a function, with no constructor or method, so scripts call these on the class and
// need no helper object. The searches and doLayout ask for their object with NeedObj; only
// convertBoundingBoxToScreen uses Obj, because its wrapper handles null itself.
const Row kHelperRows[] = {
    function<H, Static<&H::seekWidgetByTag, NeedObj<ui::Widget>, Int>>("seekWidgetByTag"),
    function<H, Static<&H::seekWidgetByName, NeedObj<ui::Widget>, Str>>("seekWidgetByName"),
    function<H, Static<&H::seekActionWidgetByActionTag, NeedObj<ui::Widget>, Int>>("seekActionWidgetByActionTag"),
    function<H, Static<&H::getSubStringOfUTF8String, Str, UInt, UInt>>("getSubStringOfUTF8String"),
    function<H, Static<&H::changeLayoutSystemActiveState, Bool>>("changeLayoutSystemActiveState"),
    function<H, Static<&H::doLayout, NeedObj<Node>>>("doLayout"),
    function<H, Static<&H::restrictCapInsetRect, RectT, SizeT>>("restrictCapInsetRect"),
    function<H, Func<&helperScreenBox, Obj<Node>>>("convertBoundingBoxToScreen"),
};

} // namespace lua_ui_helper

const binder::ClassTable kUi_Helper = binder::classTable<ui::Helper>("", lua_ui_helper::kHelperRows);

} // namespace veved2d
