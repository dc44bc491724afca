/*
 * Runs script files through the compiler and checks the node tree it returns, the translator
 * chosen for each node, and the behaviour of clones. Texts are written to a temporary directory
 * and compiled by path, and the resulting trees are compared as one-line strings made by
 * pu_script_test::render. The compiler and the translate manager are singletons that hold state
 * between calls, so the fixture destroys both after each test. The last test checks the keyword
 * tables and a few default vectors.
 */
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/PUScriptTestSupport.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace veved2d {
namespace {

class PUScriptCompilerTest : public ::testing::Test {
protected:
    // Destroying the compiler drops its cache, so a path compiled in one test cannot answer for
    // the same path in the next.
    void TearDown() override
    {
        PUScriptCompiler::destroyInstance();
        PUTranslateManager::destroyInstance();
    }

    // Gives each text a file name of its own, since the compiler caches by path and would return
    // the earlier list for a reused name. What the compiler prints is captured and discarded, so a
    // test that cares about messages can't use this helper. The optional first receives the
    // compiler's flag for a list that did not come from the cache.
    const PUAbstractNodeList* compileText(const std::string& text, bool* first = nullptr)
    {
        const std::string path = dir.write("s" + std::to_string(count++) + ".pu", text);
        bool isFirst = false;
        testing::internal::CaptureStdout();
        const PUAbstractNodeList* list = PUScriptCompiler::Instance()->compile(path, isFirst);
        testing::internal::GetCapturedStdout();
        if (first)
            *first = isFirst;
        return list;
    }

    testsupport::TempDir dir;
    int count = 0;
};

TEST_F(PUScriptCompilerTest, CachesByExactPathAndRereadsFilesWithoutStatements)
{
    const std::string path = dir.write("a.pu", "system s { }\n");
    PUScriptCompiler* compiler = PUScriptCompiler::Instance();
    bool first = false;
    const PUAbstractNodeList* list = compiler->compile(path, first);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(first);
    // The file now holds other text, so getting the same pointer and the old tree back proves that
    // the second compile did not read it again.
    dir.write("a.pu", "changed { }\n");
    EXPECT_EQ(compiler->compile(path, first), list);
    EXPECT_FALSE(first);
    EXPECT_EQ(pu_script_test::render(*list), "system:s(){}");

    // Another spelling of the same file is another entry.
    const std::string other = dir.path() + "./a.pu";
    const PUAbstractNodeList* second = compiler->compile(other, first);
    EXPECT_TRUE(first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, list);

    // Neither text holds a statement, so compile returns null and caches nothing. Once the file is
    // rewritten as "x 1", the same path is read afresh and first is true again.
    for (const char* empty : {"", "// only a comment\n/* and a block */"}) {
        const std::string file = dir.write("empty.pu", empty);
        EXPECT_EQ(compiler->compile(file, first), nullptr);
        EXPECT_TRUE(first);
        dir.write("empty.pu", "x 1");
        ASSERT_NE(compiler->compile(file, first), nullptr) << empty;
        EXPECT_TRUE(first);
        // By now empty.pu is cached with the list for "x 1", which would hide the next round's
        // text, so the round ends with a new compiler. The lists from the old one must not be used
        // after this.
        PUScriptCompiler::destroyInstance();
        compiler = PUScriptCompiler::Instance();
    }
    EXPECT_EQ(compiler->compile(dir.path() + "missing.pu", first), nullptr);
}

TEST_F(PUScriptCompilerTest, Conversion)
{
    // In the rendered form an object reads class:name(values){children} and a property reads
    // name=(values). So "emitter Box e1" has the class emitter, the name Box and the value e1. The
    // base after a colon does not show among the values. A block without its closing brace makes
    // its owner a property with "{" as a value, as in the last two cases, where the closed inner b
    // is still an object.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"emitter Box e1 { rate 10 }", "emitter:Box(e1){rate=(10)}"},
        {"emission_rate dyn_random\n{\n min 1\n max 5\n}", "emission_rate:dyn_random(){min=(1) max=(5)}"},
        {"technique { alone\n}", "technique:(){alone}"},
        {"x : base $v \"q\" { }", "x:(: $v q){}"},
        {"set $a 10\nimport * from b", "set=($a 10) import=(* b)"},
        {"a {\n b 1\n", "a=({=(b=(1)))"},
        {"a {\n b { c 2 }", "a=({=(b:(){c=(2)}))"},
    };
    for (const auto& c : cases) {
        const PUAbstractNodeList* list = compileText(c.text);
        ASSERT_NE(list, nullptr) << c.text;
        EXPECT_EQ(pu_script_test::render(*list), c.tree) << c.text;
    }
}

TEST_F(PUScriptCompilerTest, ParentsFileAndLine)
{
    const PUAbstractNodeList* list = compileText("a 1\nsystem s\n{\n  technique t { rate 2 }\n}\n");
    ASSERT_EQ(list->size(), 2u);
    auto* system = static_cast<PUObjectAbstractNode*>((*list)[1]);
    EXPECT_EQ(system->parent, nullptr);
    EXPECT_EQ(system->line, 2);
    ASSERT_EQ(system->children.size(), 1u);
    auto* technique = static_cast<PUObjectAbstractNode*>(system->children[0]);
    EXPECT_EQ(technique->parent, system);
    EXPECT_EQ(technique->line, 4);
    auto* rate = static_cast<PUPropertyAbstractNode*>(technique->children[0]);
    EXPECT_EQ(rate->parent, technique);
    EXPECT_EQ(rate->values[0]->parent, rate);
    // The count restarts at 0 with each fixture, so the first text compiled in a test is in s0.pu.
    EXPECT_EQ(rate->file, dir.path() + "s0.pu");
}

TEST_F(PUScriptCompilerTest, TranslatorByClassAndParentClass)
{
    // Whether a node gets a translator can depend on its parent's class. A handler has one under
    // an observer or an alias but not directly under a technique, and a technique has one under a
    // system or an alias but not at the top. The last statement is left unclosed, so prop is a
    // property and its material sits among the values of "{".
    const PUAbstractNodeList* list = compileText(
        "system s { technique t { renderer r { } emitter e { } affector a { } behaviour b { }"
        " observer o { handler h { } } handler h2 { } } }\n"
        "technique top { }\n"
        "alias al { technique t { } handler h { } }\n"
        "material m { }\n"
        "other o { system inner { } }\n"
        "prop 1 { material m2 { }\n");
    PUTranslateManager* manager = PUTranslateManager::Instance();
    std::string found;
    // Adds each node's own value with + or - for whether it has a translator, then visits children
    // before values, so the order of found depends on this order. Object names such as s and t are
    // not nodes and do not show up.
    std::function<void(const PUAbstractNodeList&)> walk = [&](const PUAbstractNodeList& nodes) {
        for (PUAbstractNode* node : nodes) {
            PUScriptTranslator* translator = manager->getTranslator(node);
            found += node->getValue() + (translator ? "+" : "-") + " ";
            // Asking twice for the same node must give the same translator, or "(system)" would be
            // missing from the result.
            if (translator == manager->getTranslator(node) && translator && translator->isSystemTranslator())
                found += "(system) ";
            if (node->type == PUAbstractNodeType::Object) {
                walk(static_cast<PUObjectAbstractNode*>(node)->children);
                walk(static_cast<PUObjectAbstractNode*>(node)->values);
            } else if (node->type == PUAbstractNodeType::Property) {
                walk(static_cast<PUPropertyAbstractNode*>(node)->values);
            }
        }
    };
    walk(*list);
    EXPECT_EQ(found,
              "system+ (system) technique+ renderer+ emitter+ affector+ behaviour+ observer+ handler+ handler- "
              "technique- alias- technique+ handler+ material+ other- system+ (system) "
              "prop- 1- {- material+ ");
}

TEST_F(PUScriptCompilerTest, CloneIsDeepAndKeepsParentsAndVariables)
{
    const PUAbstractNodeList* list = compileText("system s v1 { technique t { rate 2 3 } }");
    auto* system = static_cast<PUObjectAbstractNode*>((*list)[0]);
    auto* technique = static_cast<PUObjectAbstractNode*>(system->children[0]);
    int marker = 0;
    system->context = &marker;
    system->setVariable("$a", "1");
    technique->setVariable("$b", "2");

    // A node cloned on its own keeps its original parent, here the original system. When the
    // system itself is cloned below, the nested copies point to their copied parents instead.
    std::unique_ptr<PUAbstractNode> copy(technique->clone());
    EXPECT_EQ(copy->parent, system);
    EXPECT_EQ(static_cast<PUObjectAbstractNode*>(copy.get())->getVariable("$b"), technique->getVariable("$b"));

    std::unique_ptr<PUAbstractNode> systemCopy(system->clone());
    auto* s = static_cast<PUObjectAbstractNode*>(systemCopy.get());
    EXPECT_EQ(pu_script_test::render(*s), pu_script_test::render(*system));
    // The context pointer is copied as it is, so both trees refer to the same marker; the cloned
    // nodes are new objects.
    EXPECT_EQ(s->context, &marker);
    auto* t = static_cast<PUObjectAbstractNode*>(s->children[0]);
    EXPECT_NE(t, technique);
    EXPECT_EQ(t->parent, s);
    EXPECT_EQ(t->children[0]->parent, t);
    EXPECT_EQ(s->values[0]->parent, s);
    // Variables come along and are looked up through the copy's ancestors.
    EXPECT_EQ(t->getVariable("$a"), std::make_pair(true, std::string("1")));
    EXPECT_EQ(t->getVariable("$missing"), std::make_pair(false, std::string()));

    // Renaming a property in the copy must leave the original tree unchanged, which a shared child
    // would not.
    static_cast<PUPropertyAbstractNode*>(t->children[0])->name = "changed";
    EXPECT_EQ(pu_script_test::render(*technique), "technique:t(){rate=(2 3)}");
}

TEST_F(PUScriptCompilerTest, DeeplyNestedFileConvertsClonesAndDeletes)
{
    std::string text;
    // No brace is closed and 3000 levels go past the parser's limit of 1000, yet a single root
    // remains. Both cloning it and destroying the copy at the end of the test have to cope with a
    // tree that deep.
    for (int i = 0; i < 3000; ++i)
        text += "a { b 1\n";
    const PUAbstractNodeList* list = compileText(text);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    std::unique_ptr<PUAbstractNode> copy((*list)[0]->clone());
    EXPECT_EQ(copy->getValue(), "a");
}

TEST(PUScriptKeywords, TableInOrderWithItsRepeatedWords)
{
    ASSERT_EQ(puKeywordCount(), 423);
    const std::string* const* table = puKeywordTable();
    EXPECT_EQ(*table[0], "group_mask");
    EXPECT_EQ(*table[422], "scene_node_position");
    // The two constants have equal text but are separate objects, so comparing addresses tells
    // them apart and comparing strings does not. The loop below finds the same repeat in the
    // table, where "point" occurs twice.
    EXPECT_EQ(kw_point, kw_point_2);
    EXPECT_NE(&kw_point, &kw_point_2);
    EXPECT_EQ(kw_start_texture_coords_range_2, "start_texture_coords_range");
    EXPECT_EQ(kw_Box, "Box");
    int points = 0;
    for (int i = 0; i < 423; ++i)
        points += *table[i] == "point";
    EXPECT_EQ(points, 2);
    EXPECT_EQ(PUMaterialKeywordTable[0], "technique");
    // The enum value is used as an index, so the enum and the table must keep the same order.
    EXPECT_EQ(PUMaterialKeywordTable[PUMK_MIRROR], "mirror");
    EXPECT_EQ(PUDefaultForceFieldAffectorWorldSize, Vec3(500, 500, 500));
    EXPECT_EQ(PUDefaultForceFieldAffectorMovement, Vec3(500, 0, 0));
    EXPECT_EQ(PUDefaultMeshSurfaceEmitterScale, Vec3(1, 1, 1));
}

} // namespace
} // namespace veved2d
