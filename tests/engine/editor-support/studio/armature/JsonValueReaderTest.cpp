/*
 * Checks the typed reads of JsonValueReader on rapidjson values: members by key, elements by
 * index, and the presence tests. The rule throughout is that a read which cannot give a fitting
 * value returns the caller's default, and a lookup of a sub-value returns one shared null value,
 * so reads can be chained without checks in between. The reader is reached through a single
 * instance, whose creation from several threads and use after destruction are tested last.
 */
#include <gtest/gtest.h>

#include "engine/editor-support/studio/armature/JsonValueReader.h"

#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace vevedstudio;

namespace {

rapidjson::Document parse(const char* text)
{
    // A parse error is reported as a test failure but does not stop the caller, which goes on with
    // whatever document results.
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

} // namespace

// Every read against every kind of member; d marks the caller's default.
TEST(JsonValueReader, EveryReadAgainstEveryMemberKind)
{
    const rapidjson::Document doc = parse(
        R"({"null":null,"true":true,"one":1,"big":4294967295,"frac":-2.5,"text":"s",)"
        R"("array":[7,null,true,"e",1.5],"object":{"k":1},"huge":1e300,"negbig":-3000000000})");
    JsonValueReader* r = JsonValueReader::getInstance();
    // One line per member of the document, with the result of each kind of read. -9 and "d" are
    // the defaults passed in, and neither can be confused with a value in the document.
    struct Row {
        const char* key;
        int asInt;
        float asFloat;
        int asBool; // -1: the default
        const char* asText;
        int count;
    };
    // Numbers outside the int range give the default instead of wrapping, as for 4294967295 and
    // -3000000000, while -2.5 is cut to -2. As float, 4294967295 rounds to 4294967296 and 1e300 is
    // held at the largest float. A bool read of a present value that is neither null nor a bool
    // gives false, even for the number 1.
    const Row rows[] = {
        {"missing", -9, -9.0f, -1, "d", -9},
        {"null", -9, -9.0f, -1, "d", -9},
        {"true", -9, -9.0f, 1, "d", -9},
        {"one", 1, 1.0f, 0, "d", -9},
        {"big", -9, 4294967296.0f, 0, "d", -9},
        {"frac", -2, -2.5f, 0, "d", -9},
        {"text", -9, -9.0f, 0, "s", -9},
        {"array", -9, -9.0f, 0, "d", 5},
        {"object", -9, -9.0f, 0, "d", -9},
        {"huge", -9, 3.4028235e38f, 0, "d", -9},
        {"negbig", -9, -3e9f, 0, "d", -9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(r->getIntValue(doc, row.key, -9), row.asInt);
        EXPECT_FLOAT_EQ(r->getFloatValue(doc, row.key, -9.0f), row.asFloat);
        // Asked with both defaults, since a single call could not tell a returned default from a
        // fixed answer.
        if (row.asBool < 0) {
            EXPECT_TRUE(r->getBoolValue(doc, row.key, true));
            EXPECT_FALSE(r->getBoolValue(doc, row.key, false));
        } else {
            // The default passed is the opposite of the expected result, so falling back to it
            // would fail.
            EXPECT_EQ(r->getBoolValue(doc, row.key, row.asBool == 0), row.asBool == 1);
        }
        EXPECT_STREQ(r->getStringValue(doc, row.key, "d"), row.asText);
        EXPECT_EQ(r->getArrayCount(doc, row.key, -9), row.count);
        // Element reads of a member that is not an array give the default.
        if (row.count < 0) {
            EXPECT_EQ(r->getIntValueFromArray(doc, row.key, 0, -9), -9);
            EXPECT_FALSE(r->hasValue(r->getSubDictionary(doc, row.key, 0)));
        }
    }
    // An empty array is still an array: its count is 0 and not the default.
    EXPECT_EQ(r->getArrayCount(parse(R"({"a":[]})"), "a", -9), 0);
}

TEST(JsonValueReader, ElementReadsInsideAndPastTheArray)
{
    const rapidjson::Document doc = parse(R"({"array":[7,null,true,"e",1.5]})");
    JsonValueReader* r = JsonValueReader::getInstance();
    EXPECT_EQ(r->getIntValueFromArray(doc, "array", 0, -9), 7);
    // A null element counts as no value and gives the default, just as a null member does.
    EXPECT_EQ(r->getIntValueFromArray(doc, "array", 1, -9), -9);
    EXPECT_EQ(r->getIntValueFromArray(doc, "array", 4, -9), 1);
    EXPECT_FLOAT_EQ(r->getFloatValueFromArray(doc, "array", 4, -9.0f), 1.5f);
    EXPECT_FLOAT_EQ(r->getFloatValueFromArray(doc, "array", 3, -9.0f), -9.0f);
    EXPECT_TRUE(r->getBoolValueFromArray(doc, "array", 2, false));
    // The number 7 is present but no bool, so the answer is false although the default is true.
    // The null element on the next line does give the default.
    EXPECT_FALSE(r->getBoolValueFromArray(doc, "array", 0, true));
    EXPECT_TRUE(r->getBoolValueFromArray(doc, "array", 1, true));
    EXPECT_STREQ(r->getStringValueFromArray(doc, "array", 3, "d"), "e");
    EXPECT_STREQ(r->getStringValueFromArray(doc, "array", 1, "d"), "d");
    // The array has 5 elements, so 5 is the first index past the end. -1 and 1 << 30 cover a
    // negative index and one far outside.
    for (int index : {5, 6, -1, 1 << 30}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(r->getIntValueFromArray(doc, "array", index, -9), -9);
        EXPECT_FLOAT_EQ(r->getFloatValueFromArray(doc, "array", index, -9.0f), -9.0f);
        EXPECT_TRUE(r->getBoolValueFromArray(doc, "array", index, true));
        EXPECT_STREQ(r->getStringValueFromArray(doc, "array", index, "d"), "d");
        EXPECT_FALSE(r->hasValue(r->getSubDictionary(doc, "array", index)));
        EXPECT_FALSE(r->hasValue(r->getSubDictionary(doc["array"], index)));
        EXPECT_FALSE(r->hasIndex(doc["array"], index));
    }
    EXPECT_TRUE(r->hasIndex(doc["array"], 4));
    // Despite the method's name, the element need not be an object: the number comes back as it
    // is.
    EXPECT_EQ(r->getDictionaryFromArray(doc, "array", 0).GetInt(), 7);
}

TEST(JsonValueReader, TestsAndNullValues)
{
    const rapidjson::Document doc = parse(R"({"k":null,"o":{}})");
    JsonValueReader* r = JsonValueReader::getInstance();
    // Kept as a reference because its address is compared below. Reading from it is allowed and
    // gives defaults, which is what makes chained lookups work.
    const rapidjson::Value& missing = r->getSubDictionary(doc, "nothing");
    EXPECT_FALSE(r->hasValue(missing));
    EXPECT_FALSE(r->hasMember(missing, "k"));
    EXPECT_EQ(r->getIntValue(missing, "k", 4), 4);
    // A member that is null exists for hasMember, although value reads treat it like a missing
    // one.
    EXPECT_TRUE(r->hasMember(doc, "k"));
    EXPECT_FALSE(r->hasMember(doc, "nothing"));
    // An object has no indices, even for 0.
    EXPECT_FALSE(r->hasIndex(doc, 0));
    // An empty object is a value; hasValue turns down null only.
    EXPECT_TRUE(r->hasValue(r->getSubDictionary(doc, "o")));
    // Missing members and elements share one null value.
    EXPECT_EQ(&missing, &JsonValueReader::nullValue());
    EXPECT_EQ(&r->getSubDictionary(doc, "o", 3), &JsonValueReader::nullValue());
    // Member reads on a value that is not an object give the default.
    const rapidjson::Document array = parse("[1,2]");
    EXPECT_FALSE(r->hasMember(array, "k"));
    EXPECT_EQ(r->getIntValue(array, "k", 3), 3);
}

TEST(JsonValueReader, OneInstanceForEveryThreadAndAfterDestroy)
{
    // Sized up front, so each thread writes its own slot and needs no lock. The slots are read
    // after the joins.
    std::vector<JsonValueReader*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = JsonValueReader::getInstance(); });
    for (auto& t : threads)
        t.join();
    for (JsonValueReader* r : seen)
        EXPECT_EQ(r, seen[0]);
    // The pointers collected above are not used past this point. The next getInstance has to
    // supply a working reader again.
    JsonValueReader::destroyInstance();
    EXPECT_EQ(JsonValueReader::getInstance()->getIntValue(parse(R"({"a":2})"), "a", 0), 2);
}
