/*
 * Holds the walk shared by the component translators: it checks the node, finds the type's
 * translator, creates the component and then offers it each child. The steps that differ between
 * families come in through the frame's functions.
 */
#include "engine/scene3d/particles/system/PUComponentFactory.h"

namespace veved2d {

void* translatePUComponent(PUScriptTranslator& self, PUScriptCompiler* compiler, PUAbstractNode* node,
                           const PUComponentFrame& frame)
{
    if (!node || node->type != PUAbstractNodeType::Object)
        return nullptr;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    if (type.empty())
        return nullptr;
    // Looked up before creating, so a word without a translator leaves no component behind.
    PUScriptTranslator* translator = frame.translator(type);
    if (!translator)
        return nullptr;
    void* component = frame.create(type, obj);
    if (!component)
        return nullptr;
    // Must be set before the walk, because type translators fetch their component from the
    // parent's context through componentOfProperty.
    obj->context = component;
    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::Property) {
            auto* prop = static_cast<PUPropertyAbstractNode*>(child);
            // A property that common accepts never reaches the type translator, and it is reported
            // as unknown only when both refuse it.
            if (!(frame.common && frame.common(*prop)) && !translator->translateChildProperty(compiler, child))
                self.onUnknownProperty(compiler, child);
        } else if (child->type == PUAbstractNodeType::Object) {
            auto* childObj = static_cast<PUObjectAbstractNode*>(child);
            if (!(frame.commonObject && frame.commonObject(childObj))
                && !translator->translateChildObject(compiler, child))
                self.translateNestedObject(compiler, child);
        } else {
            self.onUnknownNode(compiler, child);
        }
    }
    return component;
}

bool particleTypeOfWord(const std::string& word, PUParticleType* type)
{
    // The index becomes the enum value, so this order must follow PUParticleType:
    // "emitter_particle" gives 2.
    static const char* const kWords[] = {"visual_particle", "technique_particle", "emitter_particle",
                                         "affector_particle", "system_particle"};
    for (int i = 0; i < 5; ++i) {
        if (word == kWords[i]) {
            *type = static_cast<PUParticleType>(i);
            return true;
        }
    }
    return false;
}

} // namespace veved2d
