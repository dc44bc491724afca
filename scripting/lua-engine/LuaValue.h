#pragma once

// The tagged value that engine code and bindings hand to the Lua stack.

#include <list>
#include <map>
#include <string>

namespace veved2d {

class Ref;
class LuaValue;

using LuaValueDict = std::map<std::string, LuaValue>;
using LuaValueArray = std::list<LuaValue>;

enum LuaValueType : int {
    LuaValueTypeInt = 0,
    LuaValueTypeFloat = 1,
    LuaValueTypeBoolean = 2,
    LuaValueTypeString = 3,
    LuaValueTypeDict = 4,
    LuaValueTypeArray = 5,
    LuaValueTypeObject = 6,
};

// Copies are deep (strings and containers are copied, objects retained).
class LuaValue {
public:
    static LuaValue makeInt(int intValue);
    static LuaValue makeFloat(float floatValue);
    static LuaValue makeBoolean(bool booleanValue);
    // A null text gives the empty string.
    static LuaValue makeString(const char* stringValue);
    static LuaValue makeString(const std::string& stringValue);
    static LuaValue makeDictionary(const LuaValueDict& dictValue);
    static LuaValue makeArray(const LuaValueArray& arrayValue);
    // The object is retained; typeName is its Lua class name.
    static LuaValue makeObject(Ref* object, const char* typeName);

    // The integer 0.
    LuaValue();
    LuaValue(const LuaValue& other);
    LuaValue& operator=(const LuaValue& other);
    ~LuaValue();

    int getType() const { return _type; }
    const std::string& getObjectTypename() const;

    int intValue() const { return _field.intValue; }
    float floatValue() const { return _field.floatValue; }
    bool booleanValue() const { return _field.booleanValue; }
    const std::string& stringValue() const { return *_field.stringValue; }
    const LuaValueDict& dictValue() const { return *_field.dictValue; }
    const LuaValueArray& arrayValue() const { return *_field.arrayValue; }
    Ref* ccobjectValue() const { return _field.ccobjectValue; }

private:
    void copy(const LuaValue& other);
    void clear();

    union {
        int intValue;
        float floatValue;
        bool booleanValue;
        std::string* stringValue;
        LuaValueDict* dictValue;
        LuaValueArray* arrayValue;
        Ref* ccobjectValue;
    } _field;
    int _type;
    std::string* _ccobjectType;
};

} // namespace veved2d
