/*
 * Gives scripts a socket object that forwards to a socket service of the kernel, and registers its
 * Lua functions. A Lua call is checked by clientSocketAt and then runs a C++ method, which does
 * nothing or answers false once _service is null. _connectStarted, set by the first successful
 * Connect, decides whether this object or the running service sees to the service's release.
 * createSocket gives the script one reference; relaseSocket takes it back and stops the service,
 * while closeSocket takes it back without a stop.
 */
#include "client-kernel/ClientSocket.h"

#include "client-kernel/CCmd_Data.h"
#include "client-kernel/Integer64.h"
#include "client-kernel/LuaKernelClasses.h"
#include "client-kernel/QVKernel.h"
#include "client-kernel/TCPSocket.h"
#include "client-kernel/TextEncoding.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <cstring>
#include <typeinfo>

#include "engine/base/Sanitizers.h"
#if defined(VEVED_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace veved2d {

CClientSocket::CClientSocket(int handlerId)
{
    // Without a kernel, _service stays null and the object still works as an empty shell: Connect,
    // SendData and IsRunning answer false.
    Node::init();
    if (IQVKernel* kernel = GetQVKernel())
        _service = kernel->CreateSocketService(handlerId);
}

CClientSocket::~CClientSocket()
{
    // Released without relaseSocket (closeSocket): a service that never
    // connected has nothing left to deliver and goes with its socket; a
    // connected one goes on running for its handler and is never deleted.
    if (_service && !_connectStarted) {
        Stop();
        return;
    }
#if defined(VEVED_ASAN)
    // dynamic_cast to void* yields the start of the complete service object, the address the leak
    // checker knows, whatever base _service points at.
    if (_service)
        __lsan_ignore_object(dynamic_cast<void*>(_service));
#endif
}

bool CClientSocket::Connect(const char* host, uint16_t port, const unsigned char* key)
{
    // A refused connect leaves _connectStarted unchanged, so a service that never started is still
    // handed over by Stop.
    if (!_service || !_service->Connect(host, port, key))
        return false;
    _connectStarted = true;
    return true;
}

bool CClientSocket::SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length)
{
    return _service && _service->SendData(mainCmd, subCmd, data, length);
}

void CClientSocket::Stop()
{
    if (!_service)
        return;
    // Stopping comes first because the kernel may delete the object once it is queued.
    // ISocketServer and IObj are unrelated types, so the cast below crosses over inside the
    // service object; if that fails it gives null, which ReleaseCash ignores.
    _service->Stop();
    // A service that never connected has no thread to hand it to the
    // kernel's deferred-release list: hand it over here.
    if (!_connectStarted)
        if (CQVKernel* kernel = CQVKernel::GetInstance())
            kernel->ReleaseCash(dynamic_cast<IObj*>(_service));
    // With the pointer cleared, a second Stop or the later destructor returns early and cannot
    // queue the service twice.
    _service = nullptr;
}

bool CClientSocket::IsRunning()
{
    return _service && _service->IsRunning();
}

void CClientSocket::SetHeartbeatKeep(int seconds)
{
    if (_service)
        _service->SetHeartbeatKeep(seconds);
}

void CClientSocket::SetDelayTime(int value)
{
    if (_service)
        _service->SetDelayTime(value);
}

void CClientSocket::SetWaitTime(int seconds)
{
    if (_service)
        _service->SetWaitTime(seconds);
}

bool CClientSocket::SendCommand(CCmd_Data* command)
{
    if (!command)
        return false;
    return SendData(command->getMainCmd(), command->getSubCmd(), command->getBuffer(), command->getLength());
}

