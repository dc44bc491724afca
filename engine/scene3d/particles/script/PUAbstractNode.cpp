/*
 * Copies, frees and searches the tree of script nodes. Copying recurses downwards and points each
 * copied node at its new parent, so a copied subtree keeps only two links to the source: the
 * parent of its root and the engine object pointers of its objects. Deleting an object or a
 * property frees the lists below it. Variables are stored per object and found by walking up the
 * parent links.
 */
#include "engine/scene3d/particles/script/PUAbstractNode.h"

namespace veved2d {

namespace {

void cloneInto(const PUAbstractNodeList& from, PUAbstractNodeList& to, PUAbstractNode* parent)
{
    to.reserve(from.size());
    for (const PUAbstractNode* node : from) {
        PUAbstractNode* copy = node->clone();
        // clone() gave the copy the source's parent; without this line the copied child would
        // still point up into the original tree.
        copy->parent = parent;
        to.push_back(copy);
    }
}

void deleteAll(PUAbstractNodeList& list)
{
    for (PUAbstractNode* node : list)
        delete node;
    list.clear();
}

} // namespace

PUAtomAbstractNode::PUAtomAbstractNode(PUAbstractNode* ptr)
    : PUAbstractNode(ptr)
{
    type = PUAbstractNodeType::Atom;
}

PUAbstractNode* PUAtomAbstractNode::clone() const
{
    auto* node = new PUAtomAbstractNode(parent);
    node->file = file;
    node->line = line;
    node->type = type;
    node->value = value;
    return node;
}

PUObjectAbstractNode::PUObjectAbstractNode(PUAbstractNode* ptr)
    : PUAbstractNode(ptr)
{
    type = PUAbstractNodeType::Object;
}

PUObjectAbstractNode::~PUObjectAbstractNode()
{
    deleteAll(children);
    deleteAll(values);
}

PUAbstractNode* PUObjectAbstractNode::clone() const
{
    auto* node = new PUObjectAbstractNode(parent);
    node->file = file;
    node->line = line;
    node->type = type;
    node->name = name;
    node->cls = cls;
    // The copy shares the engine object pointer; neither node owns it.
    node->context = context;
    node->_env = _env;
    cloneInto(children, node->children, node);
    cloneInto(values, node->values, node);
    return node;
}

void PUObjectAbstractNode::setVariable(const std::string& name, const std::string& value)
{
    _env[name] = value;
}

std::pair<bool, std::string> PUObjectAbstractNode::getVariable(const std::string& name) const
{
    for (const PUAbstractNode* node = this; node; node = node->parent) {
        // Only objects hold variables, so the type test must come before the cast. The nearest
        // definition wins.
        if (node->type != PUAbstractNodeType::Object)
            continue;
        const auto& env = static_cast<const PUObjectAbstractNode*>(node)->_env;
        auto it = env.find(name);
        if (it != env.end())
            return {true, it->second};
    }
    // The flag tells a missing variable from one that was set to an empty text.
    return {false, std::string()};
}

PUPropertyAbstractNode::PUPropertyAbstractNode(PUAbstractNode* ptr)
    : PUAbstractNode(ptr)
{
    type = PUAbstractNodeType::Property;
}

PUPropertyAbstractNode::~PUPropertyAbstractNode()
{
    deleteAll(values);
}

PUAbstractNode* PUPropertyAbstractNode::clone() const
{
    auto* node = new PUPropertyAbstractNode(parent);
    node->file = file;
    node->line = line;
    node->type = type;
    node->name = name;
    cloneInto(values, node->values, node);
    return node;
}

} // namespace veved2d
