#pragma once

// The classes of the "ccui" module in registration order (each after its
// Lua base). Each class has a class table kUi_<Class>, defined with its
// rows in its class group's own file.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

// X(Class) for every registered class, in order.
#define VEVED_UI_CLASSES(X) \
    X(Widget) \
    X(Layout) \
    X(RelativeBox) \
    X(AbstractCheckButton) \
    X(CheckBox) \
    X(TextAtlas) \
    X(TextBMFont) \
    X(LoadingBar) \
    X(TextField) \
    X(Scale9Sprite) \
    X(Slider) \
    X(RichElement) \
    X(RichElementCustomNode) \
    X(VBox) \
    X(RadioButtonGroup) \
    X(TabControl) \
    X(ScrollView) \
    X(ListView) \
    X(TabHeader) \
    X(RichElementNewLine) \
    X(LayoutComponent) \
    X(Button) \
    X(LayoutParameter) \
    X(LinearLayoutParameter) \
    X(RadioButton) \
    X(ImageView) \
    X(HBox) \
    X(RichElementText) \
    X(PageView) \
    X(Helper) \
    X(EditBox) \
    X(Text) \
    X(RichText) \
    X(RichElementImage) \
    X(RelativeLayoutParameter)

namespace veved2d {

#define VEVED_UI_DECLARE(Class) \
    extern const binder::ClassTable kUi_##Class; \
    int lua_register_ccui_##Class(lua_State* L);
VEVED_UI_CLASSES(VEVED_UI_DECLARE)
#undef VEVED_UI_DECLARE

} // namespace veved2d
