/*
 * Answers script queries about the device, its locale and the program's versions, and passes text
 * to the clipboard and the network SDK. luaopen_devinfo returns a table of Lua functions, which
 * push their answers and return how many there are. The device identifier is computed afresh on
 * each call, for get and getUUID alike. getIp may do a host name lookup and falls back to a fixed
 * address when that fails.
 */
#include "client-kernel/DevInfo.h"

#include "client-kernel/Integer64.h"
#include "client-kernel/KernelSettings.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/platform/win32/ClinkApi.h"
#include "engine/platform/win32/Clipboard.h"
#include "engine/platform/win32/NetworkAdapters.h"
#include "engine/platform/win32/UserLocale.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veved2d {

namespace {

constexpr const char* kDevinfoDefaultIp = "192.168.0.1";

void devinfoPushString(lua_State* L, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
}

// Each locale text carries its terminating zero as its last character.
void devinfoPushWithZero(lua_State* L, const std::string& text)
{
    // size() + 1 takes in the zero that c_str() guarantees, so "en" reaches Lua as a string of
    // length 3.
    lua_pushlstring(L, text.c_str(), text.size() + 1);
}

int devinfoGet(lua_State* L)
{
    // Scripts receive these six results by position, so their order and number must stay.
    lua_pushstring(L, "r8vw-pc");
    lua_pushstring(L, "pc-i386");
    lua_pushstring(L, "WIN-NT");
    lua_pushstring(L, "WIFI");
    lua_pushstring(L, "Unknown");
    devinfoPushString(L, devinfoDeviceId());
    return 6;
}

int devinfoLocale(lua_State* L)
{
    const UserLocale locale = getUserDefaultLocale();
    devinfoPushWithZero(L, locale.name);
    devinfoPushWithZero(L, locale.language);
    devinfoPushWithZero(L, locale.country);
    return 3;
}

int devinfoGetDeviceType(lua_State* L)
{
    lua_pushnumber(L, 0);
    return 1;
}

int devinfoGetPlazaVersion(lua_State* L)
{
    lua_pushnumber(L, 101122051);
    return 1;
}

int devinfoGetGameVersion(lua_State* L)
{
    // The numbers start at slot 2 because slot 1 is the receiver. Each keeps its low 8 bits so
    // that it cannot run into its neighbour.
    const int64_t a = veved2d::checked::lowBits<uint8_t>(lua_tonumber(L, 2));
    const int64_t b = veved2d::checked::lowBits<uint8_t>(lua_tonumber(L, 3));
    const int64_t c = veved2d::checked::lowBits<uint8_t>(lua_tonumber(L, 4));
    // Arguments 7, 0 and 3 give (7 + 1536) * 65536 + 0 * 256 + 3 = 101122051, the number
    // getPlazaVersion returns.
    lua_pushnumber(L, static_cast<lua_Number>((a + 1536) * 65536 + b * 256 + c));
    return 1;
}

int devinfoGetUUID(lua_State* L)
{
    devinfoPushString(L, devinfoDeviceId());
    return 1;
}

const char* devinfoLastText(lua_State* L)
{
    // Taking the last argument makes calls with a dot and with a colon work alike. The count check
    // is needed because index -1 is not valid on an empty stack; a value that is not text becomes
    // "".
    const char* text = lua_gettop(L) > 0 ? lua_tostring(L, -1) : nullptr;
    return text ? text : "";
}

int devinfoStringToClip(lua_State* L)
{
    // The answer is the number 1 or 0, and 0 counts as true in Lua, so scripts must compare it.
    lua_pushnumber(L, setClipboardText(devinfoLastText(L)) ? 1 : 0);
    return 1;
}

std::string devinfoLookupIp()
{
    const std::string& host = kernelsettings::ipLookupHost();
    if (host.empty())
        return kDevinfoDefaultIp;
    // This socket only tests that one can be created; it is closed at once and the lookup does not
    // use it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("creat socket failed: %s\n", std::strerror(errno));
        return kDevinfoDefaultIp;
    }
    ::close(fd);
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0 || !result) {
        std::printf("gethostbyname error: %s\n", gai_strerror(rc));
        return kDevinfoDefaultIp;
    }
    char text[INET_ADDRSTRLEN] = {};
    // Uses the first address found. It must be written to text before freeaddrinfo, because
    // sin_addr points into the list.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr, text, sizeof(text));
    freeaddrinfo(result);
    std::printf("addr:%s\n", text);
    return text;
}

int devinfoGetIp(lua_State* L)
{
    devinfoPushString(L, devinfoLookupIp());
    return 1;
}

int devinfoGetAppVersion(lua_State* L)
{
    lua_pushstring(L, "0.0.0.1");
    return 1;
}

int devinfoGetAppVersionByPlatform(lua_State* L)
{
    lua_pushstring(L, "0.0.1");
    return 1;
}

// Shared by isHasKxSdk, getIosType and getTiShenVersion.
int devinfoTrue(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}

int devinfoStartPcKxSdk(lua_State* L)
{
    lua_pushnumber(L, clinkStart(devinfoLastText(L)));
    return 1;
}

} // namespace

std::string devinfoDeviceId()
{
    const std::vector<HardwareAddress> adapters = listAdapterAddresses();
    std::printf("The NCBENUM return adapter number is: %d \n ", static_cast<int>(adapters.size()));
    std::fflush(stdout);
    if (adapters.empty())
        return std::string();
    // The bytes 00 1A 2B 3C 4D 5E give "001A2B3C4D5E " with the space as part of the identifier:
    // 13 characters and the zero fit in 16.
    const HardwareAddress& a = adapters.back();
    char text[16];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X ", a[0], a[1], a[2], a[3], a[4], a[5]);
    return text;
}

int luaopen_devinfo(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"get", devinfoGet},
        {"locale", devinfoLocale},
        {"getDeviceType", devinfoGetDeviceType},
        {"getPlazaVersion", devinfoGetPlazaVersion},
        {"getGameVersion", devinfoGetGameVersion},
        {"getUUID", devinfoGetUUID},
        {"stringToClip", devinfoStringToClip},
        {"getIp", devinfoGetIp},
        {"getAppVersion", devinfoGetAppVersion},
        {"getAppVersionByPlatform", devinfoGetAppVersionByPlatform},
        {"isHasKxSdk", devinfoTrue},
        {"getIosType", devinfoTrue},
        {"getTiShenVersion", devinfoTrue},
        {"startPcKxSdk", devinfoStartPcKxSdk},
        {nullptr, nullptr},
    };
    // The functions go into this new table, which is left on the stack as the result of require.
    lua_newtable(L);
    luahold_register(L, nullptr, functions);
    return 1;
}

} // namespace veved2d
