#pragma once

// The generated-binding pattern, implemented once. A binding module is a
// table: module -> classes -> rows -> forms. A row is one registered name;
// its forms are the accepted argument lists (one form, possibly with
// trailing defaults, or overloads in trial order). Everything else is
// derived: the context ("cc.Node:setTag"), the C name
// ("lua_veved2er_Node_setTag"), which of the four texts a wrong call
// raises, and the expected count.
//
//   using N = veved2d::Node;
//   const Row kNodeRows[] = {
//       method<N, Member<&N::setTag, Int>>("setTag"),
//       method<N, Member<&N::addChild, Obj<N>>,
//                 Member<overload<void(N*, int)>(&N::addChild), Obj<N>, Int>>("addChild"),
//       method<N, Member<&N::removeChild, Obj<N>, Opt<Bool, true>>>("removeChild"),
//       function<N, Static<&N::create>>("create"),
//       constructor<N, New<>>(),
//   };
//   const ClassTable kNodeClass = classTable<N>("cc.Ref", kNodeRows);
//
// Kinds are structs; a new argument kind (a reader of a Lua table)
// needs only `using FooT = TableKind<Foo, luaconv_to_foo, luaconv_push_foo>;`
// and a result type only a Push<R> specialisation.
//
// Calls: the receiver is checked first (a live object of the row's class
// or a derived one, or a table whose ".c_instance" holds one), then the
// count, then the conversions; all of it, and the engine call, run in an
// inner scope that fills a plain error record. The record (or an assertion
// recorded by the engine during the call, or a C++ exception caught there)
// is raised after that scope has ended. A table argument with a metatable
// (whose reads may run Lua code) is read inside a protected call; a Lua
// error there is raised again, unchanged, after the scope.
//
// Success path: numbers, booleans and value tables convert into locals
// without allocation; class tests compare metatables (kept as upvalues of
// the binding): the class's own, then a small set of the derived ones
// accepted before; the ancestors are looked up only when both miss. A
// receiver's metatable is first compared, without a Lua call, with those
// the rows of its C++ class accepted before (ReceiverCache).

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace veved2d {
namespace binder {

// ---- Lua class names of engine types ----

// LuaClass<T>::name: the Lua type name of T ("cc.Node"). Declared with
// VEVED_LUA_CLASS for every class a binding takes, returns or registers
// (also for names that no registrar declares, such as "cc.TextureAtlas":
// those accept only nil and push nil).
template <class T>
struct LuaClass;

#define VEVED_LUA_CLASS(Type, LuaName)                                                                             \
    namespace veved2d {                                                                                            \
    namespace binder {                                                                                             \
    template <>                                                                                                    \
    struct LuaClass<Type> {                                                                                        \
        static constexpr const char* name = LuaName;                                                               \
    };                                                                                                             \
    }                                                                                                              \
    }

// ---- per-call state ----

namespace detail {
class CallHold;
}

struct Call {
    lua_State* L;
    LuaErrorRecord& err;
    // Where the call holds the objects it reads (null: not held).
    detail::CallHold* hold = nullptr;
};

namespace detail {
// A call from Lua keeps its objects (shared/design/ARCHITECTURE.md,
// "Handlers that change what called them"): the receiver and every
// reference-counted object argument are retained as they are read and
// released when the row's scope ends, after the engine call and its
// result, before any error is raised. A handler that lets go of the object
// whose method runs frees it only after that method has returned. The
// slots are the row's own (sized at compile time); each object also counts
// the holds on it (Ref::getCallHolds), so that the counts scripts read
// leave them out.

// Retains an object for the call running now; false for an object whose
// count is 0, which is being destroyed (a destructor that reached a
// script): holding it would destroy it twice.
inline bool holdForCall(Ref* object)
{
    if (object->getReferenceCount() == 0)
        return false;
    object->retainForCall();
    return true;
}

class CallHold {
public:
    explicit CallHold(Ref** slots)
        : _slots(slots)
    {
    }
    ~CallHold()
    {
        for (int i = 0; i < _count; ++i)
            _slots[i]->releaseForCall();
    }
    CallHold(const CallHold&) = delete;
    CallHold& operator=(const CallHold&) = delete;
    void add(Ref* object)
    {
        if (holdForCall(object))
            _slots[_count++] = object;
    }

private:
    // Owned: each retained by add, released by the destructor.
    Ref** _slots;
    int _count = 0;
};

// A hold with room for N objects; none (no hold at all) for N = 0.
template <int N>
struct CallHoldOf : CallHold {
    // Plain: the room of the hold above: what it holds, it retained for the call (add) and releases when it
    // ends.
    Ref* storage[N];
    CallHoldOf()
        : CallHold(storage)
    {
    }
    CallHold* get() { return this; }
};
template <>
struct CallHoldOf<0> {
    CallHold* get() { return nullptr; }
};

// The receiver's hold: one slot, no loop (the common case of every call).
template <bool On>
struct SelfHold {
    void add(Ref*) {}
};
template <>
struct SelfHold<true> {
    SelfHold() = default;
    ~SelfHold()
    {
        if (_object)
            _object->releaseForCall();
    }
    SelfHold(const SelfHold&) = delete;
    SelfHold& operator=(const SelfHold&) = delete;
    void add(Ref* object)
    {
        if (holdForCall(object))
            _object = object;
    }

private:
    // Owned: retained by add, released by the destructor.
    Ref* _object = nullptr;
};
} // namespace detail

// How many references the calls from Lua running now hold on the object
// (the part of its count that no script made).
int heldByCalls(const Ref* object);
// True when the function at the index is a declared row's entry (which
// holds its receiver and object arguments itself).
bool isDeclaredRow(lua_State* L, int index);

namespace detail {
// Derived metatables a binding remembers per receiver or object argument
// (a table kept as upvalue, made on the first derived hit); further ones
// are tested through the ancestors on every call.
constexpr int kAcceptedDerivedClasses = 32;
// Object test of the value at slot against the metatable kept in the
// upvalue (resolved from name on first use) and the set of derived ones
// kept in the next; ancestors only on a mismatch of both.
// True for nil and dead userdata (out null) and live objects of the class.
bool readObject(lua_State* L, int slot, int upvalue, const char* name, void** out);
// Reads the table at slot through fn inside a protected call when it has a
// metatable, directly otherwise. A Lua error leaves its value on the stack
// and sets the record to LuaValue.
bool readTable(Call& c, int slot, void* out, bool (*fn)(lua_State*, int, void*));
// The metatables of receivers that the rows of one C++ class accepted
// (its Lua class's own and derived ones), compared with the metatable in
// a userdata's header. Valid while its epoch is the current one: entries
// are anchored in their state, and closing a state that made any ends the
// epoch, so a pointer here never names a freed table.
struct ReceiverCache {
    std::uint32_t epoch;
    int count;
    const char* luaType;
    const void* metatables[kAcceptedDerivedClasses + 1];
};
template <class T>
inline ReceiverCache receiverCache{};
// 0 while no epoch runs (the caches are off).
extern std::uint32_t receiverEpoch;
// The metatable a full userdata's header holds, for the block that
// lua_touserdata returns (Lua 5.1's layout, checked before the first use).
inline const void* userdataMetatable(void* block)
{
    return static_cast<void* const*>(block)[-3];
}
// The receiver in slot 1 checked through the Lua API (derived classes met
// for the first time, ".c_instance" tables, refusals), or null; what it
// accepts from a userdata goes into the cache.
void* readSelfSlow(lua_State* L, ReceiverCache& cache);
// The receiver in slot 1, or null: a userdata whose metatable the class's
// rows accepted before costs two Lua calls and a compare.
template <class T>
inline void* readSelf(lua_State* L)
{
    ReceiverCache& cache = receiverCache<std::remove_cv_t<T>>;
    if (cache.epoch == receiverEpoch && lua_type(L, 1) == LUA_TUSERDATA) {
        void* block = lua_touserdata(L, 1);
        const void* metatable = userdataMetatable(block);
        for (int i = 0; i < cache.count; ++i)
            if (cache.metatables[i] == metatable)
                return *static_cast<void**>(block);
    }
    return readSelfSlow(L, cache);
}
int raiseRow(lua_State* L, LuaErrorRecord& err);
void raisePendingAssert(lua_State* L);
inline bool hasPendingAssert()
{
    return LuaStack::anyPendingAssert();
}

template <class T>
T* castObject(void* p)
{
    if constexpr (std::is_base_of_v<Ref, T>)
        return static_cast<T*>(static_cast<Ref*>(p));
    else
        return static_cast<T*>(p);
}
// readSelf for an entry written by hand: the receiver, held by the running call.
template <class T>
inline T* readHeldSelf(lua_State* L)
{
    void* p = readSelf<T>(L);
    T* self = p ? castObject<T>(p) : nullptr;
    if constexpr (std::is_base_of_v<Ref, T>)
        luahold_add(self);
    return self;
}
} // namespace detail

// ---- argument kinds ----
// A kind: `type` (the local), read(Call&, slot, type&) -> converted,
// pass(type&) -> what the engine receives, `objects` (upvalues it uses),
// and kindName(), its name in the Lua API reference (a kind without one
// goes by its C++ type's name there).

namespace detail {
// The C++ name of a type without its namespaces ("Vec2").
std::string typeShortName(const std::type_info& type);
} // namespace detail

template <class V, bool (*Fn)(lua_State*, int, V*, const char*)>
struct ScalarKind {
    using type = V;
    static constexpr int objects = 0;
    static std::string kindName()
    {
        if constexpr (std::is_same_v<V, bool>)
            return "bool";
        else if constexpr (std::is_same_v<V, std::string>)
            return "string";
        else if constexpr (std::is_same_v<V, int>)
            return "int";
        else if constexpr (std::is_same_v<V, unsigned int>)
            return "uint";
        else if constexpr (std::is_same_v<V, unsigned short>)
            return "ushort";
        else if constexpr (std::is_same_v<V, ssize_t>)
            return "ssize";
        else
            return detail::typeShortName(typeid(V));
    }
    static bool read(Call& c, int slot, int, type& v) { return Fn(c.L, slot, &v, ""); }
    static type& pass(type& v) { return v; }
};

namespace detail {
// A refused argument (past its kind's range, or an enumeration value that
// names no enumerator): one line naming the row and the argument (1-based,
// after the receiver).
void logRefusedArgument(lua_State* L, int argument, double value);
} // namespace detail

// An integer argument of type V: the number truncated toward zero. NaN,
// the infinities and numbers past V's range are refused: the row logs one
// line and makes no engine call (a void row returns its receiver, another
// nil). A kind that refuses has refused(v).
template <class V>
struct CheckedInt {
    using type = double;
    static constexpr int objects = 0;
    static std::string kindName() { return std::is_same_v<V, int> ? "int" : "ssize"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_number(c.L, slot, &v, ""); }
    static bool refused(const type& v) { return !checked::fits<int32_t>(v); }
    static V pass(type& v) { return checked::orDefault<int32_t>(v, 0); }
};

using Int = CheckedInt<int>;
using UInt = ScalarKind<unsigned int, luaconv_to_uint32>;
using UShort = ScalarKind<unsigned short, luaconv_to_ushort>;
using SSize = CheckedInt<ssize_t>;
namespace detail {
// luaconv_to_number, with one call for the common non-zero number.
inline bool readNumber(lua_State* L, int slot, double& v)
{
    v = lua_tonumber(L, slot);
    return v != 0 || lua_isnumber(L, slot);
}
} // namespace detail

struct Double {
    using type = double;
    static constexpr int objects = 0;
    static std::string kindName() { return "number"; }
    static bool read(Call& c, int slot, int, type& v) { return detail::readNumber(c.L, slot, v); }
    static type& pass(type& v) { return v; }
};
using Bool = ScalarKind<bool, luaconv_to_boolean>;
using Str = ScalarKind<std::string, luaconv_to_std_string>;

// Opacities: the low 8 bits of the 32-bit truncation.
struct UByte {
    using type = uint16_t;
    static constexpr int objects = 0;
    static std::string kindName() { return "ubyte"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_uint16(c.L, slot, &v, ""); }
    static uint8_t pass(type& v) { return static_cast<uint8_t>(v); }
};

struct Float {
    using type = double;
    static constexpr int objects = 0;
    static std::string kindName() { return "float"; }
    static bool read(Call& c, int slot, int, type& v) { return detail::readNumber(c.L, slot, v); }
    static float pass(type& v) { return veved2d::checked::toFloat(v); }
};

// const char* parameters receive the converted string's characters.
struct CStr {
    using type = std::string;
    static constexpr int objects = 0;
    static std::string kindName() { return "string"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_std_string(c.L, slot, &v, ""); }
    static const char* pass(type& v) { return v.c_str(); }
};

// A value read from a table (records, maps, vectors of values).
template <class V, bool (*Fn)(lua_State*, int, V*, const char*)>
struct TableKind {
    using type = V;
    static constexpr int objects = 0;
    static std::string kindName()
    {
        if constexpr (std::is_same_v<V, ValueMap>)
            return "table ValueMap";
        else if constexpr (std::is_same_v<V, ValueMapIntKey>)
            return "table ValueMapIntKey";
        else if constexpr (std::is_same_v<V, ValueVector>)
            return "table ValueVector";
        else if constexpr (std::is_same_v<V, std::vector<float>>)
            return "table {number}";
        else if constexpr (std::is_same_v<V, std::vector<int>>)
            return "table {int}";
        else if constexpr (std::is_same_v<V, std::vector<std::string>>)
            return "table {string}";
        else if constexpr (std::is_same_v<V, std::map<std::string, std::string>>)
            return "table {string=string}";
        else
            return "table " + detail::typeShortName(typeid(V));
    }
    static bool thunk(lua_State* L, int slot, void* out) { return Fn(L, slot, static_cast<V*>(out), ""); }
    static bool read(Call& c, int slot, int, type& v) { return detail::readTable(c, slot, &v, thunk); }
    static type& pass(type& v) { return v; }
};

using Vec2T = TableKind<Vec2, luaconv_to_vec2>;
using Vec3T = TableKind<Vec3, luaconv_to_vec3>;
using Vec4T = TableKind<Vec4, luaconv_to_vec4>;
using QuaternionT = TableKind<Quaternion, luaconv_to_quaternion>;
using SizeT = TableKind<Size, luaconv_to_size>;
using RectT = TableKind<Rect, luaconv_to_rect>;
using Mat4T = TableKind<Mat4, luaconv_to_mat4>;
using AffineT = TableKind<AffineTransform, luaconv_to_affine_transform>;
using Color3BT = TableKind<Color3B, luaconv_to_color3b>;
using Color4BT = TableKind<Color4B, luaconv_to_color4b>;
using Color4FT = TableKind<Color4F, luaconv_to_color4f>;
using BlendFuncT = TableKind<BlendFunc, luaconv_to_blend_func>;
using ValueT = TableKind<Value, luaconv_to_value>;
using ValueMapT = TableKind<ValueMap, luaconv_to_value_map>;
using ValueMapIntKeyT = TableKind<ValueMapIntKey, luaconv_to_value_map_int_key>;
using ValueVectorT = TableKind<ValueVector, luaconv_to_value_vector>;
using FloatsT = TableKind<std::vector<float>, luaconv_to_float_vector>;
using IntsT = TableKind<std::vector<int>, luaconv_to_int_vector>;
using StringsT = TableKind<std::vector<std::string>, luaconv_to_string_vector>;
// Pairs of texts (keys and values that are strings or numbers).
using StringMapT = TableKind<std::map<std::string, std::string>, luaconv_to_string_map>;

// An object of LuaClass<T> or a derived class, or nil (null).
template <class T>
struct Obj {
    using type = T*;
    // the class's metatable and the set of derived ones accepted
    static constexpr int objects = 2;
    static constexpr bool needed = false;
    // held by the call (Call::hold) when reference counted
    static constexpr bool heldRef = std::is_base_of_v<Ref, T>;
    static std::string kindName() { return std::string(LuaClass<T>::name) + "|nil"; }
    static bool read(Call& c, int slot, int up, type& v)
    {
        void* p = nullptr;
        if (!detail::readObject(c.L, slot, up, LuaClass<T>::name, &p))
            return false;
        v = p ? detail::castObject<T>(p) : nullptr;
        if constexpr (heldRef) {
            // an entry written by hand has no hold of its own: the running call's
            if (v && c.hold)
                c.hold->add(v);
            else if (v)
                luahold_add(v);
        }
        return true;
    }
    static type pass(type v) { return v; }
};

// As Obj, for operations that cannot take null: nil converts, but the
// engine is not called (the binding returns as a void call would, or nil).
template <class T>
struct NeedObj : Obj<T> {
    static constexpr bool needed = true;
    static std::string kindName() { return LuaClass<T>::name; }
};

// veved2d::Vector<T*> from an array table: elements that are no live
// object of LuaClass<T> (or derived) are skipped.
template <class T>
struct Objs {
    using type = Vector<T*>;
    static constexpr int objects = 0;
    static std::string kindName() { return std::string("table {") + LuaClass<T>::name + "}"; }
    static bool thunk(lua_State* L, int slot, void* out)
    {
        return luaconv_to_object_vector<T>(L, slot, static_cast<type*>(out), "", LuaClass<T>::name);
    }
    static bool read(Call& c, int slot, int, type& v) { return detail::readTable(c, slot, &v, thunk); }
    static type& pass(type& v) { return v; }
};

// A std::function parameter: counted, never read; the engine receives an
// empty callback.
template <class F>
struct Callback {
    using type = F;
    static constexpr int objects = 0;
    static std::string kindName() { return "any (not called)"; }
    static bool read(Call&, int, int, type&) { return true; }
    static type pass(type&) { return type(); }
};

// An untyped pointer: never converts.
struct VoidPtr {
    using type = void*;
    static constexpr int objects = 0;
    static std::string kindName() { return "pointer (never converts)"; }
    static bool read(Call&, int, int, type&) { return false; }
    static type pass(type v) { return v; }
};

// A pointer to a value structure of no registered class: only nil (null).
template <class T>
struct ValuePtr {
    using type = T*;
    static constexpr int objects = 0;
    static std::string kindName() { return "nil"; }
    static bool read(Call& c, int slot, int, type& v)
    {
        v = nullptr;
        return slot <= lua_gettop(c.L) && lua_isnil(c.L, slot);
    }
    static type pass(type v) { return v; }
};

// A trailing parameter with a default: V is an integral/enum/pointer
// constant, or a function returning the value.
template <class K, auto V>
struct Opt : K {
    static typename K::type value()
    {
        if constexpr (std::is_invocable_v<decltype(V)>)
            return V();
        else
            return static_cast<typename K::type>(V);
    }
};

// ---- results ----
// Push<R>::push(L, value) pushes one value for an engine result of type R.

template <class R, class = void>
struct Push;

template <>
struct Push<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};
template <class R>
struct Push<R, std::enable_if_t<std::is_arithmetic_v<R> || std::is_enum_v<R>>> {
    static void push(lua_State* L, R v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};
template <>
struct Push<std::string> {
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct Push<const char*> {
    static void push(lua_State* L, const char* v)
    {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};
template <>
struct Push<char*> : Push<const char*> {};
// Objects under the Lua class of their dynamic type, LuaClass<T> by
// default; nil for null and for names no registrar declared.
template <class T>
struct Push<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void push(lua_State* L, T* v) { luaconv_push_object<std::remove_const_t<T>>(L, LuaClass<std::remove_const_t<T>>::name, const_cast<std::remove_const_t<T>*>(v)); }
};
template <class T>
struct Push<Vector<T*>> {
    static void push(lua_State* L, const Vector<T*>& v) { luaconv_push_object_vector<T>(L, v); }
};
// String-keyed maps of objects: null entries and unregistered classes skipped.
template <class T>
struct Push<Map<std::string, T*>> {
    static void push(lua_State* L, const Map<std::string, T*>& v) { ccmap_to_luaval<T>(L, v); }
};

#define VEVED_BINDER_PUSH(Type, Fn)                                                                                \
    template <>                                                                                                    \
    struct Push<Type> {                                                                                            \
        static void push(lua_State* L, const Type& v) { Fn(L, v); }                                               \
    };
VEVED_BINDER_PUSH(Vec2, luaconv_push_vec2)
VEVED_BINDER_PUSH(Vec3, luaconv_push_vec3)
VEVED_BINDER_PUSH(Vec4, luaconv_push_vec4)
VEVED_BINDER_PUSH(Quaternion, luaconv_push_quaternion)
VEVED_BINDER_PUSH(Size, luaconv_push_size)
VEVED_BINDER_PUSH(Rect, luaconv_push_rect)
VEVED_BINDER_PUSH(Mat4, luaconv_push_mat4)
VEVED_BINDER_PUSH(AffineTransform, luaconv_push_affine_transform)
VEVED_BINDER_PUSH(Color3B, luaconv_push_color3b)
VEVED_BINDER_PUSH(Color4B, luaconv_push_color4b)
VEVED_BINDER_PUSH(Color4F, luaconv_push_color4f)
VEVED_BINDER_PUSH(BlendFunc, luaconv_push_blend_func)
VEVED_BINDER_PUSH(Value, luaconv_push_value)
VEVED_BINDER_PUSH(ValueMap, luaconv_push_value_map)
VEVED_BINDER_PUSH(ValueMapIntKey, luaconv_push_value_map_int_key)
VEVED_BINDER_PUSH(ValueVector, luaconv_push_value_vector)
VEVED_BINDER_PUSH(std::vector<float>, luaconv_push_float_vector)
VEVED_BINDER_PUSH(std::vector<std::string>, luaconv_push_string_vector)

template <class R>
using PushOf = Push<std::remove_cv_t<std::remove_reference_t<R>>>;

// ---- what the Lua API reference reads of a row ----

// An argument of a form: its kind's name and, for a trailing argument with
// a default, a function that pushes the default's Lua form (null: none).
struct ArgInfo {
    std::string (*kind)();
    void (*pushDefault)(lua_State*);
};
// A form: its arguments in order (count of them, then an empty entry).
struct FormInfo {
    const ArgInfo* args;
    int count;
};

namespace detail {
template <class K, class = void>
struct HasKindName : std::false_type {};
template <class K>
struct HasKindName<K, std::void_t<decltype(K::kindName())>> : std::true_type {};
template <class K>
struct KindNameOf {
    static std::string get()
    {
        if constexpr (HasKindName<K>::value)
            return K::kindName();
        else
            return typeShortName(typeid(K));
    }
};
template <class K>
std::string kindNameOf()
{
    return KindNameOf<K>::get();
}
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// A value with a flag that it was given (false: a shorter call left it out).
template <class T>
struct IsGivenPair : std::false_type {};
template <class T>
struct IsGivenPair<std::pair<bool, T>> : std::true_type {};
template <class T>
struct IsFunction : std::false_type {};
template <class F>
struct IsFunction<std::function<F>> : std::true_type {};
template <class T, class = void>
struct HasPush : std::false_type {};
template <class T>
struct HasPush<T, std::void_t<decltype(sizeof(Push<T>))>> : std::true_type {};
// The Lua form of a default value; a value without one as its C++ type's name.
template <class T>
void pushDefaultValue(lua_State* L, const T& v)
{
    if constexpr (std::is_same_v<T, bool>)
        lua_pushboolean(L, v);
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        lua_pushnumber(L, static_cast<lua_Number>(v));
    else if constexpr (IsOptional<T>::value) {
        if (v)
            pushDefaultValue(L, *v);
        else
            lua_pushnil(L);
    } else if constexpr (IsGivenPair<T>::value) {
        if (v.first)
            pushDefaultValue(L, v.second);
        else
            lua_pushnil(L);
    } else if constexpr (IsFunction<T>::value)
        lua_pushnil(L);
    else if constexpr (std::is_pointer_v<T>) {
        if (v)
            lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(v)));
        else
            lua_pushnil(L);
    } else if constexpr (HasPush<T>::value)
        Push<T>::push(L, v);
    else
        lua_pushstring(L, typeShortName(typeid(T)).c_str());
}
template <class K>
struct DefaultOf {
    static constexpr void (*push)(lua_State*) = nullptr;
};
} // namespace detail

// A std::function parameter taking a Lua function, kept as a handler: the
// engine's callback calls it with its arguments (on the engine installed
// then). Every copy shares the handler, released with the last one, so a
// callback dropped uncalled releases it too. nil gives the empty callback;
// another value does not convert.
template <class F>
struct LuaFunction;
template <class... A>
struct LuaFunction<std::function<void(A...)>> {
    using type = std::function<void(A...)>;
    static constexpr int objects = 0;
    static std::string kindName() { return "function|nil"; }
    static bool read(Call& c, int slot, int, type& v)
    {
        if (lua_isnil(c.L, slot)) {
            v = nullptr;
            return true;
        }
        if (lua_type(c.L, slot) != LUA_TFUNCTION)
            return false;
        HandlerRef handler = shareHandler(toluafixRegisterFunction(c.L, slot));
        v = [handler](A... args) {
            LuaStack* stack = SharedHandler::installedStack();
            if (!stack)
                return;
            (PushOf<A>::push(stack->getLuaState(), args), ...);
            handler->call(stack, static_cast<int>(sizeof...(A)));
        };
        return true;
    }
    static type& pass(type& v) { return v; }
};

// ---- forms ----

namespace detail {
template <class K>
struct IsOpt : std::false_type {};
template <class K, auto V>
struct IsOpt<Opt<K, V>> : std::true_type {};
template <class K, auto V>
struct KindNameOf<Opt<K, V>> : KindNameOf<K> {};
template <class K, auto V>
struct DefaultOf<Opt<K, V>> {
    static void pushValue(lua_State* L) { pushDefaultValue(L, Opt<K, V>::value()); }
    static constexpr void (*push)(lua_State*) = &pushValue;
};
template <class K, class = void>
struct Needed : std::false_type {};
template <class K>
struct Needed<K, std::enable_if_t<K::needed>> : std::true_type {};
template <class K, class = void>
struct Refusing : std::false_type {};
template <class K>
struct Refusing<K, std::void_t<decltype(K::refused(std::declval<const typename K::type&>()))>> : std::true_type {};
template <class K, class = void>
struct HeldRef : std::false_type {};
template <class K>
struct HeldRef<K, std::enable_if_t<K::heldRef>> : std::true_type {};

template <class... Ks>
struct Args {
    static constexpr int full = sizeof...(Ks);
    static constexpr int required = (0 + ... + (IsOpt<Ks>::value ? 0 : 1));
    static constexpr int objects = (0 + ... + Ks::objects);
    // object arguments a call holds
    static constexpr int held = (0 + ... + (HeldRef<Ks>::value ? 1 : 0));
    using Storage = std::tuple<typename Ks::type...>;
    static constexpr ArgInfo infos[sizeof...(Ks) + 1] = {ArgInfo{&kindNameOf<Ks>, DefaultOf<Ks>::push}...,
                                                         ArgInfo{nullptr, nullptr}};

    // Object upvalue offset of argument I.
    template <size_t I>
    static constexpr int offset()
    {
        constexpr int counts[] = {Ks::objects..., 0};
        int n = 0;
        for (size_t i = 0; i < I; ++i)
            n += counts[i];
        return n;
    }

    template <size_t I, class K>
    static bool readOne(Call& c, int argc, int up, Storage& s)
    {
        if (c.err)
            return false;
        if constexpr (IsOpt<K>::value) {
            if (static_cast<int>(I) >= argc) {
                std::get<I>(s) = K::value();
                return true;
            }
        }
        return K::read(c, static_cast<int>(I) + 2, up + offset<I>(), std::get<I>(s));
    }

    // StopAtFirst: overload trial (stop at the first failure); else every
    // given argument is converted and only the combined result counts.
    template <bool StopAtFirst, size_t... I>
    static bool read(Call& c, int argc, int up, Storage& s, std::index_sequence<I...>)
    {
        if constexpr (StopAtFirst) {
            return (true && ... && readOne<I, Ks>(c, argc, up, s));
        } else {
            bool ok = true;
            ((ok = readOne<I, Ks>(c, argc, up, s) && ok), ...);
            return ok;
        }
    }

    template <size_t I, class K>
    static bool missingOne(lua_State* L, Storage& s)
    {
        if constexpr (Needed<K>::value) {
            return std::get<I>(s) == nullptr;
        } else if constexpr (Refusing<K>::value) {
            if (!K::refused(std::get<I>(s)))
                return false;
            logRefusedArgument(L, static_cast<int>(I) + 1, static_cast<double>(std::get<I>(s)));
            return true;
        } else {
            return false;
        }
    }
    // A missing object or a refused number: the row makes no engine call.
    template <size_t... I>
    static bool missing([[maybe_unused]] lua_State* L, [[maybe_unused]] Storage& s, std::index_sequence<I...>)
    {
        return (false || ... || missingOne<I, Ks>(L, s));
    }
};

// Declared classes of Returning with a push of their own.
// The result has no Lua form: nothing is pushed, Lua gets the value on top
// (the receiver of a call without arguments).
struct NoLuaForm {};
// An object that is not reference counted, recorded so that the engine can
// cut its userdata loose when it destroys the object.
struct PlainObject {};

// Pushes the call's result: void cuts the stack to slot 1.
template <class D, class R>
struct ResultPush {
    template <class V>
    static void push(lua_State* L, V&& v)
    {
        using T = std::remove_cv_t<std::remove_pointer_t<std::decay_t<R>>>;
        if constexpr (std::is_void_v<D>)
            PushOf<R>::push(L, std::forward<V>(v));
        else if constexpr (std::is_same_v<D, NoLuaForm>)
            (void)v;
        else if constexpr (std::is_same_v<D, PlainObject>)
            luaconv_push_plain<T>(L, LuaClass<T>::name, const_cast<T*>(v));
        else
            luaconv_push_object<std::remove_pointer_t<std::decay_t<R>>>(L, LuaClass<D>::name, v);
    }
};

template <class T, class D, class K, class F, size_t... I>
int invoke(lua_State* L, typename K::Storage& s, F&& f, std::index_sequence<I...> seq)
{
    using R = decltype(f(std::get<I>(s)...));
    if (K::missing(L, s, seq)) {
        if constexpr (!std::is_void_v<R>)
            lua_pushnil(L);
        else
            lua_settop(L, 1);
        return 1;
    }
    if constexpr (std::is_void_v<R>) {
        f(std::get<I>(s)...);
        lua_settop(L, 1);
    } else {
        ResultPush<D, R>::push(L, f(std::get<I>(s)...));
    }
    return 1;
}
} // namespace detail

// A form: Args (counts, conversions) and a call. run() returns 1 after a
// call, -1 when a conversion failed (or the record was set).
template <class Derived, class... Ks>
struct FormBase {
    using A = detail::Args<Ks...>;
    static constexpr int full = A::full;
    static constexpr int required = A::required;
    static constexpr int objects = A::objects;
    static constexpr int held = A::held;
    // A const member without arguments: it reads the receiver and runs no
    // script, so the call need not hold its receiver.
    static constexpr bool readOnly = false;
    static bool accepts(int argc) { return argc >= required && argc <= full; }

    // D: the declared Lua class of an object result (void: the C++ type's).
    template <class T, bool StopAtFirst, class D = void>
    static int run(Call& c, void* self, int argc, int up)
    {
        typename A::Storage s;
        auto seq = std::index_sequence_for<Ks...>();
        if (!A::template read<StopAtFirst>(c, argc, up, s, seq))
            return -1;
        return Derived::template call<T, D>(c.L, self, s, seq);
    }
};

template <class M>
struct MemberTraits;
template <class R, class C, class... P>
struct MemberTraits<R (C::*)(P...)> {
    using Class = C;
};
template <class R, class C, class... P>
struct MemberTraits<R (C::*)(P...) const> {
    using Class = const C;
};

// Picks one overload of a member or free function: overload<void(N*, int)>(&N::addChild).
template <class Sig, class C>
constexpr auto overload(Sig C::*p)
{
    return p;
}
template <class Sig>
constexpr auto overload(Sig* p)
{
    return p;
}

// receiver->Fn(args...)
template <auto Fn, class... Ks>
struct Member : FormBase<Member<Fn, Ks...>, Ks...> {
    static constexpr bool readOnly =
        sizeof...(Ks) == 0 && std::is_const_v<typename MemberTraits<decltype(Fn)>::Class>;
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void* self, S& s, std::index_sequence<I...> seq)
    {
        using C = typename MemberTraits<decltype(Fn)>::Class;
        C* obj = detail::castObject<T>(self);
        return detail::invoke<T, D, detail::Args<Ks...>>(
            L, s, [obj](auto&... a) -> decltype(auto) { return (obj->*Fn)(Ks::pass(a)...); }, seq);
    }
};

