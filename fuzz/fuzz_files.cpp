// Readers of resource and settings files: XML property lists (as data and
// as files, dictionary and array roots), the SAX parser (tree walk and
// streaming parse), the properties format and the user-defaults file. The
// first byte picks the reader; files are written into the scratch
// directory and read back through the file utilities.

#include "FuzzSupport.h"

#include "engine/base/formats/Properties.h"
#include "engine/base/settings/UserDefault.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/xml/Plist.h"
#include "engine/platform/xml/SAXParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using veved2d::FileUtils;

namespace {

// Handler for parseSAX: it keeps the number of elements now open and passes every name, attribute
// string and text run to touch with its length. A new one is made for each parse, so both counters
// start at zero.
class CountingDelegator : public veved2d::SAXDelegator {
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        ++depth;
        sum += fuzzsupport::touch(name, std::char_traits<char>::length(name));
        // Names and values sit in one list ended by a null pointer, so a step of one covers both:
        // a single attribute takes two passes. A null list is accepted as no attributes.
        for (const char** a = atts; a && *a; ++a)
            sum += fuzzsupport::touch(*a, std::char_traits<char>::length(*a));
    }
    void endElement(void*, const char* name) override
    {
        --depth;
        sum += fuzzsupport::touch(name, std::char_traits<char>::length(name));
    }
    void textHandler(void*, const char* s, int len) override
    {
        // Must come before the cast below, which would turn a negative length into a huge size_t.
        FUZZ_CHECK(len >= 0);
        sum += fuzzsupport::touch(s, static_cast<size_t>(len));
    }
    int depth = 0;
    unsigned sum = 0;
};

// Both modes share the handler setup; only the in-place mode uses the parser's result.
void parseSAX(const uint8_t* data, size_t size, bool inPlace)
{
    CountingDelegator delegator;
    veved2d::SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&delegator);
    if (inPlace) {
        // Parsing in place needs a writable buffer, and the fuzzer's input is const. No zero is
        // appended, so the end of the text is known only from the size passed.
        std::vector<char> copy(data, data + size);
        // The result gates the depth check, because a parse that stops halfway can leave elements
        // open: "<a><b>" ends at depth 2.
        const bool ok = parser.parseInPlace(copy.data(), copy.size());
        // A well-formed document closes every element it opens.
        if (ok)
            FUZZ_CHECK(delegator.depth == 0);
    } else {
        parser.parse(reinterpret_cast<const char*>(data), size);
    }
}

// Reads each property through every typed getter whatever its text looks like, then descends into
// the child namespaces. A null p, as from a failed load, ends the walk at once.
void walkProperties(veved2d::Properties* p, int depth)
{
    // The root is depth 0, so levels 0 to 64 are read and level 65 returns; this bounds the
    // recursion on deeply nested input.
    if (!p || depth > 64)
        return;
    veved2d::Vec4 v4;
    veved2d::Mat4 m;
    veved2d::Quaternion q;
    std::string path;
    p->getNamespace();
    p->getId();
    // Advances p's property cursor; the getters called without a name depend on it, while the
    // others look the name up again.
    while (const char* name = p->getNextProperty()) {
        p->getType();
        p->getString();
        p->getBool();
        p->getInt();
        p->getFloat();
        p->getLong();
        p->getVec4(name, &v4);
        p->getMat4(name, &m);
        p->getColor(name, &v4);
        p->getQuaternionFromAxisAngle(name, &q);
        p->getPath(name, &path);
        p->getVariable(name);
    }
    while (veved2d::Properties* child = p->getNextNamespace()) {
        walkProperties(child, depth + 1);
        p->getNamespace(child->getId(), true);
    }
    // The loops above ran to the end, so this resets p before the caller uses it again, for
    // instance to clone it.
    p->rewind();
}

void readProperties(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeScratch("fuzz.properties", data, size);
    // The caller owns the result, hence the delete below; null passes harmlessly through both the
    // walk and the delete.
    veved2d::Properties* p = veved2d::Properties::createNonRefCounted(path);
    walkProperties(p, 0);
    if (p) {
        veved2d::Properties* copy = p->clone();
        walkProperties(copy, 0);
        delete copy;
    }
    delete p;
    // A namespace path into the same file.
    delete veved2d::Properties::createNonRefCounted(path + "#a/b");
}

// The order matters: the path is set and the old instance dropped before the file is written, so
// that getInstance starts from this input and not from the previous one's values.
void readUserDefaults(const uint8_t* data, size_t size)
{
    FileUtils::getInstance()->setWritablePath(fuzzsupport::scratch().path());
    veved2d::UserDefault::destroyInstance();
    fuzzsupport::writeScratch("UserDefault.xml", data, size);
    veved2d::UserDefault* ud = veved2d::UserDefault::getInstance();
    if (!ud)
        return;
    // Each key is read as every type, so a value stored as one type also goes through the
    // conversions to the others.
    for (const char* key : {"a", "key", "data", "n"}) {
        ud->getBoolForKey(key);
        ud->getIntegerForKey(key);
        ud->getFloatForKey(key);
        ud->getDoubleForKey(key);
        ud->getStringForKey(key);
        veved2d::Data d = ud->getDataForKey(key);
        fuzzsupport::touch(d.getBytes(), static_cast<size_t>(d.getSize()));
    }
    // A change rewrites the file; the value must read back.
    ud->setStringForKey("key", "value");
    // Asked of the same instance that took the change, so this does not load the file again.
    FUZZ_CHECK(ud->getStringForKey("key") == "value");
    veved2d::UserDefault::destroyInstance();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    // For example, a selector of 12 gives 5, the properties reader.
    const uint8_t reader = selector % 7;
    FileUtils* fs = FileUtils::getInstance();
    switch (reader) {
    case 0:
        fs->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
        break;
    case 1:
        fs->getValueMapFromFile(fuzzsupport::writeScratch("fuzz.plist", data, size));
        break;
    case 2:
        fs->getValueVectorFromFile(fuzzsupport::writeScratch("fuzz.plist", data, size));
        break;
    case 3:
        parseSAX(data, size, false);
        break;
    case 4:
        parseSAX(data, size, true);
        break;
    case 5:
        readProperties(data, size);
        break;
    case 6:
        readUserDefaults(data, size);
        break;
    }
    return 0;
}
