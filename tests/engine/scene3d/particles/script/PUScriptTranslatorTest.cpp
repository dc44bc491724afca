/*
 * Checks the static helpers that read numbers, words and vectors out of script nodes and decide
 * whether a property has acceptable values. The nodes are built by hand with property and atom, so
 * neither the parser nor the compiler takes part. Readers return whether they succeeded and write
 * through a pointer, so the tests give the targets known values first to see what was written. The
 * validation table then pairs value lists with the kind they are checked against.
 */
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>

namespace veved2d {
namespace {

// A property whose values are atoms of the given words.
std::unique_ptr<PUPropertyAbstractNode> property(const std::string& words)
{
    auto prop = std::make_unique<PUPropertyAbstractNode>(nullptr);
    prop->name = "p";
    std::istringstream in(words);
    std::string word;
    // Words are split at white space, so an empty string gives a property with no values, which
    // the validation cases use.
    while (in >> word) {
        auto* atom = new PUAtomAbstractNode(prop.get());
        atom->value = word;
        prop->values.push_back(atom);
    }
    return prop;
}

std::unique_ptr<PUAtomAbstractNode> atom(const std::string& value)
{
    auto node = std::make_unique<PUAtomAbstractNode>(nullptr);
    node->value = value;
    return node;
}

TEST(PUScriptTranslator, SingleValueReaders)
{
    float f = -7.0f;
    // The leading number is enough, so "1.5abc" reads as 1.5. With no number at the start, as in
    // "abc", the call fails and f keeps its earlier 1.5.
    EXPECT_TRUE(PUScriptTranslator::readFloat(*atom("1.5abc"), &f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_FALSE(PUScriptTranslator::readFloat(*atom("abc"), &f));
    EXPECT_FLOAT_EQ(f, 1.5f);

    unsigned int u = 0;
    EXPECT_TRUE(PUScriptTranslator::readUInt(*atom("-1"), &u));
    // A negative number is accepted and wraps round, so -1 becomes the largest unsigned value.
    EXPECT_EQ(u, UINT_MAX);
    int i = 0;
    EXPECT_TRUE(PUScriptTranslator::readInt(*atom("-12x"), &i));
    EXPECT_EQ(i, -12);

    bool b = true;
    EXPECT_TRUE(PUScriptTranslator::readBool(*atom("TRUE"), &b));
    // The result says that a value was read, not that it was true. The comparison is case
    // sensitive, so "TRUE" is accepted but gives false.
    EXPECT_FALSE(b);
    EXPECT_TRUE(PUScriptTranslator::readBool(*atom("true"), &b));
    EXPECT_TRUE(b);

    std::string s;
    EXPECT_TRUE(PUScriptTranslator::readString(*atom("word"), &s));
    EXPECT_EQ(s, "word");

    // Nodes that are not atoms are refused and leave the output alone.
    PUPropertyAbstractNode prop(nullptr);
    // The name would read as a number, so the refusal comes from the kind of node and not from its
    // text.
    prop.name = "2";
    f = 9.0f;
    EXPECT_FALSE(PUScriptTranslator::readFloat(prop, &f));
    EXPECT_FALSE(PUScriptTranslator::readBool(prop, &b));
    EXPECT_FALSE(PUScriptTranslator::readString(prop, &s));
    EXPECT_FLOAT_EQ(f, 9.0f);
}

TEST(PUScriptTranslator, VectorReaders)
{
    Vec3 v(9, 9, 9);
    auto three = property("1 2 x");
    EXPECT_FALSE(PUScriptTranslator::readVec3(three->values.begin(), three->values.end(), &v));
    EXPECT_EQ(v, Vec3(1, 2, 9)); // read before the bad value stays written

    auto four = property("1 2 3 4");
    // A longer range is fine for the reader, which takes the first three values and ignores the 4.
    // A range that is too short fails, as the single value does for readVec2 below.
    EXPECT_TRUE(PUScriptTranslator::readVec3(four->values.begin(), four->values.end(), &v));
    EXPECT_EQ(v, Vec3(1, 2, 3));
    Vec4 v4;
    EXPECT_TRUE(PUScriptTranslator::readVec4(four->values.begin(), four->values.end(), &v4));
    EXPECT_FLOAT_EQ(v4.w, 4.0f);
    Vec2 v2;
    auto one = property("5");
    EXPECT_FALSE(PUScriptTranslator::readVec2(one->values.begin(), one->values.end(), &v2));

    Quaternion q(0, 0, 0, 0);
    auto identity = property("1 0 0 0");
    EXPECT_TRUE(PUScriptTranslator::readQuaternion(identity->values.begin(), identity->values.end(), &q));
    // The script gives w first, so "1 0 0 0" is the identity. The target starts with w at 0, which
    // shows that the 1 was really read.
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
}

TEST(PUScriptTranslator, ValidatePropertyTable)
{
    // Validation is stricter than the readers about length: four values fail as a Vec3 here,
    // though readVec3 accepts them. A Bool takes one word of whatever text. A Colour needs three
    // or four values and does not look at what they say, so "a b c" passes while two or five
    // values fail.
    const struct {
        const char* values;
        PUValueKind kind;
        bool valid;
    } cases[] = {
        {"", PUValueKind::Real, false},
        {"", PUValueKind::String, false},
        {"", PUValueKind::Colour, false},
        {"1.5", PUValueKind::Real, true},
        {"x", PUValueKind::Real, false},
        {"1 2", PUValueKind::Real, false},
        {"anything", PUValueKind::Bool, true},
        {"a b", PUValueKind::Bool, false},
        {"-1", PUValueKind::UInt, true},
        {"x", PUValueKind::Int, false},
        {"7", PUValueKind::Int, true},
        {"two words", PUValueKind::String, false},
        {"word", PUValueKind::String, true},
        {"1 2", PUValueKind::Vec2, true},
        {"1", PUValueKind::Vec2, false},
        {"1 2 3", PUValueKind::Vec3, true},
        {"1 2 3 4", PUValueKind::Vec3, false},
        {"1 2 x", PUValueKind::Vec3, false},
        {"1 2 3 4", PUValueKind::Vec4, true},
        {"1 2", PUValueKind::Colour, false},
        {"a b c", PUValueKind::Colour, true},
        {"1 1 1 1", PUValueKind::Colour, true},
        {"1 1 1 1 1", PUValueKind::Colour, false},
        {"1 0 0 0", PUValueKind::Quaternion, true},
        {"1 0 0", PUValueKind::Quaternion, false},
    };
    for (const auto& c : cases) {
        auto prop = property(c.values);
        EXPECT_EQ(PUScriptTranslator::validateProperty(nullptr, prop.get(), "p", c.kind), c.valid)
            << "'" << c.values << "' kind " << static_cast<int>(c.kind);
    }

    auto two = property("1 2");
    EXPECT_TRUE(PUScriptTranslator::hasValues(nullptr, two.get(), "p"));
    EXPECT_FALSE(PUScriptTranslator::hasValues(nullptr, property("").get(), "p"));
    // The limits are inclusive: two values pass "at most 2" and "between 2 and 3", but fail "at
    // most 1" and "between 3 and 4".
    EXPECT_TRUE(PUScriptTranslator::valueCountAtMost(nullptr, two.get(), "p", 2));
    EXPECT_FALSE(PUScriptTranslator::valueCountAtMost(nullptr, two.get(), "p", 1));
    EXPECT_TRUE(PUScriptTranslator::valueCountBetween(nullptr, two.get(), "p", 2, 3));
    EXPECT_FALSE(PUScriptTranslator::valueCountBetween(nullptr, two.get(), "p", 3, 4));
}

} // namespace
} // namespace veved2d