// Fn(args...), a class function.
template <auto Fn, class... Ks>
struct Static : FormBase<Static<Fn, Ks...>, Ks...> {
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void*, S& s, std::index_sequence<I...> seq)
    {
        return detail::invoke<T, D, detail::Args<Ks...>>(
            L, s, [](auto&... a) -> decltype(auto) { return Fn(Ks::pass(a)...); }, seq);
    }
};

// A small function where the call differs: Fn(receiver, args...) in
// method rows, Fn(args...) in static rows.
template <auto Fn, class... Ks>
struct Func : FormBase<Func<Fn, Ks...>, Ks...> {
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void* self, S& s, std::index_sequence<I...> seq)
    {
        if constexpr (std::is_invocable_v<decltype(Fn), T*, decltype(Ks::pass(std::declval<typename Ks::type&>()))...>) {
            T* obj = detail::castObject<T>(self);
            return detail::invoke<T, D, detail::Args<Ks...>>(
                L, s, [obj](auto&... a) -> decltype(auto) { return Fn(obj, Ks::pass(a)...); }, seq);
        } else {
            return detail::invoke<T, D, detail::Args<Ks...>>(
                L, s, [](auto&... a) -> decltype(auto) { return Fn(Ks::pass(a)...); }, seq);
        }
    }
};

