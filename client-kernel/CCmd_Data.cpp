/*
 * Holds a command's bytes and recycles the memory of whole command objects. Operator new first
 * tries a per-thread list of freed blocks and falls back to the global heap; operator delete puts
 * blocks back until the list is full. The constructor picks the inline array or a heap buffer, and
 * PushData and ReadData then move one shared cursor over it. Whoever fills a command and wants it
 * read must therefore reset the cursor in between.
 */
#include "client-kernel/CCmd_Data.h"

#include <cstring>
#include <new>

#include "engine/base/Sanitizers.h"
#if defined(VEVED_ASAN)
#include <sanitizer/asan_interface.h>
#define CMD_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define CMD_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
// Without the sanitizer the arguments are still evaluated and discarded, so callers get no
// unused-variable warnings.
#define CMD_POISON(block, size) ((void)(block), (void)(size))
#define CMD_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace veved2d {

namespace {

constexpr uint16_t kGrowableInitialCapacity = 512;
// The largest value the 16-bit cursor and capacity can hold.
constexpr uint32_t kCommandMaxBytes = 65535;
// Idle blocks one thread keeps.
constexpr std::size_t kKeptBlocks = 256;

// The freed blocks of one thread, linked through their first word. A kept
// block stays poisoned for the address sanitizer until it is used again.
struct CommandBlocks {
    void* head = nullptr;
    std::size_t count = 0;
    ~CommandBlocks();
};

thread_local CommandBlocks t_commandBlocks;
// Set once the thread's list is gone (commands may still die later in the
// thread's teardown); plain data, so it outlives the list.
thread_local bool t_commandBlocksGone = false;

CommandBlocks::~CommandBlocks()
{
    while (head) {
        // The link to the next block lies inside the poisoned memory, so it must be unpoisoned
        // before it is read.
        CMD_UNPOISON(head, sizeof(CCmd_Data));
        void* next = *static_cast<void**>(head);
        ::operator delete(head);
        head = next;
    }
    count = 0;
    t_commandBlocksGone = true;
}

void* takeCommandBlock()
{
    CommandBlocks& blocks = t_commandBlocks;
    void* block = blocks.head;
    if (!block)
        return nullptr;
    CMD_UNPOISON(block, sizeof(CCmd_Data));
    blocks.head = *static_cast<void**>(block);
    --blocks.count;
    return block;
}

} // namespace

void* CCmd_Data::operator new(std::size_t size)
{
    // Only a request of exactly this size may use a kept block; a larger derived class goes to the
    // heap. The flag is tested first so the list is not touched after its destruction.
    if (size == sizeof(CCmd_Data) && !t_commandBlocksGone)
        if (void* block = takeCommandBlock())
            return block;
    return ::operator new(size);
}

void* CCmd_Data::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (size == sizeof(CCmd_Data) && !t_commandBlocksGone)
        if (void* block = takeCommandBlock())
            return block;
    return ::operator new(size, std::nothrow);
}

void CCmd_Data::operator delete(void* block) noexcept
{
    if (!block)
        return;
    CommandBlocks* blocks = t_commandBlocksGone ? nullptr : &t_commandBlocks;
    // With 256 blocks kept, the next one goes to the heap. A block joins the list of the thread
    // that frees it, whichever thread allocated it.
    if (!blocks || blocks->count >= kKeptBlocks) {
        ::operator delete(block);
        return;
    }
    *static_cast<void**>(block) = blocks->head;
    blocks->head = block;
    ++blocks->count;
    // Comes last, because the link has to be written while the block is still accessible.
    CMD_POISON(block, sizeof(CCmd_Data));
}

// The matching form the language calls when a constructor throws after the nothrow new.
void CCmd_Data::operator delete(void* block, const std::nothrow_t&) noexcept
{
    CCmd_Data::operator delete(block);
}

CCmd_Data* CCmd_Data::create(uint16_t length)
{
    CCmd_Data* command = new (std::nothrow) CCmd_Data(length);
    if (command)
        command->autorelease();
    return command;
}

CCmd_Data::CCmd_Data(uint16_t length)
    : _buffer(nullptr)
    , _mainCmd(0)
    , _subCmd(0)
    , _capacity(length == 0 ? kGrowableInitialCapacity : length)
    , _cursor(0)
    , _time(0)
    , _growable(length == 0)
{
    // A length of 0 gives 512 growable bytes, 512 still fits inline and 513 goes to the heap.
    // Clearing is needed because a recycled block still holds old bytes.
    if (_capacity <= kInlineCapacity) {
        _buffer = _inline;
        std::memset(_inline, 0, _capacity);
    } else {
        _buffer = new uint8_t[_capacity]();
    }
}

CCmd_Data::~CCmd_Data()
{
    if (_buffer != _inline)
        delete[] _buffer;
}

void CCmd_Data::setcmdinfo(uint16_t mainCmd, uint16_t subCmd, int32_t time)
{
    _mainCmd = mainCmd;
    _subCmd = subCmd;
    _time = time;
}

uint16_t CCmd_Data::PushData(const void* source, uint16_t count)
{
    if (!source && count == 0)
        return _cursor;
    // Added in 32 bits, since two 16-bit values can sum past 65535 and would wrap.
    const uint32_t end = static_cast<uint32_t>(_cursor) + count;
    if (end > _capacity) {
        if (!_growable || end > kCommandMaxBytes)
            return _cursor;
        // With 512 bytes, the cursor at 500 and 100 more to push, end is 600 and the new capacity
        // is (100 + 512) * 2 = 1224. The cursor never exceeds the capacity, so the result covers
        // end, also after the cut to 65535.
        uint32_t newCapacity = (static_cast<uint32_t>(count) + _capacity) * 2;
        if (newCapacity > kCommandMaxBytes)
            newCapacity = kCommandMaxBytes;
        uint8_t* grown = new uint8_t[newCapacity]();
        // Copies the whole old capacity, not just the bytes before the cursor, which may have been
        // set back.
        std::memcpy(grown, _buffer, _capacity);
        if (_buffer != _inline)
            delete[] _buffer;
        _buffer = grown;
        _capacity = static_cast<uint16_t>(newCapacity);
    }
    if (source)
        std::memcpy(_buffer + _cursor, source, count);
    _cursor = static_cast<uint16_t>(end);
    return _cursor;
}

bool CCmd_Data::ReadData(void* out, uint32_t count)
{
    const uint32_t end = static_cast<uint32_t>(_cursor) + count;
    // For a fixed command of 8 bytes with the cursor at 6, reading 4 gives end 10 and fails, while
    // reading 2 succeeds.
    if (end > getLength())
        return false;
    if (count)
        std::memcpy(out, _buffer + _cursor, count);
    _cursor = static_cast<uint16_t>(end);
    return true;
}

} // namespace veved2d
