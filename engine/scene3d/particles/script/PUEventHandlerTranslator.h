#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUEventHandler;

// Translates a "handler" object: the type from its name, the
// rest through the type's own translator.
class PUEventHandlerTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    // The object of the last translation; null once it is gone.
    PUEventHandler* getEventHandler() const;

private:
    WeakRef<PUEventHandler> _handler;
};

} // namespace veved2d
