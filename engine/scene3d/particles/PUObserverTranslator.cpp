#include "engine/scene3d/particles/PUObserverTranslator.h"

namespace veved2d {

void PUObserverTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
