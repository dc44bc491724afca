#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

#include <string>

namespace veved2d {

class PURender;

// Translates a "renderer" object into the render of its technique.
class PURendererTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

    // The object of the last translation; null once it is gone.
    PURender* getRender() const;

    // The texture folder of a script: "textures/" beside the script's own
    // folder, or "textures/" when the path has too few "/".
    static std::string textureFolder(const std::string& scriptFile);
    // "tree.mesh" gives "tree.c3b".
    static std::string modelFile(const std::string& meshName);

private:
    WeakRef<PURender> _render;
};

} // namespace veved2d
