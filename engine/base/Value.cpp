/*
 * Implements a tagged value that holds nothing, a number, a boolean, a text or one of three
 * containers, and converts on reading. _type says which member of _field is live; for the text and
 * the containers that member is an owning pointer. Copying and typed assignment go through reset,
 * which on a change of type frees the old content and prepares an empty one to be filled; moving
 * takes over the other value's field instead. The readers leave the stored type as it is, and
 * getDescription walks nested containers recursively.
 */
#include "engine/base/Value.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <iomanip>
#include <limits>

namespace veved2d {

namespace {

// The const accessors return references, so a type mismatch needs an empty object that outlives
// the call.
const ValueVector kEmptyValueVector;
const ValueMap kEmptyValueMap;
const ValueMapIntKey kEmptyValueMapIntKey;

// One object per container type, shared by all mismatched non-const accesses. A caller may write
// into it, but the next mismatch of that type clears it, so its contents must not be relied on
// later.
template <typename T> T& scratchContainer(const char* accessor)
{
    static T scratch;
    log("Value::%s: the value holds no such container", accessor);
    scratch.clear();
    return scratch;
}

// Truncated toward zero and held to the range of T; NaN gives 0.
template <typename T, typename From> T held(From v)
{
    // The result is empty for NaN, and value_or turns that into 0; 3e9 held to int gives
    // 2147483647.
    return checked::clamp<T>(v, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()).value_or(T(0));
}

// The integer a text begins with (atoi's reading), held to the range of T;
// 0 for a text that is no number.
template <typename T> T heldText(const std::string& text)
{
    return checked::parseClamped<T>(text.c_str()).value_or(T(0));
}

std::string fixedText(double v, int digits)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << v;
    return out.str();
}

std::string tabs(int depth)
{
    return std::string(static_cast<size_t>(depth), '\t');
}

// Declared ahead because visitVector and visitMap call it for their elements and it calls them in
// turn.
std::string visit(const Value& v, int depth);

// depth is the level of the brackets, and elements stand one tab deeper. A vector of 5 and 6 at
// depth 0 gives the lines "[", "0: 5", "1: 6" and "]".
std::string visitVector(const ValueVector& v, int depth)
{
    std::string ret;
    // A nested container follows its label on the same line, so it starts with a line break; the
    // outermost gets its break from getDescription.
    if (depth > 0)
        ret += "\n";
    ret += tabs(depth) + "[\n";
    int i = 0;
    for (const auto& child : v) {
        ret += tabs(depth + 1) + std::to_string(i) + ": " + visit(child, depth + 1);
        ++i;
    }
    ret += tabs(depth) + "]\n";
    return ret;
}

// Serves both map types, with keyText turning the key into text. Entries come in the map's own
// iteration order.
template <typename MapT, typename KeyText>
std::string visitMap(const MapT& m, int depth, KeyText keyText)
{
    std::string ret;
    if (depth > 0)
        ret += "\n";
    ret += tabs(depth) + "{\n";
    for (const auto& kv : m)
        ret += tabs(depth + 1) + keyText(kv.first) + ": " + visit(kv.second, depth + 1);
    ret += tabs(depth) + "}\n";
    return ret;
}

// Each branch ends its text with a line break, so callers add none. v is const, which selects the
// accessors that do not log or touch the scratch containers.
std::string visit(const Value& v, int depth)
{
    switch (v.getType()) {
    case Value::Type::VECTOR:
        return visitVector(v.asValueVector(), depth);
    case Value::Type::MAP:
        return visitMap(v.asValueMap(), depth, [](const std::string& k) { return k; });
    case Value::Type::INT_KEY_MAP:
        return visitMap(v.asIntKeyMap(), depth, [](int k) { return std::to_string(k); });
    default:
        return v.asString() + "\n";
    }
}

} // namespace

Value::Value() : _type(Type::NONE)
{
    std::memset(&_field, 0, sizeof(_field));
}

// These constructors run Value() first because the assignments read _type: reset compares it and
// clear deletes by it, so it has to be NONE before they start.
Value::Value(unsigned char v) : Value() { *this = v; }
Value::Value(int v) : Value() { *this = v; }
Value::Value(unsigned int v) : Value() { *this = v; }
Value::Value(float v) : Value() { *this = v; }
Value::Value(double v) : Value() { *this = v; }
Value::Value(bool v) : Value() { *this = v; }
// Without this overload a string literal would convert to bool rather than to std::string.
Value::Value(const char* v) : Value() { *this = v; }
Value::Value(const std::string& v) : Value() { *this = v; }
Value::Value(const ValueVector& v) : Value() { *this = v; }
Value::Value(ValueVector&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMap& v) : Value() { *this = v; }
Value::Value(ValueMap&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMapIntKey& v) : Value() { *this = v; }
Value::Value(ValueMapIntKey&& v) : Value() { *this = std::move(v); }
Value::Value(const Value& other) : Value() { *this = other; }
Value::Value(Value&& other) noexcept : Value() { *this = std::move(other); }

