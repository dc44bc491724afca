#include "engine/scene3d/particles/PUEventHandlerTranslator.h"

namespace veved2d {

void PUEventHandlerTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
