// Particle plists: the bytes go through the plist reader and the particle
// system's dictionary reading, then a few simulation steps; the embedded
// texture data is decoded up to the image (the texture cache needs GL, so
// the texture keys are taken out of the dictionary first). Selector bit 0
// set: the bytes are embedded texture text themselves. The GPU's largest
// texture is 4096 a side, as the image target's: an embedded stream (or a
// gzip file inside it) unpacks to 85 MB at most.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/particles/ParticleSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

using veved2d::ParticleSystem;
using veved2d::Value;
using veved2d::ValueMap;

namespace {

class FuzzConfiguration : public veved2d::Configuration {
public:
    // As the GPU query would fill it in.
    static void applyMaxTextureSide(int side)
    {
        auto apply = &FuzzConfiguration::applyGPUInfo;
        (veved2d::Configuration::getInstance()->*apply)("fuzz", "fuzz", "fuzz", "", side, 16);
    }
};

// Big budgets only cost memory: the arrays are sized by them.
constexpr int kMostParticles = 2048;

void decodeEmbedded(const std::string& text)
{
    veved2d::Image* image = ParticleSystem::imageFromEmbeddedData(text);
    if (!image)
        return;
    FUZZ_CHECK(image->getWidth() > 0 && image->getHeight() > 0);
    if (image->getData())
        fuzzsupport::touch(image->getData(), static_cast<size_t>(image->getDataLen()));
    image->release();
}

void checkSystem(const ParticleSystem& system)
{
    FUZZ_CHECK(system.getParticleCount() >= 0);
    FUZZ_CHECK(system.getParticleCount() <= system.getParticleData().getMaxCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    if (!fuzzsupport::takeSelector(data, size, mode))
        return 0;
    if (veved2d::Configuration::getInstance()->getMaxTextureSize() != 4096)
        FuzzConfiguration::applyMaxTextureSide(4096);
    if (mode & 1) {
        decodeEmbedded(std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    veved2d::Director::getInstance();
    veved2d::AutoreleasePool pool;
    ValueMap dictionary = veved2d::FileUtils::getInstance()->getValueMapFromData(
        reinterpret_cast<const char*>(data), static_cast<int>(size));

    auto budget = dictionary.find("maxParticles");
    if (budget != dictionary.end()) {
        const double wanted = budget->second.asDouble();
        if (!(wanted >= -1.0 && wanted <= kMostParticles))
            budget->second = Value(kMostParticles);
    }
    auto embedded = dictionary.find("textureImageData");
    if (embedded != dictionary.end()) {
        decodeEmbedded(embedded->second.asString());
        dictionary.erase(embedded);
    }
    dictionary.erase("textureFileName");

    ParticleSystem* system = ParticleSystem::createWithTotalParticles(0);
    if (!system)
        return 0;
    system->setSourcePositionCompatible((mode & 2) == 0);
    const bool read = system->initWithDictionary(dictionary);
    checkSystem(*system);
    if (read) {
        for (float dt : {0.0f, 1.0f / 60.0f, 0.5f, 3.0f}) {
            system->update(dt);
            checkSystem(*system);
        }
        system->addParticles(kMostParticles);
        system->update(1.0f / 60.0f);
        checkSystem(*system);
        system->resetSystem();
        system->update(1.0f / 60.0f);
        checkSystem(*system);
    }
    return 0;
}
