#include "client-kernel/QVKernel.h"

#include "client-kernel/SocketService.h"

#include <cstring>
#include <ctime>
#include <new>

namespace {

// Built before the entry point runs; lives until the process ends.
CQVKernel* const g_qvKernel = new (std::nothrow) CQVKernel();

} // namespace

CQVKernel::CQVKernel() = default;

CQVKernel::~CQVKernel()
{
    for (IObj* entry : m_cashList)
        delete entry;
}

CQVKernel* CQVKernel::GetInstance()
{
    return g_qvKernel;
}

extern "C" __attribute__((visibility("default"))) IQVKernel* GetQVKernel()
{
    return g_qvKernel;
}

bool CQVKernel::PushMessage(uint16_t kind, int handlerId, uint16_t mainCmd, uint16_t subCmd,
                            const void* data, uint16_t length)
{
    std::unique_ptr<KernelMessage> message(new KernelMessage());
    message->handlerId = handlerId;
    message->kind = kind;
    message->mainCmd = mainCmd;
    message->subCmd = subCmd;
    message->time = static_cast<int64_t>(std::time(nullptr));
    if (data && length) {
        message->data.reset(new unsigned char[length]);
        std::memcpy(message->data.get(), data, length);
        message->dataLength = length;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(std::move(message));
    m_pending.fetch_add(1, std::memory_order_release);
    return true;
}

bool CQVKernel::Initialize(void*)
{
    return true;
}

const char* CQVKernel::GetVersion()
{
    return "beta 0.1";
}

ISocketServer* CQVKernel::CreateSocketService(int handlerId)
{
    return new (std::nothrow) CSocketService(handlerId, this);
}

void CQVKernel::DispatchMessages(IMessageRespon* responder, int passes)
{
    if (passes < 1)
        passes = 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (m_pending.load(std::memory_order_acquire) == 0)
            continue;
        const char* cashLog = nullptr;
        IObj* released = nullptr;
        std::unique_ptr<KernelMessage> message;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_cashList.empty()) {
                if (m_cashList.front()->CanRelease()) {
                    released = m_cashList.front();
                    m_cashList.pop_front();
                    m_pending.fetch_sub(1, std::memory_order_relaxed);
                    cashLog = "delete cash";
                } else {
                    cashLog = "didnot delete cash";
                }
            }
            if (!m_messages.empty()) {
                message = std::move(m_messages.front());
                m_messages.pop_front();
                m_pending.fetch_sub(1, std::memory_order_relaxed);
            }
        }
        delete released;
        if (cashLog)
            Log(cashLog);
        if (message && responder)
            responder->OnMessage(message.get());
    }
}

void CQVKernel::SetLog(ILog* sink)
{
    m_log.store(sink);
}

void CQVKernel::ReleaseCash(IObj* entry)
{
    if (!entry)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cashList.push_back(entry);
        m_pending.fetch_add(1, std::memory_order_release);
    }
    Log("m_pCashList push_back");
}

void CQVKernel::Log(const char* text)
{
    if (ILog* sink = m_log.load())
        sink->WriteLog(text);
}
