#pragma once

// Solid-colour face files for cube-texture tests, written into a temporary
// directory, and a log sink that keeps the engine's log lines.

#include "engine/base/Log.h"
#include "engine/base/settings/Configuration.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/image/Image.h"

#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/GLTestFixture.h"
#include "support/TempDir.h"
#include "support/VAOSwitch.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace cube_face_files {

struct Rgba {
    uint8_t r, g, b, a;
};

// The six test colours, +x to -z.
inline const std::array<Rgba, 6>& faceColors()
{
    static const std::array<Rgba, 6> colors = {{{255, 0, 0, 255},
                                                {0, 255, 0, 255},
                                                {0, 0, 255, 255},
                                                {255, 255, 0, 255},
                                                {0, 255, 255, 255},
                                                {255, 0, 255, 255}}};
    return colors;
}

// A PNG through Image::saveToFile: 24-bit unless withAlpha.
inline std::string writePng(const testsupport::TempDir& dir, const std::string& name, int width, int height,
                            Rgba color, bool withAlpha)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
    const std::string path = dir / name;
    const bool saved = image->saveToFile(path, !withAlpha);
    image->release();
    return saved ? path : std::string();
}

// An uncompressed 8-bit grey TGA (decoded as I8).
inline std::string writeGreyTga(const testsupport::TempDir& dir, const std::string& name, int size, uint8_t grey)
{
    std::string bytes(18, '\0');
    bytes[2] = 3;
    bytes[12] = static_cast<char>(size & 0xFF);
    bytes[13] = static_cast<char>(size >> 8);
    bytes[14] = static_cast<char>(size & 0xFF);
    bytes[15] = static_cast<char>(size >> 8);
    bytes[16] = 8;
    bytes.append(static_cast<size_t>(size) * size, static_cast<char>(grey));
    return dir.write(name, bytes);
}

// Six 24-bit faces of one size in the test colours.
inline std::array<std::string, 6> writeFaces(const testsupport::TempDir& dir, int size = 3, bool withAlpha = false)
{
    std::array<std::string, 6> paths;
    for (int i = 0; i < 6; ++i)
        paths[i] = writePng(dir, "face" + std::to_string(i) + ".png", size, size, faceColors()[i], withAlpha);
    return paths;
}

// A JPG of one colour through Image::saveToFile (24-bit, lossy).
inline std::string writeJpg(const testsupport::TempDir& dir, const std::string& name, int size, Rgba color)
{
    return writePng(dir, name, size, size, color, false);
}

// Six faces of mixed kinds, one letter a face: 'p' a 24-bit PNG, 'a' a
// 32-bit PNG, 'j' a JPG, 'g' a grey TGA. Face i has colors[i]; a grey face
// takes its green as the grey.
struct FaceSet {
    const char* what;
    const char* kinds;
};

inline const std::vector<FaceSet>& faceSets()
{
    static const std::vector<FaceSet> sets = {
        {"RGBA face first", "appppp"}, {"RGBA face last", "pppppa"}, {"JPG with PNG", "jjjapp"},
        {"grey with RGBA", "gaggag"},  {"six RGB", "pppppp"},          {"six RGBA", "aaaaaa"},
    };
    return sets;
}

inline bool faceSetHasAlpha(const FaceSet& set) { return std::string(set.kinds).find('a') != std::string::npos; }

// The colour a face of the set shows.
inline Rgba faceSetColor(const FaceSet& set, int face, Rgba color)
{
    return set.kinds[face] == 'g' ? Rgba{color.g, color.g, color.g, 255} : color;
}

inline std::array<std::string, 6> writeFaceSet(const testsupport::TempDir& dir, const FaceSet& set,
                                               const std::array<Rgba, 6>& colors, int size = 4)
{
    std::array<std::string, 6> paths;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "set" + std::to_string(i);
        switch (set.kinds[i]) {
        case 'a': paths[i] = writePng(dir, name + ".png", size, size, colors[i], true); break;
        case 'j': paths[i] = writeJpg(dir, name + ".jpg", size, colors[i]); break;
        case 'g': paths[i] = writeGreyTga(dir, name + ".tga", size, colors[i].g); break;
        default: paths[i] = writePng(dir, name + ".png", size, size, colors[i], false); break;
        }
    }
    return paths;
}

// Windows made while it lives get a depth and a stencil buffer.
class DepthWindows {
public:
    DepthWindows() : _saved(veved2d::GLView::getGLContextAttrs())
    {
        veved2d::GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
        veved2d::GLView::setGLContextAttrs(attrs);
    }
    ~DepthWindows() { veved2d::GLView::setGLContextAttrs(_saved); }

private:
    veved2d::GLContextAttrs _saved;
};

// Keeps every log line while it lives.
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        veved2d::setLogSink(&LogLines::sink);
    }
    ~LogLines() { veved2d::setLogSink(nullptr); }
    const std::vector<std::string>& get() const { return lines(); }

private:
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> kept;
        return kept;
    }
    static void sink(const char* line, size_t length) { lines().emplace_back(line, length); }
};

// A running scene in a window with depth, its default camera, a temporary
// directory; the vertex-array path as detected (true) or forced off.
class RunningSceneGL : public testsupport::GLTestFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        const bool useVAO = GetParam() && veved2d::Configuration::getInstance()->supportsVertexArrayObject();
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(useVAO);
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
        camera = scene->getDefaultCamera();
    }
    void TearDown() override
    {
        GLTestFixture::TearDown();
        vaoSwitch.reset();
    }

    DepthWindows depthWindows;
    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
    testsupport::TempDir dir;
    veved2d::Scene* scene = nullptr;
    veved2d::Camera* camera = nullptr;
};

} // namespace cube_face_files
