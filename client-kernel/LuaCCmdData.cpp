/*
 * Lets scripts build and read the binary commands that the sockets send. Push functions append
 * numbers as little-endian bytes and text as fixed UTF-16LE fields; read functions take them back
 * at the command's cursor, so a script must read in the order and widths it pushed. Receivers are
 * checked for type and argument count, and a failed check or read generally returns no value
 * instead of raising a Lua error.
 */
#include "client-kernel/CCmd_Data.h"
#include "client-kernel/Integer64.h"
#include "client-kernel/LuaKernelClasses.h"
#include "client-kernel/TextEncoding.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

namespace veved2d {

namespace {

constexpr const char* kCmdLuaType = "cc.CCmd_Data";
constexpr size_t kReadStringBytes = 1024;

// Receiver at index 1 with exactly count arguments, or null.
CCmd_Data* cmdReceiver(lua_State* L, int count)
{
    // count includes the receiver, so cmd:pushbyte(5) arrives with 2.
    return lua_gettop(L) == count ? luaCCmdDataAt(L, 1) : nullptr;
}

// The number in the slot as T; NaN, an infinity or a number past T's range
// is refused with one line naming the function.
template <typename T>
std::optional<T> cmdNumber(lua_State* L, int slot, const char* function)
{
    return checked::refuse<T>(lua_tonumber(L, slot), function);
}

void cmdPushCommand(lua_State* L, CCmd_Data* command)
{
    toluafixPushRefObject(L, static_cast<int>(command->_ID), &command->_luaID, command, kCmdLuaType);
}

void cmdPushLittleEndian(CCmd_Data* command, uint64_t value, int width)
{
    uint8_t bytes[8];
    // width may be at most 8. Shifting makes the byte order independent of the machine: 0x1234
    // with width 2 gives 34 12.
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    command->PushData(bytes, static_cast<uint16_t>(width));
}

bool cmdReadLittleEndian(CCmd_Data* command, int width, uint64_t& value)
{
    uint8_t bytes[8];
    // When the bytes cannot be read, value is left untouched.
    if (!command->ReadData(bytes, static_cast<uint32_t>(width)))
        return false;
    value = 0;
    // The cast to 64 bits must come before the shift, since a byte would otherwise be shifted as
    // an int and lose the upper half.
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return true;
}

int cmdCreate(lua_State* L)
{
    // Unless exactly one argument follows the receiver, the length is 0. A length outside 0 to
    // 65535 creates nothing.
    const std::optional<uint16_t> length =
        lua_gettop(L) == 2 ? cmdNumber<uint16_t>(L, 2, "CCmd_Data:create") : std::optional<uint16_t>(0);
    if (!length)
        return 0;
    CCmd_Data* command = CCmd_Data::create(*length);
    if (!command)
        return 0;
    cmdPushCommand(L, command);
    return 1;
}

int cmdSetCmdInfo(lua_State* L)
{
    const int argc = lua_gettop(L);
    CCmd_Data* command = argc == 3 || argc == 4 ? luaCCmdDataAt(L, 1) : nullptr;
    if (!command)
        return 0;
    // main and sub keep their low 16 bits, as the header's fields hold them
    const std::optional<int32_t> main = cmdNumber<int32_t>(L, 2, "CCmd_Data:setcmdinfo main");
    // sub is converted only after main succeeded, so the first refused number ends the conversions
    // and the command keeps its old header values.
    const std::optional<int32_t> sub = main ? cmdNumber<int32_t>(L, 3, "CCmd_Data:setcmdinfo sub") : std::nullopt;
    std::optional<int32_t> time = 0;
    if (sub && argc == 4)
        time = cmdNumber<int32_t>(L, 4, "CCmd_Data:setcmdinfo time");
    // The three values are set together or not at all. Of main and sub, 65537 becomes 1 and -1
    // becomes 65535.
    if (sub && time)
        command->setcmdinfo(checked::lowBits<uint16_t>(*main), checked::lowBits<uint16_t>(*sub), *time);
    return 0;
}

enum class CmdInfo { Main, Sub, Time, Length, Cursor };

// The field is chosen at compile time, so the registration table can list one plain Lua function
// per field.
template <CmdInfo Info>
int cmdGetInfo(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 1);
    if (!command)
        return 0;
    lua_Number value = 0;
    switch (Info) {
    case CmdInfo::Main: value = command->getMainCmd(); break;
    case CmdInfo::Sub: value = command->getSubCmd(); break;
    case CmdInfo::Time: value = command->getTime(); break;
    case CmdInfo::Length: value = command->getLength(); break;
    case CmdInfo::Cursor: value = command->getCursor(); break;
    }
    lua_pushnumber(L, value);
    return 1;
}

int cmdPushBool(lua_State* L)
{
    // Follows Lua's notion of truth: nil and false push a 0 byte, while the number 0 pushes a 1.
    if (CCmd_Data* command = cmdReceiver(L, 2))
        cmdPushLittleEndian(command, lua_toboolean(L, 2) ? 1 : 0, 1);
    return 0;
}

// These are named arrays because a string literal cannot be a template argument.
constexpr char kPushByte[] = "CCmd_Data:pushbyte";
constexpr char kPushWord[] = "CCmd_Data:pushword";
constexpr char kPushShort[] = "CCmd_Data:pushshort";
constexpr char kPushInt[] = "CCmd_Data:pushint";

// pushbyte, pushword, pushshort and pushint: the number truncated to 32 bits,
// its low width bytes; a number past 32 bits is refused.
template <int Width, const char* Name>
int cmdPushInt32(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 2);
    if (!command)
        return 0;
    // pushbyte of 300 (0x12C) stores 2C, and of -1 stores FF. pushword and pushshort write the
    // same bytes; the sign matters only when they are read.
    if (const std::optional<int32_t> value = cmdNumber<int32_t>(L, 2, Name))
        cmdPushLittleEndian(command, checked::lowBits<uint32_t>(*value), Width);
    return 0;
}

