// cc.Console.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/console/Console.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

#include <string>

namespace veved2d {

namespace luacc_system {

using namespace binder;

// A command has no Lua form: the lookups give nil.
NilResult commandOf(Console* console, const std::string& name)
{
    console->getCommand(name);
    return NilResult();
}
NilResult subCommandOf(Console* console, const std::string& name, const std::string& subName)
{
    console->getSubCommand(name, subName);
    return NilResult();
}
// The engine's form on a command record: no Lua form, never reached.
NilResult subCommandOfRecord(Console*, void*, const std::string&)
{
    return NilResult();
}

const Row kConsoleRows[] = {
    method<Console, Member<&Console::listenOnTCP, Int>>("listenOnTCP"),
    method<Console, Member<&Console::log, CStr>>("log"),
    method<Console, Func<&subCommandOf, Str, Str>, Func<&subCommandOfRecord, VoidPtr, Str>>("getSubCommand"),
    method<Console, Member<&Console::delCommand, Str>>("delCommand"),
    method<Console, Member<&Console::stop>>("stop"),
    method<Console, Func<&commandOf, Str>>("getCommand"),
    method<Console, Member<&Console::listenOnFileDescriptor, Int>>("listenOnFileDescriptor"),
    // the low byte of the code
    method<Console, Member<&Console::setCommandSeparator, EnumArg<char>>>("setCommandSeparator"),
    method<Console, Member<&Console::setBindAddress, Str>>("setBindAddress"),
    method<Console, Member<&Console::isIpv6Server>>("isIpv6Server"),
};

} // namespace luacc_system

const binder::ClassTable kCc_Console = binder::classTable<Console>("cc.Ref", luacc_system::kConsoleRows);

} // namespace veved2d
