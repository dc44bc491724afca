/*
 * Carries messages from network threads to a responder on the main thread and deletes finished
 * objects there. PushMessage and PostBatch append to m_messages under m_mutex; DispatchMessages
 * moves a chunk into m_taken and delivers it without the lock. Deliver parks each message in
 * m_delivered, and the next refill returns those to m_pool, from which senders draw again. Data
 * messages are charged to their handler's share while queued, and ReadAllowance turns that share
 * into a read limit, so a slow responder slows the reading.
 */
#include "client-kernel/QVKernel.h"

#include "client-kernel/SocketService.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Built before the entry point runs; lives until the process ends.
CQVKernel* const g_qvKernel = new (std::nothrow) CQVKernel();

// Data buffers grow in powers of two from this size, so pooled ones fit
// most later messages.
constexpr uint32_t kSmallestBuffer = 64;

} // namespace

void PooledKernelMessage::Fill(uint16_t messageKind, int handler, uint16_t mainCommand, uint16_t subCommand,
                               const void* bytes, uint16_t length)
{
    handlerId = handler;
    kind = messageKind;
    mainCmd = mainCommand;
    subCmd = subCommand;
    time = static_cast<int64_t>(std::time(nullptr));
    dataLength = 0;
    if (bytes && length) {
        if (capacity < length) {
            // Doubling rounds 100 bytes up to 128; the largest length, 65535, gets 65536. Capacity
            // drops to 0 before the allocation, so a throwing new leaves no capacity without a
            // buffer.
            uint32_t size = kSmallestBuffer;
            while (size < length)
                size *= 2;
            spare.reset();
            capacity = 0;
            spare.reset(new unsigned char[size]);
            capacity = size;
        }
        std::memcpy(spare.get(), bytes, length);
        data = std::move(spare);
        dataLength = length;
    }
}

void PooledKernelMessage::Recycle()
{
    if (data)
        spare = std::move(data);
    if (!spare) // a responder took the buffer
        capacity = 0;
    dataLength = 0;
}

CKernelMessageBatch::~CKernelMessageBatch()
{
    for (PooledKernelMessage* message : m_messages)
        delete message;
    if (m_spare.empty())
        return;
    std::lock_guard<std::mutex> lock(m_kernel->m_mutex);
    m_kernel->ReturnLocked(m_spare.data(), m_spare.size());
}

void CKernelMessageBatch::Add(uint16_t kind, int handlerId, uint16_t mainCmd, uint16_t subCmd, const void* data,
                              uint16_t length)
{
    // Room is made first so the push_back below cannot throw: release() has already given up
    // ownership by then, and a failed growth would leak the message.
    m_messages.reserve(m_messages.size() + 1);
    std::unique_ptr<PooledKernelMessage> message;
    if (m_spare.empty()) {
        message.reset(new PooledKernelMessage());
    } else {
        message.reset(m_spare.back());
        m_spare.pop_back();
    }
    message->Fill(kind, handlerId, mainCmd, subCmd, data, length);
    m_messages.push_back(message.release());
}

void CKernelMessageBatch::Post()
{
    if (!m_messages.empty())
        m_kernel->PostBatch(m_messages, m_spare);
}

CQVKernel::CQVKernel()
{
    m_pool.reserve(kPoolLimit);
    m_delivered.reserve(2 * kTakeChunk);
}

CQVKernel::~CQVKernel()
{
    for (IObj* entry : m_cashList)
        delete entry;
    for (PooledKernelMessage* message : m_messages)
        delete message;
    // Entries before m_takenNext were already handed to Deliver and are freed elsewhere; starting
    // at 0 would delete them twice.
    for (int i = m_takenNext; i < m_takenCount; ++i)
        delete m_taken[i];
    for (PooledKernelMessage* message : m_delivered)
        delete message;
    for (PooledKernelMessage* message : m_pool)
        delete message;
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
    std::unique_ptr<PooledKernelMessage> message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pool.empty()) {
            message.reset(m_pool.back());
            m_pool.pop_back();
        }
    }
    if (!message)
        message.reset(new PooledKernelMessage());
    message->Fill(kind, handlerId, mainCmd, subCmd, data, length);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(message.get());
    // ChargeLocked swallows a failed allocation, so nothing can throw between the push_back and
    // release(), while queue and unique_ptr both hold the message.
    ChargeLocked(message.get(), true);
    message.release();
    m_messageCount.fetch_add(1, std::memory_order_release);
    return true;
}

void CQVKernel::PostBatch(std::vector<PooledKernelMessage*>& messages, std::vector<PooledKernelMessage*>& spare)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At the end of a deque: all or nothing.
    m_messages.insert(m_messages.end(), messages.begin(), messages.end());
    m_messageCount.fetch_add(messages.size(), std::memory_order_release);
    for (const PooledKernelMessage* message : messages)
        ChargeLocked(message, true);
    // Posting 10 messages with 4 in the pool takes 4 spares. The posted pointers are cleared
    // before that because the queue owns them now; the pool shrinks only after the copy, so a
    // failed insert leaves the spares in the pool.
    const std::size_t take = messages.size() < m_pool.size() ? messages.size() : m_pool.size();
    messages.clear();
    if (take == 0)
        return;
    try {
        spare.insert(spare.end(), m_pool.end() - static_cast<std::ptrdiff_t>(take), m_pool.end());
        m_pool.resize(m_pool.size() - take);
    } catch (const std::bad_alloc&) {
        // The batch allocates its own then.
    }
}

