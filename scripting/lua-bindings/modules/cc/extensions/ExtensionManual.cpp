// The extension extras. Lua functions become handler ids stored in the
// handler registry under the engine object they serve (a control, a view,
// an assets manager's Lua delegate), or held by a listener's callback.
// The Lua delegates of a view or manager are kept by it for its whole life
// (beside its user object, which a script may replace).

#include "scripting/lua-bindings/modules/cc/extensions/ExtensionManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/Vector.h"
#include "engine/base/deprecated/__Dictionary.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/assets-manager/AssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventAssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"
#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <climits>
#include <cmath>
#include <limits>

namespace veved2d {

using HandlerType = ScriptHandlerMgr::HandlerType;
using extension::ScrollView;
using extension::TableView;
using extension::TableViewCell;

namespace luaextmanual {

// Gives null both when no engine is installed and when the installed one is not the Lua engine.
// Callers take null as a reason to do nothing, so events that arrive without Lua are dropped
// quietly.
LuaEngine* installedLuaEngine()
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine || engine->getScriptKind() != kScriptKindLua)
        return nullptr;
    // The static_cast does no check of its own; the kind test above is what makes it valid.
    return static_cast<LuaEngine*>(engine);
}

// The object arrives as void*, so a lookup can go by address only. Registration and lookup must
// therefore start from pointers that give the same address for one object. Callers treat 0 as no
// handler.
int handlerOf(void* object, int kind)
{
    return ScriptHandlerMgr::getInstance()->getScriptHandler(object, static_cast<HandlerType>(kind));
}

// 21 + k (or 31 + k) for the truncated kind argument, inside int.
int kindFrom(int first, lua_State* L, int slot)
{
    // The sum is made in double, so a huge argument cannot overflow int before it is checked. For
    // first = 21 and an argument of 2.9, trunc gives 2 and the kind is 23. An argument that is no
    // number reads as 0 and selects first itself.
    return checked::orDefault<int>(std::trunc(lua_tonumber(L, slot)) + first, INT_MIN);
}

// Keeps a view's or manager's Lua delegates alive for the object's life:
// one per role, replaced by a later one of the same role.
class DelegateKeeper : public Component {
public:
    // RoleCount must stay last, since it gives the size of _kept.
    enum Role { ScrollDelegate, TableDelegate, DataSource, AssetsDelegate, RoleCount };
    static constexpr const char* kName = "__luaDelegates";

    // Finds the owner's keeper by name or attaches a new one, so a node has one keeper however
    // many roles are filled. Roles do not disturb each other: a table's delegate and data source
    // sit in different slots.
    static void keep(Node* owner, Role role, Ref* object)
    {
        auto* keeper = dynamic_cast<DelegateKeeper*>(owner->getComponent(kName));
        if (!keeper) {
            keeper = new DelegateKeeper();
            keeper->init();
            keeper->setName(kName);
            owner->addComponent(keeper);
            // Drops the reference from new. From here on the node's component list is what keeps
            // the keeper, so it ends with the node.
            keeper->release();
        }
        replaceRetained(keeper->_kept[role], object);
    }
    ~DelegateKeeper() override
    {
        for (Ref*& r : _kept)
            releaseAndClear(r);
    }

private:
    // Starts as all nulls, because the destructor walks each slot, including roles that were never
    // filled.
    Ref* _kept[RoleCount] = {};
};

// Stores the object under the key of the view's user object, which is made
// a dictionary when it is none.
void storeInUserDictionary(Node* view, Ref* object, const char* key)
{
    // A missing user object and one of another type both give null here. In either case a new
    // dictionary takes its place, so an object that a script had set there is no longer the view's
    // user object. When it is a dictionary already, its other keys are kept.
    auto* dict = dynamic_cast<__Dictionary*>(view->getUserObject());
    if (!dict) {
        dict = __Dictionary::create();
        view->setUserObject(dict);
    }
    dict->setObject(object, key);
}

// ---- cc.Control ----

int registerControlEventHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    // Failures are written to err and the body returns 0 results; nothing is thrown or raised at
    // this point. The other bodies below follow the same pattern.
    auto* control = luaManualSelf<extension::Control>(L, "cc.Control");
    if (!control) {
        err.set(LuaErrorText::InvalidSelf, "registerControlEventHandler");
        return 0;
    }
    // Slot 1 holds self, so it is taken off the count; the function is in slot 2 and the mask in
    // slot 3.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        err.count(LuaErrorText::CountFormat, "cc.Control:registerControlEventHandler", argc, 2);
        err.format = luaerr_text::kCountControlRegisterEventHandler;
        return 0;
    }
    // A number that is refused as an int32 becomes 0, which the bit test below then turns into a
    // plain return.
    const int mask = checked::refuse<int32_t>(lua_tonumber(L, 3), "cc.Control:registerControlEventHandler").value_or(0);
    // Without a bit 0 to 8 nothing would keep the function's id.
    if (!(mask & 0x1FF))
        return 0;
    // Registered only after every check has passed, since an id taken earlier would be left
    // without an owner on the early returns. 0x1FF covers bits 0 to 8, the same nine kinds that
    // the loop in unregisterControlEventHandlerBody walks.
    const int handler = toluafixRegisterFunction(L, 2);
    ScriptHandlerMgr::getInstance()->registerControlEventHandlers(control, handler, mask);
    return 0;
}

int unregisterControlEventHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* control = luaManualSelf<extension::Control>(L, "cc.Control");
    if (!control) {
        err.set(LuaErrorText::InvalidSelf, "unregisterControlEventHandler");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountFormat, "cc.Control:unregisterControlEventHandler", argc, 1);
        err.format = luaerr_text::kCountControlUnregisterEventHandler;
        return 0;
    }
    const int mask =
        checked::refuse<int32_t>(lua_tonumber(L, 2), "cc.Control:unregisterControlEventHandler").value_or(0);
    // Bit i stands for the kind first + i, so the nine control kinds must stay consecutive in
    // HandlerType.
    const int first = static_cast<int>(HandlerType::CONTROL_EVENT_FIRST);
    for (int i = 0; i <= 8; ++i) {
        if (!(mask & (1 << i)))
            continue;
        // Only the lowest set bit's kind goes; every kind has its own id.
        ScriptHandlerMgr::getInstance()->unregisterScriptHandler(control, static_cast<HandlerType>(first + i));
        // With a mask of 6, bit 0 is skipped, bit 1 removes first + 1 and the loop ends, so bit 2
        // keeps its handler. A script that wants both gone calls once with 2 and once with 4.
        break;
    }
    return 0;
}

// ---- cc.ScrollView ----

int scrollViewSetDelegateBody(lua_State* L, LuaErrorRecord& err)
{
    auto* view = luaManualSelf<ScrollView>(L, "cc.ScrollView");
    if (!view) {
        err.set(LuaErrorText::InvalidSelf, "setDelegate");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 0);
        err.format = luaerr_text::kCountScrollViewSetDelegate;
        return 0;
    }
    // The new delegate carries its own reference until the release at the end. By then the keeper
    // holds it, so it outlives the call even if a script later replaces the user object. Unlike
    // the table view, the scroll view gets the delegate itself as user object and not a
    // dictionary.
    auto* delegate = new LuaScrollViewDelegate();
    view->setUserObject(delegate);
    DelegateKeeper::keep(view, DelegateKeeper::ScrollDelegate, delegate);
    view->setDelegate(delegate);
    delegate->release();
    return 0;
}

// registerScriptHandler and unregisterScriptHandler of both views.
struct ViewHandlerTexts {
    const char* luaClass;
    const char* registerContext;
    const char* unregisterContext;
    // A null format makes countError use the CountNewline text in place of a special one.
    const char* registerFormat;
    const char* unregisterFormat;
};
const ViewHandlerTexts kScrollViewTexts = {"cc.ScrollView", "cc.ScrollView:registerScriptHandler",
                                           "cc.ScrollView:unregisterScriptHandler",
                                           luaerr_text::kCountScrollViewRegisterScriptHandler,
                                           luaerr_text::kCountScrollViewUnregisterScriptHandler};
// Both format pointers are null, so wrong counts on a table view are reported in the CountNewline
// form.
const ViewHandlerTexts kTableViewTexts = {"cc.TableView", "cc.TableView:registerScriptHandler",
                                          "cc.TableView:unregisterScriptHandler", nullptr, nullptr};

// The context is used in both branches; only the message form differs.
void countError(LuaErrorRecord& err, const char* context, const char* format, int argc, int expected)
{
    if (format) {
        err.count(LuaErrorText::CountFormat, context, argc, expected);
        err.format = format;
    } else {
        err.count(LuaErrorText::CountNewline, context, argc, expected);
    }
}