// Reads a public data member (no argument).
template <auto M>
struct Field : FormBase<Field<M>> {
    static constexpr bool readOnly = true;
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void* self, S&, std::index_sequence<I...>)
    {
        const auto& v = detail::castObject<T>(self)->*M;
        PushOf<decltype(v)>::push(L, v);
        return 1;
    }
};

// How "new" rows construct T. A class whose constructor is protected makes
// it a friend: `template <class> friend struct binder::Construct;`.
template <class T>
struct Construct {
    template <class... A>
    static T* make(A&&... a)
    {
        return new T(std::forward<A>(a)...);
    }
};

// Constructs the row's class: a Ref class is autoreleased and pushed under
// its own Lua class; any other class is pushed and handed to Lua's
// garbage collection, which destroys it.
void pushNewUserdata(lua_State* L, void* object, const char* luaType);
template <class... Ks>
struct New : FormBase<New<Ks...>, Ks...> {
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void*, S& s, std::index_sequence<I...> seq)
    {
        if (detail::Args<Ks...>::missing(L, s, seq)) {
            lua_pushnil(L);
            return 1;
        }
        T* obj = Construct<T>::make(Ks::pass(std::get<I>(s))...);
        if constexpr (std::is_base_of_v<Ref, T>) {
            obj->autorelease();
            toluafixPushRefObject(L, static_cast<int>(obj->_ID), &obj->_luaID, obj, LuaClass<T>::name);
        } else {
            pushNewUserdata(L, obj, LuaClass<T>::name);
        }
        return 1;
    }
};

