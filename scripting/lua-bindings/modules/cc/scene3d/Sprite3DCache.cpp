/*
 * Binds the sprite data cache to Lua as a plain object, not a reference counted one, which is why
 * its constructor and getInstance use the plain forms.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Sprite3DCache ----

using SC = Sprite3DCache;
// NewPlain records the new object for Lua's collector.
const Row kSprite3DCacheRows[] = {
    constructor<SC, NewPlain<SC>>(),
    method<SC, Member<&SC::removeSprite3DData, Str>>("removeSprite3DData"),
    method<SC, Member<&SC::removeAllSprite3DData>>("removeAllSprite3DData"),
    function<SC, Static<&SC::destroyInstance>>("destroyInstance"),
    function<SC, Plain<Static<&SC::getInstance>>>("getInstance"),
};

const ClassTable kCc_Sprite3DCache = classTable<SC>("", kSprite3DCacheRows);

} // namespace lua3d

} // namespace veved2d