void CQVKernel::ReturnLocked(PooledKernelMessage* const* messages, std::size_t count)
{
    // Callers pass recycled messages, with any buffer in spare. Dropping buffers above 4096 bytes
    // bounds 4096 idle messages to 16 MiB of data; a 5000-byte message had 8192 allocated and
    // loses it.
    for (std::size_t i = 0; i < count; ++i) {
        PooledKernelMessage* message = messages[i];
        if (m_pool.size() >= kPoolLimit) {
            delete message;
            continue;
        }
        if (message->capacity > kPooledBufferLimit) {
            message->spare.reset();
            message->capacity = 0;
        }
        m_pool.push_back(message); // within the reserved size
    }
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

// Each pass frees at most one waiting object and delivers at most one message. With 200 passes and
// 300 messages queued, the first refill takes 128 and the second the 72 still deliverable, leaving
// 100 queued.
void CQVKernel::DispatchMessages(IMessageRespon* responder, int passes)
{
    if (passes < 1)
        passes = 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool cashWaiting = m_cashCount.load(std::memory_order_acquire) != 0;
        const bool takeMore =
            m_takenNext == m_takenCount && m_messageCount.load(std::memory_order_acquire) != 0;
        const char* cashLog = nullptr;
        IObj* released = nullptr;
        if (cashWaiting || takeMore) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_cashList.empty()) {
                if (m_cashList.front()->CanRelease()) {
                    released = m_cashList.front();
                    m_cashList.pop_front();
                    m_cashCount.fetch_sub(1, std::memory_order_relaxed);
                    cashLog = "delete cash";
                } else {
                    cashLog = "didnot delete cash";
                }
            }
            if (m_takenNext == m_takenCount) {
                // A message still inside OnMessage is not in m_delivered yet, so a refill by a
                // nested dispatch cannot recycle it under the responder.
                ReturnLocked(m_delivered.data(), m_delivered.size());
                m_delivered.clear();
                // No more than the passes left can deliver.
                std::size_t count = static_cast<std::size_t>(passes - pass);
                if (count > static_cast<std::size_t>(kTakeChunk))
                    count = kTakeChunk;
                if (count > m_messages.size())
                    count = m_messages.size();
                std::copy(m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(count), m_taken);
                for (std::size_t i = 0; i < count; ++i)
                    ChargeLocked(m_taken[i], false);
                if (count)
                    m_taken_cv.notify_all();
                m_messages.erase(m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(count));
                m_messageCount.fetch_sub(count, std::memory_order_relaxed);
                m_takenNext = 0;
                m_takenCount = static_cast<int>(count);
            }
        }
        // Deleting and logging come after the lock ends: m_mutex is not recursive, and a
        // destructor or sink that called back into the kernel would deadlock.
        delete released;
        if (cashLog)
            Log(cashLog);
        // m_takenNext advances before the responder runs, so a nested dispatch goes on with the
        // following message, and a throwing responder does not get this one again.
        if (m_takenNext < m_takenCount)
            Deliver(responder, m_taken[m_takenNext++]);
    }
}

void CQVKernel::Deliver(IMessageRespon* responder, PooledKernelMessage* message)
{
    // The message is recycled even when the responder throws.
    struct Recycler {
        CQVKernel* kernel;
        PooledKernelMessage* message;
        ~Recycler()
        {
            message->Recycle();
            try {
                kernel->m_delivered.push_back(message);
            } catch (const std::bad_alloc&) {
                delete message;
            }
        }
    } recycler{this, message};
    if (responder)
        responder->OnMessage(message);
}

void CQVKernel::ChargeLocked(const KernelMessage* message, bool joins)
{
    if (message->kind != KERNEL_MSG_DATA)
        return;
    if (joins) {
        try {
            QueueShare& share = m_shares[message->handlerId];
            ++share.messages;
            share.bytes += message->dataLength;
        } catch (const std::bad_alloc&) {
            // Out of memory: the message goes uncounted rather than lost.
        }
        return;
    }
    auto it = m_shares.find(message->handlerId);
    if (it == m_shares.end())
        return;
    --it->second.messages;
    // The clamp keeps the unsigned count from wrapping. If a 300-byte message went uncounted and a
    // 100-byte one was counted, the first to leave takes off 100 and erases the share; the second
    // finds none.
    it->second.bytes -= std::min<std::size_t>(it->second.bytes, message->dataLength);
    if (it->second.messages == 0)
        m_shares.erase(it);
}

std::size_t CQVKernel::ReadAllowance(int handlerId, std::size_t pending)
{
    QueueShare share;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_shares.find(handlerId);
        if (it != m_shares.end())
            share = it->second;
    }
    // Ruling out a full share keeps both subtractions from wrapping. With 4000 messages and
    // 1000000 bytes queued, byCount is 96 * 8 = 768 and byBytes 3194304; 100 pending bytes leave
    // 668. An empty share allows 32768.
    if (share.messages >= kShareMessages || share.bytes >= kShareBytes)
        return 0;
    const std::size_t byCount = (kShareMessages - share.messages) * kShareMinPacket;
    const std::size_t byBytes = kShareBytes - share.bytes;
    const std::size_t allowed = std::min(byCount, byBytes);
    return allowed > pending ? allowed - pending : 0;
}

void CQVKernel::WaitForDelivery(int maxMillis)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // No condition is tested: a timeout, a spurious wake or a take of another service's messages
    // also returns, so the caller must ask ReadAllowance again. The time limit also covers a
    // notify sent before the wait began.
    m_taken_cv.wait_for(lock, std::chrono::milliseconds(maxMillis));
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
        m_cashCount.fetch_add(1, std::memory_order_release);
    }
    // Once the lock is gone the main thread may delete the entry, so it is not touched here.
    Log("m_pCashList push_back");
}

void CQVKernel::Log(const char* text)
{
    if (ILog* sink = m_log.load())
        sink->WriteLog(text);
}
