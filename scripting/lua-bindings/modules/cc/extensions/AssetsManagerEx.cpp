// The manifest-driven hot-update manager. Callbacks are counted, never read:
// a script only clears them here (the extras install Lua handlers).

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
using Mf = extension::Manifest;

// Both new and create need two strings; neither is optional, unlike those of the AssetsManager
// constructor. The type of the version comparison callback belongs to Manifest, not to the
// manager, hence Mf in that row. Here update is named without overload<>, which compiles only
// while the engine class has a single update; a second one would make the address ambiguous and
// call for a cast as in the AssetsManager rows.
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

} // namespace luaextassets

// This is the first entry of the extension catalogue, so its base cc.Ref has to come from a module
// registered earlier. The name after kExtension_ must match the catalogue entry, from which the
// declaration is built.
const binder::ClassTable kExtension_AssetsManagerEx =
    binder::classTable<extension::AssetsManagerEx>("cc.Ref", luaextassets::kAssetsManagerExRows);

} // namespace veved2d
