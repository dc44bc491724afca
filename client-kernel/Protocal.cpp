/*
 * Translates between binary game commands and Lua tables, guided by JSON descriptions of the
 * fields. LoadAllProtocal stores the descriptions by game kind, and decoding and encoding look
 * them up by name, so loading, and SetCurGameKindID for a game's own descriptions, must come
 * first. A CProtocal object walks a description recursively, either reading its work buffer into
 * Lua tables or writing table values into that buffer and copying them to a new command. The text
 * packing at the end turns descriptions into bytes with the high bit set, and loading reverses it.
 */
#include "client-kernel/Protocal.h"

#include "client-kernel/CCmd_Data.h"
#include "client-kernel/Integer64.h"
#include "client-kernel/KernelSettings.h"
#include "client-kernel/LuaKernelClasses.h"
#include "client-kernel/TextEncoding.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace veved2d {

namespace {

constexpr const char* kProtocalMetatable = "CProtocal";
// Four command bytes, up to 16376 payload bytes and two length bytes make 16382, so these two
// constants must change together.
constexpr std::size_t kProtoWorkArea = 16382;
constexpr std::size_t kProtoMaxPayload = 16376;
// Descriptions are loaded data that may nest freely; the limit keeps the recursion from exhausting
// the C++ stack.
constexpr int kProtoMaxDepth = 64;

using ProtoDocument = rapidjson::Document;
using ProtoValue = rapidjson::Value;

// Loaded descriptions by game kind id; kind 0 is shared by all games.
std::map<int, std::unique_ptr<ProtoDocument>> g_protoDocuments;
// While this is 0, just the shared descriptions are found.
int g_protoCurrentKind = 0;

// A shared description wins over one of the current game with the same name. The pointer leads
// into a stored document and dies when that kind is loaded again, so it must not be kept beyond
// the call.
const ProtoValue* protoFindDescription(const char* name)
{
    for (int kind : {0, g_protoCurrentKind}) {
        auto it = g_protoDocuments.find(kind);
        if (it == g_protoDocuments.end() || !it->second->IsObject())
            continue;
        auto member = it->second->FindMember(name);
        if (member != it->second->MemberEnd())
            return &member->value;
    }
    return nullptr;
}

// A prefix match, so "char" and "char32" both count. Inside an array such a name means text; as a
// direct member, "char" is a one-byte number.
bool protoStartsWith(const ProtoValue& v, const char* prefix)
{
    return v.IsString() && std::strncmp(v.GetString(), prefix, std::strlen(prefix)) == 0;
}

// Returns false so that a caller can log and fail in one statement.
bool protoBadTextType(const char* type)
{
    log("protocal: bad text type \"%s\" in a description", type);
    return false;
}

// Units of a text type: "char" alone is 0; "charN" takes N in plain decimal
// digits, 1 up to what a payload holds.
bool protoTextUnits(const ProtoValue& v, std::size_t& units)
{
    const char* text = v.GetString();
    const rapidjson::SizeType length = v.GetStringLength();
    units = 0;
    // The callers have already checked the prefix, so the digits start at index 4: "char32" gives
    // 3 and then 3 * 10 + 2 = 32.
    for (rapidjson::SizeType i = 4; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return protoBadTextType(text);
        units = units * 10 + static_cast<std::size_t>(text[i] - '0');
        // Checking after each digit stops a long digit string before the number can overflow. The
        // limit is 16376 / 2 = 8188 units of two bytes.
        if (units > kProtoMaxPayload / 2)
            return protoBadTextType(text);
    }
    // "char0" is refused, because 0 units is the result kept for a bare "char".
    if (length > 4 && units == 0)
        return protoBadTextType(text);
    return true;
}

// Scalar type names and their widths; 0 for an unknown name.
enum class ProtoScalar { Bool, Int8, UInt8, Int16, UInt16, Int32, Int64, UInt64, Float, Double, Unknown };

// The widths are those of the command format, not of the C++ compiler: "long" has 4 bytes and
// "llong" 8. "uint" and "ulong" share the signed 32-bit kind, so the bytes FF FF FF FF are read as
// -1.
ProtoScalar protoScalarOf(const char* type, std::size_t& width)
{
    struct Entry {
        const char* name;
        ProtoScalar kind;
        std::size_t width;
    };
    static const Entry entries[] = {
        {"bool", ProtoScalar::Bool, 1},     {"char", ProtoScalar::Int8, 1},     {"schar", ProtoScalar::Int8, 1},
        {"byte", ProtoScalar::UInt8, 1},    {"short", ProtoScalar::Int16, 2},   {"ushort", ProtoScalar::UInt16, 2},
        {"int", ProtoScalar::Int32, 4},     {"uint", ProtoScalar::Int32, 4},    {"long", ProtoScalar::Int32, 4},
        {"ulong", ProtoScalar::Int32, 4},   {"llong", ProtoScalar::Int64, 8},   {"ullong", ProtoScalar::UInt64, 8},
        {"float", ProtoScalar::Float, 4},   {"double", ProtoScalar::Double, 8},
    };
    for (const Entry& e : entries)
        if (std::strcmp(type, e.name) == 0) {
            width = e.width;
            return e.kind;
        }
    width = 0;
    return ProtoScalar::Unknown;
}

// Double to unsigned 64 bits: values from 2^63 up convert as they are,
// all others as signed 64 bits.
uint64_t protoToUInt64(double d)
{
    // Converting a double outside the target's range is undefined in C++, hence the two bounds,
    // 2^63 and 2^64. A value of -1 takes the signed path and becomes 64 one bits; NaN fails both
    // comparisons and goes that way too.
    if (d >= 9223372036854775808.0 && d < 18446744073709551616.0)
        return static_cast<uint64_t>(d);
    return static_cast<uint64_t>(veved2d::checked::orDefault<int64_t>(d, INT64_MIN));
}

// Going byte by byte makes the result independent of the host's byte order and of alignment: the
// bytes 34 12 give 0x1234.
uint64_t protoLoadLE(const uint8_t* at, std::size_t width)
{
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

// Bits above the width are dropped: 300 stored in one byte leaves 44.
void protoStoreLE(uint8_t* at, uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Pushes the member name as its table key: a number when it begins with a digit.
void protoPushKey(lua_State* L, const ProtoValue& name)
{
    // Lua treats 1 and "1" as different keys. strtol stops at the first other character, so "12a"
    // becomes the key 12.
    const char* text = name.GetString();
    if (text[0] >= '0' && text[0] <= '9')
        lua_pushnumber(L, static_cast<lua_Number>(std::strtol(text, nullptr, 10)));
    else
        lua_pushlstring(L, text, name.GetStringLength());
}

// A scalar read: done, the payload ends inside it, or an unknown type.
enum class ProtoStatus { Ok, End, Fail };

// Both directions reuse one buffer, and each call overwrites what it uses, so nothing in it
// carries over to the next call. Reads are bounded by _payloadEnd, writes by kProtoMaxPayload.
class CProtocal {
public:
    // The buffer is sized once and never resized, so pointers from payload() stay valid while the
    // object lives.
    CProtocal() : _work(kProtoWorkArea, 0) {}

    // Decodes the command by the named description and pushes the result
    // (a table, or nil).
    void getDataByFormat(lua_State* L, const char* name, const CCmd_Data* command);
    // Encodes the table at tableIndex; pushes the new command or nothing.
    int createDataByFormat(lua_State* L, uint16_t mainCmd, uint16_t subCmd, int tableIndex, const char* name,
                           bool lastText);

private:
    uint8_t* payload() { return _work.data() + 4; }

    // Read into the table on top of the stack; false when the description is unusable.
    bool readDescription(lua_State* L, const ProtoValue& description, std::size_t& pos, int depth);
    bool readArray(lua_State* L, const ProtoValue& array, std::size_t& pos, int depth);
    // Ok means one value was pushed and pos moved on; with End or Fail both the stack and pos are
    // as before.
    ProtoStatus readScalar(lua_State* L, const char* type, std::size_t& pos);
    void pushText(lua_State* L, std::size_t units, std::size_t& pos);
    void readAdditions(lua_State* L, std::size_t from);

    // The write functions expect the value to encode on top of the stack and leave it there for
    // the caller to pop.
    bool writeDescription(lua_State* L, const ProtoValue& description, std::size_t& pos, int depth);
    bool writeArray(lua_State* L, const ProtoValue& array, bool lastMember, std::size_t& pos, int depth);
    bool writeScalar(lua_State* L, const char* type, std::size_t& pos);
    bool writeText(lua_State* L, std::size_t units, bool untilZero, std::size_t& pos);

    // Main and sub command in the first four bytes, the payload from byte
    // 4, its length in the last two bytes.
    std::vector<uint8_t> _work;
    // The length of the payload being decoded, set by getDataByFormat before reading starts. pos
    // never passes it, which the unsigned subtractions in pushText and readAdditions rely on.
    std::size_t _payloadEnd = 0;
    // Holds for one createDataByFormat run: a text that is the last member of its description may
    // then be written shortened.
    bool _lastText = false;
};

ProtoStatus CProtocal::readScalar(lua_State* L, const char* type, std::size_t& pos)
{
    std::size_t width = 0;
    const ProtoScalar kind = protoScalarOf(type, width);
    if (kind == ProtoScalar::Unknown) {
        log("protocal: unknown type \"%s\" in a description", type);
        return ProtoStatus::Fail;
    }
    // A field is read whole or not at all: with a payload of 10 bytes and pos at 8, an "int" would
    // end at 12 and gives End.
    if (pos + width > _payloadEnd)
        return ProtoStatus::End;
    const uint64_t raw = protoLoadLE(payload() + pos, width);
    pos += width;
    // Narrowing to the exact type restores the sign: the byte FF gives -1 as Int8 and 255 as
    // UInt8.
    switch (kind) {
    case ProtoScalar::Bool: lua_pushboolean(L, raw != 0); break;
    case ProtoScalar::Int8: lua_pushnumber(L, static_cast<int8_t>(raw)); break;
    case ProtoScalar::UInt8: lua_pushnumber(L, static_cast<uint8_t>(raw)); break;
    case ProtoScalar::Int16: lua_pushnumber(L, static_cast<int16_t>(raw)); break;
    case ProtoScalar::UInt16: lua_pushnumber(L, static_cast<uint16_t>(raw)); break;
    case ProtoScalar::Int32: lua_pushnumber(L, static_cast<int32_t>(raw)); break;
    // Values beyond 2^53 may be rounded, since a Lua number is a double.
    case ProtoScalar::Int64: lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(raw))); break;
    case ProtoScalar::UInt64: lua_pushnumber(L, static_cast<lua_Number>(raw)); break;
    case ProtoScalar::Float: {
        float f;
        const uint32_t bits = static_cast<uint32_t>(raw);
        // Copying the bits reinterprets them as a float without breaking C++'s aliasing rules.
        std::memcpy(&f, &bits, sizeof(f));
        lua_pushnumber(L, f);
        break;
    }
    case ProtoScalar::Double: {
        double d;
        std::memcpy(&d, &raw, sizeof(d));
        lua_pushnumber(L, d);
        break;
    }
    case ProtoScalar::Unknown: break;
    }
    return ProtoStatus::Ok;
}

void CProtocal::pushText(lua_State* L, std::size_t units, std::size_t& pos)
{
    // A text may be cut short by the end of the payload: "char16" with 10 bytes left takes 5
    // units. A bare "char" has 0 units and consumes nothing.
    const std::size_t available = (_payloadEnd - pos) / 2;
    const std::size_t count = units < available ? units : available;
    std::vector<uint16_t> text(count);
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<uint16_t>(protoLoadLE(payload() + pos + 2 * i, 2));
    pos += 2 * count;
    const std::string utf8 = Utf16UnitsToUtf8(text.data(), count);
    lua_pushlstring(L, utf8.data(), utf8.size());
}

bool CProtocal::readArray(lua_State* L, const ProtoValue& array, std::size_t& pos, int depth)
{
    // Lua promises a C function only a limited number of free stack slots, so each level of the
    // recursion reserves its own.
    if (depth > kProtoMaxDepth || !lua_checkstack(L, 4))
        return false;
    int index = 0;
    for (const ProtoValue& element : array.GetArray()) {
        if (protoStartsWith(element, "char")) {
            // A text field: the text takes the place of the table.
            std::size_t units = 0;
            if (!protoTextUnits(element, units))
                return false;
            // The caller has pushed a table for this array and will store whatever is on top, so
            // the table goes and the string takes its slot. Elements after the text are not looked
            // at.
            lua_pop(L, 1);
            pushText(L, units, pos);
            return true;
        }
        if (element.IsObject()) {
            lua_newtable(L);
            if (!readDescription(L, element, pos, depth + 1))
                return false;
        } else if (element.IsArray()) {
            lua_newtable(L);
            if (!readArray(L, element, pos, depth + 1))
                return false;
        } else if (element.IsString()) {
            const ProtoStatus status = readScalar(L, element.GetString(), pos);
            // Running out of payload counts as success: nothing was pushed, and the table keeps
            // the elements read so far.
            if (status != ProtoStatus::Ok)
                return status == ProtoStatus::End;
        } else {
            return false;
        }
        lua_rawseti(L, -2, ++index);
        // An array may end early: three "int" elements over a payload of 8 bytes give a table of
        // two.
        if (pos >= _payloadEnd)
            return true;
    }
    return true;
}

bool CProtocal::readDescription(lua_State* L, const ProtoValue& description, std::size_t& pos, int depth)
{
    if (depth > kProtoMaxDepth || !lua_checkstack(L, 4))
        return false;
    // The fields carry no names in the payload, so the order of the members in the JSON text is
    // the layout.
    for (const auto& member : description.GetObject()) {
        protoPushKey(L, member.name);
        bool stop = false;
        if (member.value.IsObject()) {
            lua_newtable(L);
            if (!readDescription(L, member.value, pos, depth + 1))
                return false;
        } else if (member.value.IsArray()) {
            lua_newtable(L);
            if (!readArray(L, member.value, pos, depth + 1))
                return false;
            // When an array has used up the payload, the members after it are left out and read as
            // nil in Lua.
            stop = pos >= _payloadEnd;
        } else if (member.value.IsString()) {
            const ProtoStatus status = readScalar(L, member.value.GetString(), pos);
            if (status != ProtoStatus::Ok) {
                // The key has no value to go with it; removing it leaves the table on top, holding
                // the fields read before.
                lua_pop(L, 1); // the key
                return status == ProtoStatus::End; // the payload ends inside this field
            }
        } else {
            lua_pop(L, 1);
            return false;
        }
        lua_rawset(L, -3);
        if (stop)
            return true;
    }
    return true;
}

void CProtocal::readAdditions(lua_State* L, std::size_t from)
{
    std::size_t pos = from;
    int index = 0;
    // Each addition is a two-byte length, two bytes that are skipped, and the text; a length of 5
    // thus takes 9 bytes.
    while (_payloadEnd - pos >= 4) {
        const std::size_t length = static_cast<std::size_t>(protoLoadLE(payload() + pos, 2));
        // An addition that reaches past the payload ends the loop, and those before it are kept.
        if (_payloadEnd - pos < 4 + length)
            break;
        const char* bytes = reinterpret_cast<const char*>(payload() + pos + 4);
        // The text ends at its first zero byte or at the given length, whichever comes first; pos
        // still moves by the full length.
        const std::string raw(bytes, strnlen(bytes, length));
        // Text may arrive as UTF-8 or GBK; Lua is given UTF-8.
        const std::string text = LooksLikeUtf8(raw.c_str()) ? raw : GbkToUtf8(raw.c_str());
        char key[32];
        std::snprintf(key, sizeof(key), "@addition%d", ++index);
        lua_pushlstring(L, text.data(), text.size());
        lua_setfield(L, -2, key);
        pos += 4 + length;
    }
}

// Pushes exactly one value on each path, so the Lua function can return 1 without a check.
void CProtocal::getDataByFormat(lua_State* L, const char* name, const CCmd_Data* command)
{
    const std::size_t length = command->getLength();
    // This bound keeps the copy below inside the work buffer, clear of the two length bytes at its
    // end.
    if (length == 0 || length > kProtoMaxPayload) {
        lua_pushnil(L);
        return;
    }
    const ProtoValue* description = name ? protoFindDescription(name) : nullptr;
    if (!description || !description->IsObject()) {
        log("protocal: no description named \"%s\"", name ? name : "");
        lua_pushnil(L);
        return;
    }
    protoStoreLE(_work.data(), command->getMainCmd(), 2);
    protoStoreLE(_work.data() + 2, command->getSubCmd(), 2);
    std::memcpy(payload(), command->getBuffer(), length);
    protoStoreLE(_work.data() + kProtoWorkArea - 2, length, 2);
    _payloadEnd = length;

    // A failed read may leave keys and half-filled tables at any depth; resetting to this height
    // drops them all.
    const int top = lua_gettop(L);
    lua_newtable(L);
    std::size_t pos = 0;
    if (!readDescription(L, *description, pos, 0)) {
        lua_settop(L, top);
        lua_pushnil(L);
        return;
    }
    // The bytes one pass consumed decide the shape of the result. With a 12-byte record, a payload
    // of 12 gives one table, 36 gives a list of three tables, and 40 gives one table with
    // additions read from byte 12.
    const std::size_t recordSize = pos;
    if (recordSize == 0 || length <= recordSize)
        return; // one record
    if (length % recordSize == 0) {
        // The record just decoded is dropped and read again as element 1, so that all elements
        // take the same path.
        lua_pop(L, 1);
        lua_newtable(L);
        for (std::size_t i = 0; i < length / recordSize; ++i) {
            std::size_t at = i * recordSize;
            lua_newtable(L);
            if (!readDescription(L, *description, at, 0)) {
                lua_settop(L, top);
                lua_pushnil(L);
                return;
            }
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return;
    }
    readAdditions(L, recordSize);
}

bool CProtocal::writeScalar(lua_State* L, const char* type, std::size_t& pos)
{
    std::size_t width = 0;
    const ProtoScalar kind = protoScalarOf(type, width);
    if (kind == ProtoScalar::Unknown) {
        log("protocal: unknown type \"%s\" in a description", type);
        return false;
    }
    // Checked before anything is stored, so the buffer is not written past the payload area.
    if (pos + width > kProtoMaxPayload)
        return false;
    // A value that is no number, nil included, counts as 0, so a missing number field is written
    // as zero bytes. Text that Lua can read as a number is converted.
    const double number = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    uint64_t raw = 0;
    switch (kind) {
    // Follows Lua's idea of truth: nil and false give 0, while the number 0 gives 1.
    case ProtoScalar::Bool: raw = lua_toboolean(L, -1) ? 1 : 0; break;
    case ProtoScalar::UInt64: raw = protoToUInt64(number); break;
    case ProtoScalar::Float: {
        const float f = veved2d::checked::toFloat(number); // past float's range: an infinity
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        raw = bits;
        break;
    }
    case ProtoScalar::Double: std::memcpy(&raw, &number, sizeof(raw)); break;
    default:
        // Integers of all other widths pass through 64 bits and are cut when stored: 70000 in a
        // "ushort" becomes 70000 - 65536 = 4464, and -1 in a "short" becomes FF FF.
        raw = static_cast<uint64_t>(veved2d::checked::orDefault<int64_t>(number, INT64_MIN));
        break;
    }
    protoStoreLE(payload() + pos, raw, width);
    pos += width;
    return true;
}

bool CProtocal::writeText(lua_State* L, std::size_t units, bool untilZero, std::size_t& pos)
{
    // pos is tested first because the unsigned subtraction would wrap if it were past the limit.
    if (pos > kProtoMaxPayload || units > (kProtoMaxPayload - pos) / 2)
        return false;
    std::size_t length = 0;
    // A value that is neither text nor number is written as empty text. lua_tolstring turns a
    // number into a string in place, but that changes the stack copy and not the caller's table.
    const char* text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &length)
                                                                                      : "";
    const std::string utf16 = Utf8ToUtf16leViaGbk(std::string(text, length));
    std::size_t count = units;
    // Counts the units before the first zero and adds one for the terminator: "abc" in a "char32"
    // field takes 4 units, 8 bytes, instead of 64. A text that fills the field gets no terminator.
    if (untilZero) {
        std::size_t i = 0;
        while (i < units && 2 * i + 1 < utf16.size() && (utf16[2 * i] || utf16[2 * i + 1]))
            ++i;
        count = i < units ? i + 1 : units;
    }
    uint8_t* out = payload() + pos;
    // Clearing first pads a short text with zeros and keeps bytes of an earlier call out of the
    // command. A long text is cut at the field's size.
    std::memset(out, 0, 2 * count);
    std::memcpy(out, utf16.data(), utf16.size() < 2 * count ? utf16.size() : 2 * count);
    pos += 2 * count;
    return true;
}

bool CProtocal::writeArray(lua_State* L, const ProtoValue& array, bool lastMember, std::size_t& pos, int depth)
{
    if (depth > kProtoMaxDepth || !lua_checkstack(L, 4))
        return false;
    const rapidjson::SizeType size = array.Size();
    int index = 0;
    for (const ProtoValue& element : array.GetArray()) {
        if (protoStartsWith(element, "char")) {
            if (size != 1) {
                log("protocal: a text field mixed with other elements");
                return false;
            }
            std::size_t units = 0;
            // The value on top is the text itself here, so this comes before the check for a
            // table.
            return protoTextUnits(element, units) && writeText(L, units, _lastText && lastMember, pos);
        }
        if (!lua_istable(L, -1))
            return false;
        lua_rawgeti(L, -1, ++index);
        bool ok;
        if (element.IsString()) {
            ok = writeScalar(L, element.GetString(), pos);
        } else if (element.IsObject()) {
            // A list may be shorter than its description: a missing object is replaced by an empty
            // table, whose number fields are then written as zeros.
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                lua_newtable(L);
            }
            ok = writeDescription(L, element, pos, depth + 1);
        } else {
            log("protocal: an array inside an array cannot be written");
            ok = false;
        }
        // Popped before the result is tested, so a failure also leaves the stack balanced.
        lua_pop(L, 1);
        if (!ok)
            return false;
    }
    return true;
}

