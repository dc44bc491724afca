/*
 * Exposes the menu container to Lua by pairing each Lua name with a Menu member and its argument
 * types, then joining those rows to the class under cc.Layer.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

namespace veved2d {

namespace lua_cc_menu {

using namespace binder;
// The item initialisers' callback: counted, never read.
using MenuCallback = Callback<ccMenuCallback>;

using MN = Menu;
// The padded alignments have names of their own and are not overloads, so leaving out the number
// does not fall back to the plain form.
const Row kMenuRows[] = {
    constructor<MN, New<>>(),
    method<MN, Member<&MN::initWithArray, Objs<MenuItem>>>("initWithArray"),
    method<MN, Member<&MN::setEnabled, Bool>>("setEnabled"),
    method<MN, Member<&MN::alignItemsVertically>>("alignItemsVertically"),
    method<MN, Member<&MN::isEnabled>>("isEnabled"),
    method<MN, Member<&MN::alignItemsHorizontally>>("alignItemsHorizontally"),
    method<MN, Member<&MN::alignItemsHorizontallyWithPadding, Float>>("alignItemsHorizontallyWithPadding"),
    method<MN, Member<&MN::alignItemsVerticallyWithPadding, Float>>("alignItemsVerticallyWithPadding"),
};

} // namespace lua_cc_menu

const binder::ClassTable kCc_Menu = binder::classTable<Menu>("cc.Layer", lua_cc_menu::kMenuRows);

} // namespace veved2d
