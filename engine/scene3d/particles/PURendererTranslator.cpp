#include "engine/scene3d/particles/PURendererTranslator.h"

namespace veved2d {

void PURendererTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
