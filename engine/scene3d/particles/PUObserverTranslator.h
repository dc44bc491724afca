#pragma once

#include "engine/scene3d/particles/PUScriptTranslator.h"

namespace veved2d {

class PUObserver;

// Translates a "observer" object: the type from its name, the common observer properties, the
// rest through the type's own translator.
class PUObserverTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    PUObserver* getObserver() const { return _observer; }

private:
    PUObserver* _observer = nullptr;
};

} // namespace veved2d
