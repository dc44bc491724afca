/*
 * Builds the table that ties each emitter word of a script to a creating function and a
 * translator, and keeps the single factory that owns it. The lambdas capture nothing, so they
 * convert to the plain function pointers of a row, and their casts give the PUEmitter* return type
 * that a row requires. For "Vertex" both createEmitter and getTranslator answer null, just as for
 * a word that is not listed.
 */
#include "engine/scene3d/particles/system/PUEmitterFactory.h"

#include "engine/scene3d/particles/emitters/PUEmitters.h"

namespace veved2d {

namespace {

// One row per emitter type, written with the type's class.
const PUComponentTable<PUEmitter>::Row kEmitterTypes[] = {
    {"Box", [] { return static_cast<PUEmitter*>(CCPUBoxEmitter::create()); }, makePUTranslator<CCPUBoxEmitterTranslator>},
    {"Circle", [] { return static_cast<PUEmitter*>(PUCircleEmitter::create()); },
     makePUTranslator<PUCircleEmitterTranslator>},
    {"Line", [] { return static_cast<PUEmitter*>(PULineEmitter::create()); }, makePUTranslator<PULineEmitterTranslator>},
    {"MeshSurface", [] { return static_cast<PUEmitter*>(PUMeshSurfaceEmitter::create()); },
     makePUTranslator<PUMeshSurfaceEmitterTranslator>},
    {"Point", [] { return static_cast<PUEmitter*>(PUPointEmitter::create()); },
     makePUTranslator<PUPointEmitterTranslator>},
    {"Position", [] { return static_cast<PUEmitter*>(PUPositionEmitter::create()); },
     makePUTranslator<PUPositionEmitterTranslator>},
    {"Slave", [] { return static_cast<PUEmitter*>(PUSlaveEmitter::create()); },
     makePUTranslator<PUSlaveEmitterTranslator>},
    {"SphereSurface", [] { return static_cast<PUEmitter*>(PUSphereSurfaceEmitter::create()); },
     makePUTranslator<PUSphereSurfaceEmitterTranslator>},
    {"Vertex", nullptr, nullptr}, // known, but neither component nor translator
};

PUEmitterFactory* s_emitterFactory = nullptr;

} // namespace

// The table copies the rows and makes their translators here; a row without a maker gets a null
// entry, which keeps rows and translators at matching indexes.
PUEmitterFactory::PUEmitterFactory() : _table(kEmitterTypes, sizeof(kEmitterTypes) / sizeof(kEmitterTypes[0])) {}

PUEmitterFactory* PUEmitterFactory::Instance()
{
    if (!s_emitterFactory)
        s_emitterFactory = new PUEmitterFactory();
    return s_emitterFactory;
}

// Ends the life of the translators too, so pointers from getTranslator must not outlive this call.
void PUEmitterFactory::destroyInstance()
{
    delete s_emitterFactory;
    s_emitterFactory = nullptr;
}

} // namespace veved2d
