/*
 * Builds a tree of statements from the lexer's tokens. parse walks them once with a current node:
 * the first word of a statement becomes current, its operands and braces become its children, and
 * the statements of a body hang under the LeftBrace node. A Newline closes a statement unless a
 * left brace follows. parseChunk makes a flat list instead, and dumpTree prints a tree by
 * recursion. Parent links are plain pointers to nodes owned further up, so they hold only while
 * the tree is kept.
 */
#include "engine/scene3d/particles/script/PUScriptParser.h"

#include <cstdio>

namespace veved2d {

namespace {

using TK = ScriptTokenKind;
using NK = ScriptParseNodeKind;

// The text is passed apart from the token because it may differ from the lexeme, as with a string
// stripped of its quotes; file and line come from the token.
std::unique_ptr<ScriptParseNode> makeNode(NK kind, const std::string& text, const ScriptToken& token)
{
    auto node = std::make_unique<ScriptParseNode>();
    node->kind = kind;
    node->token = text;
    node->file = token.file;
    node->line = token.line;
    return node;
}

// The text between a quoted lexeme's quotes.
std::string unquoted(const std::string& lexeme)
{
    // A lexeme shorter than two characters has no pair of quotes to strip and gives an empty
    // string.
    return lexeme.size() >= 2 ? lexeme.substr(1, lexeme.size() - 2) : std::string();
}

bool isWordOrQuote(const ScriptToken& token)
{
    return token.kind == TK::Word || token.kind == TK::Quote;
}

// An operand: a Quote loses its quotes, anything else is a Word.
std::unique_ptr<ScriptParseNode> operandNode(const ScriptToken& token)
{
    if (token.kind == TK::Quote)
        return makeNode(NK::Quote, unquoted(token.lexeme), token);
    return makeNode(NK::Word, token.lexeme, token);
}

} // namespace

void ScriptParser::parse(ScriptParseNodeList& nodes, const ScriptTokenList& tokens)
{
    // InsideStatement is entered with current set to the statement's word, and each way out of it
    // returns to StatementStart, so current is not null while inside a statement.
    enum class Mode { StatementStart, InsideStatement };
    Mode mode = Mode::StatementStart;
    ScriptParseNode* current = nullptr;
    int depth = 0; // open bodies along the current path
    const size_t count = tokens.size();

    // The raw pointer is taken before the move and stays good, since moving a unique_ptr leaves
    // the node where it is. With no current node the new one becomes a root.
    auto append = [&](std::unique_ptr<ScriptParseNode> node) {
        ScriptParseNode* raw = node.get();
        raw->parent = current;
        if (current)
            current->children.push_back(std::move(node));
        else
            nodes.push_back(std::move(node));
        return raw;
    };
    // Stepping out of a LeftBrace node is what closes a body, so depth falls here. At the root
    // this does nothing, which lets a stray right brace pass.
    auto up = [&]() {
        if (!current)
            return;
        if (current->kind == NK::LeftBrace)
            --depth;
        current = current->parent;
    };
    auto skipNewlines = [&](size_t from) {
        while (from < count && tokens[from]->kind == TK::Newline)
            ++from;
        return from;
    };

    size_t i = 0;
    while (i < count) {
        const ScriptToken& token = *tokens[i];
        if (mode == Mode::StatementStart) {
            if (token.kind == TK::Word && token.lexeme == "import") {
                auto node = makeNode(NK::Import, "import", token);
                ++i;
                if (i >= count || !isWordOrQuote(*tokens[i]))
                    std::printf("Except,expected import target at line :%d,ScriptParser::parse", token.line);
                if (i >= count)
                    break; // no operand left: the statement is dropped
                // A token of the wrong kind has been reported but still becomes the operand; the
                // statement is dropped only when the tokens run out.
                node->children.push_back(operandNode(*tokens[i]));
                // For import a from "b" this goes from a past from to "b", so the node's children
                // are a and b.
                i += 2; // the word between target and source is not looked at
                if (i >= count || !isWordOrQuote(*tokens[i]))
                    std::printf("expected import source at line :%d,ScriptParser::parse", node->line);
                if (i >= count)
                    break;
                node->children.push_back(operandNode(*tokens[i]));
                for (auto& child : node->children)
                    child->parent = node.get();
                append(std::move(node));
                ++i;
                continue;
            }
            if (token.kind == TK::Word && token.lexeme == "set") {
                auto node = makeNode(NK::VariableAssignment, "set", token);
                ++i;
                if (i >= count || tokens[i]->kind != TK::Variable)
                    std::printf("Exception");
                if (i >= count)
                    break;
                // The variable keeps its "$": set $x 5 gives the children $x and 5.
                node->children.push_back(makeNode(NK::Variable, tokens[i]->lexeme, *tokens[i]));
                ++i;
                if (i >= count || !isWordOrQuote(*tokens[i]))
                    std::printf("expected variable value at line %d ScriptParser::parse\n", token.line);
                if (i >= count)
                    break;
                node->children.push_back(operandNode(*tokens[i]));
                for (auto& child : node->children)
                    child->parent = node.get();
                append(std::move(node));
                ++i;
                continue;
            }
            if (token.kind == TK::Word) {
                // The new statement becomes current, so the tokens that follow are added under it.
                // Tokens other than words and right braces are passed over in this mode, which
                // also swallows the Newline after a brace, an import or a set.
                current = append(makeNode(NK::Word, token.lexeme, token));
                mode = Mode::InsideStatement;
            } else if (token.kind == TK::RightBrace) {
                // At the start of a statement inside a body, current is the LeftBrace node. The
                // first step leaves the body, the RightBrace is appended beside the LeftBrace, and
                // the second step leaves the statement that owns both.
                up();
                append(makeNode(NK::RightBrace, token.lexeme, token));
                up();
            }
            ++i;
            continue;
        }

        switch (token.kind) {
        case TK::LeftBrace:
            // Keeps a bound on the recursion of dump and of the nodes' destruction, which both go
            // down through the children. With 1000 bodies open the next left brace ends the parse,
            // and the nodes built so far stay in the list.
            if (depth >= MAX_NESTING) {
                std::printf("nesting deeper than %d levels at line %d ScriptParser::parse\n", MAX_NESTING,
                            token.line);
                return;
            }
            current = append(makeNode(NK::LeftBrace, token.lexeme, token));
            ++depth;
            mode = Mode::StatementStart;
            ++i;
            break;
        case TK::RightBrace:
            // Here the body's last statement is still open, as in "{ x 1 }": the first step goes
            // from x to the LeftBrace, the next one on to the statement that owns it, and the
            // RightBrace lands beside the LeftBrace.
            up();
            if (current && current->kind == NK::LeftBrace && current->parent)
                up();
            append(makeNode(NK::RightBrace, token.lexeme, token));
            up();
            mode = Mode::StatementStart;
            ++i;
            break;
        case TK::Colon: {
            auto colon = makeNode(NK::Colon, ":", token);
            // The identifiers may start on a later line, but once started they end at the first
            // token that is neither a word nor a quote, a Newline included.
            size_t j = skipNewlines(i + 1);
            if (j >= count || !isWordOrQuote(*tokens[j]))
                std::printf("expected object identifier at line %d ScriptParser::parse\n", token.line);
            for (; j < count && isWordOrQuote(*tokens[j]); ++j) {
                const ScriptToken& base = *tokens[j];
                // The lexeme is used as it stands, so a quoted identifier keeps its quotes here.
                auto child = makeNode(base.kind == TK::Quote ? NK::Quote : NK::Word, base.lexeme, base);
                child->parent = colon.get();
                colon->children.push_back(std::move(child));
            }
            append(std::move(colon));
            i = j;
            break;
        }
        case TK::Variable:
            append(makeNode(NK::Variable, token.lexeme, token));
            ++i;
            break;
        case TK::Word:
            append(makeNode(NK::Word, token.lexeme, token));
            ++i;
            break;
        case TK::Quote:
            append(makeNode(NK::Quote, unquoted(token.lexeme), token));
            ++i;
            break;
        case TK::Newline: {
            const size_t j = skipNewlines(i);
            // Looking past the line ends keeps a statement open when its brace stands on a later
            // line: in "a\n{" the body still belongs to a. With another token next, or none, the
            // statement ends.
            if (j >= count || tokens[j]->kind != TK::LeftBrace) {
                up();
                mode = Mode::StatementStart;
            }
            i = j;
            break;
        }
        }
    }
}

// The nodes have no parent and no children. Braces, colons and Newlines are reported and left out.
void ScriptParser::parseChunk(ScriptParseNodeList& nodes, const ScriptTokenList& tokens)
{
    for (const auto& token : tokens) {
        switch (token->kind) {
        case TK::Variable:
            nodes.push_back(makeNode(NK::Variable, token->lexeme, *token));
            break;
        case TK::Word:
            nodes.push_back(makeNode(NK::Word, token->lexeme, *token));
            break;
        case TK::Quote:
            nodes.push_back(makeNode(NK::Quote, unquoted(token->lexeme), *token));
            break;
        default:
            std::printf("unexpected token,%s,%d\n", token->lexeme.c_str(), token->line);
            break;
        }
    }
}

void ScriptParser::dumpTree(const ScriptParseNodeList& nodes)
{
    dump(nodes, 1);
}

void ScriptParser::dump(const ScriptParseNodeList& nodes, int depth)
{
    for (const auto& node : nodes) {
        std::printf("%s,##%d\n", node->token.c_str(), depth);
        dump(node->children, depth + 1);
    }
}

} // namespace veved2d
