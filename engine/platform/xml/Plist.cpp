/*
 * Reads XML property lists into engine values and writes such values back as XML. For reading,
 * DictMaker is the delegate of a SAXParser: start events open containers and set the state, text
 * events collect keys and values, and end events store values and return to the parent container.
 * For writing, the elementFor functions recurse through a value and build tinyxml2 nodes, which
 * writePlistFile wraps in a document and saves. The nodes belong to the document passed along, so
 * they live no longer than it does.
 */
#include "engine/platform/xml/Plist.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace veved2d {

DictMaker::DictMaker()
    : _resultType(SaxResult::None), _state(SaxState::None), _curDict(nullptr), _curArray(nullptr)
{
}

ValueMap DictMaker::readDictionaryFromFile(const std::string& fileName)
{
    // Must be set before parsing, because it decides which kind of outermost container gets
    // collected.
    _resultType = SaxResult::Dict;
    SAXParser parser;
    parser.setDelegator(this);
    parser.parse(fileName);
    // Moving avoids copying the whole tree, since returning a member would otherwise copy it.
    return std::move(_rootDict);
}

ValueMap DictMaker::readDictionaryFromData(const char* fileData, int fileSize)
{
    _resultType = SaxResult::Dict;
    if (!fileData || fileSize <= 0)
        return _rootDict;
    SAXParser parser;
    parser.setDelegator(this);
    parser.parse(fileData, static_cast<size_t>(fileSize));
    return std::move(_rootDict);
}

ValueVector DictMaker::readArrayFromFile(const std::string& fileName)
{
    _resultType = SaxResult::Array;
    SAXParser parser;
    parser.setDelegator(this);
    parser.parse(fileName);
    return std::move(_rootArray);
}

// Opens containers at their start tag, so children have somewhere to go. For a dict with key "a"
// holding an array of 1, the array tag puts an empty vector under "a", and the integer's end tag
// then appends 1 to it.
void DictMaker::startElement(void* /*ctx*/, const char* name, const char** /*atts*/)
{
    if (std::strcmp(name, "dict") == 0) {
        _state = SaxState::Dict;
        if (_stateStack.empty()) {
            // A container outside the root of the wanted kind collects nothing.
            _curDict = _resultType == SaxResult::Dict ? &_rootDict : nullptr;
        } else if (_stateStack.top() == SaxState::Array) {
            if (_curArray) {
                // The pointer into the new last element stays valid because the parent array gets
                // no further elements until this dict closes.
                _curArray->push_back(Value(ValueMap()));
                _curDict = &_curArray->back().asValueMap();
            } else {
                _curDict = nullptr;
            }
        } else if (_stateStack.top() == SaxState::Dict) {
            ValueMap* parent = _dictStack.empty() ? nullptr : _dictStack.top();
            if (parent) {
                // The key is used now, at the start tag, because keys inside the nested dict will
                // overwrite _curKey.
                Value& slot = (*parent)[_curKey];
                slot = Value(ValueMap());
                _curDict = &slot.asValueMap();
            } else {
                _curDict = nullptr;
            }
        }
        _stateStack.push(SaxState::Dict);
        // Pushed even when null, so that pops stay balanced and everything nested in a dropped
        // dict is dropped too.
        _dictStack.push(_curDict);
    } else if (std::strcmp(name, "key") == 0) {
        _state = SaxState::Key;
    } else if (std::strcmp(name, "integer") == 0) {
        _state = SaxState::Int;
    } else if (std::strcmp(name, "real") == 0) {
        _state = SaxState::Real;
    } else if (std::strcmp(name, "string") == 0) {
        _state = SaxState::String;
    } else if (std::strcmp(name, "array") == 0) {
        _state = SaxState::Array;
        if (_stateStack.empty()) {
            _curArray = _resultType == SaxResult::Array ? &_rootArray : nullptr;
        } else if (_stateStack.top() == SaxState::Dict) {
            if (_curDict) {
                Value& slot = (*_curDict)[_curKey];
                slot = Value(ValueVector());
                _curArray = &slot.asValueVector();
            } else {
                _curArray = nullptr;
            }
        } else if (_stateStack.top() == SaxState::Array) {
            // A null _curArray stays null here, so arrays inside a dropped array are dropped as
            // well.
            if (_curArray) {
                _curArray->push_back(Value(ValueVector()));
                _curArray = &_curArray->back().asValueVector();
            }
        }
        _stateStack.push(SaxState::Array);
        _arrayStack.push(_curArray);
    } else {
        // Tags such as "true", "false" and "plist" land here, so textHandler ignores their text.
        _state = SaxState::None;
    }
}

// Adds a finished value to the innermost open container: appended to an array, or stored under
// _curKey in a dict, where a repeated key replaces the earlier value. A null container pointer
// drops the value.
void DictMaker::storeValue(Value&& value, SaxState containerState)
{
    if (_stateStack.empty())
        return; // outside any container
    if (containerState == SaxState::Array) {
        if (_curArray)
            _curArray->push_back(std::move(value));
    } else if (containerState == SaxState::Dict) {
        if (_curDict)
            (*_curDict)[_curKey] = std::move(value);
    }
}

