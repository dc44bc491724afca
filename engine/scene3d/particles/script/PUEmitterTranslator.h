#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUEmitter;

// Translates an "emitter" object: the type from its name, the common
// emitter properties, the rest through the type's own translator.
class PUEmitterTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    // The object of the last translation; null once it is gone.
    PUEmitter* getEmitter() const;

private:
    WeakRef<PUEmitter> _emitter;
};

} // namespace veved2d