namespace {

constexpr const char* kClientSocketLuaType = "cc.CClientSocket";

CClientSocket* clientSocketAt(lua_State* L, int index)
{
    tolua_Error err;
    if (lua_isnil(L, index) || !tolua_isusertype(L, index, kClientSocketLuaType, 0, &err))
        return nullptr;
    // The void pointer goes back to Ref first and only then down to CClientSocket, so the compiler
    // can apply any offset between the bases.
    auto* object = static_cast<CClientSocket*>(static_cast<Ref*>(tolua_tousertype(L, index, nullptr)));
    // held by the running call
    luahold_add(object);
    return object;
}

int clientSocketCreate(lua_State* L)
{
    // The receiver and the handler function must be the only two values. Handler id 0 means that
    // no function was registered, and then no socket is made.
    if (lua_gettop(L) != 2)
        return 0;
    const int handler = toluafixRegisterFunction(L, 2);
    if (handler == 0)
        return 0;
    auto* socket = new CClientSocket(handler);
    socket->autorelease();
    socket->retain(); // lives until the script releases it
    // Marks the reference just retained as the script's to give back; relaseSocket and closeSocket
    // take this mark before they release.
    toluafixGrantReference(socket);
#if defined(VEVED_ASAN)
    // A script may keep its socket to the end of the process: not a leak
    // once the Lua state that held it is gone.
    __lsan_ignore_object(socket);
#endif
    toluafixPushRefObject(L, static_cast<int>(socket->_ID), &socket->_luaID, socket, kClientSocketLuaType);
    return 1;
}

int clientSocketConnect(lua_State* L)
{
    const int argc = lua_gettop(L);
    CClientSocket* socket = clientSocketAt(L, 1);
    // Three or four values, the receiver included. After Stop, IsRunning is false, so a stopped
    // socket returns no value here rather than false.
    if (!socket || argc < 3 || argc > 4 || !socket->IsRunning())
        return 0;
    const char* host = lua_tostring(L, 2);
    // A number that does not convert becomes INT32_MIN and fails the range check. Checking before
    // the cast matters: 65616 cut to 16 bits would silently become port 80.
    const int wantedPort = veved2d::checked::orDefault<int32_t>(lua_tonumber(L, 3), INT32_MIN);
    if (wantedPort < 0 || wantedPort > 0xFFFF) {
        veved2d::log("ClientSocket:connect: port %d is not 0 to 65535, not connected", wantedPort);
        lua_pushboolean(L, 0);
        return 1;
    }
    const auto port = static_cast<uint16_t>(wantedPort);
    // Room for 64 UTF-16 units, zero-filled so that a shorter text is followed by zeros. With
    // three arguments null is passed instead, which selects the default key.
    unsigned char key[128] = {};
    if (argc == 4) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, 4, &length);
        if (text)
            Utf8ToUtf16le(text, length, reinterpret_cast<char*>(key), sizeof(key));
    }
    lua_pushboolean(L, socket->Connect(host, port, argc == 4 ? key : nullptr));
    return 1;
}

int clientSocketSend(lua_State* L)
{
    CClientSocket* socket = clientSocketAt(L, 1);
    if (!socket)
        return 0;
    CCmd_Data* command = lua_gettop(L) == 2 ? luaCCmdDataAt(L, 2) : nullptr;
    // A missing or wrong command and a stopped service answer false; only a wrong receiver returns
    // no value.
    lua_pushboolean(L, command && socket->IsRunning() && socket->SendCommand(command));
    return 1;
}

int clientSocketRelease(lua_State* L)
{
    // Only the reference createSocket handed over: a second release would
    // free the socket under its other holders.
    CClientSocket* socket = clientSocketAt(L, 1);
    if (socket && toluafixTakeReference(socket)) {
        // Stop must run before the release, since the destructor would leave a connected service
        // running.
        socket->Stop();
        socket->release();
    }
    return 0;
}

int clientSocketClose(lua_State* L)
{
    CClientSocket* socket = clientSocketAt(L, 1);
    // No Stop here, so a connected service keeps running under its handler id. The answer is true
    // even when no reference was taken.
    if (socket && toluafixTakeReference(socket))
        socket->release();
    lua_pushboolean(L, 1);
    return 1;
}

// The member pointer is a template argument, so one body with one argument check yields a separate
// Lua function for each setter.
template <void (CClientSocket::*Setter)(int)>
int clientSocketSet(lua_State* L)
{
    if (CClientSocket* socket = lua_gettop(L) == 2 ? clientSocketAt(L, 1) : nullptr)
        (socket->*Setter)(veved2d::checked::orDefault<int32_t>(lua_tonumber(L, 2), INT32_MIN));
    return 0;
}

int clientSocketCurrentTime(lua_State* L)
{
    // Reads no argument, so it answers with or without a receiver.
    lua_pushnumber(L, static_cast<lua_Number>(GetLocalTimeStamp(false)));
    return 1;
}

} // namespace

int lua_register_CClientSocket(lua_State* L)
{
    static const luaL_Reg kFunctions[] = {
        {"createSocket", clientSocketCreate},
        {"connectSocket", clientSocketConnect},
        {"sendData", clientSocketSend},
        {"relaseSocket", clientSocketRelease},
        {"closeSocket", clientSocketClose},
        {"setheartbeatkeep", clientSocketSet<&CClientSocket::SetHeartbeatKeep>},
        {"setdelaytime", clientSocketSet<&CClientSocket::SetDelayTime>},
        {"setwaittime", clientSocketSet<&CClientSocket::SetWaitTime>},
        {"getCurrentTime", clientSocketCurrentTime},
    };
    luaRegisterKernelClass(L, "CClientSocket", kClientSocketLuaType, "cc.Node", kFunctions,
                           sizeof kFunctions / sizeof kFunctions[0]);
    // These maps lead from the C++ type name and the plain class name to the Lua type name; both
    // must agree with the name registered above.
    luaconv_typeid_to_lua_type[typeid(CClientSocket).name()] = kClientSocketLuaType;
    luaconv_class_to_lua_type["CClientSocket"] = kClientSocketLuaType;
    return 1;
}

} // namespace veved2d
