#pragma once

// Interfaces between the kernel, its socket services and their users.

#include <cstdint>
#include <memory>

// An object waiting in the kernel's deferred-release list.
class IObj {
public:
    // True when the object may be deleted now (and has dropped what it owns).
    virtual bool CanRelease() = 0;
    virtual ~IObj() = default;
};

// One game-server connection.
class ISocketServer {
public:
    // key: 128 bytes of UTF-16LE text, or null for the default key.
    virtual bool Connect(const char* host, uint16_t port, const unsigned char* key) = 0;
    virtual bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() = 0;
    virtual void SetHeartbeatKeep(int seconds) = 0;
    virtual void SetDelayTime(int value) = 0;
    virtual void SetWaitTime(int seconds) = 0;

protected:
    ~ISocketServer() = default;
};

// Kinds of posted messages.
enum KernelMessageKind : uint16_t {
    KERNEL_MSG_CONNECTED = 1,
    KERNEL_MSG_DATA = 2,
    KERNEL_MSG_CLOSED = 3,
    KERNEL_MSG_ERROR = 4,
};

// One posted message; the queue owns it.
struct KernelMessage {
    int handlerId = 0;
    uint16_t kind = 0;
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
    uint16_t dataLength = 0;
    std::unique_ptr<unsigned char[]> data;
    int64_t time = 0;
};

class ILog {
public:
    // Called from any thread.
    virtual void WriteLog(const char* text) = 0;

protected:
    ~ILog() = default;
};

class IMessageRespon {
public:
    virtual void OnMessage(KernelMessage* message) = 0;

protected:
    ~IMessageRespon() = default;
};

class IMsgHandler {
public:
    // Any thread. Always true.
    virtual bool PushMessage(uint16_t kind, int handlerId, uint16_t mainCmd, uint16_t subCmd,
                             const void* data, uint16_t length) = 0;

protected:
    ~IMsgHandler() = default;
};

class IQVKernel : public IMsgHandler {
public:
    virtual bool Initialize(void* param) = 0;
    virtual const char* GetVersion() = 0;
    virtual ISocketServer* CreateSocketService(int handlerId) = 0;
    // Main thread: `passes` passes, each frees at most one finished service
    // and delivers at most one message.
    virtual void DispatchMessages(IMessageRespon* responder, int passes) = 0;
    virtual void SetLog(ILog* sink) = 0;
    virtual ~IQVKernel() = default;
};

class IReleaseCash {
public:
    // Any thread: queues a finished object for deletion (null is ignored).
    virtual void ReleaseCash(IObj* entry) = 0;

protected:
    ~IReleaseCash() = default;
};
