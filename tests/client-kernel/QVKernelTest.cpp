/*
 * Checks the kernel's message queue and its deferred-release list, the cash list. PushMessage and
 * ReleaseCash fill the two, and DispatchMessages works through them in a given number of passes. A
 * pass looks at the front entry of the release list and then delivers at most one message. The
 * tests observe both through small responder and log classes. Apart from the singleton test, each
 * test has a kernel of its own, so no messages carry over.
 */
#include "client-kernel/QVKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One object serves as responder and as log, so a test can compare deliveries with log lines. It
// copies plain values out of the message instead of keeping the pointer, because the kernel uses
// delivered messages again.
class QueueRecorder : public IMessageRespon, public ILog {
public:
    void OnMessage(KernelMessage* m) override
    {
        handlers.push_back(m->handlerId);
        lengths.push_back(m->dataLength);
        hasData.push_back(m->data != nullptr);
    }
    void WriteLog(const char* text) override { logs.emplace_back(text); }

    std::vector<int> handlers;
    std::vector<int> lengths;
    std::vector<bool> hasData;
    std::vector<std::string> logs;
};

// A deferred-release entry whose release the test allows.
class ReleasableEntry : public IObj {
public:
    // The flag is held by reference and written in the destructor, so it has to outlive the entry.
    // It lets a test learn of the deletion without touching the freed object.
    ReleasableEntry(bool& deleted) : _deleted(deleted) {}
    ~ReleasableEntry() override { _deleted = true; }
    bool CanRelease() override { return releasable; }
    bool releasable = false;

private:
    bool& _deleted;
};

TEST(QVKernelTest, SingletonExistsBeforeMainAndReportsItsVersion)
{
    ASSERT_NE(GetQVKernel(), nullptr);
    // The cast brings both sides to the interface type, so that the same subobject address is
    // compared.
    EXPECT_EQ(GetQVKernel(), static_cast<IQVKernel*>(CQVKernel::GetInstance()));
    EXPECT_STREQ(GetQVKernel()->GetVersion(), "beta 0.1");
    EXPECT_TRUE(GetQVKernel()->Initialize(nullptr));
}

TEST(QVKernelTest, DeliversAtMostOneMessagePerPassInPostingOrder)
{
    CQVKernel kernel;
    QueueRecorder rec;
    for (int i = 0; i < 250; ++i)
        EXPECT_TRUE(kernel.PushMessage(KERNEL_MSG_DATA, i, 1, 2, "x", 1));

    // With 250 messages and 100 passes per call, the running totals are 100, 200 and 250. The
    // fourth call finds the queue empty and adds nothing.
    const std::size_t expectedAfter[] = {100, 200, 250, 250};
    for (std::size_t frame = 0; frame < 4; ++frame) {
        kernel.DispatchMessages(&rec, 100);
        EXPECT_EQ(rec.handlers.size(), expectedAfter[frame]) << "frame " << frame;
    }
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(rec.handlers[i], i);

    // Without a responder the messages are taken and freed all the same.
    kernel.PushMessage(KERNEL_MSG_DATA, 7, 1, 2, nullptr, 0);
    // A count of 0 still runs one pass, which uses up message 7. If it ran none, the next call
    // would deliver that message and the total would be 251.
    kernel.DispatchMessages(nullptr, 0); // at least one pass
    kernel.DispatchMessages(&rec, 10);
    EXPECT_EQ(rec.handlers.size(), 250u);
    EXPECT_TRUE(rec.logs.empty());
}

TEST(QVKernelTest, MessagesCarryTheirOwnCopyOfTheData)
{
    CQVKernel kernel;
    char bytes[3] = {'a', 'b', 'c'};
    kernel.PushMessage(KERNEL_MSG_DATA, 1, 0, 0, bytes, 3);
    // The source is wiped after posting and before delivery, so "abc" can come only from a copy
    // made by PushMessage.
    std::memset(bytes, 0, sizeof(bytes));
    kernel.PushMessage(KERNEL_MSG_DATA, 2, 0, 0, bytes, 0);   // length 0: no copy
    // The stated length of 5 is dropped along with the missing data: the responder sees length 0.
    kernel.PushMessage(KERNEL_MSG_DATA, 3, 0, 0, nullptr, 5); // no data: no copy

    struct Check : IMessageRespon {
        void OnMessage(KernelMessage* m) override
        {
            texts.emplace_back(m->data ? std::string(reinterpret_cast<char*>(m->data.get()), m->dataLength) : "-");
            lengths.push_back(m->dataLength);
        }
        std::vector<std::string> texts;
        std::vector<int> lengths;
    } check;
    kernel.DispatchMessages(&check, 3);
    EXPECT_EQ(check.texts, (std::vector<std::string>{"abc", "-", "-"}));
    EXPECT_EQ(check.lengths, (std::vector<int>{3, 0, 0}));

    // Delivered messages are used again: none keeps another's data.
    const std::string longer(300, 'z');
    check.texts.clear();
    check.lengths.clear();
    kernel.PushMessage(KERNEL_MSG_DATA, 4, 0, 0, nullptr, 0);
    // A long payload between an empty and a one-byte one would expose a stale pointer or length
    // left in a reused message.
    kernel.PushMessage(KERNEL_MSG_DATA, 5, 0, 0, longer.data(), 300);
    kernel.PushMessage(KERNEL_MSG_DATA, 6, 0, 0, "d", 1);
    kernel.DispatchMessages(&check, 3);
    EXPECT_EQ(check.texts, (std::vector<std::string>{"-", longer, "d"}));
    EXPECT_EQ(check.lengths, (std::vector<int>{0, 300, 1}));
}

