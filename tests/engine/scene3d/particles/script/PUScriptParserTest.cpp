/*
 * Checks how the parser groups tokens into statements, blocks and bases, and what it prints when
 * an operand is missing or wrong. Text goes through the tokenizer, then through ScriptParser, and
 * the tree is compared as a string while the output is compared exactly. Other tests cut a script
 * short at each token, nest past the depth limit, and try the flat parseChunk and the dumpTree
 * listing.
 */
#include "engine/scene3d/particles/PUScriptTestSupport.h"
#include "engine/scene3d/particles/script/PUScriptParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace veved2d {
namespace {

// Tree and output are kept together because a case can produce both: a message does not always
// mean that the statement is gone.
struct Parsed {
    std::string tree;
    std::string output;
};

// The text tokenised and parsed, with what the parser printed.
Parsed parseText(const std::string& text)
{
    ScriptTokenList tokens;
    ScriptTokenizer().tokenize(text, "f.pu", tokens);
    ScriptParseNodeList nodes;
    // Capture starts after tokenising, so output holds nothing that the tokenizer printed.
    testing::internal::CaptureStdout();
    ScriptParser().parse(nodes, tokens);
    std::fflush(stdout);
    Parsed parsed;
    parsed.output = testing::internal::GetCapturedStdout();
    parsed.tree = pu_script_test::render(nodes);
    return parsed;
}

TEST(ScriptParser, TreeShapes)
{
    // Brackets hold a node's children. In the first emitter case Box, e1 and both braces are
    // children of emitter, while rate hangs under the opening brace. Line ends before that brace
    // do not end the statement. After a colon, words and quotes go under the colon node, but a
    // variable goes beside it, as $v does. A quote that starts a statement is dropped, and a block
    // left open at the end still keeps its contents.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"", ""},
        {"emitter Box e1\n{\n  rate 10\n}", "emitter[Box e1 {[rate[10]] }]"},
        {"emitter Box\n\n{ }", "emitter[Box { }]"},
        {"a 1\nb 2", "a[1] b[2]"},
        {"o {\n a 1 }\nb", "o[{[a[1]] }] b"},
        {"o { p { a 1 } q 2 }", "o[{[p[{[a[1]] }] q[2]] }]"},
        {"x : \"q\" y\n{\n}", "x[:[\"q\" y] { }]"},
        {"x :\n base other $v\n{ }", "x[:[base other] $v { }]"},
        {"\"quoted\" a \"b c\"", "a[b c]"},
        {"set $a 10", "set[$a 10]"},
        {"set $a \"two words\"", "set[$a two words]"},
        {"import * from \"base.pu\"\na 1", "import[* base.pu] a[1]"},
        {"} a", "} a"},
        {"a {\n b {\n c 1", "a[{[b[{[c[1]]]]]"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parseText(c.text);
        EXPECT_EQ(parsed.tree, c.tree) << c.text;
        EXPECT_EQ(parsed.output, "") << c.text;
    }
}

// Each message as printed; an operand missing at the end drops its statement.
TEST(ScriptParser, Messages)
{
    // An operand of the wrong kind is reported but kept, as the brace in "set $a {" is. A colon
    // with nothing after it also keeps its statement, unlike import and set. In the second case
    // "{" is refused as a target and the source is then missing, so both messages are printed,
    // with no line break between them.
    const struct {
        const char* text;
        const char* tree;
        const char* output;
    } cases[] = {
        {"import", "", "Except,expected import target at line :1,ScriptParser::parse"},
        {"\n\nimport {", "",
         "Except,expected import target at line :3,ScriptParser::parse"
         "expected import source at line :3,ScriptParser::parse"},
        {"import a from {", "import[a {]", "expected import source at line :1,ScriptParser::parse"},
        {"import a from", "", "expected import source at line :1,ScriptParser::parse"},
        {"set x y", "set[x y]", "Exception"},
        {"set", "", "Exception"},
        {"set $a {", "set[$a {]", "expected variable value at line 1 ScriptParser::parse\n"},
        {"set $a", "", "expected variable value at line 1 ScriptParser::parse\n"},
        {"a : {", "a[: {]", "expected object identifier at line 1 ScriptParser::parse\n"},
        {"\na :", "a[:]", "expected object identifier at line 2 ScriptParser::parse\n"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parseText(c.text);
        EXPECT_EQ(parsed.tree, c.tree) << c.text;
        EXPECT_EQ(parsed.output, c.output) << c.text;
    }
}

TEST(ScriptParser, EveryPrefixOfATokenListParses)
{
    ScriptTokenList all;
    ScriptTokenizer().tokenize(std::string(pu_script_test::systemScript()) +
                                   "import a from b\nset $x 1\nx : \"y\" z { }\n}\n",
                               "f.pu", all);
    // The range takes in both the empty list and the full one. No tree is expected here; the test
    // asks that parse comes back from a cut at any point, including the middle of an import, a set
    // or a base list.
    for (size_t n = 0; n <= all.size(); ++n) {
        ScriptTokenList prefix;
        // The list owns its tokens through unique pointers, so each prefix needs copies of them.
        for (size_t i = 0; i < n; ++i)
            prefix.push_back(std::make_unique<ScriptToken>(*all[i]));
        ScriptParseNodeList nodes;
        testing::internal::CaptureStdout();
        ScriptParser().parse(nodes, prefix);
        testing::internal::GetCapturedStdout();
    }
}

TEST(ScriptParser, NestingEndsAtTheLimitKeepingWhatCameBefore)
{
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "a {\n";
    const Parsed parsed = parseText(text);
    EXPECT_EQ(parsed.output, "nesting deeper than 1000 levels at line 1001 ScriptParser::parse\n");

    ScriptTokenList tokens;
    ScriptTokenizer().tokenize(text, "f.pu", tokens);
    ScriptParseNodeList nodes;
    testing::internal::CaptureStdout();
    ScriptParser().parse(nodes, tokens);
    testing::internal::GetCapturedStdout();
    int braces = 0;
    const ScriptParseNode* node = nodes.empty() ? nullptr : nodes.front().get();
    // Follows the last child down from a statement to its brace and on to the statement inside,
    // and stops at the first node without children.
    while (node && !node->children.empty()) {
        node = node->children.back().get();
        if (node->kind == ScriptParseNodeKind::LeftBrace)
            ++braces;
    }
    EXPECT_EQ(braces, 1000);
    EXPECT_EQ(node->token, "a"); // the statement whose body was refused
}

TEST(ScriptParser, ChunkAndDump)
{
    ScriptTokenList tokens;
    ScriptTokenizer().tokenize("a $b \"q\" {\n", "f.pu", tokens);
    ScriptParseNodeList nodes;
    testing::internal::CaptureStdout();
    ScriptParser().parseChunk(nodes, tokens);
    // parseChunk makes one flat node for each word, variable or quote, and reports and skips the
    // brace and the line end. The second message looks broken in two because the Newline token's
    // own text is printed in it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unexpected token,{,1\nunexpected token,\n,1\n");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->kind, ScriptParseNodeKind::Word);
    EXPECT_EQ(nodes[1]->kind, ScriptParseNodeKind::Variable);
    EXPECT_EQ(nodes[2]->kind, ScriptParseNodeKind::Quote);
    // The node's text has lost the quotation marks that the token's lexeme still carries.
    EXPECT_EQ(nodes[2]->token, "q");

    ScriptTokenList body;
    ScriptTokenizer().tokenize("a { b 1 }", "f.pu", body);
    ScriptParseNodeList tree;
    ScriptParser().parse(tree, body);
    testing::internal::CaptureStdout();
    ScriptParser().dumpTree(tree);
    std::fflush(stdout);
    // The number is the depth, starting at 1. Both braces are at 2 because the closing one is a
    // sibling of the opening one, not its child.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a,##1\n{,##2\nb,##3\n1,##4\n},##2\n");
}

} // namespace
} // namespace veved2d
