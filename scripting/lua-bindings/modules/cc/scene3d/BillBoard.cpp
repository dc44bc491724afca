/*
 * Lets Lua scripts create a BillBoard from a file, a texture, a mode or nothing, and change its
 * mode.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- BillBoard ----

using BB = BillBoard;
// A function pointer carries no default arguments, so the call without any goes through this
// function, where C++ itself resolves the overload.
BB* emptyBillBoard()
{
    return BB::create();
}
// An omitted mode counts as 0: (file) arrives as (file, 0).
const Row kBillBoardRows[] = {
    constructor<BB, New<>>(),
    method<BB, Member<&BB::getMode>>("getMode"),
    method<BB, Member<&BB::setMode, BMode>>("setMode"),
    function<BB, Static<&emptyBillBoard>,
                 Static<overload<BB*(const std::string&, BB::Mode)>(&BB::create), Str, Opt<BMode, 0>>,
                 Static<overload<BB*(BB::Mode)>(&BB::create), BMode>,
                 Static<overload<BB*(const std::string&, const Rect&, BB::Mode)>(&BB::create), Str, RectT,
                        Opt<BMode, 0>>>("create")
            .expecting(2),
    function<BB, Static<&BB::createWithTexture, NeedObj<Texture2D>, Opt<BMode, 0>>>("createWithTexture"),
};

const ClassTable kCc_BillBoard = classTable<BB>("cc.Sprite", kBillBoardRows);

} // namespace lua3d

} // namespace veved2d
