/*
 * Runs one TCP connection on a network thread and turns its byte stream into kernel messages.
 * Connect starts the thread; RunLoop opens the socket, reads, lets CutPackets split the bytes and
 * posts the results in batches, while SendData frames outgoing packets under m_sendMutex. Failures
 * inside the thread travel as SocketServiceRunError up to Run, which posts the code. m_running
 * falls through Stop or the process's end, m_connected when the connection is over; Cleanup then
 * hands the service to the kernel, which may delete it once both are down.
 */
#include "client-kernel/SocketService.h"

#include "client-kernel/KernelSettings.h"
#include "client-kernel/QVKernel.h"
#include "client-kernel/TCPSocket.h"
#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/process/WorkerThreads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <set>
#include <system_error>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

int64_t svcMonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Low byte first whatever the host's order: 308 (0x0134) becomes 0x34, 0x01.
void svcPutU16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

uint16_t svcGetU16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Raised inside the network thread; caught at its top.
struct SocketServiceRunError {
    uint16_t code;
};

} // namespace

// The connections whose network thread runs, for the process's end.
struct CSocketService::Running {
    std::mutex mutex;
    std::set<CSocketService*> services;
    veved2d::WorkerThreads threads;
};

CSocketService::Running& CSocketService::running()
{
    // Never destroyed: a network thread may still end while the process exits.
    static Running* running = new Running();
    // The static's initialiser registers the end step once, on the first call. A service in the
    // set has not reached Cleanup yet, so it and its socket still exist while the lock is held.
    static const int ending = veved2d::ProcessEnd::add("the kernel's connections", [] {
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            for (CSocketService* service : running->services) {
                service->m_running.store(false);
                service->m_socket->Interrupt();
            }
        }
        // Joined after the lock is released, since each ending thread needs that lock to leave the
        // set.
        return running->threads.joinWithin(veved2d::ProcessEnd::kNetworkBound);
    });
    (void)ending;
    return *running;
}

CSocketService::CSocketService(int handlerId, CQVKernel* kernel)
    : m_handlerId(handlerId), m_kernel(kernel)
{
}

CSocketService::~CSocketService() = default;

bool CSocketService::CanRelease()
{
    // m_running must have been cleared as well, so a connection that ended by itself stays in the
    // kernel's list until Stop is called or the process ends.
    if (m_running.load() || m_connected.load())
        return false;
    m_socket.reset();
    return true;
}

bool CSocketService::Connect(const char* host, uint16_t port, const unsigned char* key)
{
    // Refuses after Stop and while a socket exists, so a service connects successfully only once;
    // the failure paths below leave no socket, which lets a caller try again.
    if (!m_running.load() || m_connected.load() || m_socket || !m_kernel || !host || host[0] == '\0')
        return false;
    const std::size_t hostLength = std::strlen(host);
    if (hostLength >= sizeof(m_host))
        return false;
    std::memcpy(m_host, host, hostLength + 1);
    m_port = port;
    if (key) {
        std::memcpy(m_key, key, sizeof(m_key));
    } else {
        std::memset(m_key, 0, sizeof(m_key));
        const std::string& text = veved2d::kernelsettings::defaultConnectionKey();
        // Each character fills the low byte of a two-byte unit and the zero after it stays: "ab"
        // gives 'a', 0, 'b', 0. Text beyond half the key's size is cut off.
        for (std::size_t i = 0; i < text.size() && i < sizeof(m_key) / 2; ++i)
            m_key[i * 2] = static_cast<unsigned char>(text[i]);
    }
    m_socket.reset(new (std::nothrow) CTCPSocket());
    if (!m_socket)
        return false;
    m_socket->SetSendTimeout(m_sendTimeoutMs.load());
    m_connected.store(true);
    Running& all = running();
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        // Test and insert share one lock with the end handler, so its walk over the set cannot
        // fall between them and miss this connection.
        if (veved2d::ProcessEnd::hasBegun()) {
            m_connected.store(false);
            m_socket.reset();
            return false;
        }
        all.services.insert(this);
    }
    try {
        all.threads.start([this] { Run(); });
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> lock(all.mutex);
            all.services.erase(this);
        }
        m_connected.store(false);
        m_socket.reset();
        return false;
    }
    return true;
}