// Messages taken in one step still meet every pass's own look at the
// deferred-release list, and a nested dispatch goes on in posting order.
TEST(QVKernelTest, AResponderSeesThePassOrderOfTheQueueAndTheCashList)
{
    CQVKernel kernel;
    struct Responder : IMessageRespon, ILog {
        void OnMessage(KernelMessage* m) override
        {
            // The prefix shows the level of the delivery: "o" for the outer dispatch, "i" for one
            // made from inside OnMessage.
            order += (depth ? "i" : "o") + std::to_string(m->handlerId) + " ";
            if (m->handlerId == 0)
                entry->releasable = true;
            if (m->handlerId == 10) {
                ++depth;
                kernel->DispatchMessages(this, 2);
                --depth;
            }
        }
        void WriteLog(const char* text) override { logs.emplace_back(text); }
        CQVKernel* kernel = nullptr;
        ReleasableEntry* entry = nullptr;
        int depth = 0;
        std::string order;
        std::vector<std::string> logs;
    } responder;
    bool deleted = false;
    responder.kernel = &kernel;
    // The kernel takes ownership and deletes the entry, so the test must not delete it or use the
    // pointer afterwards.
    responder.entry = new ReleasableEntry(deleted);
    kernel.SetLog(&responder);
    kernel.ReleaseCash(responder.entry);
    // ReleaseCash writes a log line of its own, which is dropped here so that only the lines from
    // the passes are compared.
    responder.logs.clear();
    for (int i = 0; i < 3; ++i)
        kernel.PushMessage(KERNEL_MSG_DATA, i, 0, 0, nullptr, 0);

    // The first delivery makes the entry releasable: the next pass frees it.
    kernel.DispatchMessages(&responder, 3);
    EXPECT_TRUE(deleted);
    // The first pass finds the entry locked, and only then does delivering message 0 unlock it.
    // The second pass deletes it. The third finds an empty list and logs nothing.
    EXPECT_EQ(responder.logs, (std::vector<std::string>{"didnot delete cash", "delete cash"}));
    EXPECT_EQ(responder.order, "o0 o1 o2 ");

    responder.order.clear();
    // The ids start at 10 because the handler for id 0 writes through the entry pointer, and that
    // entry is gone by now.
    for (int i = 10; i < 15; ++i)
        kernel.PushMessage(KERNEL_MSG_DATA, i, 0, 0, nullptr, 0);
    kernel.DispatchMessages(&responder, 3);
    // The nested call spends its own two passes on 11 and 12. The outer call keeps its count of
    // three and spends it on 10, 13 and 14, so five messages leave the queue.
    EXPECT_EQ(responder.order, "o10 i11 i12 o13 o14 ");
}

// The list is strictly first in, first out: a locked front entry blocks those behind it, even ones
// that could go.
TEST(QVKernelTest, OnlyTheFirstCashEntryIsOfferedAndItHoldsUpTheRest)
{
    CQVKernel kernel;
    QueueRecorder rec;
    kernel.SetLog(&rec);
    bool firstDeleted = false, secondDeleted = false;
    auto* first = new ReleasableEntry(firstDeleted);
    auto* second = new ReleasableEntry(secondDeleted);
    second->releasable = true;

    // A null entry is ignored without a log line.
    kernel.ReleaseCash(nullptr);
    EXPECT_TRUE(rec.logs.empty());
    kernel.ReleaseCash(first);
    kernel.ReleaseCash(second);
    EXPECT_EQ(rec.logs, (std::vector<std::string>{"m_pCashList push_back", "m_pCashList push_back"}));
    rec.logs.clear();

    kernel.DispatchMessages(&rec, 3);
    EXPECT_FALSE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    // Three passes each ask the same front entry, which gives three equal lines and none for the
    // second entry.
    EXPECT_EQ(rec.logs, std::vector<std::string>(3, "didnot delete cash"));
    rec.logs.clear();

    first->releasable = true;
    kernel.DispatchMessages(&rec, 1);
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    // A pass deletes at most one entry, so the second had to wait for this call. Its first pass
    // deletes it, and the other finds the list empty.
    kernel.DispatchMessages(&rec, 2);
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(rec.logs, (std::vector<std::string>{"delete cash", "delete cash"}));
    EXPECT_TRUE(rec.handlers.empty());
}

} // namespace
