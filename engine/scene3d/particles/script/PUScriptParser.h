#pragma once

#include "engine/scene3d/particles/script/PUScriptLexer.h"

#include <memory>
#include <string>
#include <vector>

namespace veved2d {

enum class ScriptParseNodeKind {
    Variable = 0,
    VariableAssignment = 1,
    Word = 2,
    Import = 3,
    Quote = 4,
    LeftBrace = 5,
    RightBrace = 6,
    Colon = 7,
};

struct ScriptParseNode;
using ScriptParseNodeList = std::vector<std::unique_ptr<ScriptParseNode>>;

// One statement, word, brace or colon of the parse tree; owns its children.
struct ScriptParseNode {
    std::string token;
    std::string file;
    int line = 0;
    ScriptParseNodeKind kind = ScriptParseNodeKind::Word;
    ScriptParseNodeList children;
    ScriptParseNode* parent = nullptr;
};

// Turns a token list into a tree of statements. Never fails; its messages
// go to standard output.
class ScriptParser {
public:
    // Bodies nested deeper than this end the parse.
    static const int MAX_NESTING = 1000;

    void parse(ScriptParseNodeList& nodes, const ScriptTokenList& tokens);
    // One node per token, no tree.
    void parseChunk(ScriptParseNodeList& nodes, const ScriptTokenList& tokens);
    // Every node as "token,##depth", depth first.
    void dumpTree(const ScriptParseNodeList& nodes);

private:
    void dump(const ScriptParseNodeList& nodes, int depth);
};

} // namespace veved2d
