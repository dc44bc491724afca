// The two hot-update managers, the event of the manifest-driven one, its
// listener and the parsed manifest. Callbacks are counted, never read: a
// script only clears them here (the extras install Lua handlers).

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
using AM = extension::AssetsManager;
using Ev = extension::EventAssetsManagerEx;
using Li = extension::EventListenerAssetsManagerEx;
using Mf = extension::Manifest;

// A const char* parameter that a shorter call leaves null.
struct NullableCStr {
    using type = std::pair<bool, std::string>;
    static constexpr int objects = 0;
    static std::string kindName() { return "string"; }
    static bool read(Call& c, int slot, int, type& v)
    {
        v.first = true;
        return luaconv_to_std_string(c.L, slot, &v.second, "");
    }
    static const char* pass(type& v) { return v.first ? v.second.c_str() : nullptr; }
};
NullableCStr::type notGiven()
{
    return {false, std::string()};
}
using OptCStr = Opt<NullableCStr, &notGiven>;

// The event code as the engine's enum.
struct Code {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "int (EventCode)"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_int32(c.L, slot, &v, ""); }
    static Ev::EventCode pass(type v) { return static_cast<Ev::EventCode>(v); }
};

std::string noText()
{
    return std::string();
}

// The engine calls its callbacks unchecked: it gets ones that do nothing.
AM* createManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                  const AM::ErrorCallback&, const AM::ProgressCallback&, const AM::SuccessCallback&)
{
    return AM::create(
        packageUrl, versionFileUrl, storagePath, [](int) {}, [](int) {}, [] {});
}

bool initListener(Li* listener, AMEx* manager, const Li::Callback&)
{
    return listener->init(manager, [](Ev*) {});
}

const Row kAssetsManagerExRows[] = {
    constructor<AMEx, New<Str, Str>>(),
    method<AMEx, Member<&AMEx::getState>>("getState"),
    method<AMEx, Member<&AMEx::getMaxConcurrentTask>>("getMaxConcurrentTask"),
    method<AMEx, Member<&AMEx::checkUpdate>>("checkUpdate"),
    method<AMEx, Member<&AMEx::setVerifyCallback, Callback<AMEx::VerifyCallback>>>("setVerifyCallback"),
    method<AMEx, Member<&AMEx::getStoragePath>>("getStoragePath"),
    method<AMEx, Member<&AMEx::update>>("update"),
    method<AMEx, Member<&AMEx::setVersionCompareHandle, Callback<Mf::VersionCompare>>>("setVersionCompareHandle"),
    method<AMEx, Member<&AMEx::setMaxConcurrentTask, Int>>("setMaxConcurrentTask"),
    method<AMEx, Member<&AMEx::getLocalManifest>>("getLocalManifest"),
    method<AMEx, Member<&AMEx::getRemoteManifest>>("getRemoteManifest"),
    method<AMEx, Member<&AMEx::downloadFailedAssets>>("downloadFailedAssets"),
    function<AMEx, Static<&AMEx::create, Str, Str>>("create"),
};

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

const Row kListenerRows[] = {
    constructor<Li, New<>>(),
    method<Li, Func<&initListener, Obj<AMEx>, Callback<Li::Callback>>>("init"),
};

const Row kManifestRows[] = {
    method<Mf, Member<&Mf::getManifestFileUrl>>("getManifestFileUrl"),
    method<Mf, Member<&Mf::isVersionLoaded>>("isVersionLoaded"),
    method<Mf, Member<&Mf::isLoaded>>("isLoaded"),
    method<Mf, Member<&Mf::getPackageUrl>>("getPackageUrl"),
    method<Mf, Member<&Mf::getVersion>>("getVersion"),
    method<Mf, Member<&Mf::getVersionFileUrl>>("getVersionFileUrl"),
    method<Mf, Member<&Mf::getSearchPaths>>("getSearchPaths"),
};
} // namespace luaextassets

const binder::ClassTable kExtension_AssetsManagerEx =
    binder::classTable<extension::AssetsManagerEx>("cc.Ref", luaextassets::kAssetsManagerExRows);
const binder::ClassTable kExtension_AssetsManager =
    binder::classTable<extension::AssetsManager>("cc.Node", luaextassets::kAssetsManagerRows);
const binder::ClassTable kExtension_EventAssetsManagerEx =
    binder::classTable<extension::EventAssetsManagerEx>("cc.EventCustom", luaextassets::kEventRows);
const binder::ClassTable kExtension_EventListenerAssetsManagerEx =
    binder::classTable<extension::EventListenerAssetsManagerEx>("cc.EventListenerCustom", luaextassets::kListenerRows);
const binder::ClassTable kExtension_Manifest = binder::classTable<extension::Manifest>("cc.Ref", luaextassets::kManifestRows);

} // namespace veved2d