bool CProtocal::writeDescription(lua_State* L, const ProtoValue& description, std::size_t& pos, int depth)
{
    if (depth > kProtoMaxDepth || !lua_checkstack(L, 4) || !lua_istable(L, -1))
        return false;
    const rapidjson::SizeType count = description.MemberCount();
    rapidjson::SizeType i = 0;
    for (const auto& member : description.GetObject()) {
        // Judged within this description, so the last member of a nested object counts as last
        // too.
        const bool last = ++i == count;
        lua_pushlstring(L, member.name.GetString(), member.name.GetStringLength());
        // A raw read: fields that a metatable would supply are not seen.
        lua_rawget(L, -2);
        bool ok;
        if (member.value.IsString()) {
            ok = writeScalar(L, member.value.GetString(), pos);
        } else if (lua_isnil(L, -1)) {
            // Unlike a number, a nested object or array has no default, so its absence stops the
            // encoding.
            log("protocal: the field \"%s\" is missing", member.name.GetString());
            ok = false;
        } else if (member.value.IsObject()) {
            ok = writeDescription(L, member.value, pos, depth + 1);
        } else if (member.value.IsArray()) {
            ok = writeArray(L, member.value, last, pos, depth + 1);
        } else {
            ok = false;
        }
        lua_pop(L, 1);
        if (!ok)
            return false;
    }
    return true;
}

