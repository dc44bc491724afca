#pragma once

// The main-thread side of the kernel: once per frame it pumps the kernel's
// queue and hands each message to the Lua function of the socket that
// posted it, as a cc.CCmd_Data. Main command 0 marks the connection
// events: sub 1 connected, sub 2 error (the code as a word), sub 3 closed.

#include "client-kernel/KernelInterfaces.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {
class CCmd_Data;
}

class CClientKernel : public veved2d::Node, public IMessageRespon, public ILog {
public:
    static constexpr int kMessagesPerFrame = 100;

    CClientKernel();
    ~CClientKernel() override;

    // Start-up hook; true.
    bool Init();

    // At most kMessagesPerFrame messages of the kernel singleton.
    void PumpMessages(float seconds = 0.0f);

    void OnMessage(KernelMessage* message) override;
    // Ignores the text.
    void WriteLog(const char* text) override;

    // Calls the function kept under the handler id with the command; does
    // nothing for id 0, no command or an id that holds no function. True.
    bool CallLuaHandler(int handlerId, veved2d::CCmd_Data* command);

private:
    void OnSocketConnected(KernelMessage* message);
    void OnSocketData(KernelMessage* message);
    void OnSocketClosed(KernelMessage* message);
    void OnSocketError(KernelMessage* message);
};