// The texts are a template argument because a Lua C function has no room for extra parameters;
// each view class thus gets its own instance. Such an argument needs static storage, which the two
// constants above have. Self is checked against Texts.luaClass but handled as a ScrollView in both
// cases.
template <const ViewHandlerTexts& Texts>
int registerViewHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* view = luaManualSelf<ScrollView>(L, Texts.luaClass);
    if (!view) {
        err.set(LuaErrorText::InvalidSelf, "registerScriptHandler");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        countError(err, Texts.registerContext, Texts.registerFormat, argc, 2);
        return 0;
    }
    const int handler = toluafixRegisterFunction(L, 2);
    // The script's number is an offset from SCROLL_VIEW_SCROLLED: 0 is that kind, 1 the one after
    // it. Reordering HandlerType would change what existing scripts register. The offset is not
    // compared with the known kinds.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        view, handler, static_cast<HandlerType>(kindFrom(static_cast<int>(HandlerType::SCROLL_VIEW_SCROLLED), L, 3)));
    return 0;
}

template <const ViewHandlerTexts& Texts>
int unregisterViewHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* view = luaManualSelf<ScrollView>(L, Texts.luaClass);
    if (!view) {
        err.set(LuaErrorText::InvalidSelf, "unregisterScriptHandler");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        countError(err, Texts.unregisterContext, Texts.unregisterFormat, argc, 1);
        return 0;
    }
    // Uses the same offset as registration, so the number that registered a handler also removes
    // it. Here the kind is in slot 2, as no function is passed.
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(
        view, static_cast<HandlerType>(kindFrom(static_cast<int>(HandlerType::SCROLL_VIEW_SCROLLED), L, 2)));
    return 0;
}

// ---- cc.TableView ----

// setDelegate and setDataSource: a new Lua object of Part stored in the
// view's dictionary under key and installed by set.
template <class Part, void (TableView::*Set)(typename Part::Interface*)>
int installInTableBody(lua_State* L, LuaErrorRecord& err)
{
    auto* view = luaManualSelf<TableView>(L, "cc.TableView");
    if (!view) {
        err.set(LuaErrorText::InvalidSelf, Part::kMethod);
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 0);
        err.format = Part::kCountText;
        return 0;
    }
    // The order matters: dictionary and keeper take the object first, then the view gets it, and
    // only then is the reference from new released. Releasing earlier could leave the view with a
    // destroyed object. A second call replaces the dictionary entry and the keeper's slot of the
    // same role.
    auto* part = new typename Part::Object();
    storeInUserDictionary(view, part, Part::kKey);
    DelegateKeeper::keep(view, Part::kRole, part);
    (view->*Set)(part);
    part->release();
    return 0;
}

// Holds all that differs between the two installers. Interface also fixes the type of the Set
// argument, so pairing this part with setDataSource does not compile.
struct TableDelegatePart {
    using Object = LUA_TableViewDelegate;
    using Interface = extension::TableViewDelegate;
    static constexpr const char* kMethod = "setDelegate";
    static constexpr const char* kCountText = luaerr_text::kCountTableViewSetDelegate;
    static constexpr const char* kKey = "TableViewDelegate";
    static constexpr DelegateKeeper::Role kRole = DelegateKeeper::TableDelegate;
};
struct DataSourcePart {
    using Object = LUA_TableViewDataSource;
    using Interface = extension::TableViewDataSource;
    static constexpr const char* kMethod = "setDataSource";
    static constexpr const char* kCountText = luaerr_text::kCountTableViewSetDataSource;
    // Must stay equal to the key written in tableViewCreateBody. A data source installed later
    // then replaces the one made by create and does not sit beside it.
    static constexpr const char* kKey = "TableViewDataSource";
    static constexpr DelegateKeeper::Role kRole = DelegateKeeper::DataSource;
};

