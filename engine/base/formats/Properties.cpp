/*
 * Turns a nested text format into a tree of Properties objects and answers typed queries on it.
 * Loading runs in a fixed order: the constructors parse recursively through one shared Data and
 * one shared read position, inheritance is then resolved over the finished tree, and last the
 * wanted namespace is picked and cloned out. Values stay text; a typed getter fetches the text
 * through getString, which replaces a "${name}" reference by a lookup up the _parent chain, and
 * then scans it. Returned strings and namespaces point into the tree, so they live no longer than
 * the object that holds them.
 */
#include "engine/base/formats/Properties.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/platform/files/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace veved2d {

namespace properties_impl {

// A longer line is split, not rejected: the bytes past this count are parsed as a line of their
// own.
constexpr size_t kMaxLine = 2048;
constexpr size_t kMaxVariableName = 255;
// Namespaces that inheritance may copy while one file loads: nested
// namespaces inheriting from each other grow exponentially with the file.
constexpr size_t kMaxInheritedCopies = 10000;
// Reset for each load. SIZE_MAX is a marker meaning that the limit was exceeded and already
// logged.
thread_local size_t t_inheritedCopies = 0;

// Takes the result of readChar, where -1 means end of data and must not count as space.
bool isSpace(int c)
{
    return c >= 0 && std::isspace(static_cast<unsigned char>(c));
}

std::string trimmed(const std::string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isSpace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

// strtok over a string: skips leading delimiters, returns the token up to the
// next delimiter and moves past that delimiter. False when no token is left.
bool nextToken(const std::string& s, size_t* pos, const char* delimiters, std::string* token)
{
    // With delimiters ":{" and "hero : base {" the first call yields "hero " and leaves the
    // position after the ':'. Tokens keep their inner blanks, so callers trim them.
    size_t begin = s.find_first_not_of(delimiters, *pos);
    if (begin == std::string::npos) {
        *pos = s.size();
        return false;
    }
    size_t end = s.find_first_of(delimiters, begin);
    if (end == std::string::npos) {
        *token = s.substr(begin);
        *pos = s.size();
    } else {
        *token = s.substr(begin, end - begin);
        *pos = end + 1;
    }
    return true;
}

// The variable name of "${name}", cut to 255 characters; false for any other
// text.
bool variableName(const char* str, std::string* name)
{
    const size_t len = std::strlen(str);
    // Four characters are the minimum, as in "${a}"; "${}" has no name and is refused. The three
    // marker characters are taken off the length, so "${ab}" gives 5 - 3 = 2 characters of name.
    if (len < 4 || str[0] != '$' || str[1] != '{' || str[len - 1] != '}')
        return false;
    *name = std::string(str + 2, std::min(len - 3, kMaxVariableName));
    return true;
}

// Stricter than sscanf: "-12.5" and "3." pass, while ".5", "+1", "1e3" and an empty string do not,
// because a digit must come first after the optional minus and one dot is the limit.
bool isNumeric(const char* str)
{
    const char* p = str;
    if (*p == '-')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    bool dot = false;
    for (++p; *p; ++p) {
        if (*p == '.') {
            if (dot)
                return false;
            dot = true;
        } else if (!std::isdigit(static_cast<unsigned char>(*p))) {
            return false;
        }
    }
    return true;
}

// The value read with a one-conversion format; 0 when missing or not a number.
template <typename T>
T scanNumber(const char* value, const char* format)
{
    // The conversion in the format must match T, since sscanf writes through a plain pointer. Text
    // after the number is ignored, so "12px" read with "%d" gives 12.
    T result = T();
    if (!value || std::sscanf(value, format, &result) != 1)
        return T();
    return result;
}

bool inChain(const std::vector<const Properties*>& chain, const Properties* p)
{
    return std::find(chain.begin(), chain.end(), p) != chain.end();
}

// "name { a = b }": a '{' before the first '=' that does not open a
// variable reference ("${v} = ${w}"), on a line ending with '}'.
bool isOneLineNamespace(const std::string& line, size_t firstEquals, bool endsWithBrace)
{
    const size_t brace = line.find('{');
    if (!endsWithBrace || brace == std::string::npos || brace > firstEquals)
        return false;
    // The test for position 0 comes first because there is no character before it to look at.
    return brace == 0 || line[brace - 1] != '$';
}

} // namespace properties_impl

Properties::Properties()
    : _dataIdx(nullptr), _data(nullptr), _propertiesItr(kAtEnd), _namespacesItr(kAtEnd), _parent(nullptr)
{
}

Properties::Properties(Data* data, ssize_t* dataIdx) : Properties()
{
    _data = data;
    _dataIdx = dataIdx;
    readProperties();
    rewind();
}

// Parses a nested namespace from the current read position. It moves the position that the
// enclosing object also uses, so the outer parser carries on right behind this namespace.
Properties::Properties(Data* data, ssize_t* dataIdx, const std::string& name, const std::string& id,
                       const std::string& parentID, Properties* parent)
    : Properties()
{
    _data = data;
    _dataIdx = dataIdx;
    _namespace = name;
    _id = id;
    _parentID = parentID;
    // Must be set before readProperties, because setVariable searches the ancestors for an
    // existing variable while the body is being read.
    _parent = parent;
    readProperties();
    rewind();
}

Properties::~Properties()
{
    deleteNamespaces();
}

void Properties::deleteNamespaces()
{
    // Recursive through the destructor: deleting a child deletes its own children too.
    for (Properties* child : _namespaces)
        delete child;
    _namespaces.clear();
}

// --- loading ---

Properties* Properties::createNonRefCounted(const std::string& url)
{
    if (url.empty())
        return nullptr;

    std::string file = url;
    std::vector<std::string> ids;
    // The last '#' splits the url: "a.txt#x/y" gives the file "a.txt" and the ids "x" and "y". A
    // url that ends with '#' gives one empty id, which matches the first child without an id.
    const size_t hash = url.rfind('#');
    if (hash != std::string::npos) {
        file = url.substr(0, hash);
        const std::string path = url.substr(hash + 1);
        size_t start = 0;
        for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
            ids.push_back(path.substr(start, slash - start));
        ids.push_back(path.substr(start));
    }

    FileUtils* fs = FileUtils::getInstance();
    Data data = fs ? fs->getDataFromFile(file) : Data();
    // The tree keeps pointers to data and dataIdx, which are locals here. They are followed just
    // by the reading methods, so all parsing has to happen inside the constructors, before this
    // function returns.
    ssize_t dataIdx = 0;
    Properties* top = new Properties(&data, &dataIdx);
    std::vector<const Properties*> chain;
    // The counter outlives a load on this thread; a value left over from an earlier file would use
    // up the allowance of this one.
    properties_impl::t_inheritedCopies = 0;
    // Comes before the id lookup because a parent may sit outside the requested namespace, and is
    // gone once the rest of the tree is deleted.
    top->resolveInheritance(&chain);

    Properties* result = top;
    top->rewind();
    for (const std::string& id : ids) {
        Properties* found = nullptr;
        // Each id is matched against direct children alone, and the first match is taken. A
        // missing step deletes the whole tree and gives null.
        for (Properties* child : result->_namespaces) {
            if (child->_id == id) {
                found = child;
                break;
            }
        }
        if (!found) {
            delete top;
            return nullptr;
        }
        result = found;
    }
    if (result != top) {
        // The found namespace is owned by the tree, so it is copied out before top is deleted.
        result = result->clone();
        delete top;
    }
    result->setDirectoryPath(std::string());
    return result;
}

int Properties::readChar()
{
    if (eof())
        return -1;
    // Going through unsigned char keeps bytes in 0 to 255, so a byte of 0xFF is not mistaken for
    // the -1 at the end.
    return static_cast<unsigned char>(_data->getBytes()[(*_dataIdx)++]);
}

bool Properties::eof() const
{
    return *_dataIdx >= _data->getSize();
}

// The target must be an existing byte. Moving to the position just past the last byte fails as
// well, and a failed move leaves the position unchanged.
bool Properties::seekFromCurrent(int offset)
{
    const ssize_t pos = *_dataIdx + offset;
    if (pos < 0 || pos >= _data->getSize())
        return false;
    *_dataIdx = pos;
    return true;
}

void Properties::skipWhiteSpace()
{
    int c;
    do {
        c = readChar();
    } while (c != -1 && properties_impl::isSpace(c));
    // The loop has read one character too many; it is put back for the next reader.
    if (c != -1)
        seekFromCurrent(-1);
}

// Up to kMaxLine bytes, stopping before a '\n', which stays unread. The line
// ends at a zero byte as a C string would.
bool Properties::readLine(std::string* line)
{
    if (eof())
        return false;
    const char* bytes = reinterpret_cast<const char*>(_data->getBytes());
    const ssize_t start = *_dataIdx;
    ssize_t end = start;
    // The '\n' left unread here is swallowed by the skipWhiteSpace call that starts the next round
    // in readProperties.
    while (end < _data->getSize() && bytes[end] != '\n' && static_cast<size_t>(end - start) < properties_impl::kMaxLine)
        ++end;
    line->assign(bytes + start, static_cast<size_t>(end - start));
    // Only the text is cut; the read position still moves past the bytes behind the zero.
    const size_t zero = line->find('\0');
    if (zero != std::string::npos)
        line->resize(zero);
    *_dataIdx = end;
    return true;
}

// Reads the body of one object line by line until its closing brace or the end of the data. A line
// is a comment, an assignment, a namespace header or a bare "name value" pair. Returning hands the
// shared position back to the enclosing object, which continues with the next line.
void Properties::readProperties()
{
    using properties_impl::nextToken;
    using properties_impl::trimmed;

    bool comment = false;
    std::string line;
    for (;;) {
        // Also drops indentation, so the tests below can look for comment marks and braces at the
        // very start of the line.
        skipWhiteSpace();
        if (eof() || !readLine(&line))
            break;

        if (comment) {
            const std::string t = trimmed(line);
            if (line.compare(0, 2, "*/") == 0 || (t.size() >= 2 && t.compare(t.size() - 2, 2, "*/") == 0))
                comment = false;
            continue;
        }
        if (line.compare(0, 2, "/*") == 0) {
            comment = true;
            continue;
        }
        if (line.compare(0, 2, "//") == 0)
            continue;

        const bool hasBrace = line.find('{') != std::string::npos;
        const bool hasColon = line.find(':') != std::string::npos;
        const std::string t = trimmed(line);
        const size_t firstClose = t.find('}');
        // True when the first '}' is also the last visible character, as in "a { b = c }".
        const bool endsWithBrace = firstClose != std::string::npos && firstClose == t.size() - 1;

        const size_t eq = line.find('=');
        if (eq != std::string::npos && !properties_impl::isOneLineNamespace(line, eq, endsWithBrace)) {
            // The split is at the first '=', so "a = b=c" gives the name "a" and the value "b=c".
            const std::string name = trimmed(line.substr(0, eq));
            const std::string value = trimmed(line.substr(eq + 1));
            // An assignment with an empty side ends the reading of this object; the enclosing one
            // goes on with the following line.
            if (name.empty() || value.empty())
                return;
            std::string variable;
            if (properties_impl::variableName(name.c_str(), &variable))
                setVariable(variable.c_str(), value.c_str());
            else
                _properties.emplace_back(name, value);
            continue;
        }

        // The header of a one-line namespace ends at its '{'; what follows is
        // not read.
        const std::string header = hasBrace && endsWithBrace ? line.substr(0, line.find('{')) : line;
        // For "sprite hero : base {" the three calls yield "sprite", "hero" and "base". The
        // position carries over between them, so their order matters.
        size_t pos = 0;
        std::string name, id, parentID;
        if (!nextToken(header, &pos, " \t\n{", &name))
            return;
        name = trimmed(name);
        // A line that starts with '}' closes this namespace. readLine has already consumed the
        // whole line, so text after the brace is skipped.
        if (name.empty() || name[0] == '}')
            return;
        if (nextToken(header, &pos, ":{", &id))
            id = trimmed(id);
        if (hasColon && nextToken(header, &pos, "{", &parentID))
            parentID = trimmed(parentID);
        // A stray closing brace is no id.
        if (!id.empty() && id[0] == '}')
            id.clear();
        if (!parentID.empty() && parentID[0] == '}')
            parentID.clear();

        if (!hasBrace) {
            // The '{' may stand on a later line, so look past the white space before deciding.
            // Without one, the line is a property written without '=': "width 10" is stored as
            // "width" with the value "10".
            skipWhiteSpace();
            const int c = readChar();
            if (c == '{') {
                _namespaces.push_back(new Properties(_data, _dataIdx, name, id, parentID, this));
            } else {
                // This character belongs to the next line and is put back.
                if (c != -1)
                    seekFromCurrent(-1);
                _properties.emplace_back(name, id);
            }
            continue;
        }

        if (endsWithBrace) {
            // Back to the '}' so that the new namespace ends at once.
            if (!seekFromCurrent(-1))
                return;
            // Walks backwards: readChar moves one forward, so each step of -2 goes back by one.
            // For "a { }" the position runs from 5 to 4, reads the '}', and the step after the
            // loop returns it to 4.
            while (readChar() != '}') {
                if (!seekFromCurrent(-2))
                    return;
            }
            if (!seekFromCurrent(-1))
                return;
        }
        _namespaces.push_back(new Properties(_data, _dataIdx, name, id, parentID, this));
        // Steps over the line break behind the '}'. This fails when no further byte exists, and
        // then there is nothing left to read.
        if (endsWithBrace && !seekFromCurrent(1))
            return;
    }
}

// --- inheritance ---

void Properties::resolveInheritance(std::vector<const Properties*>* chain)
{
    // A namespace is resolved before its children, because the merge replaces its child list. The
    // copied children keep their own parent ids, and the recursive call then resolves those within
    // their new place.
    for (size_t i = 0; i < _namespaces.size(); ++i) {
        Properties* derived = _namespaces[i];
        resolveNamespace(derived, chain);
        derived->resolveInheritance(chain);
    }
}

void Properties::resolveNamespace(Properties* derived, std::vector<const Properties*>* chain)
{
    if (derived->_parentID.empty())
        return;
    // The search covers what lies below this object, depth first, so an unknown id leaves the
    // namespace as written.
    Properties* parent = getNamespace(derived->_parentID.c_str(), false, true);
    if (!parent)
        return;

    // A namespace that holds (or is held by) the parent, or inherits from it
    // on the way here, would contain itself; resolving the parent would also
    // free namespaces still being resolved.
    auto isAncestor = [](const Properties* ancestor, const Properties* p) {
        for (p = p->_parent; p; p = p->_parent)
            if (p == ancestor)
                return true;
        return false;
    };
    // With A inheriting from B and B from A, resolving A first puts A on the chain; B then finds
    // its parent there and loses its link, after which A inherits from B as usual.
    bool cycle = parent == derived || properties_impl::inChain(*chain, parent) || isAncestor(derived, parent)
        || isAncestor(parent, derived);
    for (size_t i = 0; i < chain->size() && !cycle; ++i)
        cycle = isAncestor(parent, (*chain)[i]);
    if (cycle) {
        log("Properties: namespace '%s' inherits from '%s' in a cycle; that link is ignored", derived->_id.c_str(),
            derived->_parentID.c_str());
        // Clearing the id keeps later visits, and copies made from here on, from trying the link
        // again.
        derived->_parentID.clear();
        return;
    }

    chain->push_back(derived);
    // The parent has to be complete first, so that derived also receives what the parent inherits.
    // A merged namespace keeps its parent id and is therefore merged again when another heir
    // reaches it.
    resolveNamespace(parent, chain);
    chain->pop_back();

    // Checked before a merge starts, so the last one allowed may take the count past the limit.
    // The marker set here makes the message appear once per load and turns the remaining links
    // off.
    if (properties_impl::t_inheritedCopies > properties_impl::kMaxInheritedCopies) {
        if (properties_impl::t_inheritedCopies != SIZE_MAX)
            log("Properties: more than %zu namespaces copied by inheritance; the remaining links are ignored",
                properties_impl::kMaxInheritedCopies);
        properties_impl::t_inheritedCopies = SIZE_MAX;
        derived->_parentID.clear();
        return;
    }

    // Inheritance works by rebuilding: save derived's own content, fill derived with copies from
    // the parent, then lay the saved content on top. The save must come first, as the next two
    // statements discard the original.
    Properties* overrides = derived->copyForMerge();
    derived->deleteNamespaces();
    derived->_properties = parent->_properties;
    for (const Properties* child : parent->_namespaces) {
        Properties* copy = child->copyForMerge();
        copy->_parent = derived;
        derived->_namespaces.push_back(copy);
    }
    derived->rewind();
    derived->mergeWith(overrides);
    delete overrides;
}

Properties* Properties::copyForMerge() const
{
    // Counts nested namespaces too, since the method calls itself for each child. The marker is
    // not incremented, because it would wrap around to 0.
    if (properties_impl::t_inheritedCopies != SIZE_MAX)
        ++properties_impl::t_inheritedCopies;
    Properties* copy = new Properties();
    copy->_namespace = _namespace;
    copy->_id = _id;
    copy->_parentID = _parentID;
    copy->_properties = _properties;
    // Keeping the parent lets mergeWith resolve variables of the ancestors through the copy.
    // Nested copies are pointed at their new owner below.
    copy->_parent = _parent;
    if (_dirPath)
        copy->_dirPath.reset(new std::string(*_dirPath));
    for (const Properties* child : _namespaces) {
        Properties* c = child->copyForMerge();
        c->_parent = copy;
        copy->_namespaces.push_back(c);
    }
    return copy;
}

// Lays overrides over this object: a = 1, b = 2 merged with b = 3, c = 4 gives a = 1, b = 3, c =
// 4. The overrides are read, not changed, and stay owned by the caller.
void Properties::mergeWith(Properties* overrides)
{
    for (const Property& prop : overrides->_properties)
        setString(prop.name.c_str(), overrides->resolveValue(prop.value.c_str(), nullptr));

    for (Properties* overrideChild : overrides->_namespaces) {
        bool merged = false;
        for (Properties* child : _namespaces) {
            // Both name and id must agree for two children to be merged; otherwise the child is
            // added as a further namespace.
            if (child->_namespace == overrideChild->_namespace && child->_id == overrideChild->_id) {
                child->mergeWith(overrideChild);
                merged = true;
            }
        }
        if (!merged) {
            Properties* copy = overrideChild->copyForMerge();
            copy->_parent = this;
            _namespaces.push_back(copy);
        }
    }
    rewind();
}

// --- queries ---

const char* Properties::getNextProperty()
{
    // kAtEnd serves as both "before the first" and "after the last", so a loop that runs until
    // null leaves the iterator ready for another pass. The index also selects the property for
    // getters called with a null name.
    _propertiesItr = _propertiesItr == kAtEnd ? 0 : _propertiesItr + 1;
    if (_propertiesItr >= _properties.size()) {
        _propertiesItr = kAtEnd;
        return nullptr;
    }
    return _properties[_propertiesItr].name.c_str();
}

Properties* Properties::getNextNamespace()
{
    _namespacesItr = _namespacesItr == kAtEnd ? 0 : _namespacesItr + 1;
    if (_namespacesItr >= _namespaces.size()) {
        _namespacesItr = kAtEnd;
        return nullptr;
    }
    return _namespaces[_namespacesItr];
}

void Properties::rewind()
{
    _propertiesItr = kAtEnd;
    _namespacesItr = kAtEnd;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const
{
    if (!id)
        return nullptr;
    // Depth first: everything below one child is searched before the next sibling, so a nested
    // match can come ahead of a direct child further on. The result remains owned by the tree.
    for (Properties* child : _namespaces) {
        if ((searchNames ? child->_namespace : child->_id) == id)
            return child;
        if (recurse) {
            if (Properties* found = child->getNamespace(id, searchNames, true))
                return found;
        }
    }
    return nullptr;
}

const char* Properties::getNamespace() const
{
    return _namespace.c_str();
}

const char* Properties::getId() const
{
    return _id.c_str();
}

bool Properties::exists(const char* name) const
{
    // A null name gives false here; it does not stand for the property at the iterator.
    if (!name)
        return false;
    for (const Property& prop : _properties) {
        if (prop.name == name)
            return true;
    }
    return false;
}

const char* Properties::resolveValue(const char* value, const char* defaultValue) const
{
    // Just a value that is a reference as a whole is replaced; "a${v}" stays as it is. The text
    // found is not resolved again.
    std::string variable;
    if (properties_impl::variableName(value, &variable))
        return getVariable(variable.c_str(), defaultValue);
    return value;
}

const char* Properties::getString(const char* name, const char* defaultValue) const
{
    const char* value = nullptr;
    if (name) {
        // The name itself may be "${v}", which reads the variable directly and skips the
        // properties.
        std::string variable;
        if (properties_impl::variableName(name, &variable))
            return getVariable(variable.c_str(), defaultValue);
        // The parser may store a name twice; the first one wins, and setString changes that same
        // one.
        for (const Property& prop : _properties) {
            if (prop.name == name) {
                value = prop.value.c_str();
                break;
            }
        }
    } else if (_propertiesItr < _properties.size()) {
        value = _properties[_propertiesItr].value.c_str();
    }
    return value ? resolveValue(value, defaultValue) : defaultValue;
}

bool Properties::setString(const char* name, const char* value)
{
    const char* text = value ? value : "";
    if (!name) {
        // A null name needs a current property; with the iterator at the end nothing is stored.
        if (_propertiesItr >= _properties.size())
            return false;
        _properties[_propertiesItr].value = text;
        return true;
    }
    for (Property& prop : _properties) {
        if (prop.name == name) {
            prop.value = text;
            return true;
        }
    }
    _properties.emplace_back(name, text);
    return true;
}

Properties::Type Properties::getType(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return NONE;
    // The type follows from the commas alone: "1,2,3" has two and is VECTOR3, and so is "a,b,c".
    // Counts without a case of their own give STRING.
    switch (std::count(value, value + std::strlen(value), ',')) {
    case 0: return properties_impl::isNumeric(value) ? NUMBER : STRING;
    case 1: return VECTOR2;
    case 2: return VECTOR3;
    case 3: return VECTOR4;
    case 15: return MATRIX;
    default: return STRING;
    }
}

bool Properties::getBool(const char* name, bool defaultValue) const
{
    const char* value = getString(name);
    // Exactly "true" counts as true; "TRUE" and "1" give false. The default applies when there is
    // no value.
    return value ? std::strcmp(value, "true") == 0 : defaultValue;
}

int Properties::getInt(const char* name) const
{
    // Scanning stops at the decimal point, so "3.7" gives 3.
    return properties_impl::scanNumber<int>(getString(name), "%d");
}

float Properties::getFloat(const char* name) const
{
    return properties_impl::scanNumber<float>(getString(name), "%f");
}

long Properties::getLong(const char* name) const
{
    return properties_impl::scanNumber<long>(getString(name), "%ld");
}

bool Properties::getMat4(const char* name, Mat4* out) const
{
    if (!out)
        return false;
    const char* value = getString(name);
    // Scanned into a local first, so a list that breaks off early never leaves out partly filled;
    // it becomes the identity instead.
    float m[16];
    if (value &&
        std::sscanf(value, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1], &m[2], &m[3], &m[4],
                    &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]) == 16) {
        std::copy(m, m + 16, out->m);
        return true;
    }
    out->setIdentity();
    return false;
}

