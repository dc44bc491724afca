#pragma once

#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUEventHandler;

// Translates a "handler" object: the type from its name, the
// rest through the type's own translator.
class PUEventHandlerTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    PUEventHandler* getEventHandler() const { return _handler; }

private:
    PUEventHandler* _handler = nullptr;
};

} // namespace veved2d
