// Particle and material scripts: the first byte picks ".pu" (even) or
// ".material" (odd) and the rest becomes that file in the scratch directory.
// It is compiled (and its materials loaded), every top-level node cloned,
// and the tree walked with getValue and getVariable; objects named like a
// dynamic attribute go through its translator and are evaluated. The
// compiler, the translate manager and the material cache are torn down
// after each input, so every input is read afresh.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene3d/particles/PUDynamicAttribute.h"
#include "engine/scene3d/particles/PUDynamicAttributeTranslator.h"
#include "engine/scene3d/particles/PUMaterialCache.h"
#include "engine/scene3d/particles/PUScriptCompiler.h"
#include "engine/scene3d/particles/PUTranslateManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace veved2d;

namespace {

void walk(PUScriptCompiler* compiler, const PUAbstractNodeList& nodes, const PUAbstractNode* parent)
{
    for (PUAbstractNode* node : nodes) {
        FUZZ_CHECK(node->parent == parent);
        fuzzsupport::touch(node->getValue().data(), node->getValue().size());
        if (node->type == PUAbstractNodeType::Object) {
            auto* obj = static_cast<PUObjectAbstractNode*>(node);
            FUZZ_CHECK(!obj->getVariable(obj->name).first);
            if (obj->name.compare(0, 4, "dyn_") == 0) {
                void* before = obj->context;
                PUDynamicAttributeTranslator translator;
                translator.translate(compiler, obj);
                auto* attribute = static_cast<PUDynamicAttribute*>(obj->context);
                for (float x : {-1.0f, 0.0f, 0.3f, 1.0f, 5.0f})
                    attribute->getValue(x);
                attribute->release();
                obj->context = before;
            }
            walk(compiler, obj->values, obj);
            walk(compiler, obj->children, obj);
        } else if (node->type == PUAbstractNodeType::Property) {
            walk(compiler, static_cast<PUPropertyAbstractNode*>(node)->values, node);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const bool material = selector & 1;
    const std::string path = fuzzsupport::writeScratch(material ? "input.material" : "input.pu", data, size);

    static AutoreleasePool pool;
    PUScriptCompiler* compiler = PUScriptCompiler::Instance();
    bool first = false;
    const PUAbstractNodeList* nodes = compiler->compile(path, first);
    FUZZ_CHECK(first);
    if (material)
        FUZZ_CHECK(PUMaterialCache::Instance()->loadMaterials(path) == (nodes != nullptr));
    if (nodes) {
        FUZZ_CHECK(!nodes->empty());
        for (const PUAbstractNode* node : *nodes) {
            std::unique_ptr<PUAbstractNode> copy(node->clone());
            FUZZ_CHECK(copy->parent == nullptr && copy->getValue() == node->getValue());
        }
        walk(compiler, *nodes, nullptr);
        PUTranslateManager::Instance()->translateSystemNodes(nullptr, nodes);
    }

    PUMaterialCache::destroyInstance();
    PUTranslateManager::destroyInstance();
    PUScriptCompiler::destroyInstance();
    pool.clear();
    return 0;
}
