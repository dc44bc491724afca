#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace veved2d {

// One game-server command: a little-endian byte buffer with a single cursor
// used for both writing and reading. A command created with length 0 is
// growable (outgoing, its length is the cursor); any other length makes a
// fixed command of exactly that many bytes (incoming, its length is the
// capacity). Never more than 65535 bytes.
//
// A command and a buffer of up to 512 bytes are one block; the blocks of
// freed commands are kept, per thread, for the next ones.
class CCmd_Data : public Ref {
public:
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    // A new autoreleased command; the buffer is zero-filled.
    static CCmd_Data* create(uint16_t length);

    ~CCmd_Data() override;

    CCmd_Data(const CCmd_Data&) = delete;
    CCmd_Data& operator=(const CCmd_Data&) = delete;

    void setcmdinfo(uint16_t mainCmd, uint16_t subCmd, int32_t time);

    // Appends count bytes at the cursor (a null source skips them, leaving
    // the bytes as they are) and returns the new cursor. A push that does
    // not fit a fixed command, or would take a growable one past 65535
    // bytes, is dropped whole.
    uint16_t PushData(const void* source, uint16_t count);

    // Copies count bytes at the cursor into out and advances the cursor;
    // false (nothing read, cursor kept) when they are not all readable.
    bool ReadData(void* out, uint32_t count);

    uint8_t* getBuffer() const { return _buffer; }
    uint16_t getMainCmd() const { return _mainCmd; }
    uint16_t getSubCmd() const { return _subCmd; }
    uint16_t getCapacity() const { return _capacity; }
    uint16_t getCursor() const { return _cursor; }
    // Sets the cursor back to 0 (before reading a filled command).
    void resetRead() { _cursor = 0; }
    int32_t getTime() const { return _time; }
    bool isGrowable() const { return _growable; }

    // The meaningful length: the cursor when growable, the capacity when fixed.
    // Reads may reach only this far, so reads on a growable command fail.
    uint16_t getLength() const { return _growable ? _cursor : _capacity; }

private:
    static constexpr uint16_t kInlineCapacity = 512;

    explicit CCmd_Data(uint16_t length);

    uint8_t* _buffer;
    uint16_t _mainCmd;
    uint16_t _subCmd;
    uint16_t _capacity;
    uint16_t _cursor;
    int32_t _time;
    bool _growable;
    // The buffer of a command of up to kInlineCapacity bytes.
    uint8_t _inline[kInlineCapacity];
};

} // namespace veved2d
