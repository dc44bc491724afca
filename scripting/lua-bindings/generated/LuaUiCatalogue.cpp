#include "scripting/lua-bindings/generated/LuaUiCatalogue.h"
#include "scripting/lua-bindings/generated/LuaUiClasses.h"

#include "engine/ui/AbstractCheckButton.h"
#include "engine/ui/Boxes.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RadioButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TabControl.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/TextField.h"

namespace veved2d {

// Classes whose rows are still to come: class tables with their base only.
const binder::ClassTable kUi_TextField = binder::classTable<ui::TextField>("ccui.Widget");
const binder::ClassTable kUi_Slider = binder::classTable<ui::Slider>("ccui.Widget");
const binder::ClassTable kUi_LayoutComponent = binder::classTable<ui::LayoutComponent>("cc.Component");
const binder::ClassTable kUi_EditBox = binder::classTable<ui::EditBox>("ccui.Widget");

} // namespace veved2d
