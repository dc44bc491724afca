#pragma once

#include <cstdint>

namespace veved2d {

class Texture2D;

// The GL binding state that the engine last set, so that setting the same
// value again issues no GL call. Every program, texture, blend-pair, VAO
// and vertex-attribute change goes through here. Main thread only.
namespace GLStateCache {

// Resets the director's matrix stacks and forgets every cached state
// except the active texture unit.
void invalidateStateCache();

// The next draw uploads the projection matrix again.
void markProjectionMatrixDirty();

void useProgram(uint32_t program);
// Forgets the program when it is the cached one, then deletes it.
void deleteProgram(uint32_t program);

// GL_TEXTURE0 + n.
void activeTexture(uint32_t textureUnit);
// Unit 0.
void bindTexture2D(uint32_t textureId);
// Units 0 to 15.
void bindTexture2DOnUnit(uint32_t textureUnit, uint32_t textureId);
// GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP; one cached name per unit whatever
// the target.
void bindTextureOnUnit(uint32_t textureUnit, uint32_t textureId, uint32_t textureType);
// The texture on unit 0 and its alpha texture, when it has one, on unit 1.
void bindTextureWithAlpha(Texture2D* texture);
// Forgets the name on every unit that holds it, then deletes it.
void deleteTexture(uint32_t textureId);
// The same as deleteTexture; the unit is not used.
void deleteTextureOnUnit(uint32_t textureId, uint32_t textureUnit);

// Applies the pair when it differs from the cached one; GL_ONE / GL_ZERO
// turns blending off.
void blendFunc(uint32_t sfactor, uint32_t dfactor);
// GL_FUNC_ADD, then the cached pair again.
void resetBlendToCache();

// Only when vertex array objects are supported.
void bindVAO(uint32_t vaoId);

// Bit i enables attribute array i (0 to 15); only the changed bits reach
// GL. Binds VAO 0 first.
void enableVertexAttribs(uint32_t flags);

} // namespace GLStateCache

} // namespace veved2d
