/*
 * Keeps small values by key in an XML file, with no copy of them in memory between calls. A getter
 * goes through readValue, which loads a fresh Store, finds the key's element and returns its text
 * for parsing. A setter turns its value into text and ends in setValueForKey, which loads a Store,
 * edits it and saves it. Loading records trouble as flags in the Store, and save uses them to
 * decide whether the old file may be replaced. The shared state is the instance pointer and the
 * file path, and the path must be computed before the file can be reached.
 */
#include "engine/base/settings/UserDefault.h"

#include "engine/base/codecs/Base64.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/platform/files/FileUtils.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace veved2d {

namespace userdefault_impl {

UserDefault* s_userDefault = nullptr;
std::string s_filePath;
// Set only once a FileUtils was available, so a call that found none leaves the work to the next
// one.
bool s_filePathReady = false;

const char* const kRootName = "userDefaultRoot";
const char* const kFileName = "UserDefault.xml";

bool isNameStart(unsigned char c)
{
    // Bytes from 0x80 up pass undecoded, which lets the bytes of multi-byte UTF-8 characters into
    // a key.
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Null keys are refused silently; keys that cannot be element names with one
// log line.
bool acceptKey(const char* key)
{
    if (!key)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(key);
    // An empty key fails here, since its first byte is the terminator.
    bool ok = isNameStart(*p);
    if (ok) {
        for (++p; ok && *p; ++p)
            ok = isNameChar(*p);
    }
    if (!ok)
        log("UserDefault: the key \"%s\" is not a valid XML element name; ignored", key);
    return ok;
}

std::string formatDouble(double value)
{
    // This call only measures: %f writes out the integer digits in full, so 1e300 needs over 300
    // characters. 0.5 becomes 0.500000.
    const int n = std::snprintf(nullptr, 0, "%f", value);
    if (n <= 0)
        return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), "%f", value);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// Writes path through path + ".tmp" and a rename, so the old file stays whole
// until the new one is complete.
bool writeFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write)
{
    FileUtils* fs = FileUtils::getInstance();
    if (!fs || path.empty())
        return false;
    const std::string target = fs->getSuitableFOpen(path);
    // The temporary file sits beside the target because rename works only within one file system.
    const std::string temp = target + ".tmp";
    FILE* fp = std::fopen(temp.c_str(), "wb");
    if (!fp)
        return false;
    // fflush hands the data to the system and fsync sends it to the disk. Both must come before
    // the rename, or a crash could leave the final name on incomplete contents.
    bool ok = write(fp) && std::fflush(fp) == 0 && !std::ferror(fp) && ::fsync(::fileno(fp)) == 0;
    // fclose stands first so that it runs even after a failed write; its own error counts as well.
    ok = std::fclose(fp) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

// A value as element text that any XML reader gives back byte for byte:
// white space alone (which readers may drop) and every "\r" (which they
// turn into "\n") go as character references.
std::string escapeValue(const char* value)
{
    const std::string text = value ? value : "";
    // A value of two spaces is written as two references, while "a b" keeps its plain space
    // because it is not blank.
    const bool blank = !text.empty() && text.find_first_not_of(" \t\n\r") == std::string::npos;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (blank || c == '\r') {
            out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

// Takes over the output of text nodes so that escapeValue, not tinyxml2, chooses the escapes.
// CDATA and the other node types keep the library's own form.
class ValuePrinter : public tinyxml2::XMLPrinter {
public:
    explicit ValuePrinter(FILE* fp)
        : XMLPrinter(fp, false)
    {
    }

    bool Visit(const tinyxml2::XMLText& text) override
    {
        if (text.CData())
            return XMLPrinter::Visit(text);
        // Ends the open tag as text does; the value follows in its own form.
        PushText("");
        const std::string escaped = escapeValue(text.Value());
        Write(escaped.data(), escaped.size());
        return true;
    }
};

bool saveDocument(tinyxml2::XMLDocument& doc, const std::string& path)
{
    return writeFileAtomically(path, [&doc](FILE* fp) {
        ValuePrinter printer(fp);
        doc.Print(&printer);
        return !std::ferror(fp);
    });
}

// One read of the file.
struct Store {
    // Entities are decoded while parsing, which undoes escapeValue, and white space is preserved
    // so that the outer spaces of a value survive.
    tinyxml2::XMLDocument doc{true, tinyxml2::PRESERVE_WHITESPACE};
    // Owned by doc, so it must not outlive the Store; load leaves it non-null.
    tinyxml2::XMLElement* root = nullptr;
    std::string original;    // the bytes read
    bool unreadable = false; // the file is there but could not be read
    bool damaged = false;    // the bytes gave no document with a root element,
                             // or one that cannot be written back as it was
};

void initFilePath();

void load(Store& s)
{
    UserDefault::getInstance();
    // getInstance returns early when an instance is already set, such as one from setDelegate, so
    // the path may still be missing at this point.
    initFilePath();
    const std::string& path = s_filePath;
    FileUtils* fs = FileUtils::getInstance();
    if (fs && !path.empty()) {
        // A read that fails with nothing at the path is no error: the store just starts empty.
        ResizableBufferAdapter<std::string> buffer(&s.original);
        // Anything in the file's place that does not read (a directory too).
        if (fs->readFileContents(path, &buffer) != FileReadStatus::Ok &&
            (fs->isFileExist(path) || fs->isDirectoryExist(path)))
            s.unreadable = true;
        if (!s.original.empty()) {
            s.doc.Parse(s.original.data(), s.original.size());
            s.root = s.doc.RootElement();
            s.damaged = !s.root;
            // Text beside the root is accepted here but written back in a
            // form that no longer parses: it goes, and the file is kept
            // first as for a damaged one.
            for (tinyxml2::XMLNode* n = s.doc.FirstChild(); s.root && n;) {
                // Taken before the deletion, which destroys n.
                tinyxml2::XMLNode* next = n->NextSibling();
                if (n->ToText()) {
                    s.doc.DeleteChild(n);
                    s.damaged = true;
                }
                n = next;
            }
        }
    }
    // A missing, empty or rootless file gets a new root, so callers can use s.root without a
    // check. A document that already has nodes, such as a declaration, keeps them.
    if (!s.root) {
        if (!s.doc.FirstChild())
            s.doc.LinkEndChild(s.doc.NewDeclaration());
        s.root = s.doc.NewElement(kRootName);
        s.doc.LinkEndChild(s.root);
    }
}

bool save(Store& s)
{
    const std::string& path = s_filePath;
    // The store in memory may lack values that the file still holds, so saving it would lose them.
    if (s.unreadable) {
        log("UserDefault: %s cannot be read, so it is not written over", path.c_str());
        return false;
    }
    if (s.damaged) {
        const std::string backup = path + ".bak";
        const std::string& bytes = s.original;
        // The copy must be complete before the main file is replaced, since the old bytes would
        // otherwise be gone. It takes the place of an earlier .bak file.
        const bool kept = writeFileAtomically(
            backup, [&bytes](FILE* fp) { return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size(); });
        if (!kept) {
            log("UserDefault: %s does not parse and no copy could be kept, so it is not written over", path.c_str());
            return false;
        }
        log("UserDefault: %s did not parse; its contents are kept in %s", path.c_str(), backup.c_str());
        s.damaged = false;
    }
    return saveDocument(s.doc, path);
}

tinyxml2::XMLElement* findElement(tinyxml2::XMLElement* root, const char* key)
{
    // Looks only at direct children of the root. With duplicate names the first element is the one
    // read, changed or deleted.
    for (tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), key) == 0)
            return e;
    }
    return nullptr;
}

