// ccui.TabControl and ccui.TabHeader (created only through create).

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/text/Label.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/controls/TabControl.h"

// Binds a tab control and its headers to Lua as two classes, each with its own row table. A script
// creates headers and a control separately and joins them with insertTab, which takes a position,
// a header and a layout; afterwards tabs are reached by index or by header. The Dock values come
// first, by full name outside the namespace, for the setHeaderDockPlace row.
VEVED_ENUM_VALUES(veved2d::ui::TabControl::Dock, TOP, RIGHT)

namespace veved2d {

namespace lua_ui_tab {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;
using TC = ui::TabControl;
using TH = ui::TabHeader;

// Indexes go to the engine as the script gives them: no row shifts them from Lua's habit of
// counting from 1. insertTab demands both objects, whereas indexOfTabHeader and the header form of
// setSelectTab read theirs with Obj, so nil gets through to the engine.
const Row kTabControlRows[] = {
    function<TC, Static<&TC::create>>("create"),
    // a nil header or container reaches no engine code
    method<TC, Member<&TC::insertTab, Int, NeedObj<TH>, NeedObj<ui::Layout>>>("insertTab"),
    method<TC, Member<&TC::removeTab, Int>>("removeTab"),
    method<TC, Member<&TC::getTabCount>>("getTabCount"),
    method<TC, Member<&TC::getSelectedTabIndex>>("getSelectedTabIndex"),
    method<TC, Member<&TC::getTabHeader, Int>>("getTabHeader"),
    method<TC, Member<&TC::getTabContainer, Int>>("getTabContainer"),
    method<TC, Member<&TC::indexOfTabHeader, Obj<TH>>>("indexOfTabHeader"),
    // a header (or nil) before an index
    method<TC, Member<overload<void(TH*)>(&TC::setSelectTab), Obj<TH>>,
           Member<overload<void(int)>(&TC::setSelectTab), Int>>("setSelectTab"),
    method<TC, Member<&TC::setHeaderDockPlace, EnumArg<TC::Dock>>>("setHeaderDockPlace"),
    method<TC, Member<&TC::getHeaderDockPlace>>("getHeaderDockPlace"),
    method<TC, Member<&TC::setHeaderWidth, Float>>("setHeaderWidth"),
    method<TC, Member<&TC::setHeaderHeight, Float>>("setHeaderHeight"),
    method<TC, Member<&TC::getHeaderWidth>>("getHeaderWidth"),
    method<TC, Member<&TC::getHeaderHeight>>("getHeaderHeight"),
    method<TC, Member<&TC::setHeaderSelectedZoom, Float>>("setHeaderSelectedZoom"),
    method<TC, Member<&TC::getHeaderSelectedZoom>>("getHeaderSelectedZoom"),
    method<TC, Member<&TC::ignoreHeadersTextureSize, Bool>>("ignoreHeadersTextureSize"),
    method<TC, Member<&TC::isIgnoreHeadersTextureSize>>("isIgnoreHeadersTextureSize"),
    // setTabChangedEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

// The argument count separates the three create forms: none, three names with an optional type (3
// or 4), or six names with an optional type (6 or 7). A fourth argument is thus read as the
// texture type, and a call with five fits no form.
const Row kTabHeaderRows[] = {
    function<TH, Static<overload<TH*()>(&TH::create)>,
             Static<overload<TH*(S, S, S, TRT)>(&TH::create), Str, Str, Str, OptTextureType>,
             Static<overload<TH*(S, S, S, S, S, S, TRT)>(&TH::create), Str, Str, Str, Str, Str, Str,
                    OptTextureType>>("create"),
    method<TH, Member<&TH::setTitleText, Str>>("setTitleText"),
    method<TH, Member<&TH::setTitleFontName, Str>>("setTitleFontName"),
    method<TH, Member<&TH::getTitleText>>("getTitleText"),
    method<TH, Member<&TH::getTitleFontName>>("getTitleFontName"),
    method<TH, Member<&TH::setTitleFontSize, Float>>("setTitleFontSize"),
    method<TH, Member<&TH::getTitleFontSize>>("getTitleFontSize"),
    method<TH, Member<&TH::setTitleColor, Color4BT>>("setTitleColor"),
    method<TH, Member<&TH::getTitleColor>>("getTitleColor"),
    method<TH, Member<&TH::getTitleRenderer>>("getTitleRenderer"),
    method<TH, Member<&TH::getIndexInTabControl>>("getIndexInTabControl"),
};

} // namespace lua_ui_tab

// The control itself is a plain widget to scripts; check-button behaviour belongs to its headers
// alone.
const binder::ClassTable kUi_TabControl = binder::classTable<ui::TabControl>("ccui.Widget", lua_ui_tab::kTabControlRows);
// A header's parent is ccui.AbstractCheckButton, so its rows add just the title methods, create
// and the index lookup.
const binder::ClassTable kUi_TabHeader =
    binder::classTable<ui::TabHeader>("ccui.AbstractCheckButton", lua_ui_tab::kTabHeaderRows);

} // namespace veved2d
