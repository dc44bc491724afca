/*
 * Keeps a string- or integer-keyed object dictionary on uthash and converts it to and from plain
 * Value trees. Stores go through setObject and storeObject, which trade references, and removals
 * end in removeElement, the one place that unlinks and releases. The methods share _elements and
 * _dictType: the first successful store fixes the key kind, and emptying the dictionary does not
 * reset it. Loading a file builds containers recursively from a ValueMap, and writing walks them
 * back through toValue.
 */
#include "engine/base/deprecated/__Dictionary.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__Bool.h"
#include "engine/base/deprecated/__Double.h"
#include "engine/base/deprecated/__Float.h"
#include "engine/base/deprecated/__Integer.h"
#include "engine/base/deprecated/__String.h"
#include "engine/platform/files/FileUtils.h"

#include <cstring>

namespace veved2d {

namespace dictionary_detail {

// A key as stored: at most the last 255 characters. Lookups use the same
// rule, so a long key finds its entry again.
const char* storedKey(const std::string& key)
{
    // With a 256-byte buffer 255 characters are kept: a 300-character key is stored from offset 45
    // on. The result points into key's own buffer, so it is usable only while key lives unchanged.
    constexpr size_t kKeep = DictElement::kMaxKeyLength - 1;
    return key.length() > kKeep ? key.c_str() + (key.length() - kKeep) : key.c_str();
}

Value toValue(Ref* object);

ValueVector toValueVector(__Array* array)
{
    ValueVector result;
    result.reserve(static_cast<size_t>(array->count()));
    for (int i = 0; i < array->count(); ++i)
        result.push_back(toValue(array->getObjectAtIndex(i)));
    return result;
}

ValueMap toValueMap(const __Dictionary* dict)
{
    ValueMap result;
    for (DictElement* el = dict->_elements; el; el = static_cast<DictElement*>(el->hh.next)) {
        // An integer-keyed element has an empty _strKey, set by its constructor, so this test
        // leaves it out; an empty string key is left out as well.
        if (el->_strKey[0] != '\0')
            result[el->_strKey] = toValue(el->_object);
    }
    return result;
}

// Tries each known container and box in turn; an object of another class, or a null pointer,
// matches none and becomes a default Value.
Value toValue(Ref* object)
{
    if (auto* str = dynamic_cast<__String*>(object))
        return Value(str->_string);
    if (auto* dict = dynamic_cast<__Dictionary*>(object))
        return Value(toValueMap(dict));
    if (auto* array = dynamic_cast<__Array*>(object))
        return Value(toValueVector(array));
    if (auto* d = dynamic_cast<__Double*>(object))
        return Value(d->getValue());
    if (auto* f = dynamic_cast<__Float*>(object))
        return Value(f->getValue());
    if (auto* i = dynamic_cast<__Integer*>(object))
        return Value(i->getValue());
    if (auto* b = dynamic_cast<__Bool*>(object))
        return Value(b->getValue());
    return Value();
}

// New objects, not autoreleased; each child is referenced by its container only.
Ref* fromValue(const Value& value);

__Array* arrayFromValues(const ValueVector& values)
{
    auto* array = new __Array(static_cast<int>(values.size()));
    for (const Value& value : values) {
        Ref* child = fromValue(value);
        array->addObject(child);
        // The array holds its own reference by now; dropping the creation reference leaves it as
        // the sole owner.
        child->release();
    }
    return array;
}

__Dictionary* dictionaryFromValues(const ValueMap& values)
{
    auto* dict = new __Dictionary();
    for (const auto& entry : values) {
        Ref* child = fromValue(entry.second);
        dict->setObject(child, entry.first);
        child->release();
    }
    return dict;
}

// Returns an object whose single reference belongs to the caller. Scalars lose their type: a
// number 5 comes back as a __String, not as an __Integer.
Ref* fromValue(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::VECTOR:
        return arrayFromValues(value.asValueVector());
    case Value::Type::MAP:
        return dictionaryFromValues(value.asValueMap());
    default:
        return new __String(value.asString());
    }
}

} // namespace dictionary_detail

DictElement::DictElement(const char* strKey, Ref* object)
    : _intKey(0)
    , _object(object)
{
    std::memset(&hh, 0, sizeof(hh));
    std::strncpy(_strKey, strKey, kMaxKeyLength - 1);
    _strKey[kMaxKeyLength - 1] = '\0';
}

