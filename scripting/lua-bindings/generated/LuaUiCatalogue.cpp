/*
 * Defines the class tables of ten ui classes without rows, so a table carries only its C++ type
 * and the Lua name of its base. A base is given as text and not as a pointer to another table,
 * which lets a table here name a class defined in another file. A class that gets its rows in a
 * file of its own must have its definition here removed, because each table may be defined only
 * once.
 */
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
#include "engine/ui/RichText.h"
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
// The root of the rich text elements sits directly under cc.Ref and is no widget; the custom node,
// new line, text and image elements name it as their base.
const binder::ClassTable kUi_RichElement = binder::classTable<ui::RichElement>("cc.Ref");
const binder::ClassTable kUi_RichElementCustomNode =
    binder::classTable<ui::RichElementCustomNode>("ccui.RichElement");
const binder::ClassTable kUi_RichElementNewLine = binder::classTable<ui::RichElementNewLine>("ccui.RichElement");
// A component and not a widget, hence cc.Component as its base.
const binder::ClassTable kUi_LayoutComponent = binder::classTable<ui::LayoutComponent>("cc.Component");
const binder::ClassTable kUi_RichElementText = binder::classTable<ui::RichElementText>("ccui.RichElement");
const binder::ClassTable kUi_EditBox = binder::classTable<ui::EditBox>("ccui.Widget");
const binder::ClassTable kUi_RichText = binder::classTable<ui::RichText>("ccui.Widget");
const binder::ClassTable kUi_RichElementImage = binder::classTable<ui::RichElementImage>("ccui.RichElement");

} // namespace veved2d
