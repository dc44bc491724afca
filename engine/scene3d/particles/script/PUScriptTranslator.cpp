/*
 * Gives the translators a common base: reading atoms into values, checking a property's values and
 * walking an object's children. The single-value readers fetch their text through atomValue, and
 * the number readers parse it with scanOne. validateProperty runs the same readers on scratch
 * variables, so a caller checks first and then reads again to get the value. translateChildren
 * hands nested objects, by way of the translate manager, to another translator, which may walk its
 * own children in turn.
 */
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

#include "engine/scene3d/particles/script/PUTranslateManager.h"

#include <cstdio>

namespace veved2d {

void PUScriptTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

bool PUScriptTranslator::translateChildProperty(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
    return false;
}

bool PUScriptTranslator::translateChildObject(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
    return false;
}

namespace {

// The pointer reaches into the node, so it must not be kept longer than the node. Null stands for
// a node that is no atom.
const std::string* atomValue(const PUAbstractNode& node)
{
    if (node.type != PUAbstractNodeType::Atom)
        return nullptr;
    return &static_cast<const PUAtomAbstractNode&>(node).value;
}

// The format must fit T, because sscanf cannot tell what type the pointer it gets refers to.
template <class T>
bool scanOne(const PUAbstractNode& node, const char* format, T* result)
{
    const std::string* value = atomValue(node);
    if (!value)
        return false;
    T parsed{};
    // A match at the start of the text is enough: with "%d", "12px" gives 12 and "1.5" gives 1. An
    // empty text or one that starts with no number converts nothing and fails.
    if (std::sscanf(value->c_str(), format, &parsed) != 1)
        return false;
    *result = parsed;
    return true;
}

// Reads the range's values in order into the n components.
bool readComponents(PUScriptTranslator::NodeIterator begin, PUScriptTranslator::NodeIterator end,
                    float* const* components, int n)
{
    // Values past the n-th are not looked at. i reaches n only when the range is long enough: two
    // values for n = 3 leave i at 2, and the answer is false.
    int i = 0;
    for (auto it = begin; it != end && i < n; ++it, ++i) {
        if (!PUScriptTranslator::readFloat(**it, components[i]))
            return false;
    }
    return i == n;
}

} // namespace

// An atom with any text is accepted: "true" gives true, and other text, such as "1" or "True",
// gives false in the result while the call still succeeds.
bool PUScriptTranslator::readBool(const PUAbstractNode& node, bool* result)
{
    const std::string* value = atomValue(node);
    if (!value)
        return false;
    *result = *value == "true";
    return true;
}

bool PUScriptTranslator::readFloat(const PUAbstractNode& node, float* result)
{
    return scanOne(node, "%f", result);
}

bool PUScriptTranslator::readInt(const PUAbstractNode& node, int* result)
{
    return scanOne(node, "%d", result);
}

bool PUScriptTranslator::readUInt(const PUAbstractNode& node, unsigned int* result)
{
    return scanOne(node, "%u", result);
}

bool PUScriptTranslator::readString(const PUAbstractNode& node, std::string* result)
{
    // The text of an atom is taken as it stands, even when it is empty.
    const std::string* value = atomValue(node);
    if (!value)
        return false;
    *result = *value;
    return true;
}

bool PUScriptTranslator::readVec2(NodeIterator begin, NodeIterator end, Vec2* result)
{
    float* const components[] = {&result->x, &result->y};
    return readComponents(begin, end, components, 2);
}

bool PUScriptTranslator::readVec3(NodeIterator begin, NodeIterator end, Vec3* result)
{
    float* const components[] = {&result->x, &result->y, &result->z};
    return readComponents(begin, end, components, 3);
}

bool PUScriptTranslator::readVec4(NodeIterator begin, NodeIterator end, Vec4* result)
{
    float* const components[] = {&result->x, &result->y, &result->z, &result->w};
    return readComponents(begin, end, components, 4);
}

bool PUScriptTranslator::readQuaternion(NodeIterator begin, NodeIterator end, Quaternion* result)
{
    // This table fixes the order of the values in the script: "1 0 0 0" gives w = 1 and x, y and z
    // = 0.
    float* const components[] = {&result->w, &result->x, &result->y, &result->z};
    return readComponents(begin, end, components, 4);
}

bool PUScriptTranslator::validateProperty(PUScriptCompiler* /*compiler*/, const PUPropertyAbstractNode* prop,
                                          const std::string& /*token*/, PUValueKind kind)
{
    if (!prop)
        return false;
    const PUAbstractNodeList& values = prop->values;
    const size_t count = values.size();
    // An empty property fails for every kind, so after a true answer the caller may use the first
    // value.
    if (count == 0)
        return false;
    switch (kind) {
    case PUValueKind::Real: {
        float f;
        return count == 1 && readFloat(*values.front(), &f);
    }
    case PUValueKind::Bool: {
        bool b;
        return count == 1 && readBool(*values.front(), &b);
    }
    case PUValueKind::UInt: {
        unsigned int u;
        return count == 1 && readUInt(*values.front(), &u);
    }
    case PUValueKind::Int: {
        int n;
        return count == 1 && readInt(*values.front(), &n);
    }
    case PUValueKind::String:
        // Just the count is checked, not that the value is an atom, so the answer of readString
        // still matters afterwards.
        return count == 1;
    case PUValueKind::Vec2: {
        Vec2 v;
        // The count turns away extra values and the reader turns away missing ones; together they
        // ask for exactly two. The other vectors and the quaternion work the same way.
        return count <= 2 && readVec2(values.begin(), values.end(), &v);
    }
    case PUValueKind::Vec3: {
        Vec3 v;
        return count <= 3 && readVec3(values.begin(), values.end(), &v);
    }
    case PUValueKind::Vec4: {
        Vec4 v;
        return count <= 4 && readVec4(values.begin(), values.end(), &v);
    }
    case PUValueKind::Colour:
        // The components are counted but not read, so one that is no number passes here and shows
        // up only when it is read.
        return count == 3 || count == 4;
    case PUValueKind::Quaternion: {
        Quaternion q;
        return count <= 4 && readQuaternion(values.begin(), values.end(), &q);
    }
    }
    return true;
}

bool PUScriptTranslator::hasValues(PUScriptCompiler* /*compiler*/, const PUPropertyAbstractNode* prop,
                                   const std::string& /*token*/)
{
    return prop && !prop->values.empty();
}

bool PUScriptTranslator::valueCountAtMost(PUScriptCompiler* /*compiler*/, const PUPropertyAbstractNode* prop,
                                          const std::string& /*token*/, size_t count)
{
    // Only the upper limit is tested, so a property with no values passes, unlike in hasValues.
    return prop && prop->values.size() <= count;
}

bool PUScriptTranslator::valueCountBetween(PUScriptCompiler* /*compiler*/, const PUPropertyAbstractNode* prop,
                                           const std::string& /*token*/, size_t min, size_t max)
{
    return prop && prop->values.size() >= min && prop->values.size() <= max;
}

void PUScriptTranslator::translateNestedObject(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    if (!node || node->type != PUAbstractNodeType::Object)
        return;
    // With no translator for the object's class and place, the object is skipped together with its
    // children, since it is its own translator that would walk them.
    if (PUScriptTranslator* translator = PUTranslateManager::Instance()->getTranslator(node))
        translator->translate(compiler, node);
}

void PUScriptTranslator::translateChildren(PUScriptCompiler* compiler, PUObjectAbstractNode* obj,
                                           const std::function<bool(const PUPropertyAbstractNode&)>& property)
{
    // The children are handled in list order, so a property listed before a nested object is
    // applied before that object is translated. An unknown child does not stop the walk.
    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::Property) {
            if (!property(*static_cast<PUPropertyAbstractNode*>(child)))
                onUnknownProperty(compiler, child);
        } else if (child->type == PUAbstractNodeType::Object) {
            translateNestedObject(compiler, child);
        } else {
            onUnknownNode(compiler, child);
        }
    }
}

void PUScriptTranslator::onUnknownProperty(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

void PUScriptTranslator::onUnknownNode(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
