/*
 * Describes to Lua the grid actions' shared base classes and the two instant actions that reuse or
 * stop a grid. Each row array pairs a Lua name with a C++ member or static function, and a class
 * table joins the rows to a C++ type and the name of its parent. The tables chain by those names:
 * Grid3DAction sits on GridAction, which sits on ActionInterval.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"

namespace veved2d {

namespace lua_cc_grid_actions {

using namespace binder;

using GA = GridAction;
// No constructor or create row: these two tables only carry methods for actions made elsewhere.
const Row kGridActionRows[] = {
    method<GA, Member<&GA::getGrid>>("getGrid"),
    method<GA, Member<&GA::initWithDuration, Float, SizeT>>("initWithDuration"),
};

const Row kGrid3DActionRows[] = {
    method<Grid3DAction, Member<&Grid3DAction::getGridRect>>("getGridRect"),
};

} // namespace lua_cc_grid_actions

const binder::ClassTable kCc_GridAction = binder::classTable<GridAction>("cc.ActionInterval", lua_cc_grid_actions::kGridActionRows);
const binder::ClassTable kCc_Grid3DAction = binder::classTable<Grid3DAction>("cc.GridAction", lua_cc_grid_actions::kGrid3DActionRows);

namespace lua_cc_actions {
using namespace binder;

// The same integer goes to create or, after the plain constructor, to initWithTimes.
const Row kReuseGridRows[] = {
    constructor<ReuseGrid, New<>>(),
    function<ReuseGrid, Static<&ReuseGrid::create, Int>>("create"),
    method<ReuseGrid, Member<&ReuseGrid::initWithTimes, Int>>("initWithTimes"),
};

const Row kStopGridRows[] = {
    constructor<StopGrid, New<>>(),
    function<StopGrid, Static<&StopGrid::create>>("create"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_ReuseGrid = binder::classTable<ReuseGrid>("cc.ActionInstant", lua_cc_ac::kReuseGridRows);
const binder::ClassTable kCc_StopGrid =
    binder::classTable<StopGrid>("cc.ActionInstant", lua_cc_ac::kStopGridRows);

} // namespace veved2d
