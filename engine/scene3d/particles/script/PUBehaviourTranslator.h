#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUBehaviour;

// Translates a "behaviour" object: the type from its name, the
// rest through the type's own translator.
class PUBehaviourTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    // The object of the last translation; null once it is gone.
    PUBehaviour* getBehaviour() const;

private:
    WeakRef<PUBehaviour> _behaviour;
};

} // namespace veved2d