void DictMaker::endElement(void* /*ctx*/, const char* name)
{
    // Taken before the pops below. The Dict fallback has no effect, because storeValue returns
    // early when the stack is empty.
    const SaxState containerState = _stateStack.empty() ? SaxState::Dict : _stateStack.top();
    if (std::strcmp(name, "dict") == 0) {
        if (!_stateStack.empty())
            _stateStack.pop();
        if (!_dictStack.empty())
            _dictStack.pop();
        // Returns to the enclosing dict. With none left, the stale pointer is not used, since the
        // next dict tag sets it before anything is stored.
        if (!_dictStack.empty())
            _curDict = _dictStack.top();
    } else if (std::strcmp(name, "array") == 0) {
        if (!_stateStack.empty())
            _stateStack.pop();
        if (!_arrayStack.empty())
            _arrayStack.pop();
        if (!_arrayStack.empty())
            _curArray = _arrayStack.top();
    } else if (std::strcmp(name, "true") == 0) {
        // The value comes from the tag name alone, with no text involved.
        storeValue(Value(true), containerState);
    } else if (std::strcmp(name, "false") == 0) {
        storeValue(Value(false), containerState);
    } else if (std::strcmp(name, "string") == 0) {
        // An empty string element stores an empty string, because _curValue is cleared after each
        // use.
        storeValue(Value(_curValue), containerState);
        _curValue.clear();
    } else if (std::strcmp(name, "integer") == 0) {
        // atoi stops at the first character that is not part of the number: "12.7" gives 12, and
        // text with no leading number gives 0.
        storeValue(Value(std::atoi(_curValue.c_str())), containerState);
        _curValue.clear();
    } else if (std::strcmp(name, "real") == 0) {
        storeValue(Value(std::atof(_curValue.c_str())), containerState);
        _curValue.clear();
    }
    // Makes textHandler skip the whitespace between elements.
    _state = SaxState::None;
}

void DictMaker::textHandler(void* /*ctx*/, const char* s, int len)
{
    if (len <= 0)
        return;
    switch (_state) {
    case SaxState::Key: _curKey.assign(s, static_cast<size_t>(len)); break;
    case SaxState::Int:
    case SaxState::Real:
    // Appended rather than assigned, so a value delivered in several pieces is joined.
    case SaxState::String: _curValue.append(s, static_cast<size_t>(len)); break;
    default: break;
    }
}

// --- writing ---

namespace plist_impl {

tinyxml2::XMLElement* textElement(const char* name, const std::string& text, tinyxml2::XMLDocument* doc)
{
    tinyxml2::XMLElement* element = doc->NewElement(name);
    element->LinkEndChild(doc->NewText(text.c_str()));
    return element;
}

} // namespace plist_impl

// Maps each value type to its tag, with containers recursing through the two functions below.
// Callers must check for null before linking.
tinyxml2::XMLElement* elementForValue(const Value& value, tinyxml2::XMLDocument* doc)
{
    switch (value.getType()) {
    case Value::Type::INTEGER: return plist_impl::textElement("integer", value.asString(), doc);
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: return plist_impl::textElement("real", value.asString(), doc);
    // The value's text becomes the tag name itself, so it has to be the "true" or "false" that
    // endElement recognises.
    case Value::Type::BOOLEAN: return doc->NewElement(value.asString().c_str());
    case Value::Type::STRING: return plist_impl::textElement("string", value.asString(), doc);
    case Value::Type::VECTOR: return elementForArray(value.asValueVector(), doc);
    case Value::Type::MAP: return elementForDictionary(value.asValueMap(), doc);
    default: return nullptr;
    }
}

tinyxml2::XMLElement* elementForDictionary(const ValueMap& dict, tinyxml2::XMLDocument* doc)
{
    tinyxml2::XMLElement* root = doc->NewElement("dict");
    for (const auto& entry : dict) {
        root->LinkEndChild(plist_impl::textElement("key", entry.first, doc));
        if (tinyxml2::XMLElement* value = elementForValue(entry.second, doc))
            root->LinkEndChild(value);
    }
    return root;
}

tinyxml2::XMLElement* elementForArray(const ValueVector& array, tinyxml2::XMLDocument* doc)
{
    tinyxml2::XMLElement* root = doc->NewElement("array");
    for (const auto& value : array) {
        // Values without a plist form are skipped, so the written array can be shorter than the
        // source and later items move up.
        if (tinyxml2::XMLElement* element = elementForValue(value, doc))
            root->LinkEndChild(element);
    }
    return root;
}

bool writePlistFile(const std::function<tinyxml2::XMLElement*(tinyxml2::XMLDocument*)>& makeRoot,
                    const std::string& path)
{
    // The first argument turns on entity processing, so characters such as & and < in keys and
    // strings are escaped when printed.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLDeclaration* declaration = doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    if (!declaration)
        return false;
    doc.LinkEndChild(declaration);
    doc.LinkEndChild(doc.NewElement("!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    tinyxml2::XMLElement* plist = doc.NewElement("plist");
    if (!plist)
        return false;
    plist->SetAttribute("version", "1.0");
    doc.LinkEndChild(plist);
    // makeRoot must create its nodes from this document, as tinyxml2 does not link nodes made by
    // another. Building the tree before opening the file means a failure here leaves an existing
    // file untouched.
    tinyxml2::XMLElement* root = makeRoot(&doc);
    if (!root)
        return false;
    plist->LinkEndChild(root);

    // Mode "w" empties an existing file at once, so a failure after this point can leave it
    // incomplete.
    FILE* fp = std::fopen(path.c_str(), "w");
    if (!fp)
        return false;
    const bool printed = doc.SaveFile(fp, false) == tinyxml2::XML_SUCCESS && !std::ferror(fp);
    // Closing flushes buffered data and can fail on its own, for instance on a full disk, so its
    // result counts too. It runs whether or not printing succeeded.
    const bool closed = std::fclose(fp) == 0;
    return printed && closed;
}

} // namespace veved2d
