#pragma once

#include "engine/scene3d/particles/PUScriptTranslator.h"

namespace veved2d {

// Translates a "emitter" object; its components are still to come, so
// nothing is built yet.
class PUEmitterTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d
