#pragma once

#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUAffector;

// Translates a "affector" object: the type from its name, the common affector properties, the
// rest through the type's own translator.
class PUAffectorTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    PUAffector* getAffector() const { return _affector; }

private:
    PUAffector* _affector = nullptr;
};

} // namespace veved2d
