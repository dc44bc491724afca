/*
 * Maps an observer's type word to a function that creates the observer and to one for its
 * translator, and keeps the one shared factory built over that table. The class's createObserver
 * and getTranslator both look the word up in the table handed over by the constructor. The factory
 * is made at the first request and lives until destroyInstance, after which the next request makes
 * a new one.
 */
#include "engine/scene3d/particles/system/PUObserverFactory.h"

#include "engine/scene3d/particles/observers/PUObservers.h"

namespace veved2d {

namespace {

// One row per observer type, written with the type's class.
const PUComponentTable<PUObserver>::Row kObserverTypes[] = {
    {"OnClear", [] { return static_cast<PUObserver*>(PUOnClearObserver::create()); },
     makePUTranslator<PUOnClearObserverTranslator>},
    {"OnCollision", [] { return static_cast<PUObserver*>(PUOnCollisionObserver::create()); },
     makePUTranslator<PUOnCollisionObserverTranslator>},
    {"OnCount", [] { return static_cast<PUObserver*>(PUOnCountObserver::create()); },
     makePUTranslator<PUOnCountObserverTranslator>},
    {"OnEmission", [] { return static_cast<PUObserver*>(PUOnEmissionObserver::create()); },
     makePUTranslator<PUOnEmissionObserverTranslator>},
    {"OnEventFlag", [] { return static_cast<PUObserver*>(PUOnEventFlagObserver::create()); },
     makePUTranslator<PUOnEventFlagObserverTranslator>},
    {"OnExpire", [] { return static_cast<PUObserver*>(PUOnExpireObserver::create()); },
     makePUTranslator<PUOnExpireObserverTranslator>},
    {"OnPosition", [] { return static_cast<PUObserver*>(PUOnPositionObserver::create()); },
     makePUTranslator<PUOnPositionObserverTranslator>},
    {"OnQuota", [] { return static_cast<PUObserver*>(PUOnQuotaObserver::create()); },
     makePUTranslator<PUOnQuotaObserverTranslator>},
    {"OnRandom", [] { return static_cast<PUObserver*>(PUOnRandomObserver::create()); },
     makePUTranslator<PUOnRandomObserverTranslator>},
    {"OnTime", [] { return static_cast<PUObserver*>(PUOnTimeObserver::create()); },
     makePUTranslator<PUOnTimeObserverTranslator>},
    {"OnVelocity", [] { return static_cast<PUObserver*>(PUOnVelocityObserver::create()); },
     makePUTranslator<PUOnVelocityObserverTranslator>},
};
// Taken from the array itself, so a new row needs no other edit here.
constexpr size_t kObserverTypeCount = sizeof(kObserverTypes) / sizeof(kObserverTypes[0]);

// Null stands for "not made yet": Instance tests for it and destroyInstance restores it.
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
    // Without this reset the next Instance call would return the deleted factory. It also makes a
    // second destroyInstance harmless, since deleting null does nothing. Pointers callers kept
    // from earlier are dangling from here on.
    s_observerFactory = nullptr;
}

} // namespace veved2d
