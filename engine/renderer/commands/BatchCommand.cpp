/*
 * Records what is needed to draw a whole texture atlas, then replays it when executed. init()
 * copies the blend pair, the transform and the texture's GL name, but keeps plain pointers to
 * program and atlas. execute() sets program, uniforms, texture and blending before the atlas
 * draws.
 */
#include "engine/renderer/commands/BatchCommand.h"

#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"

namespace veved2d {

BatchCommand::BatchCommand()
{
    _type = RenderCommand::Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalZOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // The name is read now, so a texture given to the atlas later is not seen until the next init.
    _textureID = texture ? texture->getName() : 0;
    _blendType = blendType;
    _shader = shader;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute()
{
    if (!_shader || !_textureAtlas) {
        log("BatchCommand::execute: no program or no texture atlas; nothing drawn");
        return;
    }
    // GL writes uniforms to the program in use, so this comes before the uniforms are set.
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawAllQuads();
}

} // namespace veved2d
