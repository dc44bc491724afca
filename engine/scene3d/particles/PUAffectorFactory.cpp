#include "engine/scene3d/particles/PUAffectorFactory.h"

namespace veved2d {

namespace {

// The affector types come with their classes; a row per type, in table order.
const PUComponentTable<PUAffector>::Row* const kAffectorTypes = nullptr;
constexpr size_t kAffectorTypeCount = 0;

PUAffectorFactory* s_affectorFactory = nullptr;

} // namespace

PUAffectorFactory::PUAffectorFactory() : _table(kAffectorTypes, kAffectorTypeCount) {}

PUAffectorFactory* PUAffectorFactory::Instance()
{
    if (!s_affectorFactory)
        s_affectorFactory = new PUAffectorFactory();
    return s_affectorFactory;
}

void PUAffectorFactory::destroyInstance()
{
    delete s_affectorFactory;
    s_affectorFactory = nullptr;
}

} // namespace veved2d