// The number truncated to 64 bits, its low 32 bits; past 64 bits refused.
int cmdPushDword(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 2);
    if (!command)
        return 0;
    // Goes through 64 bits because 4294967295 does not fit in int32_t. It and -1 both store FF FF
    // FF FF.
    if (const std::optional<int64_t> value = cmdNumber<int64_t>(L, 2, "CCmd_Data:pushdword"))
        cmdPushLittleEndian(command, checked::lowBits<uint32_t>(*value), 4);
    return 0;
}

int cmdPushFloat(lua_State* L)
{
    if (CCmd_Data* command = cmdReceiver(L, 2)) {
        // Past float's range an infinity of its sign; NaN stays NaN.
        const float value = checked::toFloat(lua_tonumber(L, 2));
        uint32_t bits;
        // memcpy takes over the bit pattern, where a cast would convert the value: 1.0 is
        // 0x3F800000 and is stored as 00 00 80 3F.
        std::memcpy(&bits, &value, sizeof bits);
        cmdPushLittleEndian(command, bits, 4);
    }
    return 0;
}

int cmdPushDouble(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 2);
    if (!command)
        return 0;
    const double value = lua_tonumber(L, 2);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    cmdPushLittleEndian(command, bits, 8);
    // Returns the number it pushed, unlike the other push functions, which return nothing.
    lua_pushnumber(L, value);
    return 1;
}

int cmdPushScore(lua_State* L)
{
    if (CCmd_Data* command = cmdReceiver(L, 2)) {
        // A Lua number is a double and exact only up to 2^53, so full 64-bit values come through
        // this operand check. If it yields nothing, no bytes are pushed.
        if (const auto score = luaInteger64Operand(L, 2))
            cmdPushLittleEndian(command, static_cast<uint64_t>(*score), 8);
    }
    return 0;
}

// Appends exactly units x 2 bytes: the text as UTF-16LE, cut or padded with
// zero units.
void cmdPushUtf16Field(CCmd_Data* command, const char* text, size_t length, int units)
{
    // The largest field is 32767 units, 65534 bytes, which still fits the 16-bit length given to
    // PushData.
    if (units < 0 || units > 65535 / 2) {
        log("CCmd_Data pushstring: field of %d units does not fit a command", units);
        return;
    }
    // The zero fill provides the padding: "ab" in a field of 4 units becomes 61 00 62 00 00 00 00
    // 00.
    std::vector<char> field(static_cast<size_t>(units) * 2, 0);
    if (text && length && !field.empty())
        Utf8ToUtf16le(text, length % 65536, field.data(), field.size());
    command->PushData(field.empty() ? nullptr : field.data(), static_cast<uint16_t>(field.size()));
}

