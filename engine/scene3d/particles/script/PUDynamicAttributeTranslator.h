#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUDynamicAttribute;

// An object such as "emission_rate dyn_random { min 1 max 5 }": its name
// picks the kind of dynamic attribute, its properties fill it, and the node's
// context becomes the new attribute (the caller takes ownership).
class PUDynamicAttributeTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

    // The object of the last translation; null once it is gone.
    PUDynamicAttribute* getDynamicAttribute() const;

private:
    WeakRef<PUDynamicAttribute> _dynamicAttribute;
};

} // namespace veved2d
