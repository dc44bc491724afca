#include "engine/scene3d/particles/PUTechniqueTranslator.h"

namespace veved2d {

void PUTechniqueTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/)
{
}

} // namespace veved2d
