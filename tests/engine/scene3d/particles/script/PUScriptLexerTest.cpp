/*
 * Checks how script text is cut into tokens, with their kinds, lexemes and line numbers. The lex
 * helper flattens a token list into one string, so a case is just a text and its expected line.
 * Further tests cover the message for an open quote and a list filled by more than one call.
 */
#include "engine/scene3d/particles/script/PUScriptLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace veved2d {
namespace {

// Tokens as "kind:lexeme@line", kinds by letter (Newline's lexeme shown as \n).
std::string lex(const std::string& text, std::string* output = nullptr)
{
    ScriptTokenList tokens;
    testing::internal::CaptureStdout();
    ScriptTokenizer().tokenize(text, "f.pu", tokens);
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (output)
        *output = printed;
    std::string out;
    // The letters are indexed by the numeric value of ScriptTokenKind, so their order must match
    // the enum; a kind added or moved there needs the same change here.
    const char* kinds = "{}:$wqn";
    for (const auto& token : tokens) {
        EXPECT_EQ(token->file, "f.pu");
        if (!out.empty())
            out += ' ';
        out += kinds[static_cast<int>(token->kind)];
        out += ':';
        out += token->kind == ScriptTokenKind::Newline ? std::string("\\n") : token->lexeme;
        out += '@' + std::to_string(token->line);
    }
    return out;
}

TEST(ScriptTokenizer, CaseTable)
{
    // A brace ends a word, so "a{b" gives three tokens, but "{b" at the start stays one word. A
    // run of line ends gives one Newline at the line where it starts, while lines are still
    // counted: in "a\n\n\nb" the Newline is on 1 and b on 4. A quote over two lines carries the
    // line where it ends.
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", ""},
        {"a{b", "w:a@1 {:{@1 w:b@1"},
        {"{b", "w:{b@1"},
        {"{}", "{:{@1 }:}@1"},
        {"a : b", "w:a@1 :::@1 w:b@1"},
        {"{ b", "{:{@1 w:b@1"},
        {"a:b", "w:a@1 :::@1 w:b@1"},
        {"x 1 // note\ny 2", "w:x@1 w:1@1 w:y@2 w:2@2"},
        {"/a", "w:/a@1"},
        {"x /", "w:x@1"},
        {"$a}", "$:$a@1 }:}@1"},
        {"$", "$:$@1"},
        {"a$b\"c/d", "w:a$b\"c/d@1"},
        {"a\r\n\r\nb", "w:a@1 n:\\n@1 w:b@3"},
        {"a\n\n\nb\rc", "w:a@1 n:\\n@1 w:b@4 n:\\n@4 w:c@5"},
        {"\"a\\\"b\"", "q:\"a\"b\"@1"},
        {"\"\"", "q:\"\"@1"},
        {"\"a\\nb\"", "q:\"a\\nb\"@1"},
        {"\"a\\\\\" z", ""},
        {"\"a\\\\x\"", "q:\"a\\x\"@1"},
        {"\"two\nlines\" z", "q:\"two\nlines\"@2 w:z@2"},
        {"/*/ x", "w:x@1"},
        {"/* a */* b */ c", "w:c@1"},
        {"/* a */// b\nc", "w:c@2"},
        {"a\t\tb", "w:a@1 w:b@1"},
        {"caf\xc3\xa9", "w:caf\xc3\xa9@1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

TEST(ScriptTokenizer, UnterminatedQuoteIsLostWithItsMessage)
{
    std::string printed;
    // The two words read before the open quote are kept; just the quoted text is lost.
    EXPECT_EQ(lex("a b \"open", &printed), "w:a@1 w:b@1");
    EXPECT_EQ(printed, "Exception\n");
    EXPECT_EQ(lex("a \"closed\"", &printed), "w:a@1 q:\"closed\"@1");
    EXPECT_EQ(printed, "");
}

TEST(ScriptTokenizer, AppendsToTheListAndJoinsNewlinesAcrossCalls)
{
    ScriptTokenList tokens;
    ScriptTokenizer().tokenize("a\n", "one", tokens);
    ScriptTokenizer().tokenize("\nb", "two", tokens);
    // The second text starts with a line end, but the list already ends in a Newline, so none is
    // added: a, Newline and b make three, and the Newline keeps the file name "one".
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1]->file, "one");
    EXPECT_EQ(tokens[2]->lexeme, "b");
    EXPECT_EQ(tokens[2]->file, "two");
}

} // namespace
} // namespace veved2d
