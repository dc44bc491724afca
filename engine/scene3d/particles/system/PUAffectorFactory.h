#pragma once

#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/affectors/PUAffector.h"

#include <string>

namespace veved2d {

// Makes affectors and finds their translators by the script's type word.
class PUAffectorFactory {
public:
    static PUAffectorFactory* Instance();
    static PUAffectorFactory* getInstance() { return Instance(); }
    static void destroyInstance();

    // A new autoreleased affector of that type, or null.
    PUAffector* createAffector(const std::string& type) const { return _table.create(type); }
    PUScriptTranslator* getTranslator(const std::string& type) const { return _table.getTranslator(type); }

private:
    PUAffectorFactory();

    PUComponentTable<PUAffector> _table;
};

} // namespace veved2d
