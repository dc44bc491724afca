#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUMaterial;
class PUMaterialCache;

// A "material" object: one new material, registered in the cache, filled
// by its techniques, passes and texture units.
class CCPUMaterialTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

    // Null means the process-wide cache.
    void setMaterialSystem(PUMaterialCache* cache) { _ms = cache; }
    // The object of the last translation; null once it is gone.
    PUMaterial* getMaterial() const;

private:
    WeakRef<PUMaterial> _material;
    PUMaterialCache* _ms = nullptr;
};

// A "technique" of a material: its passes write into the material.
class PUMaterialTechniqueTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// A "pass": lighting, colours, blending, depth and texture units.
class PUMaterialPassTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// A "texture_unit": the texture file and its wrap mode.
class PUMaterialTextureUnitTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d
