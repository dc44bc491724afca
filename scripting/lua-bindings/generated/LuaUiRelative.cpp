// ccui.RelativeBox and ccui.RelativeLayoutParameter.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/generated/LuaUiCatalogue.h"
#include "scripting/lua-bindings/generated/LuaUiClasses.h"

#include "engine/ui/layout/Boxes.h"
#include "engine/ui/layout/LayoutParameter.h"

namespace veved2d {

namespace lua_ui_relative {

using namespace binder;
using RBox = ui::RelativeBox;

// create takes a size or nothing; overload<...> tells the two C++ functions apart by signature.
// initWithSize takes the same size on an existing box.
const Row kRelativeBoxRows[] = {
    constructor<RBox, New<>>(),
    function<RBox, Static<overload<RBox*(const Size&)>(&RBox::create), SizeT>,
             Static<overload<RBox*()>(&RBox::create)>>("create"),
    method<RBox, Member<&RBox::initWithSize, SizeT>>("initWithSize"),
};

using RP = ui::RelativeLayoutParameter;

// The relative name and the name of the widget it is relative to are two separate values, each
// with its own setter and getter; setting one through these rows does not pass the other. setAlign
// converts its argument to RelativeAlign through EnumArg.
const Row kRelativeLayoutParameterRows[] = {
    constructor<RP, New<>>(),
    function<RP, Static<&RP::create>>("create"),
    method<RP, Member<&RP::setAlign, EnumArg<RP::RelativeAlign>>>("setAlign"),
    method<RP, Member<&RP::getAlign>>("getAlign"),
    method<RP, Member<&RP::setRelativeName, Str>>("setRelativeName"),
    method<RP, Member<&RP::getRelativeName>>("getRelativeName"),
    method<RP, Member<&RP::setRelativeToWidgetName, Str>>("setRelativeToWidgetName"),
    method<RP, Member<&RP::getRelativeToWidgetName>>("getRelativeToWidgetName"),
};

} // namespace lua_ui_relative

// With ccui.Layout as the base, the rows above need to add only what concerns creating and sizing
// the box.
const binder::ClassTable kUi_RelativeBox =
    binder::classTable<ui::RelativeBox>("ccui.Layout", lua_ui_relative::kRelativeBoxRows);
const binder::ClassTable kUi_RelativeLayoutParameter =
    binder::classTable<ui::RelativeLayoutParameter>("ccui.LayoutParameter", lua_ui_relative::kRelativeLayoutParameterRows);

} // namespace veved2d