int CProtocal::createDataByFormat(lua_State* L, uint16_t mainCmd, uint16_t subCmd, int tableIndex, const char* name,
                                  bool lastText)
{
    _lastText = lastText;
    protoStoreLE(_work.data(), mainCmd, 2);
    protoStoreLE(_work.data() + 2, subCmd, 2);
    std::size_t written = 0;
    const unsigned char first = name ? static_cast<unsigned char>(name[0]) : 0;
    // An empty name, or one whose first byte is not ASCII, needs no description and makes a
    // command with an empty payload.
    if (first != 0 && first < 0x80) {
        const ProtoValue* description = protoFindDescription(name);
        if (!description || !description->IsObject()) {
            log("protocal: no description named \"%s\"", name);
            return 0;
        }
        // A copy on top puts the table where the write functions look for it, wherever the
        // argument was.
        lua_pushvalue(L, tableIndex);
        const bool ok = writeDescription(L, *description, written, 0);
        lua_pop(L, 1);
        if (!ok)
            return 0;
    }
    // The cast loses nothing: written is at most 16376.
    CCmd_Data* command = CCmd_Data::create(static_cast<uint16_t>(written));
    command->setcmdinfo(mainCmd, subCmd, 0);
    command->PushData(payload(), static_cast<uint16_t>(written));
    toluafixPushRefObject(L, static_cast<int>(command->_ID), &command->_luaID, command, "cc.CCmd_Data");
    return 1;
}

