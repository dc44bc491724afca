#pragma once

#include "engine/base/math/Mat4.h"
#include "engine/renderer/commands/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>

namespace veved2d {

class GLProgramState;
class Primitive;

// Draws one primitive with a texture, blend pair and program state.
class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    // The primitive is borrowed.
    void init(float globalOrder, uint32_t textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags = 0);

    uint32_t getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    Primitive* getPrimitive() const { return _primitive; }
    const Mat4& getModelView() const { return _mv; }

    void execute() const;

protected:
    uint32_t _textureID = 0;
    // Plain: set by init in its owner's draw and read while that frame
    // renders; the owner holds it until then (Renderer::keepUntilRendered
    // keeps an owner released meanwhile).
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType{1, 0}; // GL_ONE, GL_ZERO
    // Plain: as _glProgramState.
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace veved2d
