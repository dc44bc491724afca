// Animation definition files: the input (after a selector byte: 0 loads
// the file, 1 hands its parsed dictionary over) is written as a plist next to a
// real sprite sheet ("sheets/sheet.plist" with the frames red.png and
// green.png) and loaded into the shared animation cache; every animation it
// made is then played on a sprite, forwards and reversed. A window is
// opened once, for the sheet's texture.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/Animate.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds fuzzed plists to the animation cache and plays what comes out. The first input opens a
// window, writes the sheet below with its image and makes one sprite, which later inputs share.
// For each input the sheet's frames are registered before the animations are loaded, since a
// definition finds its frames there by name. Both caches are then emptied and the autorelease pool
// cleared, so that no animation carries over to the next input.
const char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
<key>red.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
<key>green.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><true/><key>sourceSize</key><string>{8,8}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>
)";

// The cache's animations, read through a derived class.
class CacheContents : public veved2d::AnimationCache {
public:
    static const veved2d::Map<std::string, veved2d::Animation*>& of(veved2d::AnimationCache* cache)
    {
        // Naming the member through the derived class is what grants access to it; the member
        // pointer itself belongs to the base that declares it, so it applies to a plain cache
        // without a downcast.
        return cache->*(&CacheContents::_animations);
    }
};

veved2d::Sprite* g_sprite = nullptr;

bool setUp()
{
    veved2d::Director* director = veved2d::Director::getInstance();
    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect("fuzz-animations", veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_animations: no GL window (run under xvfb-run)\n");
        return false;
    }
    director->setOpenGLView(view);
    const testsupport::TempDir& dir = fuzzsupport::scratch();
    dir.write("sheets/sheet.plist", kSheet);
    // 16 by 8 pixels of four bytes, 512 in all: room for the two 8 by 8 frames side by side.
    std::vector<unsigned char> pixels(16 * 8 * 4, 255);
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 8, 8, false);
    image->saveToFile(dir / "sheets/sheet.png", false);
    image->release();
    g_sprite = veved2d::Sprite::create();
    // The pool is cleared at the end of each input, the first included, so this reference is what
    // keeps the sprite alive.
    g_sprite->retain();
    return true;
}

void play(veved2d::Animation* animation)
{
    float units = 0.0f;
    for (veved2d::AnimationFrame* frame : animation->getFrames()) {
        FUZZ_CHECK(frame->getSpriteFrame() != nullptr);
        units += frame->getDelayUnits();
    }
    const float total = animation->getTotalDelayUnits();
    // The sum runs in frame order and is compared exactly; two NaN totals never compare equal,
    // hence the second case.
    FUZZ_CHECK(units == total || (std::isnan(units) && std::isnan(total)));
    veved2d::Animate* animate = veved2d::Animate::create(animation);
    FUZZ_CHECK(animate != nullptr);
    FUZZ_CHECK(animate->getSplitTimes().size() == static_cast<size_t>(animation->getFrames().size()));
    // Both actions are made before either runs, as the list is evaluated in full first.
    for (veved2d::Animate* action : {animate, animate->reverse()}) {
        action->startWithTarget(g_sprite);
        for (float t : {0.0f, 0.3f, 0.5f, 0.99f, 1.0f})
            action->update(t);
        FUZZ_CHECK(action->getCurrentFrameIndex() >= 0);
        action->stop();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only; if the window failed to open, this and every later input
    // return at once.
    static const bool ready = setUp();
    uint8_t selector = 0;
    if (!ready || !fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string plist = fuzzsupport::writeScratch("animations.plist", data, size);
    // Format 1 names frames of sheets loaded before.
    veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fuzzsupport::scratch() / "sheets/sheet.plist");
    veved2d::AnimationCache* cache = veved2d::AnimationCache::getInstance();
    if (selector % 2 == 0)
        cache->addAnimationsWithFile(plist);
    else
        cache->addAnimationsWithDictionary(veved2d::FileUtils::getInstance()->getValueMapFromFile(plist), plist);
    for (const auto& entry : CacheContents::of(cache))
        play(entry.second);
    // Dropping the cache ends the map walked above, so it waits until the playing is over.
    veved2d::AnimationCache::destroyInstance();
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