int tableViewCreateBody(lua_State* L, LuaErrorRecord& err)
{
    // Called with a colon, so slot 1 is the class; the size is in slot 2 and the optional
    // container in slot 3.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 1);
        err.format = luaerr_text::kCountTableViewCreate;
        return 0;
    }
    Node* container = nullptr;
    if (argc == 2) {
        // Taken unchecked by the text: a node or nil, else refused.
        if (!luaconv_is_usertype(L, 3, "cc.Node", 0)) {
            err.set(LuaErrorText::InvalidArguments, "lua_veved2er_extension_TableView_create");
            return 0;
        }
        container = static_cast<Node*>(luaManualObject(L, 3));
    }
    // A size that is no table or fails to convert is not an error: the view is made with a zero
    // size. The reset also clears whatever a failed conversion may have written.
    Size size;
    if (!lua_istable(L, 2) || !luaconv_to_size(L, 2, &size, ""))
        size = Size::ZERO;
    auto* source = new LUA_TableViewDataSource();
    TableView* view = argc == 1 ? TableView::create(source, size) : TableView::create(source, size, container);
    // Without a view nobody else holds the source, so it is released here. Returning no results
    // gives the script nil.
    if (!view) {
        source->release();
        return 0;
    }
    // The view is new, so there is no user object to preserve and the dictionary is built
    // directly, without storeInUserDictionary.
    auto* dict = __Dictionary::create();
    dict->setObject(source, "TableViewDataSource");
    view->setUserObject(dict);
    DelegateKeeper::keep(view, DelegateKeeper::DataSource, source);
    source->release();
    // The script gets the view only with the push below, so it has had no chance to register
    // handlers on it. A source asked for the count at this point answers 0, and the script has to
    // reload the view once its handlers are in place.
    view->reloadData();
    luaconv_push_object<TableView>(L, "cc.TableView", view);
    return 1;
}

// ---- cc.AssetsManager ----

int assetsManagerSetDelegateBody(lua_State* L, LuaErrorRecord& err)
{
    auto* manager = luaManualSelf<extension::AssetsManager>(L, "cc.AssetsManager");
    if (!manager) {
        err.set(LuaErrorText::InvalidSelf, "setDelegate");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        err.count(LuaErrorText::CountNewline, "cc.AssetsManager:setDelegate", argc, 2);
        return 0;
    }
    // An existing Lua delegate is reused, so repeated calls with different kinds gather their
    // handlers on one object. Any other delegate, or none, is replaced by a new one.
    auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(manager->getDelegate());
    if (!delegate) {
        delegate = new LuaAssetsManagerDelegateProtocol();
        manager->setUserObject(delegate);
        DelegateKeeper::keep(manager, DelegateKeeper::AssetsDelegate, delegate);
        manager->setDelegate(delegate);
        delegate->release();
    }
    const int handler = toluafixRegisterFunction(L, 2);
    // The handler is stored under the delegate and not under the manager, because
    // notifyManagerDelegate looks it up there. The kind is an offset from UPDATE_PROGRESS.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        delegate, handler, static_cast<HandlerType>(kindFrom(static_cast<int>(HandlerType::UPDATE_PROGRESS), L, 3)));
    return 0;
}

// ---- cc.EventListenerAssetsManagerEx ----

int listenerCreateBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        err.count(LuaErrorText::CountMethod, "create", argc, 2);
        return 0;
    }
    if (!luaconv_is_usertype(L, 2, "cc.AssetsManagerEx", 0)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_extension_EventListenerAssetsManagerEx_create");
        return 0;
    }
    auto* manager = static_cast<extension::AssetsManagerEx*>(luaManualObject(L, 2));
    // The function is registered once and held by a shared holder. The callback captures it by
    // value, so copies of the callback share this one registration.
    binder::HandlerRef holder = binder::shareHandler(toluafixRegisterFunction(L, 3));
    auto* listener = extension::EventListenerAssetsManagerEx::create(
        manager, [holder](extension::EventAssetsManagerEx* event) {
            // The stack is asked for at each event and not captured, so an event that comes when
            // no engine is installed is ignored.
            LuaStack* stack = binder::SharedHandler::installedStack();
            if (!holder || !stack)
                return;
            if (event)
                stack->pushRefObject(event, "cc.EventAssetsManagerEx");
            else
                stack->pushNilValue();
            // One value has been pushed on either path, the event or nil, so the argument count is
            // 1 in both cases.
            holder->call(stack, 1);
        });
    luaconv_push_object<extension::EventListenerAssetsManagerEx>(L, "cc.EventListenerAssetsManagerEx", listener);
    return 1;
}

// ---- the particle pool ----