// Raises a Lua error for an argument that is not this userdata. It returns the slot, not the
// object, so that protoDelete can clear it.
CProtocal** protoCheckSelf(lua_State* L)
{
    return static_cast<CProtocal**>(luaL_checkudata(L, 1, kProtocalMetatable));
}

int protoGetDataByFormat(lua_State* L)
{
    CProtocal** self = protoCheckSelf(L);
    CCmd_Data* command = lua_gettop(L) == 3 ? luaCCmdDataAt(L, 3) : nullptr;
    const char* name = lua_tostring(L, 2);
    // The slot is null once delete has been called from Lua.
    if (!*self || !command || !name) {
        lua_pushnil(L);
        return 1;
    }
    (*self)->getDataByFormat(L, name, command);
    return 1;
}

int protoCreateDataByFormat(lua_State* L)
{
    CProtocal** self = protoCheckSelf(L);
    if (!*self || lua_gettop(L) < 5 || !lua_istable(L, 4))
        return 0;
    const uint16_t mainCmd = veved2d::checked::lowBits<uint16_t>(lua_tonumber(L, 2));
    const uint16_t subCmd = veved2d::checked::lowBits<uint16_t>(lua_tonumber(L, 3));
    const char* name = lua_tostring(L, 5);
    // The sixth argument is optional; a missing one reads as false.
    const bool lastText = lua_toboolean(L, 6) != 0;
    return (*self)->createDataByFormat(L, mainCmd, subCmd, 4, name ? name : "", lastText);
}

