/*
 * Turns messages from the socket kernel into CCmd_Data commands and hands them to Lua handlers.
 * PumpMessages asks the kernel to dispatch with this object as the receiver, OnMessage picks a
 * method by message kind, and each of those builds a command and passes it to CallLuaHandler.
 * Connection events use main command 0 with sub command 1 for connected, 2 for error and 3 for
 * closed; data messages carry their own numbers.
 */
#include "client-kernel/ClientKernel.h"

#include "client-kernel/CCmd_Data.h"
#include "client-kernel/QVKernel.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ToluaFix.h"


CClientKernel::CClientKernel()
{
    Node::init();
}

CClientKernel::~CClientKernel() = default;

bool CClientKernel::Init()
{
    return true;
}

void CClientKernel::PumpMessages(float)
{
    // The kernel is looked up on each call, and without one the call does nothing.
    if (IQVKernel* kernel = GetQVKernel())
        kernel->DispatchMessages(this, kMessagesPerFrame);
}

void CClientKernel::OnMessage(KernelMessage* message)
{
    switch (message->kind) {
    case KERNEL_MSG_CONNECTED: OnSocketConnected(message); break;
    case KERNEL_MSG_DATA: OnSocketData(message); break;
    case KERNEL_MSG_CLOSED: OnSocketClosed(message); break;
    case KERNEL_MSG_ERROR: OnSocketError(message); break;
    default: break;
    }
}

void CClientKernel::WriteLog(const char*) {}

void CClientKernel::OnSocketConnected(KernelMessage* message)
{
    // A length of 0 makes a growable command whose cursor stays at 0, so Lua sees a length of 0
    // and only the command numbers and time matter.
    veved2d::CCmd_Data* command = veved2d::CCmd_Data::create(0);
    command->setcmdinfo(0, 1, static_cast<int32_t>(message->time));
    CallLuaHandler(message->handlerId, command);
}

void CClientKernel::OnSocketData(KernelMessage* message)
{
    // Both a pointer and a length are required; otherwise the handler still runs, with an empty
    // command.
    const bool hasData = message->data && message->dataLength;
    veved2d::CCmd_Data* command = veved2d::CCmd_Data::create(hasData ? message->dataLength : 0);
    command->setcmdinfo(message->mainCmd, message->subCmd, static_cast<int32_t>(message->time));
    if (hasData) {
        command->PushData(message->data.get(), message->dataLength);
        // The push leaves the cursor at the end: for 10 bytes it stands at 10, and any read would
        // fail until it is back at 0.
        command->resetRead();
    }
    CallLuaHandler(message->handlerId, command);
}

void CClientKernel::OnSocketClosed(KernelMessage* message)
{
    veved2d::CCmd_Data* command = veved2d::CCmd_Data::create(0);
    command->setcmdinfo(0, 3, static_cast<int32_t>(message->time));
    CallLuaHandler(message->handlerId, command);
}

void CClientKernel::OnSocketError(KernelMessage* message)
{
    veved2d::CCmd_Data* command = veved2d::CCmd_Data::create(2);
    command->setcmdinfo(0, 2, static_cast<int32_t>(message->time));
    // Starts as zeros, so an error message with fewer than two bytes still yields a readable
    // two-byte code.
    unsigned char code[2] = {0, 0};
    if (message->data && message->dataLength >= 2) {
        code[0] = message->data[0];
        code[1] = message->data[1];
    }
    command->PushData(code, 2);
    command->resetRead();
    CallLuaHandler(message->handlerId, command);
}

bool CClientKernel::CallLuaHandler(int handlerId, veved2d::CCmd_Data* command)
{
    // An id of 0 counts as no handler, and the result is true on this path as on the others.
    if (handlerId == 0 || !command)
        return true;
    veved2d::LuaStack* stack = veved2d::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Pushed only to test that the id still leads to a function, then popped, so the command
    // pushed afterwards is the one argument for callHandler.
    toluafixPushFunctionByRefid(L, handlerId);
    const bool isFunction = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!isFunction)
        return true;
    toluafixPushRefObject(L, static_cast<int>(command->_ID), &command->_luaID, command, "cc.CCmd_Data");
    stack->callHandler(handlerId, 1);
    return true;
}
