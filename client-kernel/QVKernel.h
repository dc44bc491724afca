#pragma once

// The process-wide kernel: creates the socket services, queues what their
// network threads post and hands it, a bounded number per call, to a
// responder on the main thread. Finished services wait in its
// deferred-release list until they may be deleted.
//
// Messages come from a pool: a delivered message goes back with its data
// buffer and is handed out again to a network thread.

#include "client-kernel/KernelInterfaces.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CQVKernel;

// A message of the kernel's pool. Between uses its data buffer waits in
// `spare`, so `data` stays null for a message without data.
struct PooledKernelMessage : KernelMessage {
    std::unique_ptr<unsigned char[]> spare;
    uint32_t capacity = 0;

    // Fills the message (the data copied) with the current time.
    void Fill(uint16_t kind, int handlerId, uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length);
    // Drops the data and keeps its buffer for the next Fill.
    void Recycle();
};

// The messages one network thread builds outside the kernel's lock and
// posts in one locked step. Owned by that thread.
class CKernelMessageBatch {
public:
    explicit CKernelMessageBatch(CQVKernel* kernel) : m_kernel(kernel) {}
    // Posts nothing: what was added and not posted is dropped; the spare
    // messages go back to the kernel's pool.
    ~CKernelMessageBatch();

    CKernelMessageBatch(const CKernelMessageBatch&) = delete;
    CKernelMessageBatch& operator=(const CKernelMessageBatch&) = delete;

    void Add(uint16_t kind, int handlerId, uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length);
    // Appends what was added to the kernel's queue, in order, and takes
    // spare messages from its pool.
    void Post();
    bool Empty() const { return m_messages.empty(); }

private:
    friend class CQVKernel;
    CQVKernel* const m_kernel;
    std::vector<PooledKernelMessage*> m_messages;
    std::vector<PooledKernelMessage*> m_spare;
};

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
    // A responder may call back into the kernel, a nested dispatch
    // included: messages keep their order.
    void DispatchMessages(IMessageRespon* responder, int passes) override;
    void SetLog(ILog* sink) override;

    void ReleaseCash(IObj* entry) override;

    void Log(const char* text);

    // Each service's share of the queue (by handler id): data messages
    // queued and not yet taken for delivery.
    static constexpr std::size_t kShareMessages = 4096;
    static constexpr std::size_t kShareBytes = std::size_t(4) * 1024 * 1024;
    static constexpr std::size_t kShareMinPacket = 8;
    // Network thread: how many more bytes the service may read now, so
    // that the packets cut from them (of at least kShareMinPacket bytes,
    // `pending` bytes already read counting) keep within its share; 0
    // while the share is full.
    std::size_t ReadAllowance(int handlerId, std::size_t pending);
    // Network thread: waits until delivery takes messages, at most maxMillis.
    void WaitForDelivery(int maxMillis);

private:
    friend class CKernelMessageBatch;

    // Messages taken from the queue in one locked step.
    static constexpr int kTakeChunk = 128;
    // Idle messages the pool keeps; a buffer above the size is not kept.
    static constexpr std::size_t kPoolLimit = 4096;
    static constexpr uint32_t kPooledBufferLimit = 4096;

    // Moves the messages to the queue and replaces as many spare ones
    // from the pool, in one locked step.
    void PostBatch(std::vector<PooledKernelMessage*>& messages, std::vector<PooledKernelMessage*>& spare);
    // Under the lock: recycled messages back into the pool.
    void ReturnLocked(PooledKernelMessage* const* messages, std::size_t count);
    void Deliver(IMessageRespon* responder, PooledKernelMessage* message);

    struct QueueShare {
        std::size_t messages = 0;
        std::size_t bytes = 0;
    };
    // Under the lock: a data message joins or leaves the queue.
    void ChargeLocked(const KernelMessage* message, bool joins);

    // Under the lock; only services with data queued.
    std::map<int, QueueShare> m_shares;
    std::condition_variable m_taken_cv;
    std::deque<IObj*> m_cashList;
    std::deque<PooledKernelMessage*> m_messages;
    std::vector<PooledKernelMessage*> m_pool;
    std::mutex m_mutex;
    // The lengths of the two lists; let a pass skip the lock when it has
    // nothing to look at.
    std::atomic<std::size_t> m_cashCount{0};
    std::atomic<std::size_t> m_messageCount{0};
    std::atomic<ILog*> m_log{nullptr};

    // Main thread: messages taken and not yet delivered, and messages
    // delivered and not yet back in the pool.
    PooledKernelMessage* m_taken[kTakeChunk] = {};
    int m_takenNext = 0;
    int m_takenCount = 0;
    std::vector<PooledKernelMessage*> m_delivered;
};

// Exported from the executable: the singleton's kernel interface.
extern "C" IQVKernel* GetQVKernel();
