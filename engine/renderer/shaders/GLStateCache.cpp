/*
 * Remembers the GL bindings last set and compares each request with them, so that repeated
 * settings do not reach the driver. The functions share the file-local variables below, which
 * match GL only while programs, textures, blending and vertex arrays are changed through here;
 * code that goes round them has to call invalidateStateCache afterwards. Deleting a program or
 * texture also forgets its cached name.
 */
#include "engine/renderer/shaders/GLStateCache.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/textures/Texture2D.h"

namespace veved2d {

namespace GLStateCache {

namespace {

constexpr int kMaxActiveTexture = 16;
constexpr int kMaxVertexAttribs = 16;

// -1 matches no GL value, so the first call after an invalidation always
// reaches GL.
int64_t s_currentProjectionMatrix = -1;
// Wider than the 32-bit names so that -1 stays distinct from all of them; in a uint32_t it would
// equal 4294967295.
int64_t s_currentShaderProgram = -1;
int64_t s_currentBoundTexture[kMaxActiveTexture] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1};
int64_t s_blendingSource = -1;
int64_t s_blendingDest = -1;
int64_t s_activeTexture = -1;
// Here 0 is GL's initial state, with no array enabled and the default vertex array bound, not a
// mark for "unknown".
uint32_t s_attributeFlags = 0;
uint32_t s_VAO = 0;

void setBlending(uint32_t sfactor, uint32_t dfactor)
{
    auto* defaults = RenderState::StateBlock::_defaultState;
    // Source times one plus destination times zero is the source itself, so blending can be off.
    // The factors are not sent in this branch.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (defaults)
            defaults->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (defaults) {
            defaults->setBlend(true);
            defaults->setBlendSrc(sfactor);
            defaults->setBlendDst(dfactor);
        }
    }
}

} // namespace

void invalidateStateCache()
{
    Director::getInstance()->resetMatrixStack();
    s_currentProjectionMatrix = -1;
    s_attributeFlags = 0;
    s_currentShaderProgram = -1;
    for (auto& name : s_currentBoundTexture)
        name = -1;
    s_blendingSource = -1;
    s_blendingDest = -1;
    s_VAO = 0;
}

void markProjectionMatrixDirty()
{
    s_currentProjectionMatrix = -1;
}

void useProgram(uint32_t program)
{
    if (static_cast<int64_t>(program) != s_currentShaderProgram) {
        s_currentShaderProgram = program;
        glUseProgram(program);
    }
}

void deleteProgram(uint32_t program)
{
    // GL may hand the deleted name out again, and useProgram would then take the new program for
    // the one already in use.
    if (static_cast<int64_t>(program) == s_currentShaderProgram)
        s_currentShaderProgram = -1;
    glDeleteProgram(program);
}

void activeTexture(uint32_t textureUnit)
{
    // The cached value is the full enum GL_TEXTURE0 + n, not the bare n.
    if (static_cast<int64_t>(textureUnit) != s_activeTexture) {
        s_activeTexture = textureUnit;
        glActiveTexture(textureUnit);
    }
}

void bindTexture2D(uint32_t textureId)
{
    bindTexture2DOnUnit(0, textureId);
}

void bindTexture2DOnUnit(uint32_t textureUnit, uint32_t textureId)
{
    bindTextureOnUnit(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureOnUnit(uint32_t textureUnit, uint32_t textureId, uint32_t textureType)
{
    // Also guards the array index: unit 15 is the last one accepted, and 16 is dropped silently.
    if (textureUnit >= static_cast<uint32_t>(kMaxActiveTexture))
        return;
    // On a match the active unit is not changed either, so callers cannot count on textureUnit
    // being active afterwards.
    if (s_currentBoundTexture[textureUnit] != static_cast<int64_t>(textureId)) {
        s_currentBoundTexture[textureUnit] = textureId;
        // glBindTexture acts on the active unit, so the unit has to be selected first.
        activeTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(textureType, textureId);
    }
}

void bindTextureWithAlpha(Texture2D* texture)
{
    if (!texture)
        return;
    bindTexture2D(texture->getName());
    const uint32_t alphaName = texture->getAlphaTextureName();
    // Without an alpha texture, unit 1 keeps what it had.
    if (alphaName != 0)
        bindTexture2DOnUnit(1, alphaName);
}

void deleteTexture(uint32_t textureId)
{
    // GL can reuse a deleted name; a stale entry would make the next bind of that name look
    // redundant and skip it.
    for (auto& name : s_currentBoundTexture) {
        if (name == static_cast<int64_t>(textureId))
            name = -1;
    }
    const GLuint name = textureId;
    glDeleteTextures(1, &name);
}

void deleteTextureOnUnit(uint32_t textureId, uint32_t /*textureUnit*/)
{
    deleteTexture(textureId);
}

void blendFunc(uint32_t sfactor, uint32_t dfactor)
{
    if (static_cast<int64_t>(sfactor) != s_blendingSource || static_cast<int64_t>(dfactor) != s_blendingDest) {
        s_blendingSource = sfactor;
        s_blendingDest = dfactor;
        setBlending(sfactor, dfactor);
    }
}

void resetBlendToCache()
{
    glBlendEquation(GL_FUNC_ADD);
    // After an invalidation no pair is cached: -1 is not a GL factor.
    if (s_blendingSource < 0 || s_blendingDest < 0)
        return;
    // Goes straight to setBlending, because blendFunc would see the pair as unchanged and send
    // nothing.
    setBlending(static_cast<uint32_t>(s_blendingSource), static_cast<uint32_t>(s_blendingDest));
}

void bindVAO(uint32_t vaoId)
{
    if (!Configuration::getInstance()->supportsVertexArrayObject())
        return;
    if (s_VAO != vaoId) {
        s_VAO = vaoId;
        glBindVertexArray(vaoId);
    }
}

void enableVertexAttribs(uint32_t flags)
{
    // Enabled arrays are part of the bound vertex array object, and s_attributeFlags describes
    // only array 0.
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        // With 5 cached and 3 requested, bit 0 is left alone, array 1 is enabled and array 2
        // disabled.
        if ((flags & bit) != (s_attributeFlags & bit)) {
            if (flags & bit)
                glEnableVertexAttribArray(static_cast<GLuint>(i));
            else
                glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
    }
    s_attributeFlags = flags;
}

} // namespace GLStateCache

} // namespace veved2d
