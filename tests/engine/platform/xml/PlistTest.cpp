/*
 * Checks how value maps and vectors are written as property list XML and read back through the
 * file utilities. The fixture wraps an XML fragment in a plist element, stores it in a temporary
 * file and parses it, so a test states only the part it is about. The write tests compare the text
 * itself or reload it, and the rest pin down how odd, missing or misplaced elements are treated.
 */
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/xml/Plist.h"

#include "engine/platform/files/FileUtilsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using veved2d::Value;
using veved2d::ValueMap;
using veved2d::ValueVector;
using testsupport::readAll;

namespace {

class Plist : public platformtest::FileUtilsFixture {
protected:
    // The body goes into the file unescaped, so it must be valid XML by itself. The file is then
    // opened by its bare name, not by its path under tmp.
    ValueMap readMap(const std::string& body)
    {
        const std::string name = "m" + std::to_string(++_files) + ".plist";
        tmp.write(name, "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>");
        return fs->getValueMapFromFile(name);
    }
    ValueVector readVector(const std::string& body)
    {
        const std::string name = "v" + std::to_string(++_files) + ".plist";
        tmp.write(name, "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>");
        return fs->getValueVectorFromFile(name);
    }

private:
    // Shared by both readers and raised before each use, so repeated reads in one test get names
    // such as m1.plist and v2.plist and never reuse a file.
    int _files = 0;
};

TEST_F(Plist, WritesTheExactLayout)
{
    // A single entry keeps the expected text independent of the order in which the map is walked.
    ValueMap map;
    map["a"] = Value(1);
    const std::string path = tmp / "out.plist";
    ASSERT_TRUE(fs->writeToFile(map, path));
    EXPECT_EQ(readAll(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"/>\n"
              "\n"
              "<plist version=\"1.0\">\n"
              "    <dict>\n"
              "        <key>a</key>\n"
              "        <integer>1</integer>\n"
              "    </dict>\n"
              "</plist>\n");
}

TEST_F(Plist, RoundTripKeepsTypes)
{
    ValueMap sub;
    ValueMap map;
    map["name"] = Value("a <b> & c");
    map["count"] = Value(3);
    // A float comes back as a double. 0.5 and 2.25 are exact in binary, so plain equality holds
    // after the trip through text.
    map["scale"] = Value(0.5f);
    map["flag"] = Value(true);
    map["off"] = Value(false);
    map["list"] = Value(ValueVector{Value(1), Value("x"), Value(ValueVector{Value(2.25)})});
    map["sub"] = Value(sub);
    // An unsigned value: its key reaches the file, but reading yields no entry for it, so eight
    // entries go out and seven come back.
    map["skipped"] = Value(7u);
    const std::string path = tmp / "rt.plist";
    ASSERT_TRUE(fs->writeValueMapToFile(map, path));
    EXPECT_NE(readAll(path).find("<real>0.5000000</real>"), std::string::npos);
    EXPECT_NE(readAll(path).find("<key>skipped</key>"), std::string::npos);

    ValueMap back = fs->getValueMapFromFile(path);
    // Size and count are checked before the lookups below, because operator[] would add a missing
    // key.
    EXPECT_EQ(back.size(), 7u);
    EXPECT_EQ(back.count("skipped"), 0u);
    EXPECT_EQ(back["name"].asString(), "a <b> & c");
    EXPECT_EQ(back["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(back["count"].asInt(), 3);
    EXPECT_EQ(back["scale"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back["scale"].asDouble(), 0.5);
    EXPECT_EQ(back["flag"], Value(true));
    EXPECT_EQ(back["off"], Value(false));
    EXPECT_EQ(back["sub"].getType(), Value::Type::MAP);
    EXPECT_TRUE(back["sub"].asValueMap().empty());
    const ValueVector& list = back["list"].asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("x"));
    EXPECT_EQ(list[2].asValueVector().at(0), Value(2.25));

    ValueVector vec{Value("s"), Value(ValueMap{{"k", Value(1)}})};
    ASSERT_TRUE(fs->writeValueVectorToFile(vec, tmp / "vec.plist"));
    EXPECT_EQ(fs->getValueVectorFromFile(tmp / "vec.plist"), vec);

    // The target directory does not exist, so the write reports false.
    EXPECT_FALSE(fs->writeValueMapToFile(map, tmp / "nodir/x.plist"));
}

TEST_F(Plist, ReadingRules)
{
    // Date and data elements leave no entry. An empty integer reads as 0, and 12abc gives its
    // leading digits, 12. A second value after the same key replaces the first.
    ValueMap m = readMap("<dict><key>a</key><integer>1</integer>"
                         "<key>d</key><date>2020-01-01T00:00:00Z</date><key>b</key><data>AAEC</data>"
                         "<key>s</key><string></string><key>i</key><integer></integer>"
                         "<key>j</key><integer>12abc</integer><key>r</key><real>-1.5</real>"
                         "<key>twice</key><string>first</string><string>second</string></dict>");
    EXPECT_EQ(m.count("d"), 0u);
    EXPECT_EQ(m.count("b"), 0u);
    EXPECT_EQ(m["a"], Value(1));
    EXPECT_EQ(m["s"], Value(""));
    EXPECT_EQ(m["i"], Value(0));
    EXPECT_EQ(m["j"], Value(12));
    EXPECT_EQ(m["r"], Value(-1.5));
    EXPECT_EQ(m["twice"], Value("second"));

    ValueVector nested = readVector("<array><array><integer>1</integer><integer>2</integer></array>"
                                    "<array><integer>3</integer></array></array>");
    EXPECT_EQ(nested, (ValueVector{Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(3)})}));

    EXPECT_TRUE(fs->getValueMapFromFile("missing.plist").empty());
    // Parsing from memory works without the XML declaration or a version attribute.
    const std::string raw = "<plist><dict><key>k</key><true/></dict></plist>";
    EXPECT_EQ(fs->getValueMapFromData(raw.data(), static_cast<int>(raw.size())), (ValueMap{{"k", Value(true)}}));
}

// The reader asked for decides which root counts: a dict for a map, an array for a vector. A
// matching container nested in the wrong root is not picked up in its place, and bare values
// outside any container are dropped.
TEST_F(Plist, ValuesOutsideTheWantedRootAreDropped)
{
    EXPECT_TRUE(readMap("<array><integer>1</integer><dict><key>k</key><integer>2</integer></dict></array>").empty());
    EXPECT_TRUE(readVector("<dict><key>k</key><array><integer>1</integer></array></dict>").empty());
    EXPECT_TRUE(readMap("<integer>1</integer><key>k</key><string>x</string>").empty());

    // The root's array under k is replaced while it is still the current array;
    // a second top-level array must not write into the freed one.
    ValueMap m = readMap("<dict><key>k</key><array></array><key>k</key><string>x</string></dict>"
                         "<array><string>y</string><array><integer>1</integer></array></array>");
    // Comparing the whole map shows that k ended up as the string and that nothing from the second
    // array got in.
    EXPECT_EQ(m, (ValueMap{{"k", Value("x")}}));
}

} // namespace
