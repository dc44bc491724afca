#pragma once

#include "engine/base/Value.h"
#include "engine/platform/xml/SAXParser.h"

#include <functional>
#include <stack>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace veved2d {

enum class SaxState { None = 0, Key, Dict, Int, Real, String, Array };

enum class SaxResult { None = 0, Dict, Array };

// Builds a ValueMap or ValueVector from the events of one XML property-list
// parse; a maker serves one read and hands its result over. Values outside a
// container of the requested kind are dropped.
class DictMaker : public SAXDelegator {
public:
    DictMaker();

    ValueMap readDictionaryFromFile(const std::string& fileName);
    ValueMap readDictionaryFromData(const char* fileData, int fileSize);
    ValueVector readArrayFromFile(const std::string& fileName);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;

private:
    void storeValue(Value&& value, SaxState containerState);

    SaxResult _resultType;
    ValueMap _rootDict;
    ValueVector _rootArray;
    std::string _curKey;
    std::string _curValue;
    SaxState _state;
    ValueMap* _curDict;
    ValueVector* _curArray;
    std::stack<ValueMap*> _dictStack;
    std::stack<ValueVector*> _arrayStack;
    std::stack<SaxState> _stateStack;
};

// Plist elements for a value; null for a value that has no plist form (none,
// byte, unsigned, int-keyed map).
tinyxml2::XMLElement* elementForValue(const Value& value, tinyxml2::XMLDocument* doc);
tinyxml2::XMLElement* elementForDictionary(const ValueMap& dict, tinyxml2::XMLDocument* doc);
tinyxml2::XMLElement* elementForArray(const ValueVector& array, tinyxml2::XMLDocument* doc);

// Writes a property-list document whose root container makeRoot builds (null
// fails) to the path as the C file functions take it; false when the
// document cannot be built or written.
bool writePlistFile(const std::function<tinyxml2::XMLElement*(tinyxml2::XMLDocument*)>& makeRoot,
                    const std::string& path);

} // namespace veved2d
