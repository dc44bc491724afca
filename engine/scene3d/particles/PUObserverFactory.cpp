#include "engine/scene3d/particles/PUObserverFactory.h"

namespace veved2d {

namespace {

// The observer types come with their classes; a row per type, in table order.
const PUComponentTable<PUObserver>::Row* const kObserverTypes = nullptr;
constexpr size_t kObserverTypeCount = 0;

PUObserverFactory* s_observerFactory = nullptr;

} // namespace

PUObserverFactory::PUObserverFactory() : _table(kObserverTypes, kObserverTypeCount) {}

PUObserverFactory* PUObserverFactory::Instance()
{
    if (!s_observerFactory)
        s_observerFactory = new PUObserverFactory();
    return s_observerFactory;
}

void PUObserverFactory::destroyInstance()
{
    delete s_observerFactory;
    s_observerFactory = nullptr;
}

} // namespace veved2d
