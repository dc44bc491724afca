// ccui.CheckBox.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/controls/AbstractCheckButton.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_check_box {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;

using CB = ui::CheckBox;

// The three create forms differ by argument count: none, two names with an optional texture type
// (2 or 3), and five names with an optional texture type (5 or 6). One or four arguments fit no
// form.
const Row kCheckBoxRows[] = {
    constructor<CB, New<>>(),
    function<CB, Static<overload<CB*()>(&CB::create)>,
             Static<overload<CB*(S, S, TRT)>(&CB::create), Str, Str, OptTextureType>,
             Static<overload<CB*(S, S, S, S, S, TRT)>(&CB::create), Str, Str, Str, Str, Str, OptTextureType>>("create")
        .expecting(2),
    function<CB, Static<&CB::createInstance>>("createInstance"),
    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

} // namespace lua_ui_check_box

// Selection, zoom and texture loading come from the AbstractCheckButton rows through this base,
// which the catalogue registers just before this class.
const binder::ClassTable kUi_CheckBox =
    binder::classTable<ui::CheckBox>("ccui.AbstractCheckButton", lua_ui_check_box::kCheckBoxRows);

} // namespace veved2d
