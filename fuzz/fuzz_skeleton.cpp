// The skeleton-animation readers: after a selector byte, the input is a
// JSON skeleton read with a valid atlas (selector bit 0 clear) or an atlas
// text, a zero byte and the skeleton (set). Both are written as files and loaded as the Lua node's
// createWithFile does; each animation is then played looping, queued and
// mixed over a few updates, and every bone position read.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "scripting/lua-engine/LuaSkeletonAnimation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const auto* zero = (selector & 1) ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    std::string atlasFile, jsonFile;
    if (zero) {
        atlasFile = fuzzsupport::writeScratch("fuzz.atlas", data, static_cast<size_t>(zero - data));
        jsonFile = fuzzsupport::writeScratch("fuzz.json", zero + 1, size - static_cast<size_t>(zero - data) - 1);
    } else {
        const char atlas[] = "page fuzz.png\nregion a\n";
        atlasFile = fuzzsupport::writeScratch("fuzz.atlas", reinterpret_cast<const uint8_t*>(atlas), sizeof atlas - 1);
        jsonFile = fuzzsupport::writeScratch("fuzz.json", data, size);
    }
    LuaSkeletonAnimation* node = LuaSkeletonAnimation::createWithFile(jsonFile, atlasFile, 1.0f);
    if (node) {
        unsigned sum = 0;
        node->setCompleteListener([&](spine::TrackEntry* e) { sum += static_cast<unsigned>(e->getTrackIndex()); });
        node->setEventListener([&](spine::TrackEntry*, spine::Event* ev) {
            sum += fuzzsupport::touch(ev->data.name.data(), ev->data.name.size()) +
                   static_cast<unsigned>(ev->data.intValue);
        });
        const auto& animations = node->getSkeletonData()->getAnimations();
        for (size_t i = 0; i < animations.size() && i < 16; ++i) {
            const std::string& name = animations[i].getName();
            const std::string& next = animations[(i + 1) % animations.size()].getName();
            node->setMix(name, next, 0.2f);
            FUZZ_CHECK(node->setAnimation(0, name, true) != nullptr);
            node->addAnimation(0, next, false, 0.1f);
            node->addEmptyAnimation(1, 0.1f, 0.05f);
            for (int step = 0; step < 8; ++step)
                node->update(0.13f);
            node->setEmptyAnimations(0.1f);
            node->update(0.5f);
            for (const spine::BoneData& bone : node->getSkeletonData()->getBones()) {
                const veved2d::Vec2 p = node->getBonePosition(bone.name);
                sum += fuzzsupport::touch(&p, sizeof p);
            }
            node->clearTracks();
        }
        fuzzsupport::touch(&sum, sizeof sum);
    }
    if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    return 0;
}