// Pushes an object result under the declared Lua class of D, e.g. Returning<Ref, Static<&X::createInstance>>.
template <class D, class F>
struct Returning : F {
    template <class T, bool StopAtFirst, class = void>
    static int run(Call& c, void* self, int argc, int up)
    {
        return F::template run<T, StopAtFirst, D>(c, self, argc, up);
    }
};

// The result pushes nothing (a native type without Lua form).
template <class F>
using Unpushed = Returning<detail::NoLuaForm, F>;
// An object result that is not reference counted (see PlainObject).
template <class F>
using Plain = Returning<detail::PlainObject, F>;

// ---- rows ----

enum class RowKind : uint8_t { Method, Static, New };

struct Row {
    const char* name;       // registered name
    const char* engineName; // the engine operation's name (context, C name)
    RowKind kind;
    lua_CFunction entry;
    int16_t expected;       // expected count of the wrong-count text
    uint8_t objectSlots;    // upvalues for object arguments
    LuaErrorText countText;
    // The forms in order of trial, for the API reference (null: a row
    // written by hand).
    const FormInfo* forms = nullptr;
    uint8_t formCount = 0;
    // The source file that writes a row by hand (null: a declared row).
    const char* file = nullptr;

    // The "[n]" of the notation: a declared expected count.
    constexpr Row expecting(int n) const
    {
        Row r = *this;
        r.expected = static_cast<int16_t>(n);
        return r;
    }
};