Value::~Value()
{
    clear();
}

// Makes a deep copy: reset provides a container of the right type, and the assignment copies into
// it, nested Values by this same operator. When the types already agree, the existing container is
// reused.
Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    reset(other._type);
    switch (other._type) {
    case Type::BYTE: _field.byteVal = other._field.byteVal; break;
    case Type::INTEGER: _field.intVal = other._field.intVal; break;
    case Type::UNSIGNED: _field.unsignedVal = other._field.unsignedVal; break;
    case Type::FLOAT: _field.floatVal = other._field.floatVal; break;
    case Type::DOUBLE: _field.doubleVal = other._field.doubleVal; break;
    case Type::BOOLEAN: _field.boolVal = other._field.boolVal; break;
    case Type::STRING: *_field.strVal = *other._field.strVal; break;
    case Type::VECTOR: *_field.vectorVal = *other._field.vectorVal; break;
    case Type::MAP: *_field.mapVal = *other._field.mapVal; break;
    case Type::INT_KEY_MAP: *_field.intKeyMapVal = *other._field.intKeyMapVal; break;
    case Type::NONE: break;
    }
    return *this;
}

// Takes over the pointer without allocating. The source has to become NONE, or both destructors
// would delete the same container.
Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    clear();
    _field = other._field;
    _type = other._type;
    std::memset(&other._field, 0, sizeof(other._field));
    other._type = Type::NONE;
    return *this;
}

Value& Value::operator=(unsigned char v)
{
    reset(Type::BYTE);
    _field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v)
{
    reset(Type::INTEGER);
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(unsigned int v)
{
    reset(Type::UNSIGNED);
    _field.unsignedVal = v;
    return *this;
}

Value& Value::operator=(float v)
{
    reset(Type::FLOAT);
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v)
{
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v)
{
    reset(Type::BOOLEAN);
    _field.boolVal = v;
    return *this;
}

// A null pointer is stored as an empty text, still of type STRING.
Value& Value::operator=(const char* v)
{
    reset(Type::STRING);
    *_field.strVal = v ? v : "";
    return *this;
}

Value& Value::operator=(const std::string& v)
{
    reset(Type::STRING);
    *_field.strVal = v;
    return *this;
}

Value& Value::operator=(const ValueVector& v)
{
    reset(Type::VECTOR);
    *_field.vectorVal = v;
    return *this;
}

Value& Value::operator=(ValueVector&& v)
{
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(v);
    return *this;
}

Value& Value::operator=(const ValueMap& v)
{
    reset(Type::MAP);
    *_field.mapVal = v;
    return *this;
}

Value& Value::operator=(ValueMap&& v)
{
    reset(Type::MAP);
    *_field.mapVal = std::move(v);
    return *this;
}

Value& Value::operator=(const ValueMapIntKey& v)
{
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = v;
    return *this;
}

Value& Value::operator=(ValueMapIntKey&& v)
{
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(v);
    return *this;
}

// Types must match before contents are compared, so the integer 1 and the double 1.0 are unequal.
bool Value::operator==(const Value& other) const
{
    if (this == &other)
        return true;
    if (_type != other._type)
        return false;
    switch (_type) {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return _field.byteVal == other._field.byteVal;
    case Type::BOOLEAN:
        return _field.boolVal == other._field.boolVal;
    case Type::INTEGER:
        return _field.intVal == other._field.intVal;
    case Type::UNSIGNED:
        return _field.unsignedVal == other._field.unsignedVal;
    case Type::FLOAT:
        // The tolerance is absolute: neighbouring floats between 1 and 2 count as equal, but from
        // 2 upward floats are spaced wider than it and must be identical.
        return std::fabs(_field.floatVal - other._field.floatVal) <= 1.1920929e-7f;
    case Type::DOUBLE:
        // Lets 0.1 + 0.2 equal 0.3, which differ by about 5.6e-17 as doubles.
        return std::fabs(_field.doubleVal - other._field.doubleVal) <= 2.220446049250313e-16;
    case Type::STRING:
        return *_field.strVal == *other._field.strVal;
    case Type::VECTOR:
        return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP: {
        const ValueMap& a = *_field.mapVal;
        const ValueMap& b = *other._field.mapVal;
        // With equal sizes, finding each key of a in b proves that the key sets are the same,
        // whatever order the maps iterate in.
        if (a.size() != b.size())
            return false;
        for (const auto& kv : a) {
            auto it = b.find(kv.first);
            if (it == b.end() || it->second != kv.second)
                return false;
        }
        return true;
    }
    case Type::INT_KEY_MAP: {
        const ValueMapIntKey& a = *_field.intKeyMapVal;
        const ValueMapIntKey& b = *other._field.intKeyMapVal;
        if (a.size() != b.size())
            return false;
        for (const auto& kv : a) {
            auto it = b.find(kv.first);
            if (it == b.end() || it->second != kv.second)
                return false;
        }
        return true;
    }
    }
    return false;
}

// Integers keep their low 8 bits, so 300 gives 44 and -1 gives 255. Floating-point numbers and
// texts are first held to long long and then wrap the same way.
unsigned char Value::asByte() const
{
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return checked::lowBits<unsigned char>(_field.intVal);
    case Type::UNSIGNED: return checked::lowBits<unsigned char>(_field.unsignedVal);
    case Type::FLOAT: return checked::lowBits<unsigned char>(held<long long>(_field.floatVal));
    case Type::DOUBLE: return checked::lowBits<unsigned char>(held<long long>(_field.doubleVal));
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return checked::lowBits<unsigned char>(heldText<long long>(*_field.strVal));
    default: return 0;
    }
}

