#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUAffector;

// Translates a "affector" object: the type from its name, the common affector properties, the
// rest through the type's own translator.
class PUAffectorTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    // The object of the last translation; null once it is gone.
    PUAffector* getAffector() const;

private:
    WeakRef<PUAffector> _affector;
};

} // namespace veved2d