// Serves both "delete" and the collector. Clearing the slot makes the second call find nothing, so
// the object is freed once.
int protoDelete(lua_State* L)
{
    CProtocal** self = protoCheckSelf(L);
    if (*self) {
        std::printf("finalizing LUA object (%s)\n", kProtocalMetatable);
        std::fflush(stdout);
        delete *self;
        *self = nullptr;
    }
    return 0;
}

int protoCreate(lua_State* L)
{
    CProtocal* object = new (std::nothrow) CProtocal();
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    // The userdata holds just a pointer, which lets a script free the object before the collector
    // gets to it.
    auto** slot = static_cast<CProtocal**>(lua_newuserdata(L, sizeof(CProtocal*)));
    *slot = object;
    luaL_getmetatable(L, kProtocalMetatable);
    // Set after the slot is filled, since from here on the collector may call protoDelete on it.
    lua_setmetatable(L, -2);
    return 1;
}

// The table's values are kind ids, each naming a global string: {0, 27} loads proto0 and proto27.
int protoLoadAll(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        const int kind = veved2d::checked::orDefault<int32_t>(lua_tonumber(L, -1), INT32_MIN);
        // The value goes but the key stays, because lua_next needs it to find the following entry.
        lua_pop(L, 1);
        char global[32];
        std::snprintf(global, sizeof(global), "proto%d", kind);
        lua_getglobal(L, global);
        if (lua_type(L, -1) == LUA_TSTRING) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            std::string json(text, strnlen(text, length));
            // Plain JSON starts with an ASCII character, packed text with a byte that has the high
            // bit set. A packed '{' (bits 01111011) starts with at least the chunk 0111, so its
            // first byte is 0x87 or more.
            if (!json.empty() && static_cast<unsigned char>(json[0]) >= 0x81)
                json = protocalUnpackText(json);
            auto document = std::make_unique<ProtoDocument>();
            // The iterative parser does not recurse, so deeply nested JSON cannot exhaust the
            // stack.
            document->Parse<rapidjson::kParseIterativeFlag>(json.c_str());
            // A text that fails here is not stored, and a description loaded earlier for the same
            // kind stays in use. A good one replaces and frees the earlier one.
            if (document->HasParseError() || !document->IsObject())
                log("protocal: the description %s is not a JSON object", global);
            else
                g_protoDocuments[kind] = std::move(document);
        }
        lua_pop(L, 1);
    }
    return 0;
}

