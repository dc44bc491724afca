#pragma once

#include "engine/base/Data.h"

#include <string>

namespace veved2d {

// The persistent key/value store: one element per key under the root of
// "UserDefault.xml" in the writable path. Every access reads the file and
// every change rewrites it (through a temporary file and a rename). A key
// must be a valid XML element name; other keys are refused with a log line.
// A file that does not parse is kept as "UserDefault.xml.bak" before the
// first change writes over it.
class UserDefault {
public:
    bool getBoolForKey(const char* key);
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    virtual float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    Data getDataForKey(const char* key);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Nothing to do: every setter has written the file already.
    virtual void flush();
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // The store; on first use computes the file's path and creates the file
    // when missing. Null (and no instance) when the file can be neither
    // found nor created.
    static UserDefault* getInstance();
    static void destroyInstance();
    // Deletes the current store and installs the given one.
    static void setDelegate(UserDefault* delegate);

    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

protected:
    UserDefault();

private:
    static void setValueForKey(const char* key, const char* value);
};

} // namespace veved2d
