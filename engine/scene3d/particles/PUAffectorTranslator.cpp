#include "engine/scene3d/particles/PUAffectorTranslator.h"

namespace veved2d {

void PUAffectorTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
