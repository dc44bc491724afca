#pragma once

#include "engine/scene3d/particles/emitters/PUEmitter.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"

#include <string>

namespace veved2d {

// Makes emitters and finds their translators by the script's type word.
class PUEmitterFactory {
public:
    static PUEmitterFactory* Instance();
    static PUEmitterFactory* getInstance() { return Instance(); }
    static void destroyInstance();

    // A new autoreleased emitter of that type, or null.
    PUEmitter* createEmitter(const std::string& type) const { return _table.create(type); }
    PUScriptTranslator* getTranslator(const std::string& type) const { return _table.getTranslator(type); }

private:
    PUEmitterFactory();

    PUComponentTable<PUEmitter> _table;
};

} // namespace veved2d
