/*
 * Chooses the translator for an object node and starts the translation of whole node lists.
 * getTranslator goes by the node's class and, for most classes, by its parent's class too. The
 * translators are shared objects, so the same one serves each node of a class, and whatever a
 * translation stores in it lasts until it is overwritten. The two list methods therefore set the
 * target before they translate a node.
 */
#include "engine/scene3d/particles/script/PUTranslateManager.h"

#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUScriptKeywords.h"

namespace veved2d {

namespace {

PUTranslateManager* s_translateManager = nullptr;

} // namespace

PUTranslateManager* PUTranslateManager::Instance()
{
    if (!s_translateManager)
        s_translateManager = new PUTranslateManager();
    return s_translateManager;
}

// Clearing the pointer lets a later Instance() build a new manager. Translator pointers obtained
// earlier must not be used after this.
void PUTranslateManager::destroyInstance()
{
    delete s_translateManager;
    s_translateManager = nullptr;
}

PUScriptTranslator* PUTranslateManager::getTranslator(PUAbstractNode* node)
{
    if (!node || node->type != PUAbstractNodeType::Object)
        return nullptr;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    // A parent that is not an object (a property holding an unclosed body)
    // has no class.
    const PUObjectAbstractNode* parent = obj->parent && obj->parent->type == PUAbstractNodeType::Object
                                             ? static_cast<const PUObjectAbstractNode*>(obj->parent)
                                             : nullptr;
    // False without an object parent, so a technique at the top level gets no translator.
    auto parentIs = [parent](const std::string& a, const std::string& b) {
        return parent && (parent->cls == a || parent->cls == b);
    };

    // Systems and materials are accepted under any parent; the classes below must stand in the
    // right place. An emitter directly under a system gives null, and translateNestedObject then
    // skips it.
    if (obj->cls == kw_system)
        return &_systemTranslator;
    if (obj->cls == kw_material)
        return &_materialTranslator;
    if (obj->cls == kw_technique)
        return parentIs(kw_system, kw_alias) ? &_techniqueTranslator : nullptr;
    if (obj->cls == kw_renderer)
        return parentIs(kw_technique, kw_alias) ? &_rendererTranslator : nullptr;
    if (obj->cls == kw_emitter)
        return parentIs(kw_technique, kw_alias) ? &_emitterTranslator : nullptr;
    if (obj->cls == kw_affector)
        return parentIs(kw_technique, kw_alias) ? &_affectorTranslator : nullptr;
    if (obj->cls == kw_behaviour)
        return parentIs(kw_technique, kw_alias) ? &_behaviourTranslator : nullptr;
    if (obj->cls == kw_observer)
        return parentIs(kw_technique, kw_alias) ? &_observerTranslator : nullptr;
    if (obj->cls == kw_handler)
        return parentIs(kw_observer, kw_alias) ? &_eventHandlerTranslator : nullptr;
    return nullptr;
}

void PUTranslateManager::translateSystemNodes(PUParticleSystem3D* system, const PUAbstractNodeList* nodes)
{
    if (!nodes)
        return;
    for (PUAbstractNode* node : *nodes) {
        // Set again for each node, so that no node depends on what the translation before it left
        // in the shared translator.
        _systemTranslator.setParticleSystem3D(system);
        _systemTranslator.translate(PUScriptCompiler::Instance(), node);
    }
}

void PUTranslateManager::translateMaterialNodes(PUMaterialCache* cache, const PUAbstractNodeList* nodes)
{
    if (!nodes)
        return;
    for (PUAbstractNode* node : *nodes) {
        _materialTranslator.setMaterialSystem(cache);
        _materialTranslator.translate(PUScriptCompiler::Instance(), node);
    }
    // Back to the process-wide cache: the given one may go before the manager.
    _materialTranslator.setMaterialSystem(nullptr);
}

} // namespace veved2d
