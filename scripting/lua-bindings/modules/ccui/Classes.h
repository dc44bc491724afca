/*
 * Declares the widget classes and ties each one to the Lua type name the binder knows it by. The
 * binding sources include it next to the catalogue, then describe their rows in terms of the C++
 * types. Both lists here follow the order of VEVED_UI_CLASSES, leaving out Widget, so a class
 * added to the catalogue needs an entry in each of them.
 */
#pragma once

// Lua type names of the "ccui" module's classes (registration order).
// ccui.Widget is declared with the cc names, which take widgets already.

#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {
namespace ui {
// Forward declarations are enough for attaching names and keep the engine headers out of this one.
// A source that binds members needs the complete class, so it includes that class's engine header
// itself.
class Layout;
class RelativeBox;
class AbstractCheckButton;
class CheckBox;
class TextAtlas;
class TextBMFont;
class LoadingBar;
class TextField;
class Scale9Sprite;
class Slider;
class RichElement;
class RichElementCustomNode;
class VBox;
class RadioButtonGroup;
class TabControl;
class ScrollView;
class ListView;
class TabHeader;
class RichElementNewLine;
class LayoutComponent;
class Button;
class LayoutParameter;
class LinearLayoutParameter;
class RadioButton;
class ImageView;
class HBox;
class RichElementText;
class PageView;
class Helper;
class EditBox;
class Text;
class RichText;
class RichElementImage;
class RelativeLayoutParameter;
} // namespace ui
} // namespace veved2d

// These lines stand at global scope and so spell out the full C++ name. The Lua names must match,
// letter for letter, the base strings passed to classTable elsewhere: "ccui.Layout" here is what
// the box classes name as their base.
VEVED_LUA_CLASS(veved2d::ui::Layout, "ccui.Layout")
VEVED_LUA_CLASS(veved2d::ui::RelativeBox, "ccui.RelativeBox")
VEVED_LUA_CLASS(veved2d::ui::AbstractCheckButton, "ccui.AbstractCheckButton")
VEVED_LUA_CLASS(veved2d::ui::CheckBox, "ccui.CheckBox")
VEVED_LUA_CLASS(veved2d::ui::TextAtlas, "ccui.TextAtlas")
VEVED_LUA_CLASS(veved2d::ui::TextBMFont, "ccui.TextBMFont")
VEVED_LUA_CLASS(veved2d::ui::LoadingBar, "ccui.LoadingBar")
VEVED_LUA_CLASS(veved2d::ui::TextField, "ccui.TextField")
VEVED_LUA_CLASS(veved2d::ui::Scale9Sprite, "ccui.Scale9Sprite")
VEVED_LUA_CLASS(veved2d::ui::Slider, "ccui.Slider")
VEVED_LUA_CLASS(veved2d::ui::RichElement, "ccui.RichElement")
VEVED_LUA_CLASS(veved2d::ui::RichElementCustomNode, "ccui.RichElementCustomNode")
VEVED_LUA_CLASS(veved2d::ui::VBox, "ccui.VBox")
VEVED_LUA_CLASS(veved2d::ui::RadioButtonGroup, "ccui.RadioButtonGroup")
VEVED_LUA_CLASS(veved2d::ui::TabControl, "ccui.TabControl")
VEVED_LUA_CLASS(veved2d::ui::ScrollView, "ccui.ScrollView")
VEVED_LUA_CLASS(veved2d::ui::ListView, "ccui.ListView")
VEVED_LUA_CLASS(veved2d::ui::TabHeader, "ccui.TabHeader")
VEVED_LUA_CLASS(veved2d::ui::RichElementNewLine, "ccui.RichElementNewLine")
VEVED_LUA_CLASS(veved2d::ui::LayoutComponent, "ccui.LayoutComponent")
VEVED_LUA_CLASS(veved2d::ui::Button, "ccui.Button")
VEVED_LUA_CLASS(veved2d::ui::LayoutParameter, "ccui.LayoutParameter")
VEVED_LUA_CLASS(veved2d::ui::LinearLayoutParameter, "ccui.LinearLayoutParameter")
VEVED_LUA_CLASS(veved2d::ui::RadioButton, "ccui.RadioButton")
VEVED_LUA_CLASS(veved2d::ui::ImageView, "ccui.ImageView")
VEVED_LUA_CLASS(veved2d::ui::HBox, "ccui.HBox")
VEVED_LUA_CLASS(veved2d::ui::RichElementText, "ccui.RichElementText")
VEVED_LUA_CLASS(veved2d::ui::PageView, "ccui.PageView")
VEVED_LUA_CLASS(veved2d::ui::Helper, "ccui.Helper")
VEVED_LUA_CLASS(veved2d::ui::EditBox, "ccui.EditBox")
VEVED_LUA_CLASS(veved2d::ui::Text, "ccui.Text")
VEVED_LUA_CLASS(veved2d::ui::RichText, "ccui.RichText")
VEVED_LUA_CLASS(veved2d::ui::RichElementImage, "ccui.RichElementImage")
VEVED_LUA_CLASS(veved2d::ui::RelativeLayoutParameter, "ccui.RelativeLayoutParameter")
