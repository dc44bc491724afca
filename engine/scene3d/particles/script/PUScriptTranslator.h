#pragma once

#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/scene3d/particles/script/PUAbstractNode.h"

#include <cstddef>
#include <functional>
#include <string>

namespace veved2d {

class PUScriptCompiler;

enum class PUValueKind {
    Real = 0,
    Bool = 1,
    UInt = 2,
    Int = 3,
    String = 4,
    Vec2 = 5,
    Vec3 = 6,
    Vec4 = 7,
    Colour = 8,
    Quaternion = 9,
};

// Base of every translator of the particle script language: the readers
// that turn atoms into values and the checks on a property's values. A
// translator never reports; what does not fit is skipped.
class PUScriptTranslator {
public:
    using NodeIterator = PUAbstractNodeList::const_iterator;

    virtual ~PUScriptTranslator() = default;

    // Builds the engine objects the node describes; the base does nothing.
    virtual void translate(PUScriptCompiler* compiler, PUAbstractNode* node);
    // Offered what the generic code did not recognise; true when handled.
    virtual bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node);
    virtual bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node);
    virtual bool isSystemTranslator() const { return false; }

    // Each reader answers false and leaves the output alone for a node that
    // is not an atom or a value that does not parse.
    static bool readBool(const PUAbstractNode& node, bool* result);
    static bool readFloat(const PUAbstractNode& node, float* result);
    static bool readInt(const PUAbstractNode& node, int* result);
    static bool readUInt(const PUAbstractNode& node, unsigned int* result);
    static bool readString(const PUAbstractNode& node, std::string* result);
    // n values from the range, in order; false at the first that does not
    // parse (the components before it stay written) or when fewer are there.
    static bool readVec2(NodeIterator begin, NodeIterator end, Vec2* result);
    static bool readVec3(NodeIterator begin, NodeIterator end, Vec3* result);
    static bool readVec4(NodeIterator begin, NodeIterator end, Vec4* result);
    // w first, then x, y, z.
    static bool readQuaternion(NodeIterator begin, NodeIterator end, Quaternion* result);

    // Whether the property's values suit the kind; the keyword is not used.
    static bool validateProperty(PUScriptCompiler* compiler, const PUPropertyAbstractNode* prop,
                                 const std::string& token, PUValueKind kind);
    static bool hasValues(PUScriptCompiler* compiler, const PUPropertyAbstractNode* prop, const std::string& token);
    static bool valueCountAtMost(PUScriptCompiler* compiler, const PUPropertyAbstractNode* prop,
                                 const std::string& token, size_t count);
    static bool valueCountBetween(PUScriptCompiler* compiler, const PUPropertyAbstractNode* prop,
                                  const std::string& token, size_t min, size_t max);

    // Hands an object node to the translator the manager picks for it.
    void translateNestedObject(PUScriptCompiler* compiler, PUAbstractNode* node);
    void onUnknownProperty(PUScriptCompiler* compiler, PUAbstractNode* node);
    void onUnknownNode(PUScriptCompiler* compiler, PUAbstractNode* node);

protected:
    // The walk over an object's children: each property goes to the
    // handler (false: unknown), each object to its own translator.
    void translateChildren(PUScriptCompiler* compiler, PUObjectAbstractNode* obj,
                           const std::function<bool(const PUPropertyAbstractNode&)>& property);
};

} // namespace veved2d