DictElement::DictElement(int intKey, Ref* object)
    : _intKey(intKey)
    , _object(object)
{
    std::memset(&hh, 0, sizeof(hh));
    _strKey[0] = '\0';
}

__Dictionary::__Dictionary()
    : _elements(nullptr)
    , _dictType(kDictUnknown)
{
}

__Dictionary::~__Dictionary()
{
    removeAllObjects();
}

__Dictionary* __Dictionary::create()
{
    auto* ret = new __Dictionary();
    ret->autorelease();
    return ret;
}

__Dictionary* __Dictionary::createWithDictionary(__Dictionary* srcDict)
{
    return srcDict ? srcDict->clone() : nullptr;
}

__Dictionary* __Dictionary::createWithContentsOfFile(const char* fileName)
{
    __Dictionary* ret = createWithContentsOfFileThreadSafe(fileName);
    ret->autorelease();
    return ret;
}

__Dictionary* __Dictionary::createWithContentsOfFileThreadSafe(const char* fileName)
{
    return dictionary_detail::dictionaryFromValues(
        FileUtils::getInstance()->getValueMapFromFile(fileName ? fileName : ""));
}

int __Dictionary::count() const
{
    return static_cast<int>(HASH_COUNT(_elements));
}

__Array* __Dictionary::allKeys()
{
    int total = count();
    if (total == 0)
        return nullptr;
    __Array* keys = __Array::createWithCapacity(total);
    for (DictElement* el = _elements; el; el = static_cast<DictElement*>(el->hh.next)) {
        Ref* key = _dictType == kDictInt ? static_cast<Ref*>(new __Integer(el->_intKey))
                                         : static_cast<Ref*>(new __String(el->_strKey));
        keys->addObject(key);
        key->release();
    }
    return keys;
}

// Compares by address, not by content. An empty dictionary gives null, whereas a filled one
// without a match gives an empty array, so callers must handle both.
__Array* __Dictionary::allKeysForObject(Ref* object)
{
    if (count() == 0)
        return nullptr;
    __Array* keys = __Array::create();
    for (DictElement* el = _elements; el; el = static_cast<DictElement*>(el->hh.next)) {
        if (el->_object != object)
            continue;
        Ref* key = _dictType == kDictInt ? static_cast<Ref*>(new __Integer(el->_intKey))
                                         : static_cast<Ref*>(new __String(el->_strKey));
        keys->addObject(key);
        key->release();
    }
    return keys;
}

DictElement* __Dictionary::findElement(const std::string& key) const
{
    DictElement* el = nullptr;
    // The lookup must hash the same shortened text that the DictElement constructor copied, since
    // uthash compares length and bytes.
    const char* stored = dictionary_detail::storedKey(key);
    HASH_FIND_STR(_elements, stored, el);
    return el;
}

DictElement* __Dictionary::findElement(int key) const
{
    DictElement* el = nullptr;
    HASH_FIND_INT(_elements, &key, el);
    return el;
}

Ref* __Dictionary::objectForKey(const std::string& key)
{
    if (_dictType == kDictUnknown || !_elements)
        return nullptr;
    DictElement* el = findElement(key);
    return el ? el->_object : nullptr;
}

Ref* __Dictionary::objectForKey(int key)
{
    if (_dictType == kDictUnknown || !_elements)
        return nullptr;
    DictElement* el = findElement(key);
    return el ? el->_object : nullptr;
}

const __String* __Dictionary::valueForKey(const std::string& key)
{
    // An object of another class counts as missing here, even though objectForKey would return it.
    auto* str = dynamic_cast<__String*>(objectForKey(key));
    return str ? str : __String::create("");
}

const __String* __Dictionary::valueForKey(int key)
{
    auto* str = dynamic_cast<__String*>(objectForKey(key));
    return str ? str : __String::create("");
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    if (!object) {
        log("__Dictionary::setObject: the object should not be nullptr");
        return;
    }
    // Reached only with a valid object, so a refused null leaves an unused dictionary free to take
    // either key kind.
    if (_dictType == kDictUnknown)
        _dictType = kDictStr;
    storeObject(findElement(key), new DictElement(dictionary_detail::storedKey(key), object), false);
}

