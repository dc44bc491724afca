// The simple hot-update manager. Callbacks are counted, never read: a script
// only clears them here (the extras install Lua handlers).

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

using AM = extension::AssetsManager;
// A const char* parameter that a shorter call leaves null.
struct NullableCStr {
    using type = std::pair<bool, std::string>;
    static constexpr int objects = 0;
    static std::string kindName() { return "string"; }
    static bool read(Call& c, int slot, int, type& v)
    {
        // Marks the argument as given before converting it, so pass can tell an empty string from
        // a missing one: the first reaches the engine as a pointer to an empty text, the second as
        // null.
        v.first = true;
        return luaconv_to_std_string(c.L, slot, &v.second, "");
    }
    // The pointer belongs to the string inside v, so v must stay alive and unchanged until the
    // engine call returns. With {true, "a"} the engine gets "a"; with {false, ...} it gets null,
    // whatever the string holds.
    static const char* pass(type& v) { return v.first ? v.second.c_str() : nullptr; }
};
// Supplies the value that OptCStr uses for an argument the call leaves out; read does not run for
// it, so the flag has to be false from the start.
NullableCStr::type notGiven()
{
    return {false, std::string()};
}
using OptCStr = Opt<NullableCStr, &notGiven>;

// The engine calls its callbacks unchecked: it gets ones that do nothing.
AM* createManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                  const AM::ErrorCallback&, const AM::ProgressCallback&, const AM::SuccessCallback&)
{
    return AM::create(
        packageUrl, versionFileUrl, storagePath, [](int) {}, [](int) {}, [] {});
}

// With its three optional strings the constructor takes none to three arguments: new("a", "b")
// passes null as the storage path. The create row has plain CStr readers instead, so its strings
// are not optional, and it goes through createManager rather than Static so that the callbacks can
// be replaced. Since update is overloaded in the engine, its address is ambiguous without
// overload<void()>, which picks the form without arguments.
const Row kAssetsManagerRows[] = {
    constructor<AM, New<OptCStr, OptCStr, OptCStr>>(),
    method<AM, Member<&AM::setStoragePath, CStr>>("setStoragePath"),
    method<AM, Member<&AM::setPackageUrl, CStr>>("setPackageUrl"),
    method<AM, Member<&AM::checkUpdate>>("checkUpdate"),
    method<AM, Member<&AM::getStoragePath>>("getStoragePath"),
    method<AM, Member<overload<void()>(&AM::update)>>("update"),
    method<AM, Member<&AM::setConnectionTimeout, UInt>>("setConnectionTimeout"),
    method<AM, Member<&AM::setVersionFileUrl, CStr>>("setVersionFileUrl"),
    method<AM, Member<&AM::getPackageUrl>>("getPackageUrl"),
    method<AM, Member<&AM::getConnectionTimeout>>("getConnectionTimeout"),
    method<AM, Member<&AM::getVersion>>("getVersion"),
    method<AM, Member<&AM::getVersionFileUrl>>("getVersionFileUrl"),
    method<AM, Member<&AM::deleteVersion>>("deleteVersion"),
    function<AM, Func<&createManager, CStr, CStr, CStr, Callback<AM::ErrorCallback>,
                      Callback<AM::ProgressCallback>, Callback<AM::SuccessCallback>>>("create"),
};

} // namespace luaextassets

// The Lua base is cc.Node, unlike AssetsManagerEx, which sits on cc.Ref. No entry of the extension
// catalogue is cc.Node, so it must already be registered when this module runs.
const binder::ClassTable kExtension_AssetsManager =
    binder::classTable<extension::AssetsManager>("cc.Node", luaextassets::kAssetsManagerRows);

} // namespace veved2d
