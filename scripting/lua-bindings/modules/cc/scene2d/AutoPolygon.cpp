#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/AtlasNode.h"
#include "engine/scene2d/sprites/AutoPolygon.h"
#include "engine/scene2d/drawing/ClippingNode.h"
#include "engine/scene2d/drawing/ClippingRectangleNode.h"
#include "engine/scene2d/drawing/MotionStreak.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene3d/nodes/MotionStreak3D.h"

namespace veved2d {

namespace lua_cc_streaks {
using namespace binder;

// The sole entry is a constructor taking one string, so there is no form without arguments and no
// method to call on the result from this table.
const Row kAutoPolygonRows[] = {
    constructor<AutoPolygon, New<Str>>(),
};

} // namespace lua_cc_streaks

// A const object at namespace scope is local to its source unless an extern declaration comes
// first, so the table must stay declared in a header included above.
const binder::ClassTable kCc_AutoPolygon = binder::classTable<AutoPolygon>("", lua_cc_streaks::kAutoPolygonRows);

} // namespace veved2d
