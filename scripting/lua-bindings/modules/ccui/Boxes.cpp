// ccui.RelativeBox, ccui.HBox and ccui.VBox.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/layout/Boxes.h"

namespace veved2d {

namespace lua_ui_boxes {

using namespace binder;
using RBox = ui::RelativeBox;

// create has one candidate with a size and one with no arguments, so the argument count alone
// tells them apart. The casts are needed because both share one C++ name.
const Row kRelativeBoxRows[] = {
    constructor<RBox, New<>>(),
    function<RBox, Static<overload<RBox*(const Size&)>(&RBox::create), SizeT>,
             Static<overload<RBox*()>(&RBox::create)>>("create"),
    method<RBox, Member<&RBox::initWithSize, SizeT>>("initWithSize"),
};

using HB = ui::HBox;

// The casts name HB* as the result, so create has to be bound again for each box class and cannot
// share the relative box's rows.
const Row kHBoxRows[] = {
    constructor<HB, New<>>(),
    function<HB, Static<overload<HB*(const Size&)>(&HB::create), SizeT>, Static<overload<HB*()>(&HB::create)>>(
        "create"),
    method<HB, Member<&HB::initWithSize, SizeT>>("initWithSize"),
};

using VB = ui::VBox;

const Row kVBoxRows[] = {
    constructor<VB, New<>>(),
    function<VB, Static<overload<VB*(const Size&)>(&VB::create), SizeT>, Static<overload<VB*()>(&VB::create)>>(
        "create"),
    method<VB, Member<&VB::initWithSize, SizeT>>("initWithSize"),
};

} // namespace lua_ui_boxes

// All three boxes derive from ccui.Layout in Lua; neither HBox nor VBox goes through RelativeBox.
const binder::ClassTable kUi_RelativeBox =
    binder::classTable<ui::RelativeBox>("ccui.Layout", lua_ui_boxes::kRelativeBoxRows);
const binder::ClassTable kUi_HBox = binder::classTable<ui::HBox>("ccui.Layout", lua_ui_boxes::kHBoxRows);
const binder::ClassTable kUi_VBox = binder::classTable<ui::VBox>("ccui.Layout", lua_ui_boxes::kVBoxRows);

} // namespace veved2d