// The text stored under the key; false when the key or its text is missing.
bool readValue(const char* key, std::string* text)
{
    if (!acceptKey(key))
        return false;
    Store s;
    load(s);
    const tinyxml2::XMLElement* e = findElement(s.root, key);
    const tinyxml2::XMLNode* first = e ? e->FirstChild() : nullptr;
    // The value has to be the element's first child. An element without text there counts as
    // missing, so the getter returns its default.
    const tinyxml2::XMLText* node = first ? first->ToText() : nullptr;
    if (!node)
        return false;
    *text = node->Value();
    return true;
}

void initFilePath()
{
    if (s_filePathReady)
        return;
    FileUtils* fs = FileUtils::getInstance();
    if (!fs)
        return;
    s_filePath = fs->getWritablePath() + kFileName;
    s_filePathReady = true;
}

// Writes a declaration and an empty root to s_filePath, which initFilePath must have set; with an
// empty path the write fails.
bool createFile()
{
    tinyxml2::XMLDocument doc;
    doc.LinkEndChild(doc.NewDeclaration());
    doc.LinkEndChild(doc.NewElement(kRootName));
    return saveDocument(doc, s_filePath);
}

} // namespace userdefault_impl

UserDefault::UserDefault() = default;

UserDefault::~UserDefault() = default;

// --- getters ---

bool UserDefault::getBoolForKey(const char* key)
{
    return getBoolForKey(key, false);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    std::string text;
    // Only the exact text "true" reads as true; a stored "1" gives false, not the default.
    return userdefault_impl::readValue(key, &text) ? text == "true" : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key)
{
    return getIntegerForKey(key, 0);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    // The default stands in only for a missing value: text without a leading number, such as
    // "abc", gives 0, and "12abc" gives 12.
    std::string text;
    if (!userdefault_impl::readValue(key, &text))
        return defaultValue;
    // As atoi reads it, clamped to int's range.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return *checked::clamp<int>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

float UserDefault::getFloatForKey(const char* key)
{
    return getFloatForKey(key, 0.0f);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    // Goes through the virtual getDoubleForKey, so a subclass that overrides that method changes
    // the floats too.
    return checked::toFloat(getDoubleForKey(key, static_cast<double>(defaultValue)));
}

double UserDefault::getDoubleForKey(const char* key)
{
    return getDoubleForKey(key, 0.0);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    std::string text;
    return userdefault_impl::readValue(key, &text) ? utils::atof(text.c_str()) : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, std::string());
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    std::string text;
    return userdefault_impl::readValue(key, &text) ? text : defaultValue;
}

