#include "engine/scene3d/particles/PUParticleSystem3DTranslator.h"

namespace veved2d {

void PUParticleSystem3DTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