void __Dictionary::setObject(Ref* object, int key)
{
    if (!object) {
        log("__Dictionary::setObject: the object should not be nullptr");
        return;
    }
    if (_dictType == kDictUnknown)
        _dictType = kDictInt;
    storeObject(findElement(key), new DictElement(key, object), true);
}

// Takes ownership of fresh: it is either linked in or deleted here. Storing the object already
// held changes nothing, so the entry keeps its place; another object moves the key to the end.
// With keys a, b, c, replacing b gives the order a, c, b.
void __Dictionary::storeObject(DictElement* existing, DictElement* fresh, bool intKey)
{
    if (existing && existing->_object == fresh->_object) {
        delete fresh;
        return;
    }
    // The old object may be what keeps the new one alive: release it last.
    Ref* old = existing ? existing->_object : nullptr;
    if (old) {
        // removeElement releases the object once; this extra reference keeps it alive until the
        // new object has its own.
        old->retain();
        removeElement(existing);
    }
    fresh->_object->retain();
    // uthash keeps the key pointer rather than a copy, so the key must be the element's own field
    // and must not change while the element is linked.
    if (intKey)
        HASH_ADD_KEYPTR(hh, _elements, &fresh->_intKey, sizeof(fresh->_intKey), fresh);
    else
        HASH_ADD_KEYPTR(hh, _elements, fresh->_strKey, static_cast<unsigned>(std::strlen(fresh->_strKey)), fresh);
    if (old)
        old->release();
}

// Unlinks before deleting because uthash reads the handle inside the element. The release comes
// last, as it may run a destructor that reaches this dictionary, which no longer refers to the
// element by then.
void __Dictionary::removeElement(DictElement* element)
{
    HASH_DEL(_elements, element);
    Ref* object = element->_object;
    delete element;
    object->release();
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    if (_dictType == kDictUnknown)
        return;
    if (DictElement* el = findElement(key))
        removeElement(el);
}

void __Dictionary::removeObjectForKey(int key)
{
    if (_dictType == kDictUnknown)
        return;
    if (DictElement* el = findElement(key))
        removeElement(el);
}

void __Dictionary::removeObjectsForKeys(__Array* keys)
{
    if (!keys)
        return;
    for (int i = 0; i < keys->count(); ++i) {
        // A key that is not a __String is passed over, so the array from allKeys of an
        // integer-keyed dictionary removes nothing.
        if (auto* key = dynamic_cast<__String*>(keys->getObjectAtIndex(i)))
            removeObjectForKey(key->_string);
    }
}

void __Dictionary::removeAllObjects()
{
    // Reads the head afresh on every turn; uthash sets it to null when the last element goes,
    // which ends the loop.
    while (_elements)
        removeElement(_elements);
}

Ref* __Dictionary::randomObject()
{
    if (_dictType == kDictUnknown || !_elements)
        return nullptr;
    // The guard above ensures that allKeys does not return null here.
    Ref* key = allKeys()->randomObject();
    if (auto* intKey = dynamic_cast<__Integer*>(key))
        return objectForKey(intKey->getValue());
    if (auto* strKey = dynamic_cast<__String*>(key))
        return objectForKey(strKey->_string);
    return nullptr;
}

bool __Dictionary::writeToFile(const char* fullPath)
{
    return FileUtils::getInstance()->writeToFile(dictionary_detail::toValueMap(this), fullPath ? fullPath : "");
}

// Copies deeply: each object that is Clonable is cloned and the rest are skipped, so the copy can
// hold fewer entries. Insertion order carries over because elements are stored in list order.
__Dictionary* __Dictionary::clone() const
{
    __Dictionary* ret = create();
    for (DictElement* el = _elements; el; el = static_cast<DictElement*>(el->hh.next)) {
        auto* clonable = dynamic_cast<Clonable*>(el->_object);
        if (!clonable)
            continue;
        auto* copy = dynamic_cast<Ref*>(clonable->clone());
        if (!copy)
            continue;
        if (_dictType == kDictInt)
            ret->setObject(copy, el->_intKey);
        else
            ret->setObject(copy, std::string(el->_strKey));
    }
    return ret;
}

} // namespace veved2d
