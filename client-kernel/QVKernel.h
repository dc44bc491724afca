#pragma once

// The process-wide kernel: creates the socket services, queues what their
// network threads post and hands it, a bounded number per call, to a
// responder on the main thread. Finished services wait in its
// deferred-release list until they may be deleted.

#include "client-kernel/KernelInterfaces.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class CQVKernel : public IQVKernel, public IReleaseCash {
public:
    CQVKernel();
    // Frees what is still queued. Every network thread must have ended.
    ~CQVKernel() override;

    CQVKernel(const CQVKernel&) = delete;
    CQVKernel& operator=(const CQVKernel&) = delete;

    // The singleton built by static initialisation (null if it could not be allocated).
    static CQVKernel* GetInstance();

    bool PushMessage(uint16_t kind, int handlerId, uint16_t mainCmd, uint16_t subCmd,
                     const void* data, uint16_t length) override;
    bool Initialize(void* param) override;
    const char* GetVersion() override;
    ISocketServer* CreateSocketService(int handlerId) override;
    void DispatchMessages(IMessageRespon* responder, int passes) override;
    void SetLog(ILog* sink) override;

    void ReleaseCash(IObj* entry) override;

    void Log(const char* text);

private:
    std::deque<IObj*> m_cashList;
    std::deque<std::unique_ptr<KernelMessage>> m_messages;
    std::mutex m_mutex;
    // Entries in both lists; lets a pass over empty lists skip the lock.
    std::atomic<std::size_t> m_pending{0};
    std::atomic<ILog*> m_log{nullptr};
};

// Exported from the executable: the singleton's kernel interface.
extern "C" IQVKernel* GetQVKernel();
