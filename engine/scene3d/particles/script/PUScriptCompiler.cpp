/*
 * Reads a particle script and turns it into a tree of abstract nodes, kept per path for the life
 * of the compiler. compile runs the tokenizer and the parser, then convertToAST walks the parse
 * tree recursively. During that walk _current is the node being filled and _nodes the list for
 * top-level nodes, so one compiler can run only one conversion at a time.
 */
#include "engine/scene3d/particles/script/PUScriptCompiler.h"

#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/script/PUScriptLexer.h"

namespace veved2d {

namespace {

PUScriptCompiler* s_compiler = nullptr;

} // namespace

PUScriptCompiler* PUScriptCompiler::Instance()
{
    if (!s_compiler)
        s_compiler = new PUScriptCompiler();
    return s_compiler;
}

void PUScriptCompiler::destroyInstance()
{
    delete s_compiler;
    s_compiler = nullptr;
}

PUScriptCompiler::~PUScriptCompiler()
{
    for (auto& entry : _compiledScripts)
        for (PUAbstractNode* node : entry.second)
            delete node;
}

const PUAbstractNodeList* PUScriptCompiler::compile(const std::string& file, bool& isFirstCompile)
{
    auto found = _compiledScripts.find(file);
    if (found != _compiledScripts.end()) {
        isFirstCompile = false;
        // Repeated calls share one tree, so anything written into its nodes is seen by later
        // callers. The pointer stays valid as other files are added, because unordered_map does
        // not move its elements, but not past destroyInstance.
        return &found->second;
    }
    isFirstCompile = true;

    const std::string text = FileUtils::getInstance()->getStringFromFile(file);
    ScriptTokenList tokens;
    ScriptTokenizer().tokenize(text, file, tokens);
    ScriptParseNodeList parsed;
    ScriptParser().parse(parsed, tokens);
    if (parsed.empty())
        return nullptr;

    PUAbstractNodeList list;
    convertToAST(parsed, list);
    auto inserted = _compiledScripts.emplace(file, std::move(list));
    return &inserted.first->second;
}

void PUScriptCompiler::convertToAST(const ScriptParseNodeList& nodes, PUAbstractNodeList& list)
{
    _current = nullptr;
    _nodes = &list;
    visitList(nodes);
    _nodes = nullptr;
}

void PUScriptCompiler::visitList(const ScriptParseNodeList& nodes)
{
    for (const auto& node : nodes)
        visit(*node);
}

void PUScriptCompiler::attach(PUAbstractNode* node)
{
    // The cast in the last branch relies on visit making only properties and objects current,
    // never atoms.
    if (!_current)
        _nodes->push_back(node);
    else if (_current->type == PUAbstractNodeType::Property)
        static_cast<PUPropertyAbstractNode*>(_current)->values.push_back(node);
    else
        static_cast<PUObjectAbstractNode*>(_current)->children.push_back(node);
}

void PUScriptCompiler::visit(const ScriptParseNode& node)
{
    const ScriptParseNodeList& children = node.children;

    // A parse node without children becomes an atom, whether it is a value or a whole statement of
    // one word.
    if (children.empty()) {
        auto* atom = new PUAtomAbstractNode(_current);
        atom->file = node.file;
        atom->line = node.line;
        atom->value = node.token;
        attach(atom);
        return;
    }

    const size_t count = children.size();
    // A closing pair of braces marks an object. "emitter Point fire { }" has the children Point,
    // fire and the two braces, giving class "emitter", name "Point" and one value, "fire".
    if (count >= 2 && children[count - 1]->kind == ScriptParseNodeKind::RightBrace &&
        children[count - 2]->kind == ScriptParseNodeKind::LeftBrace) {
        auto* object = new PUObjectAbstractNode(_current);
        object->file = node.file;
        object->line = node.line;
        object->cls = node.token;
        attach(object);

        size_t i = 0;
        if (children[0]->kind == ScriptParseNodeKind::Word) {
            object->name = children[0]->token;
            ++i;
        }
        // Added directly to the values, since attach would put them among the object's children.
        for (; i < count - 2; ++i) {
            const ScriptParseNode& child = *children[i];
            auto* atom = new PUAtomAbstractNode(object);
            atom->file = child.file;
            atom->line = child.line;
            atom->value = child.token;
            object->values.push_back(atom);
        }

        // The body hangs under the left brace. The parent becomes current again afterwards, so
        // that the next sibling is attached beside this object and not inside it.
        _current = object;
        visitList(children[count - 2]->children);
        _current = object->parent;
        return;
    }

    auto* property = new PUPropertyAbstractNode(_current);
    property->file = node.file;
    property->line = node.line;
    property->name = node.token;
    attach(property);
    _current = property;
    visitList(children);
    _current = property->parent;
}

} // namespace veved2d
