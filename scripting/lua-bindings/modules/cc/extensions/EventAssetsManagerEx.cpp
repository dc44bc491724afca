// The event of the manifest-driven hot-update manager.

#include "engine/extensions/assets-manager/AssetsManager.h"
#include "engine/extensions/assets-manager/AssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventAssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "engine/extensions/assets-manager/Manifest.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Classes.h"

#include <string>
#include <utility>

namespace veved2d {

namespace luaextassets {
using namespace binder;

using AMEx = extension::AssetsManagerEx;
using Ev = extension::EventAssetsManagerEx;
// The event code as the engine's enum.
struct Code {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "int (EventCode)"; }
    // The number is read as a plain int, and the result of the conversion tells the caller whether
    // the slot could be used.
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_int32(c.L, slot, &v, ""); }
    // The enum appears only here, at the call itself; until then the value travels as the int
    // declared by type.
    static Ev::EventCode pass(type v) { return static_cast<Ev::EventCode>(v); }
};

// The default text is given as a function because a std::string cannot itself be a template
// argument, while a function's address can.
std::string noText()
{
    return std::string();
}

// The constructor has nine parameters. The first three, a string, the manager and the event code,
// have no default; the other six are optional: two floats, two strings and two ints. Optional ones
// can be left out only from the end, since arguments are matched by position.
const Row kEventRows[] = {
    constructor<Ev, New<Str, Obj<AMEx>, Code, Opt<Float, 0>, Opt<Float, 0>, Opt<Str, &noText>, Opt<Str, &noText>,
                        Opt<Int, 0>, Opt<Int, 0>>>(),
    method<Ev, Member<&Ev::getAssetsManagerEx>>("getAssetsManagerEx"),
    method<Ev, Member<&Ev::getAssetId>>("getAssetId"),
    method<Ev, Member<&Ev::getCURLECode>>("getCURLECode"),
    method<Ev, Member<&Ev::getMessage>>("getMessage"),
    method<Ev, Member<&Ev::getCURLMCode>>("getCURLMCode"),
    method<Ev, Member<&Ev::getPercentByFile>>("getPercentByFile"),
    method<Ev, Member<&Ev::getEventCode>>("getEventCode"),
    method<Ev, Member<&Ev::getPercent>>("getPercent"),
};

} // namespace luaextassets

const binder::ClassTable kExtension_EventAssetsManagerEx =
    binder::classTable<extension::EventAssetsManagerEx>("cc.EventCustom", luaextassets::kEventRows);

} // namespace veved2d
