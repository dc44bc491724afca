// ccui.RadioButton and ccui.RadioButtonGroup.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/controls/RadioButton.h"

namespace veved2d {

namespace lua_ui_radio {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;
using RB = ui::RadioButton;

// Binds the radio button and the group that manages the selection among buttons, each with its own
// row table and parent. The button adds little beyond creation, while the group holds the
// selection calls, taking buttons or indexes. The forms of create cannot be confused by count:
// none, five or six arguments, or two or three, the last of each being an optional texture type.
// So ("a", "b", 1) is two names and type 1.
const Row kRadioButtonRows[] = {
    constructor<RB, New<>>(),
    function<RB, Static<overload<RB*()>(&RB::create)>,
             Static<overload<RB*(S, S, S, S, S, TRT)>(&RB::create), Str, Str, Str, Str, Str, OptTextureType>,
             Static<overload<RB*(S, S, TRT)>(&RB::create), Str, Str, OptTextureType>>("create"),
    function<RB, Static<&RB::createInstance>>("createInstance"),
    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

using G = ui::RadioButtonGroup;

// Both selection calls try a button first: nil passes as a null button, and a number such as 2 is
// no button, so it falls to the index form. Adding and removing also use Obj, so nil reaches the
// engine there.
const Row kRadioButtonGroupRows[] = {
    constructor<G, New<>>(),
    function<G, Static<&G::create>>("create"),
    method<G, Member<&G::addRadioButton, Obj<RB>>>("addRadioButton"),
    method<G, Member<&G::removeRadioButton, Obj<RB>>>("removeRadioButton"),
    method<G, Member<&G::removeAllRadioButtons>>("removeAllRadioButtons"),
    method<G, Member<&G::getNumberOfRadioButtons>>("getNumberOfRadioButtons"),
    method<G, Member<&G::getRadioButtonByIndex, Int>>("getRadioButtonByIndex"),
    method<G, Member<&G::getSelectedButtonIndex>>("getSelectedButtonIndex"),
    // a button (or nil) before an index
    method<G, Member<overload<void(RB*)>(&G::setSelectedButton), Obj<RB>>,
           Member<overload<void(int)>(&G::setSelectedButton), Int>>("setSelectedButton"),
    method<G, Member<overload<void(RB*)>(&G::setSelectedButtonWithoutEvent), Obj<RB>>,
           Member<overload<void(int)>(&G::setSelectedButtonWithoutEvent), Int>>("setSelectedButtonWithoutEvent"),
    method<G, Member<&G::setAllowedNoSelection, Bool>>("setAllowedNoSelection"),
    method<G, Member<&G::isAllowedNoSelection>>("isAllowedNoSelection"),
    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

} // namespace lua_ui_radio

// Texture and selected state calls are not in the rows above, so they have to come from the parent
// ccui.AbstractCheckButton.
const binder::ClassTable kUi_RadioButton =
    binder::classTable<ui::RadioButton>("ccui.AbstractCheckButton", lua_ui_radio::kRadioButtonRows);
// The group is itself a widget, not a plain list of buttons.
const binder::ClassTable kUi_RadioButtonGroup =
    binder::classTable<ui::RadioButtonGroup>("ccui.Widget", lua_ui_radio::kRadioButtonGroupRows);

} // namespace veved2d