int protoSetCurGameKindID(lua_State* L)
{
    // Taking the last argument lets the function work with a dot or a colon.
    if (lua_gettop(L) > 0)
        g_protoCurrentKind = veved2d::checked::orDefault<int32_t>(lua_tonumber(L, -1), INT32_MIN);
    return 0;
}

// The pointer belongs to the Lua string on the stack and is valid while that stays there. A
// missing or unconvertible argument gives empty text.
const char* protoLastText(lua_State* L)
{
    const char* text = lua_gettop(L) > 0 ? lua_tostring(L, -1) : nullptr;
    return text ? text : "";
}

// "Ansi" stands for GBK here and in the function below.
int protoAnsiToUtf8(lua_State* L)
{
    const std::string result = GbkToUtf8(protoLastText(L));
    lua_pushlstring(L, result.data(), result.size());
    return 1;
}

int protoUtf8ToAnsi(lua_State* L)
{
    const std::string result = Utf8ToGbk(protoLastText(L));
    lua_pushlstring(L, result.data(), result.size());
    return 1;
}

int protoEncrypt(lua_State* L)
{
    const std::string result = protocalPackText(protoLastText(L));
    lua_pushlstring(L, result.data(), result.size());
    return 1;
}

} // namespace

// Cuts the text's bits, highest first, into chunks of 4 to 7 bits and sends each as a byte with
// the high bit set, so the output has no zero bytes. If the state began at 0, 'A' (01000001) would
// give chunk 0100, byte 0x84 and state 4, then chunk 0001 and byte 0x81.
std::string protocalPackText(const std::string& input)
{
    const std::string text(input.c_str());
    const std::size_t totalBits = text.size() * 8;
    std::string packed;
    // Each byte carries at least 4 bits, so the string does not have to grow.
    packed.reserve(totalBits / 4 + 1);
    uint8_t state = kernelsettings::packingSeed();
    std::size_t bit = 0;
    while (bit < totalBits) {
        const unsigned width = 4 + state % 4;
        unsigned chunk = 0;
        for (unsigned i = 0; i < width; ++i, ++bit) {
            unsigned value = 0;
            // Past the end of the text the last chunk is filled up with zero bits.
            if (bit < totalBits)
                value = (static_cast<unsigned char>(text[bit / 8]) >> (7 - bit % 8)) & 1u;
            chunk = (chunk << 1) | value;
        }
        const uint8_t out = static_cast<uint8_t>(0x80 | chunk);
        packed.push_back(static_cast<char>(out));
        // The next width depends on the chunk just sent, which the reader knows as well, so both
        // sides stay in step as long as they start from the same seed.
        state = static_cast<uint8_t>(state + (out & 0x7F));
    }
    return packed;
}

