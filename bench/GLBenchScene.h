#pragma once

// The window and textures of the frame-loop benchmarks that draw scenes.

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <string>
#include <vector>

namespace glbench {

// The director over one window made at the first call, with a depth and
// an 8-bit stencil buffer; null without a display.
inline veved2d::Director* windowDirector(const char* name, int width, int height)
{
    static veved2d::Director* director = [&] {
        veved2d::GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
        veved2d::GLView::setGLContextAttrs(attrs);
        auto* view = veved2d::GLViewImpl::createWithRect(name, veved2d::Rect(0, 0, width, height));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        auto* d = veved2d::Director::getInstance();
        d->setOpenGLView(view);
        d->mainLoop();
        return d;
    }();
    return director;
}

// An opaque size x size texture of one colour, cached under the key.
inline veved2d::Texture2D* solidTexture(veved2d::Director* director, const std::string& key, int size,
                                        unsigned char r, unsigned char g, unsigned char b)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), size, size, 8, false);
    veved2d::Texture2D* texture = director->getTextureCache()->addImage(image, key);
    image->release();
    return texture;
}

} // namespace glbench
