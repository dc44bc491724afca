#pragma once

// The object a script holds for one game-server connection (cc.CClientSocket):
// it owns one socket service of the kernel and forwards to it.

#include "client-kernel/KernelInterfaces.h"
#include "engine/scene2d/nodes/Node.h"

#include <lua.hpp>

namespace veved2d {

class CCmd_Data;

class CClientSocket : public Node, public ISocketServer {
public:
    // Asks the kernel for a service whose messages carry handlerId.
    explicit CClientSocket(int handlerId);
    // The node teardown only: a running service goes on running.
    ~CClientSocket() override;

    // Forward to the service; false (or nothing) without one.
    bool Connect(const char* host, uint16_t port, const unsigned char* key) override;
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) override;
    // Stops the service and forgets it; later calls find no service.
    void Stop() override;
    bool IsRunning() override;
    void SetHeartbeatKeep(int seconds) override;
    void SetDelayTime(int value) override;
    void SetWaitTime(int seconds) override;

    // Sends the command's meaningful bytes under its main and sub command.
    bool SendCommand(CCmd_Data* command);

    bool hasService() const { return _service != nullptr; }

private:
    ISocketServer* _service = nullptr;
    bool _connectStarted = false;
};

// Declares cc.CClientSocket in the "cc" module of L and maps its type names. Returns 1.
int lua_register_CClientSocket(lua_State* L);

} // namespace veved2d