// An unsigned value wraps, so 4294967295 gives -1, while floating-point numbers and texts are
// clamped: 3e9 gives 2147483647.
int Value::asInt() const
{
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return checked::lowBits<int>(_field.unsignedVal);
    case Type::FLOAT: return held<int>(_field.floatVal);
    case Type::DOUBLE: return held<int>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return heldText<int>(*_field.strVal);
    default: return 0;
    }
}

// Floating-point numbers and texts go through long long because int would clamp too early: the
// double 3e9 stays 3000000000, and -1.0 wraps to 4294967295.
unsigned int Value::asUnsignedInt() const
{
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return checked::lowBits<unsigned int>(_field.intVal);
    case Type::UNSIGNED: return _field.unsignedVal;
    case Type::FLOAT: return checked::lowBits<unsigned int>(held<long long>(_field.floatVal));
    case Type::DOUBLE: return checked::lowBits<unsigned int>(held<long long>(_field.doubleVal));
    case Type::BOOLEAN: return _field.boolVal ? 1u : 0u;
    case Type::STRING: return checked::lowBits<unsigned int>(heldText<long long>(*_field.strVal));
    default: return 0;
    }
}

float Value::asFloat() const
{
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<float>(_field.intVal);
    case Type::UNSIGNED: return static_cast<float>(_field.unsignedVal);
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return checked::toFloat(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING: return checked::toFloat(utils::atof(_field.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal;
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    // utils::atof keeps seven digits after the point, so a double written by asString and read
    // back here loses the rest: 0.123456789 returns as 0.1234567.
    case Type::STRING: return utils::atof(_field.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::UNSIGNED: return _field.unsignedVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // Only these two exact texts are false; "False" and "0.0" are true.
    case Type::STRING: return !(*_field.strVal == "0" || *_field.strVal == "false");
    default: return false;
    }
}

// A byte is treated as a character: 65 gives "A", not "65". Floating-point numbers have a fixed
// count of decimals, so 1.5f gives "1.5000000". Containers give an empty text; getDescription
// prints them.
std::string Value::asString() const
{
    switch (_type) {
    case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER: return std::to_string(_field.intVal);
    case Type::UNSIGNED: return std::to_string(_field.unsignedVal);
    case Type::FLOAT: return fixedText(_field.floatVal, 7);
    case Type::DOUBLE: return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::STRING: return *_field.strVal;
    default: return std::string();
    }
}

// On a mismatch this value is not turned into a vector: what the caller writes goes into the
// shared scratch object and does not reach this value. The other two non-const container accessors
// work the same way.
ValueVector& Value::asValueVector()
{
    if (_type != Type::VECTOR)
        return scratchContainer<ValueVector>("asValueVector");
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const
{
    return _type == Type::VECTOR ? *_field.vectorVal : kEmptyValueVector;
}

ValueMap& Value::asValueMap()
{
    if (_type != Type::MAP)
        return scratchContainer<ValueMap>("asValueMap");
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    return _type == Type::MAP ? *_field.mapVal : kEmptyValueMap;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    if (_type != Type::INT_KEY_MAP)
        return scratchContainer<ValueMapIntKey>("asIntKeyMap");
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : kEmptyValueMapIntKey;
}

std::string Value::getDescription() const
{
    return "\n" + visit(*this, 0);
}

// Only the four pointer types own memory. Ending as NONE lets it run again without a second
// delete, as when the destructor follows a move.
void Value::clear()
{
    switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
    }
    std::memset(&_field, 0, sizeof(_field));
    _type = Type::NONE;
}

// Prepares _field for the given type. With an unchanged type the old content stays, and the caller
// has to overwrite it; otherwise texts and containers start empty and scalars as zero bits.
void Value::reset(Type type)
{
    if (_type == type)
        return;
    clear();
    switch (type) {
    case Type::STRING: _field.strVal = new std::string(); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(); break;
    case Type::MAP: _field.mapVal = new ValueMap(); break;
    case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(); break;
    default: break;
    }
    // Set last: if new throws, clear has already left the value as NONE, so no later clear acts on
    // a pointer that was not stored.
    _type = type;
}

} // namespace veved2d
