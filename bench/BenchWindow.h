#pragma once

// What the GL benchmarks share: the director on a window of their own, and
// window-filling pattern textures.

#include "engine/base/Director.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"

#include <string>
#include <vector>

namespace benchsupport {

// The director on a new window after one frame; null without a window.
inline veved2d::Director* directorOnWindow(const char* name, int width, int height)
{
    auto* view = veved2d::GLViewImpl::createWithRect(name, veved2d::Rect(0, 0, width, height));
    if (!view)
        return nullptr;
    auto* director = veved2d::Director::getInstance();
    director->setOpenGLView(view);
    director->mainLoop();
    return director;
}

// The director over one window made at the first call, with a depth and
// an 8-bit stencil buffer; null without a display.
inline veved2d::Director* sharedStencilDirector(const char* name, int width, int height)
{
    static veved2d::Director* director = [&] {
        veved2d::GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
        veved2d::GLView::setGLContextAttrs(attrs);
        return directorOnWindow(name, width, height);
    }();
    return director;
}

// RGBA8 pixels of a size x size square as a texture cached under the key.
inline veved2d::Texture2D* textureFromPixels(veved2d::Director* director, const std::string& key, int size,
                                             const std::vector<unsigned char>& pixels)
{
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), size, size, 8, false);
    veved2d::Texture2D* texture = director->getTextureCache()->addImage(image, key);
    image->release();
    return texture;
}

// An opaque size x size pattern in the texture cache under the key: red
// steps along the pixels, green along the rows, blue constant.
inline veved2d::Texture2D* patternTexture(veved2d::Director* director, const std::string& key, int size,
                                          unsigned redStep = 7, unsigned char blue = 200)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t p = i / 4;
        pixels[i] = static_cast<unsigned char>(p * redStep);
        pixels[i + 1] = static_cast<unsigned char>(p / static_cast<size_t>(size) * 5);
        pixels[i + 2] = blue;
        pixels[i + 3] = 255;
    }
    return textureFromPixels(director, key, size, pixels);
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
    return textureFromPixels(director, key, size, pixels);
}

// An 8 x 8 grey PNG written to the path; the path.
inline std::string greyPng(const std::string& path)
{
    std::vector<unsigned char> pixels(8 * 8 * 4, 200);
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8, false);
    image->saveToFile(path, false);
    image->release();
    return path;
}

} // namespace benchsupport
