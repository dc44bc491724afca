#pragma once

#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"

#include <string>

namespace veved2d {

// Makes observers and finds their translators by the script's type word.
class PUObserverFactory {
public:
    static PUObserverFactory* Instance();
    static PUObserverFactory* getInstance() { return Instance(); }
    static void destroyInstance();

    // A new autoreleased observer of that type, or null.
    PUObserver* createObserver(const std::string& type) const { return _table.create(type); }
    PUScriptTranslator* getTranslator(const std::string& type) const { return _table.getTranslator(type); }

private:
    PUObserverFactory();

    PUComponentTable<PUObserver> _table;
};

} // namespace veved2d
