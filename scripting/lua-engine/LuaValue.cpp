/*
 * Builds, copies and destroys tagged values whose tag says which union member is live. Strings,
 * dictionaries and arrays are heap blocks owned by one value, while an object is shared through
 * its reference count. The factories start from the default integer 0 and then set tag and payload
 * together. Copying goes through copy() and release through clear(), so a new type that owns
 * something needs a case in both switches.
 */
#include "scripting/lua-engine/LuaValue.h"

#include "engine/base/Ref.h"

namespace veved2d {

LuaValue LuaValue::makeInt(int intValue)
{
    // The default constructor has already set the integer tag, so only the payload is written.
    LuaValue value;
    value._field.intValue = intValue;
    return value;
}

LuaValue LuaValue::makeFloat(float floatValue)
{
    LuaValue value;
    value._type = LuaValueTypeFloat;
    value._field.floatValue = floatValue;
    return value;
}

LuaValue LuaValue::makeBoolean(bool booleanValue)
{
    LuaValue value;
    value._type = LuaValueTypeBoolean;
    value._field.booleanValue = booleanValue;
    return value;
}

LuaValue LuaValue::makeString(const char* stringValue)
{
    return makeString(std::string(stringValue ? stringValue : ""));
}

LuaValue LuaValue::makeString(const std::string& stringValue)
{
    LuaValue value;
    value._type = LuaValueTypeString;
    value._field.stringValue = new std::string(stringValue);
    return value;
}

LuaValue LuaValue::makeDictionary(const LuaValueDict& dictValue)
{
    LuaValue value;
    value._type = LuaValueTypeDict;
    value._field.dictValue = new LuaValueDict(dictValue);
    return value;
}

LuaValue LuaValue::makeArray(const LuaValueArray& arrayValue)
{
    LuaValue value;
    value._type = LuaValueTypeArray;
    value._field.arrayValue = new LuaValueArray(arrayValue);
    return value;
}

LuaValue LuaValue::makeObject(Ref* object, const char* typeName)
{
    LuaValue value;
    value._type = LuaValueTypeObject;
    value._field.ccobjectValue = object;
    // This retain is paired with the release in clear(). A null object is allowed and keeps its
    // type name.
    if (object)
        object->retain();
    value._ccobjectType = new std::string(typeName ? typeName : "");
    return value;
}

LuaValue::LuaValue()
    : _type(LuaValueTypeInt)
    , _ccobjectType(nullptr)
{
    _field.intValue = 0;
}

LuaValue::LuaValue(const LuaValue& other)
    : _type(LuaValueTypeInt)
    , _ccobjectType(nullptr)
{
    _field.intValue = 0;
    copy(other);
}

LuaValue& LuaValue::operator=(const LuaValue& other)
{
    // Assigning a value to itself must skip clear(), which would free the payload that copy()
    // reads next.
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

LuaValue::~LuaValue()
{
    clear();
}

const std::string& LuaValue::getObjectTypename() const
{
    static const std::string empty;
    return _ccobjectType ? *_ccobjectType : empty;
}

// Overwrites the fields without freeing them, so the value must own nothing yet: callers run it on
// a fresh integer 0 or right after clear().
void LuaValue::copy(const LuaValue& other)
{
    _type = other._type;
    switch (_type) {
    case LuaValueTypeString:
        _field.stringValue = new std::string(*other._field.stringValue);
        break;
    case LuaValueTypeDict:
        // Copying the container runs the copy constructor on each element, so nested values are
        // duplicated to full depth.
        _field.dictValue = new LuaValueDict(*other._field.dictValue);
        break;
    case LuaValueTypeArray:
        _field.arrayValue = new LuaValueArray(*other._field.arrayValue);
        break;
    case LuaValueTypeObject:
        _field.ccobjectValue = other._field.ccobjectValue;
        if (_field.ccobjectValue)
            _field.ccobjectValue->retain();
        _ccobjectType = new std::string(other.getObjectTypename());
        break;
    default:
        _field = other._field;
        break;
    }
}

void LuaValue::clear()
{
    switch (_type) {
    case LuaValueTypeString:
        delete _field.stringValue;
        break;
    case LuaValueTypeDict:
        delete _field.dictValue;
        break;
    case LuaValueTypeArray:
        delete _field.arrayValue;
        break;
    case LuaValueTypeObject:
        if (_field.ccobjectValue)
            _field.ccobjectValue->release();
        break;
    default:
        break;
    }
    delete _ccobjectType;
    _ccobjectType = nullptr;
    // Back to integer 0 with no type name, so a second clear() frees nothing and copy() may
    // follow.
    _type = LuaValueTypeInt;
    _field.intValue = 0;
}

} // namespace veved2d
