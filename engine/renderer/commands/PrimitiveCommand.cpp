/*
 * Draws one primitive after setting its texture, blending and program state. init() copies the
 * transform, blend pair and texture name and borrows the two pointers, which execute() reads
 * later. The state calls run first because the draw uses whatever GL state is current.
 */
#include "engine/renderer/commands/PrimitiveCommand.h"

#include "engine/base/Director.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/buffers/Primitive.h"
#include "engine/renderer/Renderer.h"

namespace veved2d {

PrimitiveCommand::PrimitiveCommand()
{
    _type = RenderCommand::Type::PRIMITIVE_COMMAND;
}

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, uint32_t textureID, GLProgramState* glProgramState,
                            BlendFunc blendType, Primitive* primitive, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);
    _primitive = primitive;
    _mv = mv;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
}

void PrimitiveCommand::execute() const
{
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(_mv);
    // Texture, blending and program state have been applied by now, even when there is no
    // primitive to draw.
    if (!_primitive)
        return;
    _primitive->draw();
    // Feeds the renderer's counters; a command without a primitive adds nothing.
    if (auto* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_primitive->getCount());
    }
}

} // namespace veved2d