int cmdPushString(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 3);
    if (!command)
        return 0;
    size_t length = 0;
    // lua_isstring also accepts numbers. Any other value gives a null text and so a field of
    // zeros, which keeps the fields after it in place.
    const char* text = lua_isstring(L, 2) ? lua_tolstring(L, 2, &length) : nullptr;
    if (const std::optional<int32_t> units = cmdNumber<int32_t>(L, 3, "CCmd_Data:pushstring"))
        cmdPushUtf16Field(command, text, length, *units);
    return 0;
}

int cmdResetRead(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 1);
    if (!command)
        return 0;
    command->resetRead();
    // Returns the command itself, so calls can be chained, as in cmd:resetread():readint().
    lua_pushvalue(L, 1);
    return 1;
}

enum class CmdRead { Bool, Byte, Word, Short, Int, Dword, Float, Double };

template <CmdRead Kind>
int cmdRead(lua_State* L)
{
    CCmd_Data* command = cmdReceiver(L, 1);
    if (!command)
        return 0;
    // The last branch, 4 bytes, covers Int, Dword and Float.
    constexpr int width = Kind == CmdRead::Bool || Kind == CmdRead::Byte ? 1
                          : Kind == CmdRead::Word || Kind == CmdRead::Short ? 2
                          : Kind == CmdRead::Double ? 8
                                                    : 4;
    uint64_t bits = 0;
    // Too few bytes left gives the script no value, which it can tell from a 0 that was read.
    if (!cmdReadLittleEndian(command, width, bits))
        return 0;
    switch (Kind) {
    case CmdRead::Bool: lua_pushboolean(L, bits != 0); break;
    case CmdRead::Byte:
    case CmdRead::Word:
    case CmdRead::Dword: lua_pushnumber(L, static_cast<lua_Number>(bits)); break;
    // The cast restores the sign: the bytes FF FF give -1 here, but 65535 with readword.
    case CmdRead::Short: lua_pushnumber(L, static_cast<int16_t>(bits)); break;
    case CmdRead::Int: lua_pushnumber(L, static_cast<int32_t>(bits)); break;
    case CmdRead::Float: {
        const uint32_t word = static_cast<uint32_t>(bits);
        float value;
        std::memcpy(&value, &word, sizeof value);
        lua_pushnumber(L, value);
        break;
    }
    case CmdRead::Double: {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        lua_pushnumber(L, value);
        break;
    }
    }
    return 1;
}

int cmdReadScore(lua_State* L)
{
    // The caller supplies the Integer64 to fill, and the same object is returned. It is checked
    // before the read, so a wrong argument takes no bytes from the command.
    CCmd_Data* command = cmdReceiver(L, 2);
    Integer64* target = command ? luaInteger64At(L, 2) : nullptr;
    uint64_t bits = 0;
    if (!target || !cmdReadLittleEndian(command, 8, bits))
        return 0;
    target->setValue(static_cast<int64_t>(bits));
    lua_pushvalue(L, 2);
    return 1;
}

// Reads count bytes of UTF-16LE at the cursor into text as UTF-8 (at most
// 1023 bytes, ending at the first zero unit); false when they are not all
// readable.
bool cmdReadUtf16Field(CCmd_Data* command, uint32_t count, char (&text)[kReadStringBytes])
{
    // The two extra bytes keep a zero unit behind the bytes read.
    std::vector<char> units(count + 2, 0);
    if (!command->ReadData(units.data(), count))
        return false;
    // The limit leaves the last byte free for the terminating zero, by which lua_pushstring finds
    // the end of the text.
    Utf16leToUtf8(units.data(), count, text, sizeof text - 1);
    text[sizeof text - 1] = 0;
    return true;
}

