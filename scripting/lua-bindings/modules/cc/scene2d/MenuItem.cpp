// cc.MenuItem and its kinds.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

namespace veved2d {

namespace lua_cc_menu_item {

using namespace binder;
using MenuCallback = Callback<ccMenuCallback>;

using MI = MenuItem;
const Row kMenuItemRows[] = {
    constructor<MI, New<>>(),
    method<MI, Member<&MI::setEnabled, Bool>>("setEnabled"),
    method<MI, Member<&MI::activate>>("activate"),
    method<MI, Member<&MI::isEnabled>>("isEnabled"),
    method<MI, Member<&MI::selected>>("selected"),
    method<MI, Member<&MI::isSelected>>("isSelected"),
    method<MI, Member<&MI::unselected>>("unselected"),
    method<MI, Member<&MI::rect>>("rect"),
};

using ML = MenuItemLabel;
// The label is passed as a plain Node, so the binding does not limit which node class a script may
// give. The callback of initWithLabel still takes an argument place: a call has two arguments, the
// label and the callback.
const Row kMenuItemLabelRows[] = {
    constructor<ML, New<>>(),
    method<ML, Member<&ML::setLabel, Obj<Node>>>("setLabel"),
    method<ML, Member<&ML::getString>>("getString"),
    method<ML, Member<&ML::getDisabledColor>>("getDisabledColor"),
    method<ML, Member<&ML::setString, Str>>("setString"),
    method<ML, Member<&ML::initWithLabel, Obj<Node>, MenuCallback>>("initWithLabel"),
    method<ML, Member<&ML::setDisabledColor, Color3BT>>("setDisabledColor"),
    method<ML, Member<&ML::getLabel>>("getLabel"),
};

using MA = MenuItemAtlasFont;
// The call takes six arguments: two strings, three integers and the callback. Values of the same
// type can be swapped without a conversion error, so their order matters.
const Row kMenuItemAtlasFontRows[] = {
    constructor<MA, New<>>(),
    method<MA, Member<&MA::initWithString, Str, Str, Int, Int, Int, MenuCallback>>("initWithString"),
};

using MF = MenuItemFont;
// The names ending in Obj act on one item, while the four Static rows are called on the class and
// take no item. This initWithString takes a string and the callback, unlike the six-argument form
// of the atlas item, though both classes share a parent.
const Row kMenuItemFontRows[] = {
    constructor<MF, New<>>(),
    method<MF, Member<&MF::getFontNameObj>>("getFontNameObj"),
    method<MF, Member<&MF::setFontNameObj, Str>>("setFontNameObj"),
    method<MF, Member<&MF::initWithString, Str, MenuCallback>>("initWithString"),
    method<MF, Member<&MF::getFontSizeObj>>("getFontSizeObj"),
    method<MF, Member<&MF::setFontSizeObj, UInt>>("setFontSizeObj"),
    function<MF, Static<&MF::setFontName, Str>>("setFontName"),
    function<MF, Static<&MF::getFontSize>>("getFontSize"),
    function<MF, Static<&MF::getFontName>>("getFontName"),
    function<MF, Static<&MF::setFontSize, UInt>>("setFontSize"),
};

using MS = MenuItemSprite;
// setEnabled, selected and unselected are listed here as well as for cc.MenuItem, so a changed
// signature must be followed in both tables. initWithNormalSprite reads three nodes and then the
// callback, four arguments in all.
const Row kMenuItemSpriteRows[] = {
    constructor<MS, New<>>(),
    method<MS, Member<&MS::setEnabled, Bool>>("setEnabled"),
    method<MS, Member<&MS::selected>>("selected"),
    method<MS, Member<&MS::setNormalImage, Obj<Node>>>("setNormalImage"),
    method<MS, Member<&MS::setDisabledImage, Obj<Node>>>("setDisabledImage"),
    method<MS, Member<&MS::initWithNormalSprite, Obj<Node>, Obj<Node>, Obj<Node>, MenuCallback>>(
        "initWithNormalSprite"),
    method<MS, Member<&MS::setSelectedImage, Obj<Node>>>("setSelectedImage"),
    method<MS, Member<&MS::getDisabledImage>>("getDisabledImage"),
    method<MS, Member<&MS::getSelectedImage>>("getSelectedImage"),
    method<MS, Member<&MS::getNormalImage>>("getNormalImage"),
    method<MS, Member<&MS::unselected>>("unselected"),
};

using MM = MenuItemImage;
// initWithNormalImage takes three strings where the sprite item takes three nodes. The sprite
// frame setters take SpriteFrame objects, not names, so a script must get hold of the frame first.
const Row kMenuItemImageRows[] = {
    constructor<MM, New<>>(),
    method<MM, Member<&MM::setDisabledSpriteFrame, Obj<SpriteFrame>>>("setDisabledSpriteFrame"),
    method<MM, Member<&MM::setSelectedSpriteFrame, Obj<SpriteFrame>>>("setSelectedSpriteFrame"),
    method<MM, Member<&MM::setNormalSpriteFrame, Obj<SpriteFrame>>>("setNormalSpriteFrame"),
    method<MM, Member<&MM::init>>("init"),
    method<MM, Member<&MM::initWithNormalImage, Str, Str, Str, MenuCallback>>("initWithNormalImage"),
};

using MT = MenuItemToggle;
// initWithItem takes the first item alone, with no callback place, unlike the other initialisers
// that take arguments. These rows do not shift the index to Lua's counting from 1.
const Row kMenuItemToggleRows[] = {
    constructor<MT, New<>>(),
    method<MT, Member<&MT::setSubItems, Objs<MenuItem>>>("setSubItems"),
    method<MT, Member<&MT::initWithItem, Obj<MenuItem>>>("initWithItem"),
    method<MT, Member<&MT::getSelectedIndex>>("getSelectedIndex"),
    method<MT, Member<&MT::addSubItem, Obj<MenuItem>>>("addSubItem"),
    method<MT, Member<&MT::getSelectedItem>>("getSelectedItem"),
    method<MT, Member<&MT::setSelectedIndex, UInt>>("setSelectedIndex"),
};

} // namespace lua_cc_menu_item

// This name is also the class that the tap handler functions check their receiver against, so the
// two spellings must stay the same.
const binder::ClassTable kCc_MenuItem = binder::classTable<MenuItem>("cc.Node", lua_cc_menu_item::kMenuItemRows);
const binder::ClassTable kCc_MenuItemLabel =
    binder::classTable<MenuItemLabel>("cc.MenuItem", lua_cc_menu_item::kMenuItemLabelRows);
// The parent is the label item, which gives the chain cc.MenuItemAtlasFont, cc.MenuItemLabel,
// cc.MenuItem, cc.Node. The label and string functions are therefore not repeated in its rows.
const binder::ClassTable kCc_MenuItemAtlasFont =
    binder::classTable<MenuItemAtlasFont>("cc.MenuItemLabel", lua_cc_menu_item::kMenuItemAtlasFontRows);
const binder::ClassTable kCc_MenuItemFont =
    binder::classTable<MenuItemFont>("cc.MenuItemLabel", lua_cc_menu_item::kMenuItemFontRows);
const binder::ClassTable kCc_MenuItemSprite =
    binder::classTable<MenuItemSprite>("cc.MenuItem", lua_cc_menu_item::kMenuItemSpriteRows);
// The parent is the sprite item and not cc.MenuItem, so the node-based image setters belong to an
// image item too.
const binder::ClassTable kCc_MenuItemImage =
    binder::classTable<MenuItemImage>("cc.MenuItemSprite", lua_cc_menu_item::kMenuItemImageRows);
const binder::ClassTable kCc_MenuItemToggle =
    binder::classTable<MenuItemToggle>("cc.MenuItem", lua_cc_menu_item::kMenuItemToggleRows);

} // namespace veved2d