int getParticlePoolBody(lua_State* L, LuaErrorRecord& err)
{
    if (!luaManualSelf<ParticleSystem3D>(L, "cc.ParticleSystem3D")) {
        err.set(LuaErrorText::InvalidSelf, "getParticlePool");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountMethod, "cc.ParticleSystem3D:getParticlePool", argc, 0);
        return 0;
    }
    // No Lua class holds a pool.
    lua_pushnil(L);
    return 1;
}

int getActiveDataListBody(lua_State* L, LuaErrorRecord& err)
{
    auto* pool = static_cast<ParticlePool*>(luaclass_to_object(L, 1, "cc.ParticlePool"));
    if (!pool) {
        err.set(LuaErrorText::InvalidSelf, "getActiveDataList");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountMethod, "cc.ParticlePool:getActiveParticleList", argc, 0);
        return 0;
    }
    lua_newtable(L);
    // Counts separately from the loop, because null entries are skipped: with three entries of
    // which the second is null, the keys are 1 and 2, without a gap.
    int index = 1;
    for (const auto* particle : pool->getActiveDataList()) {
        if (!particle)
            continue;
        lua_pushinteger(L, index++);
        tolua_pushusertype(L, pool, "cc.ParticlePool");
        // Takes the key and value off the stack and leaves the table on top for the next round and
        // for the return.
        lua_rawset(L, -3);
    }
    return 1;
}

} // namespace luaextmanual

using namespace luaextmanual;

// ---- the delegates ----

namespace luaextmanual {
// Used for plain scroll views. The event carries only the handler id, so unlike dispatchViewEvent
// it passes on neither the view nor a value.
void sendViewEvent(ScrollView* view, int kind)
{
    if (!view)
        return;
    const int handler = handlerOf(view, kind);
    LuaEngine* engine = installedLuaEngine();
    if (!handler || !engine)
        return;
    // Both records live on this stack frame, and the event only points to the data, so it must not
    // be kept after the send returns.
    ScriptHandlerEventData data(handler, "");
    ScriptEvent event(kScriptCommonEvent, &data);
    engine->sendScriptEvent(&event);
}

// Passes the view and one untyped value to the engine. What value points to depends on kind: a
// cell for the cell events, an int for scrolling and zooming. Whoever reads it must cast back to
// exactly the type that was passed in.
void dispatchViewEvent(Ref* view, int kind, void* value)
{
    LuaEngine* engine = installedLuaEngine();
    if (!view || !engine || !handlerOf(view, kind))
        return;
    LuaTableViewEventData cellRecord{value};
    HandlerEventRecord record{view, &cellRecord};
    engine->dispatchHandlerData(kind, &record);
}

// An event without a table or a cell is dropped, so a cell handler is not run for a null cell.
void dispatchCellEvent(TableView* table, TableViewCell* cell, HandlerType kind)
{
    if (table && cell)
        dispatchViewEvent(table, static_cast<int>(kind), cell);
}

// Calls the handler of kind for the table (and the index), reading its
// results with read; false when nothing was called.
template <class F>
bool askTable(TableView* table, HandlerType kind, ssize_t index, int results, F&& read)
{
    LuaEngine* engine = installedLuaEngine();
    if (!table || !engine || !handlerOf(table, static_cast<int>(kind)))
        return false;
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The height is saved so that the stack can be put back whatever the handler's results and
    // read leave behind. Callers pop their results themselves, and the settop below then changes
    // nothing.
    const int top = lua_gettop(L);
    // Points at the by-value parameter, which lives until this function returns and so outlasts
    // the dispatch.
    LuaTableViewEventData indexRecord{&index};
    HandlerEventRecord record{table, &indexRecord};
    bool called = false;
    engine->dispatchHandlerDataWithResults(static_cast<int>(kind), &record, results, [&](lua_State* S, int n) {
        read(S, n);
        // Set inside the callback, so the answer stays false when the engine ends the dispatch
        // without handing over results. The three callers below ignore it and rely on the default
        // they set beforehand.
        called = true;
    });
    lua_settop(L, top);
    return called;
}
} // namespace luaextmanual

void LuaScrollViewDelegate::scrollViewDidScroll(ScrollView* view)
{
    sendViewEvent(view, static_cast<int>(HandlerType::SCROLL_VIEW_SCROLLED));
}

