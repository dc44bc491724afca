#pragma once

#include "engine/scene3d/particles/script/PUAbstractNode.h"
#include "engine/scene3d/particles/script/PUScriptParser.h"

#include <string>
#include <unordered_map>

namespace veved2d {

// The front end of the particle script language: reads a file, tokenises
// and parses it and keeps its abstract tree, cached by the exact path.
class PUScriptCompiler {
public:
    static PUScriptCompiler* Instance();
    static PUScriptCompiler* getInstance() { return Instance(); }
    // Deletes the compiler and every cached tree.
    static void destroyInstance();

    virtual ~PUScriptCompiler();

    // The file's top-level nodes, or null for a file with no statements
    // (nothing is cached then). isFirstCompile tells whether it was read now.
    const PUAbstractNodeList* compile(const std::string& file, bool& isFirstCompile);

    // The conversion of a parse tree, as compile does it; the caller owns
    // the nodes appended to the list.
    void convertToAST(const ScriptParseNodeList& nodes, PUAbstractNodeList& list);

private:
    PUScriptCompiler() = default;

    void visitList(const ScriptParseNodeList& nodes);
    void visit(const ScriptParseNode& node);
    void attach(PUAbstractNode* node);

    std::unordered_map<std::string, PUAbstractNodeList> _compiledScripts;
    PUAbstractNode* _current = nullptr;
    PUAbstractNodeList* _nodes = nullptr;
};

} // namespace veved2d