bool CSocketService::SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length)
{
    if (!m_running.load() || !m_connected.load() || !m_socket || length > kMaxSendData)
        return false;
    unsigned char packet[kReceiveAreaSize];
    packet[0] = 1;
    packet[1] = 0;
    svcPutU16(packet + 2, static_cast<uint16_t>(kHeaderSize + length));
    svcPutU16(packet + 4, mainCmd);
    svcPutU16(packet + 6, subCmd);
    if (data && length)
        std::memcpy(packet + kHeaderSize, data, length);
    else
        std::memset(packet + kHeaderSize, 0, length);
    std::lock_guard<std::mutex> lock(m_sendMutex);
    // A timed-out send may have left part of a packet in the stream, so nothing may follow it;
    // testing under the lock also stops a sender that waited while it happened. RunLoop sees the
    // flag and ends the connection.
    if (m_sendTimedOut.load())
        return false;
    bool timedOut = false;
    const bool sent = m_socket->SendAll(packet, kHeaderSize + length, 0, &timedOut);
    if (timedOut)
        m_sendTimedOut.store(true);
    return sent;
}

void CSocketService::Stop()
{
    // Only lowers the flag; the thread notices at its next test, and PostError posts nothing from
    // then on.
    m_running.store(false);
}

bool CSocketService::IsRunning()
{
    return m_running.load();
}

void CSocketService::SetHeartbeatKeep(int seconds)
{
    m_keepAliveSeconds.store(seconds);
}

void CSocketService::SetDelayTime(int value)
{
    m_delay.store(value);
}

void CSocketService::SetWaitTime(int seconds)
{
    m_waitSeconds.store(seconds);
}

void CSocketService::Run()
{
    try {
        RunLoop();
    } catch (const SocketServiceRunError& error) {
        PostError(error.code);
    } catch (const std::bad_alloc&) {
        PostError(ERROR_RECEIVE);
    }
    {
        // Leaving the set comes before Cleanup: afterwards the main thread may delete the service,
        // and the end handler must not find it.
        Running& all = running();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.services.erase(this);
    }
    Cleanup(); // hands the service to the kernel: nothing may follow
}

void CSocketService::PostError(uint16_t code)
{
    if (!m_running.load() || !m_kernel)
        return;
    unsigned char payload[2];
    svcPutU16(payload, code);
    m_kernel->PushMessage(KERNEL_MSG_ERROR, m_handlerId, 0, 2, payload, 2);
}

void CSocketService::RunLoop()
{
    if (!m_running.load() || !m_connected.load())
        return;
    if (!m_socket->Connect(m_host, m_port))
        throw SocketServiceRunError{ERROR_CONNECT};
    if (!m_kernel)
        throw SocketServiceRunError{ERROR_NO_KERNEL};
    m_kernel->PushMessage(KERNEL_MSG_CONNECTED, m_handlerId, 0, 0, nullptr, 0);

    // One receive takes what the socket holds; the whole packets are cut
    // out of it and a partial one waits at the front for the next receive.
    const std::unique_ptr<unsigned char[]> area(new unsigned char[kReadAreaSize]);
    std::size_t filled = 0;
    CKernelMessageBatch batch(m_kernel);
    int64_t lastReceive = svcMonotonicMs();
    int64_t lastKeepAlive = lastReceive;
    bool streaming = false;

    while (m_running.load()) {
        if (!m_connected.load()) {
            m_kernel->PushMessage(KERNEL_MSG_CLOSED, m_handlerId, 0, 0, nullptr, 0);
            return;
        }
        if (m_sendTimedOut.load())
            throw SocketServiceRunError{ERROR_HEARTBEAT};
        const int64_t now = svcMonotonicMs();
        const int64_t interval = m_keepAliveSeconds.load();
        if (interval != 0) {
            const int64_t span = interval * 1000;
            // Receives must keep pace with the keep-alives. With an interval of 30 and the last
            // receive at 10 s, a keep-alive just after 30 s is 20 s later and passes; one just
            // after 60 s is 50 s later and ends the connection.
            if (lastKeepAlive > lastReceive && lastKeepAlive - lastReceive > span)
                throw SocketServiceRunError{ERROR_HEARTBEAT};
            if (now - lastKeepAlive > span) {
                lastKeepAlive = now;
                if (!SendData(10, 1, nullptr, 0))
                    throw SocketServiceRunError{ERROR_HEARTBEAT};
            }
        }

        bool endRun = false;
        // While the service's share of the kernel's queue is full nothing
        // is read (the peer's bytes wait in TCP); the pause is no silence.
        const std::size_t allowance = m_kernel->ReadAllowance(m_handlerId, filled);
        if (allowance == 0) {
            m_kernel->WaitForDelivery(kQueueFullWaitMs);
            lastReceive = svcMonotonicMs();
            streaming = false;
            continue;
        }
        // While the stream flows, try the next receive without waiting
        // first; poll only when nothing is there.
        unsigned char* const into = area.get() + filled;
        const std::size_t room = std::min(kReadAreaSize - filled, allowance);
        long got = -1;
        bool received = false;
        if (streaming) {
            got = m_socket->Recv(into, room, MSG_DONTWAIT);
            received = !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        }
        if (!received) {
            // -1 is a failure and -2 means readable; any other value leaves received false, and
            // the pass goes on without data.
            const int ready = m_socket->SelectRead();
            if (ready == -1)
                throw SocketServiceRunError{ERROR_RECEIVE};
            if (ready == -2) {
                got = m_socket->Recv(into, room, 0);
                received = true;
            }
        }
        streaming = received;
        if (received) {
            // Zero is the peer's orderly close, so that too ends as ERROR_RECEIVE and not as a
            // closed message.
            if (got <= 0)
                throw SocketServiceRunError{ERROR_RECEIVE};
            filled += static_cast<std::size_t>(got);
            std::size_t used = 0;
            try {
                used = CutPackets(area.get(), filled, batch, endRun);
            } catch (...) {
                batch.Post(); // what came before the failure is delivered first
                throw;
            }
            batch.Post();
            // Only whole packets count against silence, so a partial one does not renew
            // lastReceive. With 300 bytes filled and 260 used, the last 40 move to the front; the
            // ranges may overlap, hence memmove.
            if (used) {
                lastReceive = now;
                filled -= used;
                std::memmove(area.get(), area.get() + used, filled);
            }
        }

        if (endRun) {
            m_connected.store(false);
        } else {
            // -1 skips the sleep; other values pause here for that many seconds, 2 giving 2000 ms,
            // which delays the next read as well.
            const int wait = m_waitSeconds.load();
            if (wait != -1)
                std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(wait) * 1000));
        }

        if (!m_running.load() || !m_connected.load() || !m_socket->HasSocket()) {
            if (m_running.load())
                m_kernel->PushMessage(KERNEL_MSG_CLOSED, m_handlerId, 0, 0, nullptr, 0);
            return;
        }
    }
}