void LuaScrollViewDelegate::scrollViewDidZoom(ScrollView* view)
{
    sendViewEvent(view, static_cast<int>(HandlerType::SCROLL_VIEW_ZOOMED));
}

void LUA_TableViewDelegate::scrollViewDidScroll(ScrollView* view)
{
    // The value in the record is a pointer, so these events need an int to point to; a local one
    // is enough for the length of the call.
    int zero = 0;
    dispatchViewEvent(view, static_cast<int>(HandlerType::SCROLL_VIEW_SCROLLED), &zero);
}

void LUA_TableViewDelegate::scrollViewDidZoom(ScrollView* view)
{
    int zero = 0;
    dispatchViewEvent(view, static_cast<int>(HandlerType::SCROLL_VIEW_ZOOMED), &zero);
}

void LUA_TableViewDelegate::cellTouched(TableView* table, TableViewCell* cell)
{
    dispatchCellEvent(table, cell, HandlerType::TABLE_CELL_TOUCHED);
}

void LUA_TableViewDelegate::cellHighlighted(TableView* table, TableViewCell* cell)
{
    dispatchCellEvent(table, cell, HandlerType::TABLE_CELL_HIGHLIGHTED);
}

void LUA_TableViewDelegate::cellUnhighlighted(TableView* table, TableViewCell* cell)
{
    dispatchCellEvent(table, cell, HandlerType::TABLE_CELL_UNHIGHLIGHTED);
}

void LUA_TableViewDelegate::cellWillRecycle(TableView* table, TableViewCell* cell)
{
    dispatchCellEvent(table, cell, HandlerType::TABLE_CELL_WILL_RECYCLE);
}

Size LUA_TableViewDataSource::cellSizeForIndex(TableView* table, ssize_t idx)
{
    Size size;
    // The handler returns width first and height second, so the height is on top at -1 and the
    // width at -2: returning 100, 60 gives a width of 100 and a height of 60. Without a handler
    // the size stays as it was constructed.
    askTable(table, HandlerType::TABLE_CELL_SIZE, idx, 2, [&](lua_State* L, int) {
        // a side that is no finite float is 0
        size.height = checked::finite(checked::toFloat(lua_tonumber(L, -1))).value_or(0.0f);
        size.width = checked::finite(checked::toFloat(lua_tonumber(L, -2))).value_or(0.0f);
        lua_pop(L, 2);
    });
    return size;
}

TableViewCell* LUA_TableViewDataSource::cellForIndex(TableView* table, ssize_t idx)
{
    TableViewCell* cell = nullptr;
    askTable(table, HandlerType::TABLE_CELL_AT_INDEX, idx, 1, [&](lua_State* L, int) {
        const int slot = lua_gettop(L);
        // The type is checked before the cast, as the cast itself would accept any object. Nil and
        // values of another class leave cell null, and so does a table without a handler.
        if (!lua_isnil(L, slot) && luaconv_is_usertype(L, slot, "cc.TableViewCell", 0))
            cell = static_cast<TableViewCell*>(luaManualObject(L, slot));
        lua_pop(L, 1);
    });
    return cell;
}

ssize_t LUA_TableViewDataSource::cellCount(TableView* table)
{
    ssize_t count = 0;
    // The index 0 is only a filler, since askTable always builds a record with one. A count that
    // does not fit ssize_t becomes 0.
    askTable(table, HandlerType::TABLE_CELL_COUNT, 0, 1, [&](lua_State* L, int) {
        count = checked::orDefault<ssize_t>(lua_tonumber(L, -1), 0);
        lua_pop(L, 1);
    });
    return count;
}

