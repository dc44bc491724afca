// The table view and its cells. The Lua delegates and data source are the
// extras' (manual).

#include "engine/extensions/GUI/ScrollView.h"
#include "engine/extensions/GUI/TableView.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Classes.h"

#include <string>
#include <typeinfo>

namespace veved2d {

namespace luaextviews {
using namespace binder;

using SV = extension::ScrollView;
using Cell = extension::TableViewCell;
using TV = extension::TableView;

// A cell can be made through the constructor row or through create, and neither takes arguments.
// The index is a signed size in setIdx, the same type the data source uses for its rows.
const Row kCellRows[] = {
    constructor<Cell, New<>>(),
    method<Cell, Member<&Cell::reset>>("reset"),
    method<Cell, Member<&Cell::getIdx>>("getIdx"),
    method<Cell, Member<&Cell::setIdx, SSize>>("setIdx"),
    function<Cell, Static<&Cell::create>>("create"),
};

// The rows hold a constructor but no create. initWithViewSize is bound again with the table view's
// own member, and its container may be left out, which passes nullptr. The two scrollViewDid rows
// take the scroll view as an object, so a script can call these callbacks itself.
const Row kTableViewRows[] = {
    constructor<TV, New<>>(),
    method<TV, Member<&TV::updateCellAtIndex, SSize>>("updateCellAtIndex"),
    method<TV, Member<&TV::setVerticalFillOrder, EnumArg<TV::VerticalFillOrder>>>("setVerticalFillOrder"),
    method<TV, Member<&TV::scrollViewDidZoom, Obj<SV>>>("scrollViewDidZoom"),
    method<TV, Member<&TV::_updateContentSize>>("_updateContentSize"),
    method<TV, Member<&TV::getVerticalFillOrder>>("getVerticalFillOrder"),
    method<TV, Member<&TV::removeCellAtIndex, SSize>>("removeCellAtIndex"),
    method<TV, Member<&TV::initWithViewSize, SizeT, Opt<Obj<Node>, nullptr>>>("initWithViewSize"),
    method<TV, Member<&TV::scrollViewDidScroll, Obj<SV>>>("scrollViewDidScroll"),
    method<TV, Member<&TV::reloadData>>("reloadData"),
    method<TV, Member<&TV::insertCellAtIndex, SSize>>("insertCellAtIndex"),
    method<TV, Member<&TV::cellAtIndex, SSize>>("cellAtIndex"),
    method<TV, Member<&TV::dequeueCell>>("dequeueCell"),
};

} // namespace luaextviews

// A cell is bound as a node, so it does not share the scroll view's methods.
const binder::ClassTable kExtension_TableViewCell =
    binder::classTable<extension::TableViewCell>("cc.Node", luaextviews::kCellRows);
// The parent is the scroll view's Lua class, which is why offset, zoom and direction calls have no
// rows in this file.
const binder::ClassTable kExtension_TableView =
    binder::classTable<extension::TableView>("cc.ScrollView", luaextviews::kTableViewRows);

} // namespace veved2d
