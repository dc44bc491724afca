#pragma once

// Textures made from raw RGBA pixels for the sprite tests.

#include "engine/base/Director.h"
#include "engine/base/math/Color.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"

#include <string>
#include <vector>

namespace spritetest {

// A cached texture of w x h pixels: the left half `left`, the right half
// `right`.
inline veved2d::Texture2D* twoColourTexture(const std::string& key, int w, int h, veved2d::Color4B left,
                                            veved2d::Color4B right, bool premultiplied = false)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const veved2d::Color4B& c = x < w / 2 ? left : right;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8, premultiplied);
    veved2d::Texture2D* texture = veved2d::Director::getInstance()->getTextureCache()->addImage(image, key);
    image->release();
    return texture;
}

inline std::string sheetFixture(const std::string& name)
{
    return std::string(VEVED_TEST_FIXTURES) + "/sprite-sheets/" + name;
}

} // namespace spritetest
