#pragma once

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
    PUMaterial* getMaterial() const { return _material; }

private:
    PUMaterial* _material = nullptr;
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
