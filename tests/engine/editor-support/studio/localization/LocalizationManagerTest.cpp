/*
 * Checks the two localization tables, one read from JSON and one from a binary file, behind their
 * common lookup. A key without a usable entry comes back as its own text, which is how the tests
 * see that a table is empty or was replaced. Both tables are singletons, so the fixture destroys
 * them after each test to keep languages from leaking into the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "support/LanguageSet.h"
#include "support/TempResourceRoot.h"

using namespace vevedstudio;

using testsupport::languageSet;

class LocalizationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        JsonLocalizationManager::destroyInstance();
        BinLocalizationManager::destroyInstance();
    }
    testsupport::TempResourceRoot root;
};


TEST_F(LocalizationTest, BinaryTableIsCurrentAtFirst)
{
    EXPECT_EQ(getCurrentLocalizationManager(), BinLocalizationManager::getInstance());
    EXPECT_TRUE(isBinaryLocalizationManager());
    EXPECT_EQ(getCurrentLocalizationManager()->getLocalizationString("hello"), "hello");
}

TEST_F(LocalizationTest, JsonTable)
{
    auto* t = JsonLocalizationManager::getInstance();
    EXPECT_TRUE(t->initLanguageData(root.tmp.write("l.json", R"({"a": "Alpha", "n": 3})")));
    EXPECT_EQ(t->getLocalizationString("a"), "Alpha");
    // The value 3 is not a string, so the key itself is returned.
    EXPECT_EQ(t->getLocalizationString("n"), "n");
    // Empty file keeps the document; an array root drops it.
    EXPECT_FALSE(t->initLanguageData(root.tmp / "missing.json"));
    EXPECT_EQ(t->getLocalizationString("a"), "Alpha");
    EXPECT_FALSE(t->initLanguageData(root.tmp.write("arr.json", "[1]")));
    EXPECT_EQ(t->getLocalizationString("a"), "a");
}

TEST_F(LocalizationTest, BinaryTable)
{
    auto* t = BinLocalizationManager::getInstance();
    EXPECT_TRUE(t->initLanguageData(root.tmp.write("l.csb", languageSet({{"k", "one"}, {"", "x"}, {"k", "two"}}))));
    // Of two entries with the same key the later one wins.
    EXPECT_EQ(t->getLocalizationString("k"), "two");
    EXPECT_EQ(t->getLocalizationString(""), "");
    EXPECT_TRUE(t->initLanguageData(root.tmp.write("e.csb", languageSet({{"", "x"}}))));
    // A set with just an empty key still loads and replaces the old table, so "k" has no entry any
    // more. A set with no entries at all, below, is a failure.
    EXPECT_EQ(t->getLocalizationString("k"), "k");
    EXPECT_FALSE(t->initLanguageData(root.tmp.write("none.csb", languageSet({}))));
    EXPECT_FALSE(t->initLanguageData(root.tmp / "missing.csb"));
}

TEST_F(LocalizationTest, DamagedBinaryFileIsRefused)
{
    std::string good = languageSet({{"key", "value"}});
    // The cuts leave 2 bytes, 8 bytes and half of the file; size_t(...) gives the list one element
    // type.
    for (size_t cut : {size_t(2), size_t(8), good.size() / 2}) {
        std::string bad = good.substr(0, cut);
        EXPECT_FALSE(BinLocalizationManager::getInstance()->initLanguageData(root.tmp.write("bad.csb", bad)))
            << cut;
    }
    std::string garbage(64, '\xff');
    EXPECT_FALSE(BinLocalizationManager::getInstance()->initLanguageData(root.tmp.write("g.csb", garbage)));
}