bool Properties::getVec2(const char* name, Vec2* out) const
{
    // A missing property reaches the parser as null, which reports false and zeroes the result.
    return parseVec2(getString(name), out);
}

bool Properties::getVec3(const char* name, Vec3* out) const
{
    return parseVec3(getString(name), out);
}

bool Properties::getVec4(const char* name, Vec4* out) const
{
    return parseVec4(getString(name), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const
{
    return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vec3* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getColor(const char* name, Vec4* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getPath(const char* name, std::string* path) const
{
    const char* value = getString(name);
    FileUtils* fs = FileUtils::getInstance();
    if (!value || !fs || !path)
        return false;
    // The value is tried as written, then behind the directory path of this object and of its
    // ancestors, nearest first. The two parts are joined without a separator, so a directory path
    // must end with one. On failure path is left untouched.
    if (fs->isFileExist(value)) {
        *path = value;
        return true;
    }
    for (const Properties* p = this; p; p = p->_parent) {
        if (p->_dirPath && !p->_dirPath->empty()) {
            const std::string candidate = *p->_dirPath + value;
            if (fs->isFileExist(candidate)) {
                *path = candidate;
                return true;
            }
        }
    }
    return false;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const
{
    if (!name)
        return defaultValue;
    // The nearest definition wins, starting with this object.
    for (const Properties* p = this; p; p = p->_parent) {
        if (!p->_variables)
            continue;
        for (const Property& var : *p->_variables) {
            if (var.name == name)
                return var.value.c_str();
        }
    }
    return defaultValue;
}

void Properties::setVariable(const char* name, const char* value)
{
    if (!name)
        return;
    Property* found = nullptr;
    // An existing variable is changed where it lives: "${v} = 2" in a nested namespace also
    // changes v for the outer one that defined it. An unknown name is created on this object, out
    // of the ancestors' sight.
    for (Properties* p = this; p; p = p->_parent) {
        if (!p->_variables)
            continue;
        for (Property& var : *p->_variables) {
            if (var.name == name) {
                found = &var;
                break;
            }
        }
    }
    const char* text = value ? value : "";
    if (found) {
        found->value = text;
        return;
    }
    if (!_variables)
        _variables.reset(new std::vector<Property>());
    _variables->emplace_back(name, text);
}

// --- parsers ---

bool Properties::parseVec2(const char* str, Vec2* out)
{
    float x = 0.0f, y = 0.0f;
    // Both numbers must convert. Blanks are accepted before a number but not before the comma, and
    // text behind the last number is ignored. A null out turns the call into a mere check.
    const bool ok = str && std::sscanf(str, "%f,%f", &x, &y) == 2;
    if (out)
        ok ? out->set(x, y) : out->set(0.0f, 0.0f);
    return ok;
}

bool Properties::parseVec3(const char* str, Vec3* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const bool ok = str && std::sscanf(str, "%f,%f,%f", &x, &y, &z) == 3;
    if (out)
        ok ? out->set(x, y, z) : out->set(0.0f, 0.0f, 0.0f);
    return ok;
}

bool Properties::parseVec4(const char* str, Vec4* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    const bool ok = str && std::sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &w) == 4;
    if (out)
        ok ? out->set(x, y, z, w) : out->set(0.0f, 0.0f, 0.0f, 0.0f);
    return ok;
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, degrees = 0.0f;
    const bool ok = str && std::sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &degrees) == 4;
    if (out) {
        // The angle is converted to radians, 90 becoming about 1.5708. On failure out is the
        // identity rotation.
        if (ok)
            Quaternion::createFromAxisAngle(Vec3(x, y, z), degrees * 3.14159265358979323846f / 180.0f, out);
        else
            out->set(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return ok;
}

bool Properties::parseColor(const char* str, Vec3* out)
{
    unsigned int color = 0;
    const bool ok = str && std::strlen(str) == 7 && str[0] == '#' && std::sscanf(str + 1, "%x", &color) == 1;
    if (out) {
        // "#FF8000" gives red 255 / 255 = 1, green 128 / 255, about 0.502, and blue 0.
        if (ok)
            out->set(((color & 0xff0000) >> 16) / 255.0f, ((color & 0xff00) >> 8) / 255.0f, (color & 0xff) / 255.0f);
        else
            out->set(0.0f, 0.0f, 0.0f);
    }
    return ok;
}

bool Properties::parseColor(const char* str, Vec4* out)
{
    unsigned int color = 0;
    const bool ok = str && std::strlen(str) == 9 && str[0] == '#' && std::sscanf(str + 1, "%x", &color) == 1;
    if (out) {
        // Alpha comes last: "#FF000080" is red with an alpha of 128 / 255, about 0.502.
        if (ok)
            out->set(((color & 0xff000000u) >> 24) / 255.0f, ((color & 0xff0000) >> 16) / 255.0f,
                     ((color & 0xff00) >> 8) / 255.0f, (color & 0xff) / 255.0f);
        else
            out->set(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return ok;
}

// --- copies ---

Properties* Properties::clone()
{
    // Unlike copyForMerge, this does not add to the inheritance count. References are copied as
    // raw text and are looked up from the clone when read.
    Properties* p = new Properties();
    p->_namespace = _namespace;
    p->_id = _id;
    p->_parentID = _parentID;
    p->_properties = _properties;
    p->setDirectoryPath(_dirPath.get());
    for (Properties* child : _namespaces) {
        Properties* c = child->clone();
        c->_parent = p;
        p->_namespaces.push_back(c);
    }
    return p;
}

void Properties::setDirectoryPath(const std::string* path)
{
    if (!path) {
        _dirPath.reset();
        return;
    }
    if (_dirPath)
        *_dirPath = *path;
    else
        _dirPath.reset(new std::string(*path));
}

void Properties::setDirectoryPath(const std::string& path)
{
    // The address is never null, so an empty string is stored as a path, which getPath skips, and
    // does not remove the old one.
    setDirectoryPath(&path);
}

} // namespace veved2d
