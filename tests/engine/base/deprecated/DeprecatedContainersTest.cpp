/*
 * Checks what the deprecated array, dictionary and string classes return, how they order their
 * contents and how many references they hold. The tests share a fixture whose tracked objects
 * report their deaths to a log, so ownership can be read from reference counts and from that log.
 * Containers from the create functions belong to the fixture's autorelease pool, while those made
 * with new are released by the test itself. Array contents are compared either as text or as raw
 * pointers, depending on whether value or identity matters. The last test sends containers through
 * plist files and back.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__Bool.h"
#include "engine/base/deprecated/__Dictionary.h"
#include "engine/base/deprecated/__Double.h"
#include "engine/base/deprecated/__Float.h"
#include "engine/base/deprecated/__Integer.h"
#include "engine/base/deprecated/__String.h"
#include "engine/platform/files/FileUtils.h"
#include "tests/engine/base/RefTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deprecated_test {

using reftest::DeathLog;
using reftest::TrackedRef;
using veved2d::__Array;
using veved2d::__Dictionary;
using veved2d::__String;

// Objects made in a test die with the test's own autorelease pool.
class DeprecatedContainers : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Gives up the reference that make took at creation. An object still held by an
        // autoreleased container survives this loop and dies when the pool is destroyed with the
        // fixture.
        for (TrackedRef* object : objects)
            object->release();
    }

    // The fixture owns the returned object's first reference, so its count starts at 1. A test may
    // call release on it only for a further reference that it has taken over, for example from an
    // array.
    TrackedRef* make(const std::string& name)
    {
        objects.push_back(new TrackedRef(&deaths, name));
        return objects.back();
    }

    // A null array gives an empty result, which matters because allKeys returns null for an empty
    // dictionary. An element of another type shows up as a marker text instead of failing the
    // cast.
    static std::vector<std::string> texts(__Array* array)
    {
        std::vector<std::string> result;
        for (int i = 0; array && i < array->count(); ++i) {
            auto* str = dynamic_cast<__String*>(array->getObjectAtIndex(i));
            result.push_back(str ? str->getCString() : "<not a string>");
        }
        return result;
    }

    // Reads the array's storage directly, so the comparison is by pointer and in stored order.
    // Unlike texts, it needs a non-null array.
    static std::vector<veved2d::Ref*> elements(__Array* array)
    {
        return std::vector<veved2d::Ref*>(array->data->arr, array->data->arr + array->count());
    }

    // Members are destroyed in reverse order: first the pool, which lets go of the containers and
    // what they hold, and the log last. Objects dying with the pool can therefore still write to
    // it.
    DeathLog deaths;
    std::vector<TrackedRef*> objects;
    veved2d::AutoreleasePool pool{"deprecated containers test"};
};

// A requested capacity of 0 gives the same 7 slots as the default, and the clone of an empty array
// gets 1.
TEST_F(DeprecatedContainers, ArrayCreationAndCapacities)
{
    EXPECT_EQ(7, __Array::create()->capacity());
    EXPECT_EQ(7, __Array::createWithCapacity(0)->capacity());
    EXPECT_EQ(3, __Array::createWithCapacity(3)->capacity());
    EXPECT_EQ(1, __Array::create()->clone()->capacity());

    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    __Array* both = __Array::createWithObjects(a, b, nullptr);
    EXPECT_EQ((std::vector<veved2d::Ref*>{a, b}), elements(both));
    // The argument list ends at the first null, so the object after it is not seen, and an empty
    // list yields null instead of an empty array.
    EXPECT_EQ(nullptr, __Array::createWithObjects(nullptr, a, nullptr));

    // The second add exceeds the capacity of 1 and makes the array grow. Reducing the footprint
    // then trims the storage to the 2 elements in use.
    __Array* full = __Array::createWithCapacity(1);
    full->addObject(a);
    full->addObject(b);
    EXPECT_EQ(2, full->count());
    full->reduceMemoryFootprint();
    EXPECT_EQ(2, full->capacity());
}

TEST_F(DeprecatedContainers, ArrayHoldsOneReferencePerElement)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    auto* array = new __Array();
    array->addObject(a);
    array->addObject(b);
    // One reference belongs to the fixture and one to the array.
    EXPECT_EQ(2u, a->getReferenceCount());

    // Without the release flag the array's reference goes to the caller.
    array->removeObject(a, false);
    // The count is unchanged although the array no longer holds the object. The release that
    // follows brings it back to 1, the fixture's own reference.
    EXPECT_EQ(2u, a->getReferenceCount());
    a->release();

    array->insertObject(a, 0);
    // The array is now {b, b} and has taken a second reference to b, which stands at 3. The false
    // flag leaves a at 2, so the test has to release it again.
    array->replaceObjectAtIndex(0, b, false);
    EXPECT_EQ((std::vector<veved2d::Ref*>{b, b}), elements(array));
    EXPECT_EQ(2u, a->getReferenceCount()) << "the old object keeps the array's reference";
    a->release();

    // Adding b here raises it to 4. Removing one occurrence from the first array, releasing this
    // one and then releasing the first array take it to 3, 2 and 1.
    auto* minus = new __Array();
    minus->addObject(b);
    array->removeObjectsInArray(minus);
    minus->release();
    EXPECT_EQ(1, array->count()) << "one occurrence per object of the other array";
    array->release();
    EXPECT_EQ(1u, b->getReferenceCount());
    EXPECT_TRUE(deaths.names.empty());
}

// Elements are compared by identity, so a wrong position shows even where the set of objects is
// right.
TEST_F(DeprecatedContainers, ArrayOrderOperations)
{
    std::vector<TrackedRef*> items;
    for (const char* name : {"0", "1", "2", "3", "4"})
        items.push_back(make(name));
    // Covers the empty array and both odd and even lengths, since an odd length has a middle
    // element that stays in place.
    for (int count = 0; count <= 5; ++count) {
        __Array* array = __Array::create();
        for (int i = 0; i < count; ++i)
            array->addObject(items[i]);
        array->reverseObjects();
        // Skips the items that were not added and walks the rest backwards: for a count of 2 it
        // passes over 4, 3 and 2 and yields {1, 0}.
        std::vector<veved2d::Ref*> expected(items.rbegin() + (5 - count), items.rend());
        EXPECT_EQ(expected, elements(array)) << count;
    }

    __Array* array = __Array::createWithObjects(items[0], items[1], items[2], items[3], nullptr);
    // Fast removal fills the gap with the last element instead of shifting the others, so {0, 1,
    // 2, 3} becomes {3, 1, 2}.
    array->fastRemoveObjectAtIndex(0);
    EXPECT_EQ((std::vector<veved2d::Ref*>{items[3], items[1], items[2]}), elements(array));
    // Item 4 is not in the array, so this exchange changes nothing. The next one swaps the first
    // and last elements.
    array->exchangeObject(items[3], items[4]);
    array->exchangeObject(items[3], items[2]);
    EXPECT_EQ((std::vector<veved2d::Ref*>{items[2], items[1], items[3]}), elements(array));
    EXPECT_EQ(-1, array->indexOfObject(items[0]));
    EXPECT_EQ(2, array->indexOfObject(items[3]));

    // Equality depends on the receiver's length: its two elements match the start of the longer
    // array, but the third element of the longer one has no partner the other way round.
    __Array* prefix = __Array::createWithObjects(items[2], items[1], nullptr);
    EXPECT_TRUE(prefix->isEqualToArray(array)) << "a longer other array can be equal";
    EXPECT_FALSE(array->isEqualToArray(prefix));

    __Array* empty = __Array::create();
    // Removing from an empty array is allowed and does nothing.
    empty->removeLastObject();
    EXPECT_EQ(nullptr, empty->randomObject());
    // The pick is random, so the check is membership, repeated to cover more than one draw.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(array->containsObject(array->randomObject()));
}

// The element that cannot be cloned is left out without a gap, so the integer moves from index 2
// to index 1. The string is a new object with equal text.
TEST_F(DeprecatedContainers, ArrayCloneCopiesOnlyClonableElements)
{
    __Array* array = __Array::create();
    __String* text = __String::create("x");
    array->addObject(text);
    array->addObject(make("plain"));
    array->addObject(veved2d::__Integer::create(3));
    __Array* copy = __Array::createWithArray(array);
    ASSERT_EQ(2, copy->count());
    EXPECT_NE(text, copy->getObjectAtIndex(0));
    EXPECT_STREQ("x", static_cast<__String*>(copy->getObjectAtIndex(0))->getCString());
    EXPECT_EQ(3, static_cast<veved2d::__Integer*>(copy->getObjectAtIndex(1))->getValue());
}

TEST_F(DeprecatedContainers, StringSplittingAndNumberViews)
{
    // The separators are a set of single characters, not one long delimiter, and empty pieces are
    // dropped at the start, in the middle and at the end.
    struct Split {
        const char* text;
        const char* separators;
        std::vector<std::string> pieces;
    };
    const Split splits[] = {
        {"a,,b", ",", {"a", "b"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {",a,", ",", {"a"}},
        {",,", ",", {}},
        {"", ",", {}},
    };
    for (const Split& s : splits)
        EXPECT_EQ(s.pieces, texts(__String::create(s.text)->componentsSeparatedByString(s.separators))) << s.text;

    // Text counts as false when it is empty, "0" or exactly "false", so "False" is true although
    // its number is 0. Numbers are read from the leading part of the text.
    struct Views {
        const char* text;
        bool boolValue;
        int intValue;
        double doubleValue;
    };
    const Views views[] = {
        {"", false, 0, 0.0},
        {"0", false, 0, 0.0},
        {"false", false, 0, 0.0},
        {"False", true, 0, 0.0},
        {"12abc", true, 12, 12.0},
        {"-1.123456789", true, -1, -1.1234567},
    };
    for (const Views& v : views) {
        __String* str = __String::create(v.text);
        EXPECT_EQ(v.boolValue, str->boolValue()) << v.text;
        EXPECT_EQ(v.intValue, str->intValue()) << v.text;
        // The decimals are cut after the seventh, not rounded, which would give -1.1234568. The
        // tolerance is far smaller than that difference, so it tells the two apart.
        EXPECT_NEAR(v.doubleValue, str->doubleValue(), 1e-12) << v.text;
    }
    // The negative number wraps modulo 2^32, giving 4294967295.
    EXPECT_EQ(4294967295u, __String::create("-1")->uintValue());
}

TEST_F(DeprecatedContainers, StringCreationAndFormatting)
{
    // The zero byte in the middle ends the C string, so the comparison sees just the first two
    // characters.
    const unsigned char bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_STREQ("ab", __String::createWithData(bytes, sizeof bytes)->getCString());
    EXPECT_EQ(nullptr, __String::createWithData(nullptr, 3));

    __String* str = __String::createWithFormat("%d-%s", 3, "x");
    EXPECT_STREQ("3-x", str->getCString());
    str->appendWithFormat("+%d", 4);
    str->append("!");
    EXPECT_STREQ("3-x+4!", str->getCString());
    // Initialising again replaces the earlier text, whereas the append calls above extended it.
    EXPECT_TRUE(str->initWithFormat("%s", "new"));
    EXPECT_STREQ("new", str->getCString());
    EXPECT_EQ(0, str->compare("new"));
    EXPECT_TRUE(str->isEqual(__String::create("new")));
    EXPECT_FALSE(str->isEqual(veved2d::__Integer::create(1)));

    std::string longText(200000, 'y');
    EXPECT_TRUE(str->initWithFormat("%s", longText.c_str()));
    // 100 * 1024 - 1 is 102399 characters, which leaves one byte for the terminator.
    EXPECT_EQ(100 * 1024 - 1, str->length()) << "output beyond the buffer is cut";
}

TEST_F(DeprecatedContainers, DictionaryStoresInInsertionOrderAndMovesReplacedKeys)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    __Dictionary* dict = __Dictionary::create();
    EXPECT_EQ(nullptr, dict->objectForKey("k"));
    // An empty dictionary answers with null here, not with an empty array.
    EXPECT_EQ(nullptr, dict->allKeys());

    dict->setObject(a, "first");
    dict->setObject(b, "second");
    // Storing the same object under its existing key leaves the order alone. Storing a different
    // one, as below, removes the entry and adds it at the end.
    dict->setObject(a, "first");
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), texts(dict->allKeys()));
    dict->setObject(b, "first");
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), texts(dict->allKeys()));
    EXPECT_EQ(b, dict->objectForKey("first"));
    EXPECT_EQ(1u, a->getReferenceCount()) << "the replaced object is released";
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), texts(dict->allKeysForObject(b)));

    // A key longer than 255 characters keeps its last 255 and is found again.
    std::string longKey = std::string(100, 'p') + std::string(255, 'k');
    dict->setObject(a, longKey);
    EXPECT_EQ(a, dict->objectForKey(longKey));
    // The 355-character key is reduced to its 255 trailing k's, so that shorter text names the
    // same entry. Keys differing only before that tail would collide.
    EXPECT_EQ(a, dict->objectForKey(std::string(255, 'k')));
    dict->removeObjectForKey(longKey);
    EXPECT_EQ(2, dict->count());

    // The key "none" is absent and is passed over, so one entry goes and "first" stays.
    dict->removeObjectsForKeys(
        __Array::createWithObjects(__String::create("second"), __String::create("none"), nullptr));
    EXPECT_EQ(1, dict->count());
    dict->removeAllObjects();
    EXPECT_EQ(dict->kDictStr, dict->_dictType) << "an emptied dictionary keeps its key kind";
    EXPECT_EQ(nullptr, dict->randomObject());
    EXPECT_EQ(1u, b->getReferenceCount());
}

// The first key stored fixes the dictionary's key kind, and negative integers are valid keys.
TEST_F(DeprecatedContainers, DictionaryIntegerKeysAndValueLookups)
{
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(veved2d::__Integer::create(5), 7);
    dict->setObject(__String::create("seven"), -7);
    EXPECT_EQ(dict->kDictInt, dict->_dictType);

    __Array* keys = dict->allKeys();
    ASSERT_EQ(2, keys->count());
    EXPECT_EQ(7, static_cast<veved2d::__Integer*>(keys->getObjectAtIndex(0))->getValue());
    // The integer objects are created for this call, so they die with the array unless the caller
    // retains them.
    EXPECT_EQ(1u, keys->getObjectAtIndex(0)->getReferenceCount()) << "key objects belong to the array only";

    // A value that is not a string gives an empty string, not null, so the result can be used
    // without a check.
    EXPECT_STREQ("", dict->valueForKey(7)->getCString());
    EXPECT_STREQ("seven", dict->valueForKey(-7)->getCString());
    EXPECT_NE(nullptr, dict->randomObject());

    __Dictionary* copy = __Dictionary::createWithDictionary(dict);
    EXPECT_STREQ("seven", copy->valueForKey(-7)->getCString());
    // Copying clones the values, so the two dictionaries hold different objects with the same
    // text.
    EXPECT_NE(dict->objectForKey(-7), copy->objectForKey(-7));
    EXPECT_EQ(copy->kDictInt, copy->_dictType);

    // Uses its own log and object instead of make, because the fixture's extra reference would
    // keep the object alive when the dictionary replaces it.
    DeathLog log;
    auto* holder = new __Dictionary();
    auto* tracked = new TrackedRef(&log, "held");
    holder->setObject(tracked, 1);
    tracked->release();
    holder->setObject(__String::create("other"), 1);
    EXPECT_TRUE(log.died("held")) << "replacing releases the old object";
    holder->release();
}

TEST_F(DeprecatedContainers, PlistFilesThroughTheContainers)
{
    testsupport::TempDir dir;
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(__String::create("text"), "s");
    dict->setObject(veved2d::__Integer::create(12), "i");
    dict->setObject(veved2d::__Bool::create(true), "b");
    dict->setObject(veved2d::__Double::create(2.5), "d");
    dict->setObject(veved2d::__Float::create(0.5f), "f");
    // An object with no plist form does not make the write fail.
    dict->setObject(make("unconvertible"), "u");
    __Array* list = __Array::createWithObjects(__String::create("x"), veved2d::__Integer::create(3), nullptr);
    dict->setObject(list, "list");
    __Dictionary* inner = __Dictionary::create();
    inner->setObject(__String::create("v"), "k");
    dict->setObject(inner, "inner");
    ASSERT_TRUE(dict->writeToFile((dir / "dict.plist").c_str()));

    __Dictionary* back = __Dictionary::createWithContentsOfFile((dir / "dict.plist").c_str());
    // Scalars are read back through their string views, whatever type they were stored as.
    EXPECT_STREQ("text", back->valueForKey("s")->getCString());
    EXPECT_EQ(12, back->valueForKey("i")->intValue());
    EXPECT_TRUE(back->valueForKey("b")->boolValue());
    // 2.5 and 0.5 have exact binary forms, so an exact comparison holds after the trip through
    // text.
    EXPECT_EQ(2.5, back->valueForKey("d")->doubleValue());
    EXPECT_EQ(0.5f, back->valueForKey("f")->floatValue());
    auto* backList = dynamic_cast<__Array*>(back->objectForKey("list"));
    ASSERT_NE(nullptr, backList);
    EXPECT_EQ((std::vector<std::string>{"x", "3"}), texts(backList));
    // The dictionary holds the sole reference to the nested list, so nothing leaks from loading
    // it.
    EXPECT_EQ(1u, backList->getReferenceCount());
    auto* backInner = dynamic_cast<__Dictionary*>(back->objectForKey("inner"));
    ASSERT_NE(nullptr, backInner);
    EXPECT_STREQ("v", backInner->valueForKey("k")->getCString());

    __Dictionary* intKeyed = __Dictionary::create();
    intKeyed->setObject(__String::create("x"), 1);
    ASSERT_TRUE(intKeyed->writeToFile((dir / "int.plist").c_str()));
    // Writing integer keys reports success, yet the entries are not in what is read back.
    EXPECT_EQ(0, __Dictionary::createWithContentsOfFile((dir / "int.plist").c_str())->count());

    veved2d::ValueVector values{veved2d::Value(1), veved2d::Value("two"),
                                veved2d::Value(veved2d::ValueVector{veved2d::Value(3)})};
    ASSERT_TRUE(veved2d::FileUtils::getInstance()->writeValueVectorToFile(values, dir / "array.plist"));
    __Array* array = __Array::createWithContentsOfFile(dir / "array.plist");
    // The loaded elements are strings, so the number arrives as "1" and the nested vector as empty
    // text.
    EXPECT_EQ((std::vector<std::string>{"1", "two", ""}), texts(array));
    EXPECT_EQ(3, array->capacity());

    // A file that does not exist gives an empty container instead of null.
    EXPECT_EQ(0, __Array::createWithContentsOfFile(dir / "missing.plist")->count());
    EXPECT_EQ(0, __Dictionary::createWithContentsOfFile((dir / "missing.plist").c_str())->count());
}

} // namespace deprecated_test