std::string protocalUnpackText(const std::string& input)
{
    const std::string packed(input.c_str());
    // A packed byte yields at most 7 bits, so this holds them all with a zero byte to spare.
    std::string bytes(packed.size() * 7 / 8 + 1, '\0');
    uint8_t state = kernelsettings::packingSeed();
    std::size_t bit = 0;
    for (unsigned char in : packed) {
        const unsigned width = 4 + state % 4;
        const unsigned chunk = in & 0x7Fu;
        for (unsigned i = 0; i < width; ++i, ++bit) {
            // The bytes start as zero, so only one bits need to be set.
            if ((chunk >> (width - 1 - i)) & 1u)
                bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | (0x80 >> (bit % 8)));
        }
        state = static_cast<uint8_t>(state + chunk);
    }
    // Ending at the first zero byte drops the padding; packing had already cut its input at a
    // zero, so no text is lost.
    return std::string(bytes.c_str());
}

int luaopen_protocal(lua_State* L)
{
    static const luaL_Reg methods[] = {
        {"GetDataByFormat", protoGetDataByFormat},
        {"CreateDataByFormat", protoCreateDataByFormat},
        {"__gc", protoDelete},
        {"delete", protoDelete},
        {nullptr, nullptr},
    };
    static const luaL_Reg functions[] = {
        {"LoadAllProtocal", protoLoadAll},
        {"create", protoCreate},
        {"SetCurGameKindID", protoSetCurGameKindID},
        {"AnsiToUtf8", protoAnsiToUtf8},
        {"Utf8ToAnsi", protoUtf8ToAnsi},
        {"Encrypt", protoEncrypt},
        {nullptr, nullptr},
    };
    luaL_newmetatable(L, kProtocalMetatable);
    lua_pushvalue(L, -1);
    // The metatable is its own __index, so a call on an object finds the methods in it.
    lua_setfield(L, -2, "__index");
    luahold_register(L, nullptr, methods);
    // The registry keeps the metatable under its name, where protoCreate fetches it; the module
    // table alone is returned.
    lua_pop(L, 1);
    lua_newtable(L);
    luahold_register(L, nullptr, functions);
    return 1;
}

} // namespace veved2d