namespace detail {
// Upvalues of a binding: 1 the row's Binding record, 2 the class's
// metatable, 3 the set of derived metatables accepted as receiver, then
// Kind::objects (two for an object: its class's metatable and the set of
// derived ones accepted) per argument of every form in order.
constexpr int kFirstObjectUpvalue = 4;

template <class... Fs>
struct Forms {
    static constexpr int count = sizeof...(Fs);
    static constexpr int objects = (0 + ... + Fs::objects);
    // every form's object arguments: an overload trial holds what it read
    static constexpr int held = (0 + ... + Fs::held);
    static constexpr bool readOnly = (true && ... && Fs::readOnly);
    template <size_t J>
    static constexpr int base()
    {
        constexpr int counts[] = {Fs::objects..., 0};
        int n = kFirstObjectUpvalue;
        for (size_t i = 0; i < J; ++i)
            n += counts[i];
        return n;
    }
    static constexpr int lastRequired()
    {
        constexpr int req[] = {Fs::required...};
        return req[sizeof...(Fs) - 1];
    }
};

template <class T, class F, int Up, bool Stop>
int tryForm(Call& c, void* self, int argc)
{
    if (!F::accepts(argc))
        return -1;
    return F::template run<T, Stop>(c, self, argc, Up);
}

template <class T, class Fs, class... F, size_t... J>
int tryAll(Call& c, void* self, int argc, std::index_sequence<J...>)
{
    int r = -1;
    ((r = tryForm<T, F, Fs::template base<J>(), true>(c, self, argc), r >= 0 || c.err) || ...);
    return r;
}

template <class T, RowKind K, class... F>
int runRow(lua_State* L, LuaErrorRecord& err) noexcept
{
    using Fs = Forms<F...>;
    constexpr bool holdSelf = K == RowKind::Method && std::is_base_of_v<Ref, T> && !Fs::readOnly;
    try {
        // Released when this scope ends: before entry() raises.
        CallHoldOf<Fs::held> hold;
        SelfHold<holdSelf> selfHold;
        const int argc = lua_gettop(L) - 1;
        void* self = nullptr;
        if constexpr (K == RowKind::Method) {
            self = readSelf<T>(L);
            if (!self) {
                err.text = LuaErrorText::InvalidSelf;
                return 0;
            }
            if constexpr (holdSelf)
                selfHold.add(static_cast<Ref*>(self));
        }
        Call c{L, err, hold.get()};
        if constexpr (sizeof...(F) == 1) {
            using F0 = std::tuple_element_t<0, std::tuple<F...>>;
            if (!F0::accepts(argc)) {
                err.text = LuaErrorText::CountMethod; // refined by raiseRow
                err.argc = argc;
                return 0;
            }
            const int r = F0::template run<T, false>(c, self, argc, kFirstObjectUpvalue);
            if (r < 0 && !err)
                err.text = LuaErrorText::InvalidArguments;
            return r < 0 ? 0 : r;
        } else {
            const int r = tryAll<T, Fs, F...>(c, self, argc, std::index_sequence_for<F...>());
            if (r < 0 && !err) {
                err.text = LuaErrorText::CountMethod;
                err.argc = argc;
            }
            return r < 0 ? 0 : r;
        }
    } catch (const std::exception& e) {
        err.text = LuaErrorText::Message;
        err.setMessage(e.what());
    } catch (...) {
        err.text = LuaErrorText::Fixed;
        err.name.a = luaerr_text::kUnknownException;
    }
    return 0;
}

template <class T, RowKind K, class... F>
int entry(lua_State* L)
{
    LuaErrorRecord err;
    const int results = runRow<T, K, F...>(L, err);
    if (err)
        return raiseRow(L, err);
    if (hasPendingAssert())
        raisePendingAssert(L);
    return results;
}

template <class... F>
inline constexpr FormInfo kFormInfos[] = {FormInfo{F::A::infos, F::full}...};

template <class T, RowKind K, class... F>
constexpr Row makeRow(const char* name, const char* engineName)
{
    using Fs = Forms<F...>;
    LuaErrorText text = LuaErrorText::CountMethod;
    if (K == RowKind::Static)
        text = Fs::count == 1 ? LuaErrorText::CountStatic : LuaErrorText::CountOverloaded;
    return Row{name,
               engineName ? engineName : name,
               K,
               &entry<T, K, F...>,
               static_cast<int16_t>(Fs::lastRequired()),
               static_cast<uint8_t>(Fs::objects),
               text,
               kFormInfos<F...>,
               static_cast<uint8_t>(Fs::count)};
}
} // namespace detail

