/*
 * Converts values between the Lua stack and C++: numbers, text, small math and colour records,
 * arrays and nested dynamic values. Readers check the kind of the slot, write through an output
 * pointer and return whether they succeeded; pushers build a new table or push a plain value. The
 * public functions are mostly thin calls into the helpers of luaconv_detail, which hold the stack
 * handling. Dynamic values recurse: a table is read as a vector or a map, whose elements are read
 * the same way, with a shared list of open tables stopping cycles. Table readers need absolute
 * stack indices, because they push while they read.
 */
#include "scripting/lua-engine/LuaBasicConversions.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "scripting/lua-engine/LuaConversionFields.h"

#include <tolua++.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <typeinfo>

// Keyed by the text of a C++ typeid name. luaconv_lookup_lua_type returns pointers into these
// strings, so changing or erasing an entry makes an earlier result stale.
std::unordered_map<std::string, std::string> luaconv_typeid_to_lua_type;
std::unordered_map<std::string, std::string> luaconv_class_to_lua_type;

namespace luaconv_detail {

using veved2d::checked::lowBits;
using veved2d::checked::orDefault;
using veved2d::checked::toFloat;

// Pushes t[key] for the table at the absolute index lo.
void pushField(lua_State* L, int lo, const char* key)
{
    // The push moves relative indices: with lo at -1, lua_gettable would take the key itself for
    // the table. lua_gettable also runs an __index metamethod, unlike the raw reads used for
    // arrays.
    lua_pushstring(L, key);
    lua_gettable(L, lo);
}

void pushElement(lua_State* L, int lo, int index)
{
    lua_pushnumber(L, index);
    lua_gettable(L, lo);
}

double numberField(lua_State* L, int lo, const char* key)
{
    pushField(L, lo, key);
    // lua_tonumber gives 0 for a missing or non-numeric field and converts numeric text, so "12"
    // reads as 12. No caller can tell a missing field from a 0.
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

float floatField(lua_State* L, int lo, const char* key)
{
    return toFloat(numberField(L, lo, key));
}

uint8_t byteField(lua_State* L, int lo, const char* key, uint8_t missing)
{
    pushField(L, lo, key);
    // Only nil takes the default. A field that is present but not numeric goes through
    // lua_tonumber as 0.
    uint8_t value = lua_isnil(L, -1) ? missing : lowBits<uint8_t, int32_t>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

void setNumberField(lua_State* L, const char* key, double value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    // Key and value are on top, so -3 is the table, which must be the top value when this is
    // called.
    lua_rawset(L, -3);
}

// Reads each named field of the table at lo as a float (missing: 0).
bool readFloats(lua_State* L, int lo, std::initializer_list<FloatSlot> slots)
{
    // On failure no slot is written. On success every slot is, so {x = 3} read as a Vec2 gives (3,
    // 0) whatever the output held before.
    if (!L || !lua_istable(L, lo))
        return false;
    for (const FloatSlot& slot : slots)
        *slot.out = floatField(L, lo, slot.key);
    return true;
}

// Pushes a new table with the numbers set raw.
void pushNumbers(lua_State* L, std::initializer_list<NumberEntry> entries)
{
    if (!L)
        return;
    lua_newtable(L);
    for (const NumberEntry& entry : entries)
        setNumberField(L, entry.key, entry.value);
}

// Vec4 and Quaternion: {x, y, z, w}.
template <class T>
bool readXYZW(lua_State* L, int lo, T* out)
{
    // The null test must stay in front: the slot list takes the addresses of out's members.
    return out && readFloats(L, lo, {{"x", &out->x}, {"y", &out->y}, {"z", &out->z}, {"w", &out->w}});
}

template <class T>
void pushXYZW(lua_State* L, const T& v)
{
    pushNumbers(L, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}

bool isNumber(lua_State* L, int lo)
{
    // lua_isnumber also accepts text that converts to a number, so "12" passes here and in the
    // readers built on it.
    return lua_isnumber(L, lo) != 0;
}

// The number check, then the conversion of the number into the output.
template <class T, class Convert>
bool readNumber(lua_State* L, int lo, T* out, Convert convert)
{
    // A refused slot leaves the output as it was, so callers can set a default beforehand.
    if (!L || !out || !isNumber(L, lo))
        return false;
    *out = static_cast<T>(convert(lua_tonumber(L, lo)));
    return true;
}

bool isKeyOrText(lua_State* L, int lo)
{
    int type = lua_type(L, lo);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// Text of a string or number slot, read from a copy so that the slot itself
// (a key during a table walk) is not turned into a string.
std::string textOf(lua_State* L, int lo)
{
    // lua_tolstring rewrites a number in place as a string, and lua_next fails on a key changed
    // that way. The result is copied with its length before the pop, because the pointer is only
    // good while the value is on the stack.
    lua_pushvalue(L, lo);
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    std::string result(text ? text : "", text ? len : 0);
    lua_pop(L, 1);
    return result;
}

// Tables being read right now, outermost first. A table that contains
// itself is not read again inside itself, and each level makes sure the Lua
// stack has room, so cyclic or deeply nested tables cannot crash a read.
class NestingGuard {
public:
    NestingGuard(lua_State* L, int lo)
        : _table(lua_topointer(L, lo))
    {
        std::vector<const void*>& path = tablesBeingRead();
        // The path holds open tables only, so a table used twice side by side is read twice, while
        // t.self = t is refused at the inner level. The stack is grown only when the table is not
        // already open.
        _entered = std::find(path.begin(), path.end(), _table) == path.end() && lua_checkstack(L, 8);
        if (_entered)
            path.push_back(_table);
    }
    ~NestingGuard()
    {
        // Guards are scoped, so they end in reverse order and the last entry is this guard's own.
        // A guard that was refused added nothing and must not pop.
        if (_entered)
            tablesBeingRead().pop_back();
    }
    // A copy would remove the path entry a second time.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    bool entered() const { return _entered; }

private:
    static std::vector<const void*>& tablesBeingRead()
    {
        // One list for the process, shared by all Lua states, so these reads must not run on two
        // threads at once.
        static std::vector<const void*> path;
        return path;
    }

    const void* _table;
    bool _entered = false;
};

bool readTableValue(lua_State* L, int lo, veved2d::Value* out);

// A table, string, boolean or number at the absolute index; false for
// anything else (and for a table whose read failed).
bool readElement(lua_State* L, int lo, veved2d::Value* out)
{
    // An output is written only when the value was read. The switch looks at the real type, so the
    // text "12" stays a string here and does not become a number.
    switch (lua_type(L, lo)) {
    case LUA_TTABLE:
        return readTableValue(L, lo, out);
    case LUA_TSTRING: {
        size_t len = 0;
        const char* text = lua_tolstring(L, lo, &len);
        *out = veved2d::Value(std::string(text, len));
        return true;
    }
    case LUA_TBOOLEAN:
        *out = veved2d::Value(lua_toboolean(L, lo) != 0);
        return true;
    // Every Lua number becomes a double value, whole numbers included.
    case LUA_TNUMBER:
        *out = veved2d::Value(static_cast<double>(lua_tonumber(L, lo)));
        return true;
    default:
        return false;
    }
}

bool readTableValue(lua_State* L, int lo, veved2d::Value* out)
{
    // Element 1 alone decides the form. {10, x = 5} is read as a vector and x is dropped; {} and
    // {[2] = "a"} have no element 1 and become maps, the latter with the key "2".
    lua_rawgeti(L, lo, 1);
    bool isVector = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (isVector) {
        veved2d::ValueVector vec;
        // The nested container is filled in a local, so a refused table leaves the output
        // unchanged.
        if (!luaconv_to_value_vector(L, lo, &vec))
            return false;
        *out = veved2d::Value(std::move(vec));
    } else {
        veved2d::ValueMap map;
        if (!luaconv_to_value_map(L, lo, &map))
            return false;
        *out = veved2d::Value(std::move(map));
    }
    return true;
}

// Must agree with the switch in luaconv_push_value: the kinds refused here push nothing there.
// Were one let through, the caller's lua_rawset would run with a value missing and take the wrong
// slots.
bool pushesSomething(const veved2d::Value& value)
{
    switch (value.getType()) {
    case veved2d::Value::Type::NONE:
    case veved2d::Value::Type::BYTE:
    case veved2d::Value::Type::UNSIGNED:
        return false;
    default:
        return true;
    }
}

// Walks every pair of the table at lo whose key is a string or a number and
// hands the key's text and the value's absolute index to the visitor.
template <class Visit>
void walkTextKeys(lua_State* L, int lo, Visit visit)
{
    // nil starts the walk. Each round pops the value and leaves the key, from which lua_next goes
    // on, so the visitor must leave the stack as it found it and must not add keys to the table.
    lua_pushnil(L);
    while (lua_next(L, lo) != 0) {
        if (isKeyOrText(L, -2))
            visit(textOf(L, -2), lua_gettop(L));
        lua_pop(L, 1);
    }
}

// Elements 1 to the length of the table at lo, each pushed while the
// visitor runs on its absolute index; false when lo holds no table.
template <class Visit>
bool eachElement(lua_State* L, int lo, Visit visit)
{
    // An index above the top is no valid slot, so it is refused before its type is asked for.
    if (lo > lua_gettop(L) || !lua_istable(L, lo))
        return false;
    int count = static_cast<int>(lua_objlen(L, lo));
    for (int i = 1; i <= count; ++i) {
        // A hole in the table reaches the visitor as nil; each visitor decides what to skip.
        lua_rawgeti(L, lo, i);
        visit(lua_gettop(L));
        lua_pop(L, 1);
    }
    return true;
}

// An array table from index 1, one value per item pushed by pushItem.
template <class Items, class PushItem>
void pushArray(lua_State* L, const Items& items, PushItem pushItem)
{
    if (!L)
        return;
    lua_newtable(L);
    int index = 1;
    for (const auto& item : items) {
        lua_pushnumber(L, index++);
        // pushItem must push exactly one value, since lua_rawset takes the index and that value
        // off the stack.
        pushItem(item);
        lua_rawset(L, -3);
    }
}

// A table of the entries whose value has a Lua form, keyed by keyText(key).
template <class Map, class KeyText>
void pushValueMap(lua_State* L, const Map& map, KeyText keyText)
{
    if (!L)
        return;
    lua_newtable(L);
    for (const auto& entry : map) {
        if (!pushesSomething(entry.second))
            continue;
        // Lua copies the text, so a temporary returned by keyText only has to last for this call.
        lua_pushstring(L, keyText(entry.first).c_str());
        luaconv_push_value(L, entry.second);
        lua_rawset(L, -3);
    }
}

// Every readable pair of the table at lo, stored under keyOf(key text)
// with insert-or-assign into the caller's map.
template <class Map, class KeyOf>
bool readValueMap(lua_State* L, int lo, Map* ret, KeyOf keyOf)
{
    if (!L || !ret || !lua_istable(L, lo))
        return false;
    // The guard lives through the whole walk, so nested reads started by the visitor see this
    // table as open.
    NestingGuard guard(L, lo);
    if (!guard.entered())
        return false;
    walkTextKeys(L, lo, [&](std::string key, int valueIndex) {
        veved2d::Value value;
        // A value with no readable form is skipped and the read still succeeds. Entries already in
        // the caller's map stay unless their key comes up again. The Lua keys 1 and "1" share one
        // text, so the one visited later wins.
        if (readElement(L, valueIndex, &value))
            (*ret)[keyOf(std::move(key))] = std::move(value);
    });
    return true;
}

} // namespace luaconv_detail

const char* luaconv_lookup_lua_type(const char* typeidName)
{
    // Main thread only: the key's storage is reused between lookups.
    static std::string key;
    key.assign(typeidName ? typeidName : "");
    auto it = luaconv_typeid_to_lua_type.find(key);
    return it != luaconv_typeid_to_lua_type.end() ? it->second.c_str() : nullptr;
}

// ---- scalars ----

bool luaconv_to_number(lua_State* L, int lo, double* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue, [](double d) { return d; });
}

// The smallest int for NaN and numbers past int's range, by the Part of
// these conversions; the binder's Int kind refuses them instead.
bool luaconv_to_int32(lua_State* L, int lo, int* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue,
                                      [](double d) { return veved2d::checked::orDefault<int32_t>(d, INT32_MIN); });
}

bool luaconv_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue, veved2d::checked::lowBits<unsigned int, int64_t, double>);
}

