#pragma once

// Creates engine objects from their class names. Each creatable class owns a
// global TInfo record that registers it during static initialisation.

#include <functional>
#include <string>
#include <unordered_map>

namespace veved2d {

class Ref;

class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TInfo {
        TInfo();
        // Both constructors register the record with the factory.
        TInfo(const std::string& type, Instance ins);
        TInfo(const std::string& type, const InstanceFunc& ins);
        TInfo(const TInfo& other);
        TInfo& operator=(const TInfo& other);
        ~TInfo();

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    static ObjectFactory* getInstance();
    static void destroyInstance();

    // The first record registered under a name stays; later ones are ignored.
    void registerType(const TInfo& t);

    // A new object from the creator registered under name; null when the
    // name has no creator (the lookup records nothing). The object is returned as
    // the creator made it: the factory neither retains nor releases it.
    Ref* createObject(const std::string& name);

    virtual ~ObjectFactory();

protected:
    ObjectFactory();

private:
    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace veved2d
