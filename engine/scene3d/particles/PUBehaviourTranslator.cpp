#include "engine/scene3d/particles/PUBehaviourTranslator.h"

namespace veved2d {

void PUBehaviourTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
