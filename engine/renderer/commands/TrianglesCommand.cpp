/*
 * Holds one batch of triangles together with the material it is drawn with, and condenses that
 * material into an id that can be compared cheaply. init stores geometry and matrix on each call
 * but hashes a new id only when one of the id's inputs changed; useMaterial later binds what init
 * stored. Only the pointers to vertices and indices are kept, so the arrays have to stay valid
 * until the command has been rendered.
 */
#include "engine/renderer/commands/TrianglesCommand.h"

#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/textures/Texture2D.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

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
    // Integer division drops an incomplete last triangle: 11 indices become 11 / 3 * 3 = 9.
    if (_triangles.indexCount % 3 != 0)
        _triangles.indexCount = _triangles.indexCount / 3 * 3;
    _mv = mv;

    // A first init with texture 0, blend pair {1, 0} and a null program state equals the initial
    // members, so the id then stays 0.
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
    // The program state's full pointer value, then texture name and blend
    // pair as 32-bit words: 16 bytes on 32-bit builds, 20 on 64-bit ones.
    unsigned char block[sizeof(GLProgramState*) + 3 * sizeof(uint32_t)];
    const uint32_t words[3] = {_textureID, _blendType.src, _blendType.dst};
    // Copying the fields into a byte array leaves no padding between them; padding bytes of a
    // struct could differ between equal materials and give them different hashes.
    std::memcpy(block, &_glProgramState, sizeof(GLProgramState*));
    std::memcpy(block + sizeof(GLProgramState*), words, sizeof(words));
    _materialID = XXH32(block, sizeof(block), 0);
}

void TrianglesCommand::useMaterial() const
{
    GLStateCache::bindTexture2D(_textureID);
    if (_alphaTextureID != 0)
        GLStateCache::bindTexture2DOnUnit(1, _alphaTextureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(_mv);
}

} // namespace veved2d
