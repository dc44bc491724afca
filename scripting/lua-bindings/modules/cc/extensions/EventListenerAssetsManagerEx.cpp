// The listener of the manifest-driven hot-update manager's events.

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
using Li = extension::EventListenerAssetsManagerEx;
bool initListener(Li* listener, AMEx* manager, const Li::Callback&)
{
    return listener->init(manager, [](Ev*) {});
}

// init is bound with Func because it goes through a free function that takes the listener as its
// first parameter, where Member would need a member of the class itself. A script that wants its
// own function called for the manager's events uses create, which lua_register_extension_manual
// adds to this class.
const Row kListenerRows[] = {
    constructor<Li, New<>>(),
    method<Li, Func<&initListener, Obj<AMEx>, Callback<Li::Callback>>>("init"),
};

} // namespace luaextassets

// The string is cc.EventListenerCustom, as the event's own table uses cc.EventCustom.
const binder::ClassTable kExtension_EventListenerAssetsManagerEx =
    binder::classTable<extension::EventListenerAssetsManagerEx>("cc.EventListenerCustom", luaextassets::kListenerRows);

} // namespace veved2d
