#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {

class Data;
class Mat4;
class Quaternion;
class Vec2;
class Vec3;
class Vec4;

// A nested text format of namespaces ("name id : parentId { ... }") holding
// "name = value" properties and "${var} = value" variables, read from a file
// and queried by type. An object owns its child namespaces.
class Properties {
public:
    enum Type { NONE, STRING, NUMBER, VECTOR2, VECTOR3, VECTOR4, MATRIX };

    struct Property {
        std::string name;
        std::string value;
        Property(const std::string& aname, const std::string& avalue) : name(aname), value(avalue) {}
    };

    // "file" or "file#id1/id2/...": the top object of the file or the
    // namespace that the ids lead to, or null. The caller deletes the result.
    // A missing file gives an empty object.
    static Properties* createNonRefCounted(const std::string& url);

    ~Properties();

    // Iteration: from the end, the next call yields the first item; null at
    // the end.
    const char* getNextProperty();
    Properties* getNextNamespace();
    void rewind();

    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
    const char* getNamespace() const;
    const char* getId() const;

    // With a null name the calls below use the property at the iterator.
    bool exists(const char* name) const;
    Type getType(const char* name = nullptr) const;
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
    bool setString(const char* name, const char* value);
    bool getBool(const char* name = nullptr, bool defaultValue = false) const;
    int getInt(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;
    bool getMat4(const char* name, Mat4* out) const;
    bool getVec2(const char* name, Vec2* out) const;
    bool getVec3(const char* name, Vec3* out) const;
    bool getVec4(const char* name, Vec4* out) const;
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
    bool getColor(const char* name, Vec3* out) const;
    bool getColor(const char* name, Vec4* out) const;
    bool getPath(const char* name, std::string* path) const;

    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
    void setVariable(const char* name, const char* value);

    static bool parseVec2(const char* str, Vec2* out);
    static bool parseVec3(const char* str, Vec3* out);
    static bool parseVec4(const char* str, Vec4* out);
    // "x,y,z,degrees".
    static bool parseAxisAngle(const char* str, Quaternion* out);
    // "#RRGGBB" and "#RRGGBBAA".
    static bool parseColor(const char* str, Vec3* out);
    static bool parseColor(const char* str, Vec4* out);

    // Namespaces, properties and directory path copied deeply; variables are
    // not copied and the clone has no parent.
    Properties* clone();

    // A null path removes it.
    void setDirectoryPath(const std::string* path);
    void setDirectoryPath(const std::string& path);

private:
    static constexpr size_t kAtEnd = static_cast<size_t>(-1);

    Properties();
    Properties(Data* data, ssize_t* dataIdx);
    Properties(Data* data, ssize_t* dataIdx, const std::string& name, const std::string& id,
               const std::string& parentID, Properties* parent);

    void readProperties();
    int readChar();
    bool readLine(std::string* line);
    void skipWhiteSpace();
    bool seekFromCurrent(int offset);
    bool eof() const;

    const char* resolveValue(const char* value, const char* defaultValue) const;
    void resolveInheritance(std::vector<const Properties*>* chain);
    void resolveNamespace(Properties* derived, std::vector<const Properties*>* chain);
    void mergeWith(Properties* overrides);
    // A deep copy of the properties and namespaces with this object's parent.
    Properties* copyForMerge() const;
    void deleteNamespaces();

    ssize_t* _dataIdx;
    Data* _data;
    std::string _namespace;
    std::string _id;
    std::string _parentID;
    std::vector<Property> _properties;
    size_t _propertiesItr;
    std::vector<Properties*> _namespaces;
    size_t _namespacesItr;
    std::unique_ptr<std::vector<Property>> _variables;
    std::unique_ptr<std::string> _dirPath;
    Properties* _parent;
};

} // namespace veved2d
