#pragma once

#include "engine/scene3d/particles/script/PUScriptTranslator.h"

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

// The observer a handler object's parent holds as its context, when that
// observer's object is being translated; null otherwise.
PUObserver* observerOfContext(const void* context);

} // namespace veved2d
