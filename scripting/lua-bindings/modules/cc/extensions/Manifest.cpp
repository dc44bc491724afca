// The parsed hot-update manifest.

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

using Mf = extension::Manifest;

// Every row is a member call without arguments on a manifest that already exists. There is no
// constructor or create row, so this table gives Lua nothing to make a manifest with and no call
// that takes a new value.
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

// The extension module's entry macro pastes a class name onto kExtension_ and takes the address of
// the result, so a listed class needs a table spelled exactly that way.
const binder::ClassTable kExtension_Manifest = binder::classTable<extension::Manifest>("cc.Ref", luaextassets::kManifestRows);

} // namespace veved2d