bool luaconv_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue, veved2d::checked::lowBits<unsigned short, int64_t, double>);
}

bool luaconv_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue, veved2d::checked::lowBits<uint8_t, int32_t, double>);
}

// Numbers past int's range give INT32_MIN here too, whatever the width of long: 3000000000 is read
// as -2147483648.
bool luaconv_to_long(lua_State* L, int lo, long* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue,
                                      [](double d) { return veved2d::checked::orDefault<int32_t>(d, INT32_MIN); });
}

bool luaconv_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char*)
{
    return luaconv_detail::readNumber(L, lo, outValue,
                                      [](double d) { return veved2d::checked::orDefault<int32_t>(d, INT32_MIN); });
}

bool luaconv_to_boolean(lua_State* L, int lo, bool* outValue, const char*)
{
    // nil counts as false. Numbers are refused, so 0 and 1 do not pass for booleans, and neither
    // does an argument that was not given.
    if (!L || !outValue || !(lua_isnil(L, lo) || lua_isboolean(L, lo)))
        return false;
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaconv_to_std_string(lua_State* L, int lo, std::string* outValue, const char*)
{
    if (!L || !outValue)
        return false;
    // nil gives an empty string and succeeds. A number gives its text, while a boolean or a table
    // is refused.
    if (lua_isnil(L, lo)) {
        outValue->clear();
        return true;
    }
    if (!luaconv_detail::isKeyOrText(L, lo))
        return false;
    *outValue = luaconv_detail::textOf(L, lo);
    return true;
}

bool luaconv_is_usertype(lua_State* L, int lo, const char* type, int optional)
{
    if (!L || !type)
        return false;
    // The error record is required by tolua but dropped, so callers only learn yes or no.
    tolua_Error err;
    return tolua_isusertype(L, lo, type, optional, &err) != 0;
}

// ---- math and colour records ----

bool luaconv_to_vec2(lua_State* L, int lo, veved2d::Vec2* outValue, const char*)
{
    return outValue && luaconv_detail::readFloats(L, lo, {{"x", &outValue->x}, {"y", &outValue->y}});
}

bool luaconv_to_vec3(lua_State* L, int lo, veved2d::Vec3* outValue, const char*)
{
    return outValue && luaconv_detail::readFloats(L, lo, {
        {"x", &outValue->x},
        {"y", &outValue->y},
        {"z", &outValue->z}});
}

bool luaconv_to_vec4(lua_State* L, int lo, veved2d::Vec4* outValue, const char*)
{
    return luaconv_detail::readXYZW(L, lo, outValue);
}

bool luaconv_to_quaternion(lua_State* L, int lo, veved2d::Quaternion* outValue, const char*)
{
    return luaconv_detail::readXYZW(L, lo, outValue);
}

bool luaconv_to_size(lua_State* L, int lo, veved2d::Size* outValue, const char*)
{
    return outValue && luaconv_detail::readFloats(L, lo, {
        {"width", &outValue->width},
        {"height", &outValue->height}});
}

bool luaconv_to_rect(lua_State* L, int lo, veved2d::Rect* outValue, const char*)
{
    return outValue && luaconv_detail::readFloats(L, lo, {
        {"x", &outValue->origin.x},
        {"y", &outValue->origin.y},
        {"width", &outValue->size.width},
        {"height", &outValue->size.height}});
}

bool luaconv_to_mat4(lua_State* L, int lo, veved2d::Mat4* outValue, const char*)
{
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    // The length must be exactly 16. Element 1 goes to m[0] and element 16 to m[15]; one that is
    // not a number becomes 0 without failing the read.
    if (lua_objlen(L, lo) != 16)
        return false;
    for (int i = 1; i <= 16; ++i) {
        luaconv_detail::pushElement(L, lo, i);
        outValue->m[i - 1] = lua_isnumber(L, -1) ? luaconv_detail::toFloat(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

bool luaconv_to_affine_transform(lua_State* L, int lo, veved2d::AffineTransform* outValue, const char*)
{
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    static const char* const keys[] = {"a", "b", "c", "d", "tx", "ty"};
    // Paired with keys by position, so both lists must keep the same order.
    float* fields[] = {&outValue->a, &outValue->b, &outValue->c, &outValue->d, &outValue->tx, &outValue->ty};
    for (int i = 0; i < 6; ++i) {
        luaconv_detail::pushField(L, lo, keys[i]);
        // A missing key fails the whole read, unlike in the vector and size readers. Fields before
        // it are already written: {a = 1, b = 2} sets a and b, then fails at "c", so the output is
        // not to be used after false.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        *fields[i] = luaconv_detail::toFloat(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return true;
}

bool luaconv_to_color3b(lua_State* L, int lo, veved2d::Color3B* outValue, const char*)
{
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    outValue->r = luaconv_detail::byteField(L, lo, "r", 0);
    outValue->g = luaconv_detail::byteField(L, lo, "g", 0);
    outValue->b = luaconv_detail::byteField(L, lo, "b", 0);
    return true;
}

bool luaconv_to_color4b(lua_State* L, int lo, veved2d::Color4B* outValue, const char*)
{
    veved2d::Color3B rgb;
    // Reading the colour first also proves that lo holds a table, which the alpha lookup below
    // relies on. A missing alpha is opaque: {r = 255} gives 255, 0, 0, 255.
    if (!outValue || !luaconv_to_color3b(L, lo, &rgb))
        return false;
    *outValue = veved2d::Color4B(rgb, luaconv_detail::byteField(L, lo, "a", 255));
    return true;
}

bool luaconv_to_color4f(lua_State* L, int lo, veved2d::Color4F* outValue, const char*)
{
    // A missing alpha reads as 0 here, not as opaque as in the byte colour.
    return outValue && luaconv_detail::readFloats(L, lo, {
        {"r", &outValue->r},
        {"g", &outValue->g},
        {"b", &outValue->b},
        {"a", &outValue->a}});
}

bool luaconv_to_blend_func(lua_State* L, int lo, veved2d::BlendFunc* outValue, const char*)
{
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    auto glEnum = [](double d) { return veved2d::checked::lowBits<uint32_t>(d); };
    outValue->src = glEnum(luaconv_detail::numberField(L, lo, "src"));
    outValue->dst = glEnum(luaconv_detail::numberField(L, lo, "dst"));
    return true;
}

bool luaconv_to_vec2_array(lua_State* L, int lo, veved2d::Vec2** points, int* numPoints, const char*)
{
    if (!L || !points || !numPoints || !lua_istable(L, lo))
        return false;
    int count = static_cast<int>(lua_objlen(L, lo));
    // An empty table succeeds without writing either output, so the caller should start them at
    // null and 0.
    if (count == 0)
        return true;
    veved2d::Vec2* array = new veved2d::Vec2[count];
    for (int i = 1; i <= count; ++i) {
        luaconv_detail::pushElement(L, lo, i);
        // One element that is not a table fails the whole read; the array is freed and the outputs
        // stay as they were.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            delete[] array;
            return false;
        }
        // floatField needs an absolute index, because it pushes the key above the element.
        int element = lua_gettop(L);
        array[i - 1].x = luaconv_detail::floatField(L, element, "x");
        array[i - 1].y = luaconv_detail::floatField(L, element, "y");
        lua_pop(L, 1);
    }
    *points = array;
    *numPoints = count;
    // The caller now owns the array and must free it with delete[].
    return true;
}

bool luaconv_to_vec3_vector(lua_State* L, int lo, std::vector<veved2d::Vec3>* ret, const char*)
{
    if (!L || !ret || lo > lua_gettop(L) || !lua_istable(L, lo))
        return false;
    int count = static_cast<int>(lua_objlen(L, lo));
    for (int i = 1; i <= count; ++i) {
        luaconv_detail::pushElement(L, lo, i);
        // Elements that are not tables are skipped, so later ones move up: a point, 5, a point
        // gives two entries. Points are appended to what the vector already holds.
        if (lua_istable(L, -1)) {
            int element = lua_gettop(L);
            float x = luaconv_detail::floatField(L, element, "x");
            float y = luaconv_detail::floatField(L, element, "y");
            float z = luaconv_detail::floatField(L, element, "z");
            ret->emplace_back(x, y, z);
        }
        lua_pop(L, 1);
    }
    return true;
}

void luaconv_push_vec2(lua_State* L, const veved2d::Vec2& vec)
{
    luaconv_detail::pushNumbers(L, {{"x", vec.x}, {"y", vec.y}});
}

void luaconv_push_vec3(lua_State* L, const veved2d::Vec3& vec)
{
    luaconv_detail::pushNumbers(L, {{"x", vec.x}, {"y", vec.y}, {"z", vec.z}});
}

void luaconv_push_vec4(lua_State* L, const veved2d::Vec4& vec)
{
    luaconv_detail::pushXYZW(L, vec);
}

void luaconv_push_quaternion(lua_State* L, const veved2d::Quaternion& quat)
{
    luaconv_detail::pushXYZW(L, quat);
}

void luaconv_push_size(lua_State* L, const veved2d::Size& size)
{
    luaconv_detail::pushNumbers(L, {{"width", size.width}, {"height", size.height}});
}

void luaconv_push_rect(lua_State* L, const veved2d::Rect& rect)
{
    luaconv_detail::pushNumbers(L, {
        {"x", rect.origin.x},
        {"y", rect.origin.y},
        {"width", rect.size.width},
        {"height", rect.size.height}});
}

void luaconv_push_mat4(lua_State* L, const veved2d::Mat4& mat)
{
    // Gives the flat array form that luaconv_to_mat4 reads back, m[0] at index 1.
    luaconv_detail::pushArray(L, mat.m, [L](float value) { lua_pushnumber(L, value); });
}

void luaconv_push_affine_transform(lua_State* L, const veved2d::AffineTransform& t)
{
    luaconv_detail::pushNumbers(L, {{"a", t.a}, {"b", t.b}, {"c", t.c}, {"d", t.d}, {"tx", t.tx}, {"ty", t.ty}});
}

void luaconv_push_color3b(lua_State* L, const veved2d::Color3B& color)
{
    luaconv_detail::pushNumbers(L, {{"r", color.r}, {"g", color.g}, {"b", color.b}});
}

void luaconv_push_color4b(lua_State* L, const veved2d::Color4B& color)
{
    luaconv_detail::pushNumbers(L, {{"r", color.r}, {"g", color.g}, {"b", color.b}, {"a", color.a}});
}

void luaconv_push_color4f(lua_State* L, const veved2d::Color4F& color)
{
    luaconv_detail::pushNumbers(L, {{"r", color.r}, {"g", color.g}, {"b", color.b}, {"a", color.a}});
}

void luaconv_push_blend_func(lua_State* L, const veved2d::BlendFunc& func)
{
    luaconv_detail::pushNumbers(L, {{"src", func.src}, {"dst", func.dst}});
}

void luaconv_push_vec2_array(lua_State* L, const veved2d::Vec2* points, int count)
{
    if (!L)
        return;
    lua_newtable(L);
    // Null points give an empty table rather than nil, so the caller still finds one value on the
    // stack.
    if (!points)
        return;
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, i + 1);
        luaconv_push_vec2(L, points[i]);
        lua_rawset(L, -3);
    }
}

void luaconv_push_vec3_vector(lua_State* L, const std::vector<veved2d::Vec3>& vecs)
{
    luaconv_detail::pushArray(L, vecs, [L](const veved2d::Vec3& vec) { luaconv_push_vec3(L, vec); });
}

// ---- dynamic values and containers ----

bool luaconv_to_value(lua_State* L, int lo, veved2d::Value* ret, const char*)
{
    if (!L || !ret)
        return false;
    // Any other kind of Lua value leaves the output as it was.
    luaconv_detail::readElement(L, lo, ret);
    return true;
}

bool luaconv_to_value_map(lua_State* L, int lo, veved2d::ValueMap* ret, const char*)
{
    return luaconv_detail::readValueMap(L, lo, ret, [](std::string key) { return key; });
}

bool luaconv_to_value_map_int_key(lua_State* L, int lo, veved2d::ValueMapIntKey* ret, const char*)
{
    // The key's text goes through atoi: "12" gives 12, "2.5" gives 2 and "abc" gives 0, so
    // different Lua keys can land on one entry.
    return luaconv_detail::readValueMap(L, lo, ret, [](const std::string& key) { return std::atoi(key.c_str()); });
}

bool luaconv_to_value_vector(lua_State* L, int lo, veved2d::ValueVector* ret, const char*)
{
    if (!L || !ret || !lua_istable(L, lo))
        return false;
    // Held here as well as in the map reader, so a cycle that passes through both vectors and maps
    // is still caught.
    luaconv_detail::NestingGuard guard(L, lo);
    if (!guard.entered())
        return false;
    return luaconv_detail::eachElement(L, lo, [&](int element) {
        veved2d::Value value;
        // Unreadable elements, such as functions, leave no gap: {1, print, 3} gives two values.
        if (luaconv_detail::readElement(L, element, &value))
            ret->push_back(std::move(value));
    });
}

bool luaconv_variadic_to_value_vector(lua_State* L, int argc, veved2d::ValueVector* ret)
{
    if (!L || !ret || argc <= 0)
        return false;
    for (int i = 0; i < argc; ++i) {
        veved2d::Value value;
        // Arguments start at stack index 2, so argc must not count the value at index 1. With argc
        // 2, indices 2 and 3 are read.
        if (luaconv_detail::readElement(L, i + 2, &value))
            ret->push_back(std::move(value));
    }
    return true;
}

bool luaconv_to_float_vector(lua_State* L, int lo, std::vector<float>* ret, const char*)
{
    return L && ret && luaconv_detail::eachElement(L, lo, [&](int element) {
        // Elements that are not numbers are dropped, so positions can shift against the Lua table.
        if (lua_isnumber(L, element))
            ret->push_back(luaconv_detail::toFloat(lua_tonumber(L, element)));
    });
}

bool luaconv_to_int_vector(lua_State* L, int lo, std::vector<int>* ret, const char*)
{
    return L && ret && luaconv_detail::eachElement(L, lo, [&](int element) {
        if (lua_isnumber(L, element))
            ret->push_back(veved2d::checked::orDefault<int32_t>(lua_tonumber(L, element), INT32_MIN));
    });
}

bool luaconv_to_string_vector(lua_State* L, int lo, std::vector<std::string>* ret, const char*)
{
    return L && ret && luaconv_detail::eachElement(L, lo, [&](int element) {
        if (luaconv_detail::isKeyOrText(L, element))
            ret->push_back(luaconv_detail::textOf(L, element));
    });
}

bool luaconv_to_string_map(lua_State* L, int lo, std::map<std::string, std::string>* ret, const char*)
{
    if (!L || !ret || lo > lua_gettop(L) || !lua_istable(L, lo))
        return false;
    luaconv_detail::walkTextKeys(L, lo, [&](std::string key, int valueIndex) {
        // Numbers are stored as their text; other values are skipped. No nesting guard is needed,
        // because values that are tables are not entered.
        if (luaconv_detail::isKeyOrText(L, valueIndex))
            (*ret)[std::move(key)] = luaconv_detail::textOf(L, valueIndex);
    });
    return true;
}

void luaconv_push_value(lua_State* L, const veved2d::Value& value)
{
    if (!L)
        return;
    switch (value.getType()) {
    case veved2d::Value::Type::INTEGER:
        lua_pushnumber(L, value.asInt());
        break;
    case veved2d::Value::Type::FLOAT:
    case veved2d::Value::Type::DOUBLE:
        lua_pushnumber(L, value.asDouble());
        break;
    case veved2d::Value::Type::BOOLEAN:
        lua_pushboolean(L, value.asBool());
        break;
    case veved2d::Value::Type::STRING:
        lua_pushstring(L, value.asString().c_str());
        break;
    case veved2d::Value::Type::VECTOR:
        luaconv_push_value_vector(L, value.asValueVector());
        break;
    case veved2d::Value::Type::MAP:
        luaconv_push_value_map(L, value.asValueMap());
        break;
    case veved2d::Value::Type::INT_KEY_MAP:
        luaconv_push_value_map_int_key(L, value.asIntKeyMap());
        break;
    // Nothing is pushed for the remaining kinds, so a caller that needs one value has to ask
    // pushesSomething first, as the container pushers do.
    default:
        break;
    }
}

void luaconv_push_value_map(lua_State* L, const veved2d::ValueMap& map)
{
    luaconv_detail::pushValueMap(L, map, [](const std::string& key) -> const std::string& { return key; });
}

void luaconv_push_value_map_int_key(lua_State* L, const veved2d::ValueMapIntKey& map)
{
    // Integer keys become text in Lua: the entry 12 is found as t["12"], not t[12].
    // luaconv_to_value_map_int_key turns that text back into 12.
    luaconv_detail::pushValueMap(L, map, [](int key) { return std::to_string(key); });
}

void luaconv_push_value_vector(lua_State* L, const veved2d::ValueVector& vec)
{
    if (!L)
        return;
    lua_newtable(L);
    int index = 1;
    for (const veved2d::Value& value : vec) {
        if (!luaconv_detail::pushesSomething(value))
            continue;
        // The index moves on only for values that are pushed, so the table has no holes: 1, an
        // empty value, 3 becomes {1, 3}.
        lua_pushnumber(L, index++);
        luaconv_push_value(L, value);
        lua_rawset(L, -3);
    }
}

void luaconv_push_float_vector(lua_State* L, const std::vector<float>& vec)
{
    luaconv_detail::pushArray(L, vec, [L](float value) { lua_pushnumber(L, value); });
}

void luaconv_push_string_vector(lua_State* L, const std::vector<std::string>& vec)
{
    luaconv_detail::pushArray(L, vec, [L](const std::string& value) { lua_pushstring(L, value.c_str()); });
}
