#pragma once

#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUBehaviour;

// Translates a "behaviour" object: the type from its name, the
// rest through the type's own translator.
class PUBehaviourTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    PUBehaviour* getBehaviour() const { return _behaviour; }

private:
    PUBehaviour* _behaviour = nullptr;
};

} // namespace veved2d