// A method row (receiver in slot 1); engineName when the registered name
// differs from the engine operation ("endToLua" for "end").
template <class T, class... F>
constexpr Row method(const char* name, const char* engineName = nullptr)
{
    return detail::makeRow<T, RowKind::Method, F...>(name, engineName);
}
// A class function row.
template <class T, class... F>
constexpr Row function(const char* name, const char* engineName = nullptr)
{
    return detail::makeRow<T, RowKind::Static, F...>(name, engineName);
}
// The "new" row.
template <class T, class... F>
constexpr Row constructor()
{
    return detail::makeRow<T, RowKind::New, F...>("new", nullptr);
}

// A row whose entry is written by hand (a row that returns no results, or
// reads its arguments its own way), stored like the others: the entry does
// its own checks and raises its own texts (luaerr_guarded). The file is
// the caller's (for the API reference).
constexpr Row written(const char* name, lua_CFunction entry, RowKind kind = RowKind::Method,
                      const char* file = __builtin_FILE())
{
    return Row{name, name, kind, entry, -1, 0, LuaErrorText::CountMethod, nullptr, 0, file};
}

// ---- classes and modules ----

struct ClassTable {
    const char* luaType;   // "cc.Node"
    const char* shortName; // "Node" (derived from luaType)
    const char* luaBase;   // "cc.Ref", or "" for none
    const char* (*typeName)();
    const Row* rows;
    size_t rowCount;
    lua_CFunction collector; // for non-Ref classes with a constructor row
    const char* file = nullptr; // the source file that declares the table
};

