/*
 * Describes one batch of triangles for the renderer and condenses its program state, texture and
 * blend function into a 32-bit material ID. Both init overloads end in the one that takes a
 * texture name, which recomputes the ID only when one of those inputs has changed. useMaterial
 * then puts the textures and blending in place through the GL state cache.
 */
#include "engine/renderer/TrianglesCommand.h"

#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace veved2d {

TrianglesCommand::TrianglesCommand()
{
    _type = RenderCommand::Type::TRIANGLES_COMMAND;
}

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, uint32_t textureID, GLProgramState* glProgramState,
                            BlendFunc blendType, const Triangles& triangles, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);

    _triangles = triangles;
    // A trailing partial triangle is dropped: 8 indices become 8 / 3 * 3 = 6.
    if (_triangles.indexCount % 3 != 0)
        _triangles.indexCount = _triangles.indexCount / 3 * 3;
    _mv = mv;

    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                            BlendFunc blendType, const Triangles& triangles, const Mat4& mv, uint32_t flags)
{
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, triangles, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::generateMaterialID()
{
    // The program state's identity is folded to 32 bits so that the block
    // is 16 bytes on every build.
    const auto address = reinterpret_cast<uintptr_t>(_glProgramState);
    const uint64_t wide = static_cast<uint64_t>(address);
    // The high half is folded into the low one, so 0x0000000112345678 becomes 0x12345679. On a
    // 32-bit build the high half is zero and the address passes unchanged.
    const uint32_t block[4] = {static_cast<uint32_t>(wide ^ (wide >> 32)), _textureID, _blendType.src,
                               _blendType.dst};
    _materialID = XXH32(block, sizeof(block), 0);
}

void TrianglesCommand::useMaterial() const
{
    GLStateCache::bindTexture2D(_textureID);
    // The alpha texture goes to unit 1; without one, that unit's binding is left alone.
    if (_alphaTextureID != 0)
        GLStateCache::bindTexture2DOnUnit(1, _alphaTextureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
}

} // namespace veved2d
