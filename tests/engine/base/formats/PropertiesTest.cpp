/*
 * Exercises the parser and object tree for nested, named key-value namespaces, from reading text
 * to typed lookups. Most tests load a fixture or a temporary file into a root object that the test
 * owns, then look up child namespaces, which are borrowed pointers that live as long as that root.
 * Inheritance between namespaces is resolved during the load, so tests about cycles and copy
 * limits capture standard output around the load call. Lookups then cover variables, iteration,
 * cloning, colours, vectors and file paths.
 */
#include "engine/base/formats/Properties.h"

#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using veved2d::Properties;
using veved2d::Quaternion;
using veved2d::Vec2;
using veved2d::Vec3;
using veved2d::Vec4;

namespace {

// Builds the path from the compile-time fixture directory; callers may append "#id/id" to the
// result to pick one namespace out of the file.
std::string fixture(const std::string& name)
{
    return std::string(VEVED_TEST_FIXTURES) + "/properties/" + name;
}

// The factory hands back a plain pointer outside reference counting, so the unique_ptr is its sole
// owner and deletes the tree. Namespace pointers taken from it dangle once it goes out of scope.
std::unique_ptr<Properties> load(const std::string& url)
{
    return std::unique_ptr<Properties>(Properties::createNonRefCounted(url));
}

TEST(Properties, SyntaxOfLinesCommentsAndOneLineNamespaces)
{
    auto p = load(fixture("syntax.properties"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getString("a"), "1") << "the first of two equal names wins";
    EXPECT_TRUE(p->setString("a", "changed"));
    EXPECT_STREQ(p->getString("a"), "changed");
    EXPECT_STREQ(p->getString("name"), "value") << "a name and a value without '='";
    EXPECT_FALSE(p->exists("still")) << "comment lines are not read";
    EXPECT_TRUE(p->exists("after")) << "parsing goes on after a one-line namespace";
    EXPECT_FALSE(p->exists(nullptr));
    EXPECT_EQ(p->getString("nothing", "dflt"), std::string("dflt"));

    // With the second argument true the search matches the word that opens the namespace, not its
    // id, which is empty here. The third argument false keeps the search to direct children.
    Properties* empty = p->getNamespace("empty", true, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getId(), "");
    EXPECT_EQ(empty->getNextProperty(), nullptr);
    EXPECT_EQ(empty->getNextNamespace(), nullptr);
}

TEST(Properties, TypedGetters)
{
    auto p = load(fixture("syntax.properties"));
    ASSERT_NE(p, nullptr);
    struct TypeCase {
        const char* name;
        Properties::Type type;
    } types[] = {{"vec2", Properties::VECTOR2}, {"vec3", Properties::VECTOR3}, {"vec4", Properties::VECTOR4},
                 {"mat", Properties::MATRIX},   {"neg", Properties::NUMBER},   {"word", Properties::STRING},
                 {"missing", Properties::NONE}};
    for (const auto& c : types)
        EXPECT_EQ(p->getType(c.name), c.type) << c.name;

    EXPECT_EQ(p->getInt("a"), 1);
    // A whole-number read of a vector value gives its leading number instead of failing.
    EXPECT_EQ(p->getLong("vec2"), 1);
    EXPECT_FLOAT_EQ(p->getFloat("neg"), -0.5f);
    EXPECT_EQ(p->getInt("word"), 0);
    // The default stands in for a missing name only. A value that exists but does not read as true
    // gives false, even with a default of true.
    EXPECT_FALSE(p->getBool("word", true));
    EXPECT_TRUE(p->getBool("missing", true));

    // Starting from nines shows that a failed read overwrites the output with zeros; a caller
    // cannot rely on its old value surviving.
    Vec3 v3(9, 9, 9);
    EXPECT_TRUE(p->getVec3("vec3", &v3));
    EXPECT_EQ(v3, Vec3(1, 2, 3));
    EXPECT_FALSE(p->getVec3("vec2", &v3)) << "too few numbers";
    EXPECT_EQ(v3, Vec3(0, 0, 0));
    // A null output is accepted, which makes the call a pure test of whether the value parses.
    EXPECT_TRUE(p->getVec2("vec2", nullptr));
    Vec4 v4;
    EXPECT_TRUE(p->getVec4("vec4", &v4));
    EXPECT_EQ(v4, Vec4(1, 2, 3, 4));

    veved2d::Mat4 m;
    EXPECT_TRUE(p->getMat4("mat", &m));
    // Elements 12 and 14 are the x and z translation in column-major order, so this also pins the
    // order in which the sixteen numbers are stored.
    EXPECT_EQ(m.m[12], 5.0f);
    EXPECT_EQ(m.m[14], 7.0f);
    EXPECT_FALSE(p->getMat4("vec4", &m));
    EXPECT_TRUE(m.isIdentity());

    Quaternion q;
    EXPECT_TRUE(p->getQuaternionFromAxisAngle("axis", &q));
    // For a quarter turn about z, the half angle is 45 degrees, so z and w are both sqrt(0.5),
    // about 0.7071.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6);
    EXPECT_FALSE(p->getQuaternionFromAxisAngle("vec3", &q));
    EXPECT_TRUE(q.isIdentity());

    EXPECT_TRUE(p->getColor("color3", &v3));
    EXPECT_EQ(v3, Vec3(1.0f, 128 / 255.0f, 0.0f));
    EXPECT_TRUE(p->getColor("color4", &v4));
    EXPECT_EQ(v4, Vec4(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
    // "color4" parses into a Vec4 above but is refused for a Vec3: the number of digits must fit
    // the output type, and alpha is not silently dropped.
    for (const char* bad : {"bad3", "short", "color4"}) {
        EXPECT_FALSE(p->getColor(bad, &v3)) << bad;
        EXPECT_EQ(v3, Vec3(0, 0, 0));
    }
    EXPECT_FALSE(Properties::parseColor(nullptr, &v4));
    EXPECT_TRUE(Properties::parseColor("#ff0000", &v3));
    EXPECT_EQ(v3, Vec3(1, 0, 0));

    // The comma operator stores the text first and then asks for its type, so each pass reads the
    // value just written to "t".
    for (const char* numeric : {"1.", "-3.25", "7"})
        EXPECT_EQ((p->setString("t", numeric), p->getType("t")), Properties::NUMBER) << numeric;
    // The number test is stricter than usual float syntax: a leading dot, an exponent or a plus
    // sign makes the value a string.
    for (const char* text : {".5", "1e3", "+1", "1.2.3", "-"})
        EXPECT_EQ((p->setString("t", text), p->getType("t")), Properties::STRING) << text;
}

TEST(Properties, VariablesResolveThroughParents)
{
    auto p = load(fixture("syntax.properties"));
    ASSERT_NE(p, nullptr);
    Properties* inner = p->getNamespace("two");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->getString("x"), "5");
    // A name written as a variable reference is looked up as a variable, here found from inside
    // "two" although it has no such property.
    EXPECT_STREQ(inner->getString("${v}"), "5");
    EXPECT_EQ(inner->getString("y", "dflt"), std::string("dflt"));
    Properties* outer = p->getNamespace("one", false, false);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(p->getNamespace("two", false, false), nullptr) << "without recursion only children are searched";
    EXPECT_EQ(p->getNamespace("inner", true), inner);

    // Setting a variable searches the ancestors as well. At first nobody has "w", so "inner" gets
    // 1; "outer" then gets its own 2; the third call finds both and changes the one in "outer" to
    // 3, leaving 1 in "inner".
    inner->setVariable("w", "1");
    outer->setVariable("w", "2");
    inner->setVariable("w", "3");
    EXPECT_STREQ(outer->getVariable("w"), "3") << "the variable nearest the top is the one changed";
    EXPECT_STREQ(inner->getVariable("w"), "1");
    EXPECT_EQ(inner->getVariable(nullptr, "d"), std::string("d"));
}

TEST(Properties, InheritanceCopiesThenOverridesAndMerges)
{
    auto p = load(fixture("material.properties"));
    ASSERT_NE(p, nullptr);
    Properties* glow = p->getNamespace("glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->getString("blend"), "true");
    EXPECT_STREQ(glow->getString("color"), "#ff0000");
    Vec3 color;
    EXPECT_TRUE(glow->getColor("color", &color));
    EXPECT_EQ(color, Vec3(1, 0, 0));

    Properties* technique = glow->getNamespace("technique", true, false);
    ASSERT_NE(technique, nullptr);
    // The merge works per nested namespace: "p0" exists on both sides and keeps inherited values
    // next to its own, while "p1" comes from the inheriting side alone.
    Properties* p0 = technique->getNamespace("p0");
    Properties* p1 = technique->getNamespace("p1");
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p1, nullptr);
    EXPECT_STREQ(p0->getString("shader"), "base.vert") << "inherited";
    EXPECT_STREQ(p0->getString("depthTest"), "false") << "merged over the inherited pass";
    EXPECT_STREQ(p1->getString("shader"), "glow.vert") << "added";

    // A namespace taken by URL is cloned away from its ancestors and their variables.
    auto byUrl = load(fixture("material.properties") + "#glow");
    ASSERT_NE(byUrl, nullptr);
    EXPECT_STREQ(byUrl->getId(), "glow");
    EXPECT_STREQ(byUrl->getNamespace(), "material");
    EXPECT_STREQ(byUrl->getString("blend"), "true");
    EXPECT_EQ(byUrl->getString("color"), nullptr);
}

// Pins present behaviour: the inherited "k" arrives, but "v", which refers to a variable of the
// inheriting namespace, resolves to an empty string, not to null.
TEST(Properties, AVariableOfTheInheritingNamespaceIsLostInTheMerge)
{
    auto p = load(fixture("scoped.properties"));
    ASSERT_NE(p, nullptr);
    Properties* c = p->getNamespace("c");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->getString("k"), "base");
    EXPECT_STREQ(c->getString("v"), "");
}

TEST(Properties, CyclicParentsAreCutWithOneLogLineEach)
{
    testing::internal::CaptureStdout();
    auto p = load(fixture("cycle.properties"));
    const std::string logged = testing::internal::GetCapturedStdout();
    ASSERT_NE(p, nullptr);
    // Two lines for three namespaces: the pair "a" and "b" forms one cycle and "self" another.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2) << logged;
    Properties* a = p->getNamespace("a");
    Properties* b = p->getNamespace("b");
    Properties* self = p->getNamespace("self");
    ASSERT_TRUE(a && b && self);
    // The link from "a" to "b" is kept and the one back is cut, so "a" has the properties of both
    // while "b" has just its own.
    EXPECT_TRUE(a->exists("fromA"));
    EXPECT_TRUE(a->exists("fromB"));
    EXPECT_FALSE(b->exists("fromA"));
    EXPECT_TRUE(self->exists("own"));
}

// Found by fuzzing: "inner" inherits from the namespace it sits in, reached
// through "user"; resolving "outer" again freed "inner" while it was being
// resolved. Inheriting from an ancestor is a cycle.
TEST(Properties, InheritingFromAnAncestorIsACycle)
{
    testing::internal::CaptureStdout();
    auto p = load(fixture("ancestor.properties"));
    const std::string logged = testing::internal::GetCapturedStdout();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(logged.find("namespace 'inner' inherits from 'outer' in a cycle"), std::string::npos) << logged;
    Properties* user = p->getNamespace("user");
    Properties* outer = p->getNamespace("outer");
    ASSERT_TRUE(user && outer);
    EXPECT_STREQ(user->getString("a"), "1");
    EXPECT_FALSE(user->exists("b"));
    EXPECT_STREQ(outer->getString("b"), "1");
    Properties* inner = outer->getNamespace("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->getString("a"), "1");
}

// Found by fuzzing: nested namespaces that inherit from their sibling
// triple with each level, so a small file asks for millions of copies. The
// copying stops at a bound with one log line.
TEST(Properties, InheritanceCopiesAreBounded)
{
    // Each level wraps the previous text and adds two siblings that inherit from it, so the
    // content triples: level 1 holds n0 three times, level 2 nine times, and level 16 would hold
    // 3^16, about 43 million.
    std::string text = "node n0\n{\n    v = 1\n}\n";
    for (int level = 1; level <= 16; ++level) {
        const std::string inner = "n" + std::to_string(level - 1);
        text = "node n" + std::to_string(level) + "\n{\n" + text + "node x : " + inner + "\n{\n}\nnode y : " + inner
            + "\n{\n}\n}\n";
    }
    testsupport::TempDir dir;
    const std::string path = dir.write("nested.properties", text);
    testing::internal::CaptureStdout();
    auto p = load(path);
    const std::string logged = testing::internal::GetCapturedStdout();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(logged.find("namespaces copied by inheritance; the remaining links are ignored"), std::string::npos);
    // A single newline shows that the message is not repeated for every link ignored. The log is
    // cut to 400 characters to keep a failure readable.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged.substr(0, 400);
    Properties* n16 = p->getNamespace("n16");
    ASSERT_NE(n16, nullptr);
    // The recursive search goes down from n16 to n0, showing that the namespaces written in the
    // file survive when the copying stops.
    EXPECT_STREQ(n16->getNamespace("n0", false, true)->getString("v"), "1");
}

TEST(Properties, AOneLineNamespaceKeepsNothingBetweenItsBraces)
{
    // "base" is not declared anywhere in this text, yet the "tagged" namespace must still be
    // created with its id.
    testsupport::TempDir tmp;
    const std::string path = tmp.write("oneline.properties", "${v} = 5\n"
                                                             "name { a = b }\n"
                                                             "tagged id : base { c = d }\n"
                                                             "x = ${v}\n"
                                                             "${w} = ${v}\n"
                                                             "after = yes\n");
    auto p = load(path);
    ASSERT_NE(p, nullptr);
    Properties* name = p->getNamespace("name", true, false);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getId(), "");
    EXPECT_EQ(name->getNextProperty(), nullptr);
    Properties* tagged = p->getNamespace("id", false, false);
    ASSERT_NE(tagged, nullptr);
    EXPECT_STREQ(tagged->getNamespace(), "tagged");
    EXPECT_EQ(tagged->getNextProperty(), nullptr);
    EXPECT_FALSE(p->exists("a"));
    EXPECT_FALSE(p->exists("c"));

    // Braces of variable references do not make a namespace.
    EXPECT_STREQ(p->getString("x"), "5");
    // The variable keeps its text as written, so "${v}" is not replaced when stored, whereas
    // reading the property "x" above does resolve it to 5.
    EXPECT_STREQ(p->getVariable("w"), "${v}");
    EXPECT_STREQ(p->getString("after"), "yes");
    EXPECT_EQ(p->getNamespace("x", true, false), nullptr);
}

// The early end shifts every later brace by one level: the rest of "first" is read by the root,
// and the brace meant for "first" closes the root, so "back" is not reached.
TEST(Properties, AMissingValueEndsItsNamespace)
{
    auto p = load(fixture("broken.properties"));
    ASSERT_NE(p, nullptr);
    Properties* first = p->getNamespace("first");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->exists("kept"));
    EXPECT_FALSE(first->exists("lost"));
    EXPECT_TRUE(p->exists("lost")) << "read by the enclosing namespace";
    EXPECT_TRUE(p->exists("top"));
    EXPECT_FALSE(p->exists("back")) << "the closing brace ended the top level";
}

TEST(Properties, UrlsAndFiles)
{
    // The two failures differ: an empty URL gives null, while a file that cannot be read gives an
    // empty object, so a null check alone does not detect a missing file.
    EXPECT_EQ(load(""), nullptr);
    auto missing = load("/no/such/file.properties");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNextProperty(), nullptr);

