#pragma once

#include "engine/base/math/Mat4.h"
#include "engine/renderer/commands/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>

namespace veved2d {

class GLProgram;
class TextureAtlas;

// Draws every quad of a texture atlas with one program, blend pair and
// transform. Program and atlas are borrowed: they must outlive the frame.
class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    void init(float globalZOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags = 0);

    void execute();

    uint32_t getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    const BlendFunc& getBlendFunc() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

protected:
    uint32_t _textureID = 0;
    // Plain: set by init in its owner's draw and read while that frame
    // renders; the owner holds it until then (Renderer::keepUntilRendered
    // keeps an owner released meanwhile).
    GLProgram* _shader = nullptr;
    BlendFunc _blendType{1 /* GL_ONE */, 0 /* GL_ZERO */};
    // Plain: as _shader.
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace veved2d