LuaAssetsManagerDelegateProtocol::~LuaAssetsManagerDelegateProtocol()
{
    // Handlers are found by address, so entries left behind could be picked up by a later object
    // placed at the same one.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

namespace luaextmanual {
// The delegate comes in as a Ref*, while registration and the destructor pass the object itself.
// All of them end up as void* keys, so the Ref part must lie at the start of the object for them
// to match.
void notifyManagerDelegate(Ref* delegate, HandlerType kind, int value)
{
    LuaEngine* engine = installedLuaEngine();
    if (!engine || !handlerOf(delegate, static_cast<int>(kind)))
        return;
    HandlerEventRecord record{delegate, &value};
    engine->dispatchHandlerData(static_cast<int>(kind), &record);
}
} // namespace luaextmanual

void LuaAssetsManagerDelegateProtocol::notifyError(extension::AssetsManager::ErrorCode code)
{
    notifyManagerDelegate(this, HandlerType::UPDATE_ERROR, static_cast<int>(code));
}

void LuaAssetsManagerDelegateProtocol::notifyProgress(int percent)
{
    notifyManagerDelegate(this, HandlerType::UPDATE_PROGRESS, percent);
}

void LuaAssetsManagerDelegateProtocol::notifySuccess()
{
    // Success has no detail to report, so 0 fills the value that the record needs.
    notifyManagerDelegate(this, HandlerType::UPDATE_SUCCESS, 0);
}

// ---- registration ----

namespace luaextmanual {
// No count is passed, so a function list must end with a row of two nulls. The step's other two
// fields stay null.
void extendWith(lua_State* L, const char* luaClass, const luaL_Reg* functions)
{
    luaManualRunStep(L, LuaManualStep{luaClass, functions, nullptr, nullptr}, luaManualRawSetFunction);
    luaManualNoteFile(luaClass, __FILE__);
}
} // namespace luaextmanual

int lua_extend_Control(lua_State* L)
{
    // luaerr_guarded turns a body that takes the state and an error record into the plain function
    // type this list needs, so a body cannot be listed directly.
    static const luaL_Reg kFunctions[] = {
        {"registerControlEventHandler", luaerr_guarded<registerControlEventHandlerBody>},
        {"unregisterControlEventHandler", luaerr_guarded<unregisterControlEventHandlerBody>},
        {nullptr, nullptr},
    };
    extendWith(L, "cc.Control", kFunctions);
    return 0;
}

int lua_extend_ScrollView(lua_State* L)
{
    static const luaL_Reg kFunctions[] = {
        {"setDelegate", luaerr_guarded<scrollViewSetDelegateBody>},
        {"registerScriptHandler", luaerr_guarded<registerViewHandlerBody<kScrollViewTexts>>},
        {"unregisterScriptHandler", luaerr_guarded<unregisterViewHandlerBody<kScrollViewTexts>>},
        {nullptr, nullptr},
    };
    extendWith(L, "cc.ScrollView", kFunctions);
    return 0;
}

// Has its own setDelegate and handler functions rather than the scroll view's: self is checked as
// cc.TableView, and the delegate installed is of the table's own type.
int lua_extend_TableView(lua_State* L)
{
    static const luaL_Reg kFunctions[] = {
        {"setDelegate", luaerr_guarded<installInTableBody<TableDelegatePart, &TableView::setDelegate>>},
        {"setDataSource", luaerr_guarded<installInTableBody<DataSourcePart, &TableView::setDataSource>>},
        {"create", luaerr_guarded<tableViewCreateBody>},
        {"registerScriptHandler", luaerr_guarded<registerViewHandlerBody<kTableViewTexts>>},
        {"unregisterScriptHandler", luaerr_guarded<unregisterViewHandlerBody<kTableViewTexts>>},
        {nullptr, nullptr},
    };
    extendWith(L, "cc.TableView", kFunctions);
    return 0;
}

int lua_register_extension_manual(lua_State* L)
{
    // Without a state nothing is registered, yet the result is 1 as on the normal path, so it does
    // not tell the two cases apart.
    if (!L)
        return 1;
    static const luaL_Reg kAssetsManager[] = {{"setDelegate", luaerr_guarded<assetsManagerSetDelegateBody>},
                                              {nullptr, nullptr}};
    static const luaL_Reg kListener[] = {{"create", luaerr_guarded<listenerCreateBody>}, {nullptr, nullptr}};
    static const luaL_Reg kParticleSystem[] = {{"getParticlePool", luaerr_guarded<getParticlePoolBody>},
                                               {nullptr, nullptr}};
    static const luaL_Reg kParticlePool[] = {{"getActiveDataList", luaerr_guarded<getActiveDataListBody>},
                                             {nullptr, nullptr}};
    lua_extend_Control(L);
    extendWith(L, "cc.AssetsManager", kAssetsManager);
    lua_extend_ScrollView(L);
    lua_extend_TableView(L);
    extendWith(L, "cc.EventListenerAssetsManagerEx", kListener);
    extendWith(L, "cc.ParticleSystem3D", kParticleSystem);
    extendWith(L, "cc.ParticlePool", kParticlePool);
    return 1;
}

} // namespace veved2d
