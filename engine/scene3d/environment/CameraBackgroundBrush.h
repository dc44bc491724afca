#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"

#include <cstdint>
#include <string>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class Camera;
class GLProgramState;
class TextureCube;

// How a camera clears what it sees before the scene is drawn through it.
// The base class is the brush that draws nothing.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType { NONE = 0, DEPTH = 1, COLOR = 2, SKYBOX = 3 };

    static CameraBackgroundBrush* createNoneBrush();
    static class CameraBackgroundDepthBrush* createDepthBrush(float depth = 0.f);
    static class CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
    // Null when the cube texture cannot be made.
    static class CameraBackgroundSkyBoxBrush* createSkyboxBrush(const std::string& positiveX,
                                                               const std::string& negativeX,
                                                               const std::string& positiveY,
                                                               const std::string& negativeY,
                                                               const std::string& positiveZ,
                                                               const std::string& negativeZ);

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* camera);
    virtual bool isValid() { return true; }
    virtual bool init();

    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }

protected:
    template <class>
    friend struct binder::Construct;
    // Out of line: the program state it holds is complete only there.
    CameraBackgroundBrush();
    ~CameraBackgroundBrush() override;

    // Retained.
    Retained<GLProgramState> _glProgramState;
};

// Writes one depth over the whole viewport, colours untouched.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    // Clip-space depth: 1 is the far plane.
    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }

protected:
    template <class>
    friend struct binder::Construct;
    struct QuadVertex {
        Vec3 position;
        uint8_t color[4];
        Vec2 texCoord;
    };
    static_assert(sizeof(QuadVertex) == 24, "24-byte vertices");

    CameraBackgroundDepthBrush() = default;
    ~CameraBackgroundDepthBrush() override;

    void initBuffer();

    float _depth = 0.f;
    bool _clearColor = false;
    // Top left, bottom left, top right, bottom right.
    QuadVertex _quad[4] = {};
    uint32_t _vao = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
};

// Blends a colour over the viewport with its alpha and writes the depth.
class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
public:
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    BrushType getBrushType() const override { return BrushType::COLOR; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    // Channels clamped to 0..1; the quad is uploaded again at once.
    void setColor(const Color4F& color);

protected:
    template <class>
    friend struct binder::Construct;
    CameraBackgroundColorBrush() = default;
    ~CameraBackgroundColorBrush() override = default;

    Color4F _color;
};

// Paints a cube texture in the camera's view directions and writes the far
// depth. Leaves its GL state behind.
class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                               const std::string& positiveY, const std::string& negativeY,
                                               const std::string& positiveZ, const std::string& negativeZ);
    // Without a texture.
    static CameraBackgroundSkyBoxBrush* create();

    BrushType getBrushType() const override { return BrushType::SKYBOX; }
    void drawBackground(Camera* camera) override;
    bool isValid() override { return _actived; }
    bool init() override;
    virtual void setTextureValid(bool valid) { _textureValid = valid; }

    // Retains the new texture, then releases the old.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture.get(); }

    void setActived(bool actived) { _actived = actived; }
    bool isActived() const { return _actived; }

protected:
    template <class>
    friend struct binder::Construct;
    CameraBackgroundSkyBoxBrush() = default;
    ~CameraBackgroundSkyBoxBrush() override;

    void initBuffer();
    void deleteBuffers();

    uint32_t _vao = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
    Retained<TextureCube> _texture;
    bool _actived = true;
    bool _textureValid = true;
};

} // namespace veved2d