int cmdReadString(lua_State* L)
{
    const int argc = lua_gettop(L);
    CCmd_Data* command = argc == 1 || argc == 2 ? luaCCmdDataAt(L, 1) : nullptr;
    if (!command)
        return 0;
    // 64 bits wide so that doubling a large unit count cannot overflow before the range checks.
    int64_t count;
    if (argc == 2) {
        const std::optional<int32_t> units = cmdNumber<int32_t>(L, 2, "CCmd_Data:readstring");
        if (!units)
            return 0;
        count = static_cast<int64_t>(*units) * 2;
        if (count <= 0)
            return 0;
    } else {
        // Without a unit count the rest of the command is read: length 20 and cursor 8 give 12
        // bytes, or 6 units. A growable command is refused here and needs an explicit count.
        count = static_cast<int64_t>(command->getLength()) - command->getCursor();
        if (command->isGrowable() || count <= 0)
            return 0;
    }
    // 32767 units (65534 bytes) pass and 32768 do not, which also bounds the buffer allocated for
    // the read.
    if (count > 65535)
        return 0;
    char text[kReadStringBytes];
    if (!cmdReadUtf16Field(command, static_cast<uint32_t>(count), text))
        return 0;
    lua_pushstring(L, text);
    return 1;
}

} // namespace

CCmd_Data* luaCCmdDataAt(lua_State* L, int index)
{
    tolua_Error err;
    if (lua_isnil(L, index) || !tolua_isusertype(L, index, kCmdLuaType, 0, &err))
        return nullptr;
    // The cast passes through Ref so that any offset between the bases is applied, which a direct
    // cast from void* would skip.
    auto* object = static_cast<CCmd_Data*>(static_cast<Ref*>(tolua_tousertype(L, index, nullptr)));
    // held by the running call
    luahold_add(object);
    return object;
}

int lua_register_CCmd_Data(lua_State* L)
{
    // The names are what scripts call. Every template entry here is instantiated by being listed,
    // so a new width or field needs only its own line.
    static const luaL_Reg kFunctions[] = {
        {"create", cmdCreate},
        {"setcmdinfo", cmdSetCmdInfo},
        {"getmain", cmdGetInfo<CmdInfo::Main>},
        {"getsub", cmdGetInfo<CmdInfo::Sub>},
        {"gettime", cmdGetInfo<CmdInfo::Time>},
        {"getlen", cmdGetInfo<CmdInfo::Length>},
        {"getcurlen", cmdGetInfo<CmdInfo::Cursor>},
        {"pushbool", cmdPushBool},
        {"pushbyte", cmdPushInt32<1, kPushByte>},
        {"pushword", cmdPushInt32<2, kPushWord>},
        {"pushshort", cmdPushInt32<2, kPushShort>},
        {"pushint", cmdPushInt32<4, kPushInt>},
        {"pushdword", cmdPushDword},
        {"pushfloat", cmdPushFloat},
        {"pushdouble", cmdPushDouble},
        {"pushscore", cmdPushScore},
        {"pushstring", cmdPushString},
        {"resetread", cmdResetRead},
        {"readbool", cmdRead<CmdRead::Bool>},
        {"readbyte", cmdRead<CmdRead::Byte>},
        {"readword", cmdRead<CmdRead::Word>},
        {"readshort", cmdRead<CmdRead::Short>},
        {"readint", cmdRead<CmdRead::Int>},
        {"readdword", cmdRead<CmdRead::Dword>},
        {"readfloat", cmdRead<CmdRead::Float>},
        {"readdouble", cmdRead<CmdRead::Double>},
        {"readscore", cmdReadScore},
        {"readstring", cmdReadString},
    };
    luaRegisterKernelClass(L, "CCmd_Data", kCmdLuaType, "cc.Ref", kFunctions,
                           sizeof kFunctions / sizeof kFunctions[0]);
    // Both maps must give the same Lua type name that luaCCmdDataAt checks for.
    luaconv_typeid_to_lua_type[typeid(CCmd_Data).name()] = kCmdLuaType;
    luaconv_class_to_lua_type["CCmd_Data"] = kCmdLuaType;
    return 1;
}

} // namespace veved2d
