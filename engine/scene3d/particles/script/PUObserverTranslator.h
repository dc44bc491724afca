#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUObserver;

// Translates a "observer" object: the type from its name, the common observer properties, the
// rest through the type's own translator.
class PUObserverTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    // The object of the last translation; null once it is gone.
    PUObserver* getObserver() const;

private:
    WeakRef<PUObserver> _observer;
};

// The observer a handler object's parent holds as its context, when that
// observer's object is being translated; null otherwise.
PUObserver* observerOfContext(const void* context);

} // namespace veved2d
