#include "engine/scene3d/particles/PUEmitterFactory.h"

namespace veved2d {

namespace {

// One row per emitter type, written with the type's class.
const PUComponentTable<PUEmitter>::Row kEmitterTypes[] = {
    {"Vertex", nullptr, nullptr}, // known, but neither component nor translator
};

PUEmitterFactory* s_emitterFactory = nullptr;

} // namespace

PUEmitterFactory::PUEmitterFactory() : _table(kEmitterTypes, sizeof(kEmitterTypes) / sizeof(kEmitterTypes[0])) {}

PUEmitterFactory* PUEmitterFactory::Instance()
{
    if (!s_emitterFactory)
        s_emitterFactory = new PUEmitterFactory();
    return s_emitterFactory;
}

void PUEmitterFactory::destroyInstance()
{
    delete s_emitterFactory;
    s_emitterFactory = nullptr;
}

} // namespace veved2d