    auto inner = load(fixture("syntax.properties") + "#one/two");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->getId(), "two");
    EXPECT_EQ(inner->getString("x"), nullptr) << "the variable lived in an ancestor";
    // The part after '#' is walked one child at a time from the root. "two" sits inside "one", so
    // it is not found by itself, unlike with getNamespace, which searches deeper by default.
    EXPECT_EQ(load(fixture("syntax.properties") + "#two"), nullptr);
    EXPECT_EQ(load(fixture("syntax.properties") + "#one/none"), nullptr);
}

TEST(Properties, IterationCloneAndPaths)
{
    auto p = load(fixture("material.properties"));
    ASSERT_NE(p, nullptr);
    // The getters and setString work on the iterator's current property when no name is given, so
    // getNextProperty has to come first.
    EXPECT_STREQ(p->getNextProperty(), "scale");
    EXPECT_STREQ(p->getString(), "2");
    EXPECT_TRUE(p->setString(nullptr, "3"));
    EXPECT_EQ(p->getNextProperty(), nullptr);
    EXPECT_FALSE(p->setString(nullptr, "x")) << "the iterator is at the end";
    EXPECT_STREQ(p->getNextProperty(), "scale") << "from the end it wraps to the first";
    EXPECT_STREQ(p->getNextNamespace()->getId(), "base");
    EXPECT_STREQ(p->getNextNamespace()->getId(), "glow");
    EXPECT_EQ(p->getNextNamespace(), nullptr);

    // clone() returns an object the caller owns, hence the unique_ptr. Nested namespaces are
    // copied along, as "p1" shows.
    std::unique_ptr<Properties> copy(p->getNamespace("glow")->clone());
    EXPECT_STREQ(copy->getString("blend"), "true");
    EXPECT_EQ(copy->getString("color"), nullptr) << "variables are not cloned";
    ASSERT_NE(copy->getNamespace("p1"), nullptr);

    testsupport::TempDir tmp;
    const std::string texture = tmp.write("tex.png", "x");
    copy->setString("abs", texture.c_str());
    copy->setString("rel", "tex.png");
    std::string path;
    EXPECT_TRUE(copy->getPath("abs", &path));
    EXPECT_EQ(path, texture);
    EXPECT_FALSE(copy->getPath("rel", &path));
    // The directory is set on "technique", the parent of "p1". The relative name failed above
    // because no directory was known at that level.
    copy->getNamespace("technique", true)->setDirectoryPath(tmp.path());
    Properties* pass = copy->getNamespace("p1");
    pass->setString("rel", "tex.png");
    EXPECT_TRUE(pass->getPath("rel", &path)) << "a parent's directory path is tried";
    EXPECT_EQ(path, texture);
    EXPECT_FALSE(pass->getPath("missing", &path));
}

} // namespace