// Returns the bytes used up: packets of 20 and 12 bytes followed by 3 more give 32, and those 3
// wait for the next receive.
std::size_t CSocketService::CutPackets(const unsigned char* area, std::size_t filled, CKernelMessageBatch& batch,
                                       bool& endRun)
{
    std::size_t at = 0;
    // A size is judged as soon as its header's first four bytes are in.
    while (filled - at >= 4) {
        const unsigned char* packet = area + at;
        const int size = svcGetU16(packet + 2);
        // The lower bound makes each turn advance and keeps size - kHeaderSize from going
        // negative; the upper one limits how many bytes a partial packet can hold in the area.
        if (size < kHeaderSize || size > kReceiveAreaSize) {
            veved2d::log("SocketService: %s:%u sent a packet size of %d, outside %d to %d; the connection ends",
                         m_host, static_cast<unsigned>(m_port), size, kHeaderSize, kReceiveAreaSize);
            throw SocketServiceRunError{ERROR_RECEIVE};
        }
        if (filled - at < static_cast<std::size_t>(size))
            break;
        at += static_cast<std::size_t>(size);
        const uint16_t mainCmd = svcGetU16(packet + 4);
        const uint16_t subCmd = svcGetU16(packet + 6);
        // The peer's heartbeat is answered with the same command and not passed on. Like the
        // dropped keep-alive reply it counts as used, so it renews lastReceive.
        if (mainCmd == 0 && subCmd == 1) {
            if (!SendData(0, 1, nullptr, 0)) {
                m_kernel->Log("send heartbeat package fail");
                throw SocketServiceRunError{ERROR_HEARTBEAT};
            }
        } else if (mainCmd == 10 && subCmd == 1) {
            // keep-alive reply: dropped
        } else if (m_running.load()) {
            const uint16_t dataLength = static_cast<uint16_t>(size - kHeaderSize);
            // The pointer leads into the read area, which RunLoop shifts later; Add copies the
            // bytes at once.
            batch.Add(KERNEL_MSG_DATA, m_handlerId, mainCmd, subCmd, dataLength ? packet + kHeaderSize : nullptr,
                      dataLength);
        } else {
            endRun = true; // the rest of the stream is not looked at
            break;
        }
    }
    return at;
}

void CSocketService::Cleanup()
{
    m_connected.store(false);
    {
        // Closing waits for a send in progress, so the socket is not closed in the middle of a
        // packet.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_socket->OnEventSocketClose();
    }
    CQVKernel* kernel = m_kernel;
    if (kernel)
        kernel->ReleaseCash(this);
}