namespace detail {
constexpr const char* shortNameOf(const char* luaType)
{
    const char* s = luaType;
    for (const char* p = luaType; *p; ++p)
        if (*p == '.')
            s = p + 1;
    return s;
}
template <class T>
const char* typeNameOf()
{
    return typeid(T).name();
}
template <class T>
int collect(lua_State* L)
{
    // Only userdata handed to Lua's collector reach this (tolua++ checks).
    void** ud = static_cast<void**>(lua_touserdata(L, 1));
    if (ud && *ud) {
        delete static_cast<T*>(*ud);
        *ud = nullptr;
    }
    return 0;
}
constexpr bool hasConstructor(const Row* rows, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (rows[i].kind == RowKind::New)
            return true;
    return false;
}
} // namespace detail

// The file is the caller's: the one that declares the table.
template <class T>
constexpr ClassTable classTable(const char* luaBase, const Row* rows, size_t count,
                                const char* file = __builtin_FILE())
{
    lua_CFunction collector = nullptr;
    if constexpr (!std::is_base_of_v<Ref, T> && std::is_destructible_v<T>) {
        if (detail::hasConstructor(rows, count))
            collector = &detail::collect<T>;
    }
    return ClassTable{LuaClass<T>::name, detail::shortNameOf(LuaClass<T>::name), luaBase, &detail::typeNameOf<T>,
                      rows, count, collector, file};
}
template <class T, size_t N>
constexpr ClassTable classTable(const char* luaBase, const Row (&rows)[N], const char* file = __builtin_FILE())
{
    return classTable<T>(luaBase, rows, N, file);
}
// A class with no rows (yet).
template <class T>
constexpr ClassTable classTable(const char* luaBase, const char* file = __builtin_FILE())
{
    return classTable<T>(luaBase, nullptr, 0, file);
}

struct ModuleTable {
    const char* luaName; // "cc"
    const char* cPrefix; // "lua_veved2er_" ("lua_veved2er_ui_" for ccui)
    const ClassTable* const* classes;
    size_t count;
};

// One class's registrar: with the open module table on top, declares the
// class, stores its rows, enters the two map entries. Returns 1.
int registerClass(lua_State* L, const ModuleTable& module, const ClassTable& cls);
// With the table that is to hold the module on top: opens it, runs every
// class's registrar in order, closes it. Stack unchanged. Returns 1.
int registerModule(lua_State* L, const ModuleTable& module);
// Stores rows of a class already registered (hand-written additions that
// use the binder): adds or replaces entries. False when the class is missing.
bool extendClass(lua_State* L, const ModuleTable& module, const ClassTable& cls);
// The files of the tables extendClass stored into the Lua class, in order
// (for the API reference).
std::vector<const char*> extensionFiles(const char* luaType);

} // namespace binder
} // namespace veved2d