Data UserDefault::getDataForKey(const char* key)
{
    return getDataForKey(key, Data::Null);
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    std::string text;
    if (!userdefault_impl::readValue(key, &text))
        return defaultValue;
    unsigned char* bytes = nullptr;
    const int size = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned int>(text.size()), &bytes);
    // Text that does not decode to at least one byte gives the default. On success the buffer is
    // handed to fastSet and not freed here.
    if (!bytes || size <= 0) {
        std::free(bytes);
        return defaultValue;
    }
    Data data;
    data.fastSet(bytes, size);
    return data;
}

// --- setters ---

void UserDefault::setBoolForKey(const char* key, bool value)
{
    // Booleans pass through the virtual setStringForKey, while integers and doubles go straight to
    // setValueForKey. This matters to a subclass that overrides only some setters.
    setStringForKey(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    setValueForKey(key, std::to_string(value).c_str());
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    setDoubleForKey(key, static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    setValueForKey(key, userdefault_impl::formatDouble(value).c_str());
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    // The value travels as a C string and so ends at its first zero byte; setDataForKey encodes
    // arbitrary bytes as text instead.
    setValueForKey(key, value.c_str());
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    char* encoded = nullptr;
    const int size = base64EncodeAlloc(value.getBytes(), static_cast<unsigned int>(value.getSize()), &encoded);
    // When the encoding yields nothing, no write happens and the key keeps its earlier value.
    if (encoded && size > 0)
        setValueForKey(key, encoded);
    std::free(encoded);
}

// The common end of the setters. One call reads, parses and rewrites the whole file, so its cost
// grows with the size of the file, not of the value.
void UserDefault::setValueForKey(const char* key, const char* value)
{
    if (!value || !userdefault_impl::acceptKey(key))
        return;
    userdefault_impl::Store s;
    userdefault_impl::load(s);
    tinyxml2::XMLElement* e = userdefault_impl::findElement(s.root, key);
    if (!e) {
        e = s.doc.NewElement(key);
        s.root->LinkEndChild(e);
    }
    // Reuses a leading text node; otherwise the new text goes in front of the other children,
    // where readValue looks for it.
    tinyxml2::XMLNode* first = e->FirstChild();
    if (first && first->ToText())
        first->SetValue(value);
    else
        e->InsertFirstChild(s.doc.NewText(value));
    userdefault_impl::save(s);
}

void UserDefault::flush() {}

void UserDefault::deleteValueForKey(const char* key)
{
    if (!userdefault_impl::acceptKey(key))
        return;
    userdefault_impl::Store s;
    userdefault_impl::load(s);
    tinyxml2::XMLElement* e = userdefault_impl::findElement(s.root, key);
    // An absent key leaves the file untouched.
    if (!e)
        return;
    s.doc.DeleteNode(e);
    userdefault_impl::save(s);
    flush();
}

// --- the singleton and its file ---

UserDefault* UserDefault::getInstance()
{
    // A reference to the global pointer, so the assignment below installs the instance.
    UserDefault*& instance = userdefault_impl::s_userDefault;
    if (!instance) {
        userdefault_impl::initFilePath();
        // createFile runs only when a path is known and no file is there. On failure no instance
        // is stored, so the next call tries again.
        if (userdefault_impl::s_filePath.empty() || (!isXMLFileExist() && !userdefault_impl::createFile()))
            return nullptr;
        instance = new UserDefault();
    }
    return instance;
}

void UserDefault::destroyInstance()
{
    // The values live in the file and outlast the instance. The path stays computed too, so a
    // later getInstance uses the same file.
    delete userdefault_impl::s_userDefault;
    userdefault_impl::s_userDefault = nullptr;
}

void UserDefault::setDelegate(UserDefault* delegate)
{
    // Passing the current instance again must not delete it. A delegate is owned from here on and
    // deleted later, so it has to come from new. Null makes the next getInstance build a standard
    // store.
    if (delegate != userdefault_impl::s_userDefault)
        delete userdefault_impl::s_userDefault;
    userdefault_impl::s_userDefault = delegate;
}

const std::string& UserDefault::getXMLFilePath()
{
    // Does not compute the path: the result is empty until getInstance or a first access has done
    // so.
    return userdefault_impl::s_filePath;
}

bool UserDefault::isXMLFileExist()
{
    FileUtils* fs = FileUtils::getInstance();
    const std::string& path = userdefault_impl::s_filePath;
    return fs && !path.empty() && fs->isFileExist(path);
}

} // namespace veved2d
