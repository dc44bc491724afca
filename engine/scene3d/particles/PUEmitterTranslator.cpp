#include "engine/scene3d/particles/PUEmitterTranslator.h"

namespace veved2d {

void PUEmitterTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
