#include "client-kernel/CCmd_Data.h"

#include <cstring>
#include <new>

namespace veved2d {

namespace {

constexpr uint16_t kGrowableInitialCapacity = 512;
constexpr uint32_t kCommandMaxBytes = 65535;

} // namespace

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
    _buffer = new uint8_t[_capacity]();
}

CCmd_Data::~CCmd_Data()
{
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
    const uint32_t end = static_cast<uint32_t>(_cursor) + count;
    if (end > _capacity) {
        if (!_growable || end > kCommandMaxBytes)
            return _cursor;
        uint32_t newCapacity = (static_cast<uint32_t>(count) + _capacity) * 2;
        if (newCapacity > kCommandMaxBytes)
            newCapacity = kCommandMaxBytes;
        uint8_t* grown = new uint8_t[newCapacity]();
        std::memcpy(grown, _buffer, _capacity);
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
    if (end > getLength())
        return false;
    if (count)
        std::memcpy(out, _buffer + _cursor, count);
    _cursor = static_cast<uint16_t>(end);
    return true;
}

} // namespace veved2d
