// cc.Application.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/Application.h"

namespace veved2d {

namespace luacc_system {

using namespace binder;

using App = Application;
// All rows but the last act on an Application object, and getInstance is the one row here that
// takes none, so a script calls it first and uses its result for the others.
const Row kApplicationRows[] = {
    method<App, Member<&App::getTargetPlatform>>("getTargetPlatform"),
    method<App, Member<&App::getCurrentLanguage>>("getCurrentLanguage"),
    method<App, Member<&App::getCurrentLanguageCode>>("getCurrentLanguageCode"),
    method<App, Member<&App::openURL, Str>>("openURL"),
    method<App, Member<&App::getVersion>>("getVersion"),
    method<App, Member<&App::setAnimationInterval, Float>>("setAnimationInterval"),
    function<App, Static<&App::getInstance>>("getInstance"),
};

} // namespace luacc_system

// This stands outside luacc_system, where that namespace's using directive does not reach, hence
// the spelled-out binder:: and luacc_system:: prefixes.
const binder::ClassTable kCc_Application = binder::classTable<Application>("", luacc_system::kApplicationRows);

} // namespace veved2d
