/*
 * Describes the easing actions to the Lua binder. The base classes have row tables written out by
 * hand, while the concrete eases get theirs from two templates, instantiated by macros that run
 * over the engine's own lists of eases. An ease added to one of those lists therefore gets its
 * class table here without further code. For eases with a parameter the macro also turns the C++
 * base into the Lua parent, so EaseElastic becomes "cc.EaseElastic".
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/actions/ActionEase.h"

#include <type_traits>

namespace veved2d {

namespace lua_cc_ease {

using namespace binder;
using AI = ActionInterval;

// A double that narrows to float on its way into initWithAction, so the engine receives about
// 0.30000001.
constexpr double defaultPeriod()
{
    return 0.3;
}
using Period = Opt<Float, &defaultPeriod>;

const Row kActionEaseRows[] = {
    method<ActionEase, Member<&ActionEase::initWithAction, Obj<AI>>>("initWithAction"),
    method<ActionEase, Member<&ActionEase::getInnerAction>>("getInnerAction"),
};

using ER = EaseRateAction;
// overload<> spells out the signature, which keeps the row on the form taking an action and a
// float even where the name has several.
const Row kEaseRateActionRows[] = {
    method<ER, Member<&ER::setRate, Float>>("setRate"),
    method<ER, Member<overload<bool(AI*, float)>(&ER::initWithAction), Obj<AI>, Float>>("initWithAction"),
    method<ER, Member<&ER::getRate>>("getRate"),
    function<ER, Static<&ER::create, Obj<AI>, Float>>("create"),
};

using EE = EaseElastic;
const Row kEaseElasticRows[] = {
    method<EE, Member<&EE::setPeriod, Float>>("setPeriod"),
    method<EE, Member<overload<bool(AI*, float)>(&EE::initWithAction), Obj<AI>, Period>>("initWithAction"),
    method<EE, Member<&EE::getPeriod>>("getPeriod"),
};

using EB = EaseBezierAction;
const Row kEaseBezierActionRows[] = {
    constructor<EB, New<>>(),
    method<EB, Member<&EB::setBezierParamer, Float, Float, Float, Float>>("setBezierParamer"),
    function<EB, Static<&EB::create, Obj<AI>>>("create"),
};

// The concrete eases: `new`, and `create` with the inner action, plus the
// rate (required) or the elastic period (0.3 when omitted).
template <class T>
const Row kPlainEaseRows[2] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Obj<AI>>>("create"),
};

// The test is for exactly EaseElastic: an ease listed with any other base, even one derived from
// it, gets the required Float.
template <class T, class Base>
using ParamKind = std::conditional_t<std::is_same_v<Base, EaseElastic>, Period, Float>;

// The bound is written out, so a third row needs a larger number; a bound left too large would add
// an empty row to the table.
template <class T, class Base>
const Row kParamEaseRows[2] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Obj<AI>, ParamKind<T, Base>>>("create"),
};

} // namespace lua_cc_ease

const binder::ClassTable kCc_ActionEase = binder::classTable<ActionEase>("cc.ActionInterval", lua_cc_ease::kActionEaseRows);
const binder::ClassTable kCc_EaseRateAction =
    binder::classTable<EaseRateAction>("cc.ActionEase", lua_cc_ease::kEaseRateActionRows);
const binder::ClassTable kCc_EaseElastic = binder::classTable<EaseElastic>("cc.ActionEase", lua_cc_ease::kEaseElasticRows);
const binder::ClassTable kCc_EaseBezierAction =
    binder::classTable<EaseBezierAction>("cc.ActionEase", lua_cc_ease::kEaseBezierActionRows);

// The list passes four values for each ease, and the macro has to accept them all although only
// the name is used.
#define VEVED_LUA_PLAIN_EASE(Name, curve, Reverse, ReverseResult) \
    const binder::ClassTable kCc_##Name = binder::classTable<Name>("cc.ActionEase", lua_cc_ease::kPlainEaseRows<Name>);
VEVED_PLAIN_EASES(VEVED_LUA_PLAIN_EASE)
#undef VEVED_LUA_PLAIN_EASE

#define VEVED_LUA_PARAM_EASE(Name, Base, curve, Reverse, ReverseResult, field, reverseValue, defaultValue) \
    const binder::ClassTable kCc_##Name =                                                               \
        binder::classTable<Name>("cc." #Base, lua_cc_ease::kParamEaseRows<Name, Base>);
VEVED_PARAM_EASES(VEVED_LUA_PARAM_EASE)
#undef VEVED_LUA_PARAM_EASE

} // namespace veved2d
