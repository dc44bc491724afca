// Sprite-frame sheets: the input (after a selector byte) is a sheet plist.
// Selector bit 0 set hands its text to addSpriteFramesWithFileContent with a
// 64x64 texture; clear writes it as "sheet.plist" beside "sheet.png" and loads
// it by name. Every frame the cache then holds becomes a sprite that is
// drawn once, and the sheet is unloaded again. A window is opened once, for
// the textures.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace veved2d;

namespace {

// The cache's frames, read through a derived class.
class CacheFrames : public SpriteFrameCache {
public:
    static std::vector<SpriteFrame*> of(SpriteFrameCache* cache)
    {
        std::vector<SpriteFrame*> frames;
        for (const auto& entry : (cache->*(&CacheFrames::_spriteFramesCache)).getFrames())
            frames.push_back(entry.second);
        return frames;
    }
};

Texture2D* g_texture = nullptr;

bool setUp()
{
    Director* director = Director::getInstance();
    GLViewImpl* view = GLViewImpl::createWithRect("fuzz-sprite-frames", Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_sprite_frames: no GL window (run under xvfb-run)\n");
        return false;
    }
    director->setOpenGLView(view);
    std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 64, 8, false);
    image->saveToFile(fuzzsupport::scratch() / "sheet.png", false);
    g_texture = new Texture2D();
    g_texture->initWithImage(image);
    image->release();
    return true;
}

void drawFrames(SpriteFrameCache* cache)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    const Mat4 transform = Mat4::IDENTITY;
    for (SpriteFrame* frame : CacheFrames::of(cache)) {
        FUZZ_CHECK(frame != nullptr);
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        if (!sprite)
            continue;
        sprite->visit(renderer, transform, 0);
    }
    renderer->render();
    renderer->clean();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    uint8_t selector = 0;
    if (!ready || !fuzzsupport::takeSelector(data, size, selector))
        return 0;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (selector & 1) {
        cache->addSpriteFramesWithFileContent(text, g_texture);
        drawFrames(cache);
        cache->removeSpriteFramesFromFileContent(text);
    } else {
        const std::string plist = fuzzsupport::writeScratch("sheet.plist", data, size);
        cache->addSpriteFramesWithFile(plist);
        drawFrames(cache);
        cache->reloadTexture(plist);
        cache->removeSpriteFramesFromFile(plist);
    }
    cache->removeSpriteFrames();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
