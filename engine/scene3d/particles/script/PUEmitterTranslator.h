#pragma once

#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUEmitter;

// Translates an "emitter" object: the type from its name, the common
// emitter properties, the rest through the type's own translator.
class PUEmitterTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    PUEmitter* getEmitter() const { return _emitter; }

private:
    PUEmitter* _emitter = nullptr;
};

} // namespace veved2d
