// Label effects: outline, glow, shadow, bold and italics, the program per
// effect, and the custom-command drawing passes.

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

namespace veved2d {

namespace labeleffects_detail {

Texture2D* firstPageTexture(FontAtlas* atlas)
{
    // An atlas can exist before it has any page, so both cases give null.
    if (!atlas || atlas->getTextures().empty())
        return nullptr;
    return atlas->getTextures().begin()->second;
}

} // namespace labeleffects_detail

void Label::updateShaderProgram()
{
    // When no state is found for the name, the label keeps the program it already has.
    auto install = [this](const char* name, bool withTexture) {
        GLProgramState* state = withTexture
            ? GLProgramState::getOrCreateWithGLProgramName(name, labeleffects_detail::firstPageTexture(_fontAtlas))
            : GLProgramState::getOrCreateWithGLProgramName(name);
        if (state)
            setGLProgramState(state);
    };
    // Reads the program installed at that moment, so it must be called after install: uniform
    // locations belong to one program. It gives -1 without a program, as glGetUniformLocation does
    // for an unknown name.
    auto location = [this](const char* name) {
        GLProgram* program = getGLProgram();
        return program ? glGetUniformLocation(program->getProgram(), name) : -1;
    };

    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        // The order matters: a distance-field or A8 atlas needs its own program whether or not
        // there is a shadow. Otherwise the shadow decides, because it is drawn with a second
        // matrix in onDraw, while text without one can go through the queued quads.
        if (_useDistanceField)
            install("ShaderLabelDFNormal", false);
        else if (_useA8Shader)
            install("ShaderLabelNormal", false);
        else if (_shadowEnabled)
            install("ShaderPositionTextureColor", true);
        else
            install("ShaderPositionTextureColor_noMVP", true);
        _uniformTextColor = location("u_textColor");
        break;
    case LabelEffect::OUTLINE:
        install("ShaderLabelOutline", false);
        _uniformEffectColor = location("u_effectColor");
        _uniformEffectType = location("u_effectType");
        _uniformTextColor = location("u_textColor");
        break;
    case LabelEffect::GLOW:
        // Without a distance field no program is installed, and only the text colour's location is
        // refreshed from the current one.
        if (_useDistanceField) {
            install("ShaderLabelDFGlow", false);
            _uniformEffectColor = location("u_effectColor");
        }
        _uniformTextColor = location("u_textColor");
        break;
    default:
        return;
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A size of zero or less is ignored unless an outline is already in place.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE)
        return;
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = Color4F(outlineColor);
        // The outline is part of the font atlas, so only a new size needs a new config. Going from
        // a red outline of 2 to a blue one of 2 changes just _effectColorF, which onDraw reads at
        // the next draw.
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig ttfConfig = _fontConfig;
            ttfConfig.outlineSize = outlineSize;
            setTTFConfig(ttfConfig);
        }
    } else if (_effectColorF != Color4F(outlineColor) || _outlineSize != static_cast<float>(outlineSize)) {
        _effectColorF = Color4F(outlineColor);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelType::TTF)
        return;
    // The glow program works on a distance field, so the atlas is switched to one first, with the
    // outline size set to 0. When the field is already there, the atlas is kept.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig ttfConfig = _fontConfig;
        ttfConfig.outlineSize = 0;
        ttfConfig.distanceFieldEnabled = true;
        setTTFConfig(ttfConfig);
        _contentDirty = true;
    }
    // Must be set before updateShaderProgram, which chooses the program by it.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = Color4F(glowColor);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int)
{
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;

    // Only a system-font sprite that is up to date gets its shadow now. If a layout is pending,
    // updateContent builds the shadow itself, because _shadowEnabled is already set.
    if (_textSprite && !_systemFontDirty && !_contentDirty) {
        const FontDefinition fontDef = buildFontDefinition();
        if (_shadowNode) {
            // _shadowColor4F still holds the previous colour here and is assigned only after this
            // block. Moving the same black shadow from offset 2 to 3 therefore just repositions
            // the sprite, while a new colour rebuilds it.
            if (Color4F(shadowColor) != _shadowColor4F) {
                _shadowNode = nullptr;
                createShadowSpriteForSystemFont(fontDef);
            } else {
                _shadowNode->setPosition(offset.width, offset.height);
            }
        } else {
            createShadowSpriteForSystemFont(fontDef);
        }
    }
    _shadowColor4F = Color4F(shadowColor);

    // With a shadow, draw sends these labels to the custom command instead of the quad queue, and
    // the program must match that path.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        Texture2D* page = labeleffects_detail::firstPageTexture(_fontAtlas);
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
            _shadowEnabled ? "ShaderPositionTextureColor" : "ShaderPositionTextureColor_noMVP", page);
        if (state)
            setGLProgramState(state);
    }
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef)
{
    if (!_textSprite)
        return;
    // A shadow that looks exactly like the text, with the same fill and alpha and no stroke,
    // shares the text's texture. Black text at alpha 255 with a black shadow at alpha 128 differs,
    // so the string is rendered a second time.
    if (!fontDef.stroke.strokeEnabled && fontDef.fontFillColor == _shadowColor3B
        && fontDef.fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDef = fontDef;
        shadowDef.fontFillColor = _shadowColor3B;
        shadowDef.fontAlpha = _shadowOpacity;
        shadowDef.stroke.strokeColor = shadowDef.fontFillColor;
        shadowDef.stroke.strokeAlpha = shadowDef.fontAlpha;
        auto* texture = new Texture2D();
        texture->initWithString(_utf8Text.c_str(), shadowDef);
        _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode)
        return;
    if (_blendFuncDirty)
        _shadowNode->setBlendFunc(_blendFunc);
    // Like the text sprite, the shadow is not a child, so it is given the label's drawing
    // properties by hand.
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

void Label::enableBold()
{
    if (_boldEnabled)
        return;
    // Bold is a second copy of the text shifted by 0.9. In onDraw that copy takes the text colour,
    // not the white passed here. The early return keeps the kerning from growing on repeated
    // calls: 2 becomes 3 once, and disabling bold takes the 1 off again.
    enableShadow(Color4B(255, 255, 255, 255), Size(0.9f, 0.f), 0);
    setAdditionalKerning(_additionalKerning + 1.f);
    _boldEnabled = true;
}

void Label::enableItalics()
{
    // Italics are the node's own x skew, so this replaces a skew set by the caller, and disabling
    // the effect sets it to 0.
    setRotationSkewX(12.f);
}

void Label::enableStrikethrough()
{
    if (_strikethroughEnabled)
        return;
    // The strike line uses the underline node, so a label has one line at a time, and disabling
    // strikethrough removes the underline as well.
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::disableEffect()
{
    disableEffect(LabelEffect::ALL);
}

void Label::disableEffect(LabelEffect effect)
{
    switch (effect) {
    case LabelEffect::OUTLINE:
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            if (_currentLabelType == LabelType::TTF) {
                // For TTF text the outline is in the atlas, so a config without it must be
                // applied; for other types, resetting the effect and the layout is enough.
                TTFConfig ttfConfig = _fontConfig;
                ttfConfig.outlineSize = 0;
                setTTFConfig(ttfConfig);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (_shadowEnabled) {
            // Cleared before updateShaderProgram, whose normal case reads it to choose the
            // program.
            _shadowEnabled = false;
            _shadowNode = nullptr;
            updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (_currLabelEffect == LabelEffect::GLOW) {
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    case LabelEffect::ITALICS:
        setRotationSkewX(0.f);
        break;
    case LabelEffect::BOLD:
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1.f;
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE:
        removeUnderlineNode();
        break;
    case LabelEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        // Steps whose effect is off do nothing: glow and outline share _currLabelEffect, so at
        // most one of them acts, and the shadow call made from bold finds the shadow already gone.
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        disableEffect(LabelEffect::ITALICS);
        disableEffect(LabelEffect::BOLD);
        disableEffect(LabelEffect::UNDERLINE);
        disableEffect(LabelEffect::STRIKETHROUGH);
        break;
    default:
        break;
    }
}

void Label::updateShadowTransform(const Mat4& parentTransform, std::uint32_t flags)
{
    // The matrix is reused until the shadow changes or one of the two low flag bits reports a
    // change in the node.
    if (_utf8Text.empty() || !_shadowEnabled || !(_shadowDirty || (flags & 3u)))
        return;
    // The node is moved for a moment so that the usual transform code yields the shadow's matrix.
    // At (100, 50) with offset (2, -2) it is computed for (102, 48), then the position is put
    // back. The offset is added to the position, so it lies in the parent's space and does not
    // turn with the label.
    _position.x += _shadowOffset.width;
    _position.y += _shadowOffset.height;
    _transformDirty = _inverseDirty = true;
    _shadowTransform = computeModelViewTransform(parentTransform);
    _position.x -= _shadowOffset.width;
    _position.y -= _shadowOffset.height;
    // Marked dirty a second time because the transform cached by the call above contains the
    // offset and must not be used for the text.
    _transformDirty = _inverseDirty = true;
    _shadowDirty = false;
}

void Label::drawAllPages()
{
    // One call is one full pass over the text; the passes differ only in the uniforms and quad
    // colours set beforehand.
    for (auto* batchNode : _batchNodes)
        batchNode->getTextureAtlas()->drawAllQuads();
}

void Label::onDraw(const Mat4& transform, bool)
{
    GLProgram* glProgram = getGLProgram();
    if (!glProgram)
        return;
    glProgram->use();
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow is drawn first so that the text covers it. It leaves its own matrix and colours
    // in the program, which is why the matrix and the colour uniforms for the text are set after
    // it.
    if (_shadowEnabled)
        onDrawShadow(glProgram, _boldEnabled ? _textColorF : _shadowColor4F);

    glProgram->setUniformsForBuiltins(transform);
    updateLetterTransforms();

    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
        case LabelEffect::OUTLINE:
            // Outlined text takes two passes: type 1 draws the outline in the effect colour, then
            // type 0 and the text colour are set and the shared call at the end draws the letters
            // over it.
            glProgram->setUniformLocationWith1i(_uniformEffectType, 1);
            glProgram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                _effectColorF.b, _effectColorF.a);
            drawAllPages();
            glProgram->setUniformLocationWith1i(_uniformEffectType, 0);
            glProgram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                                _textColorF.a);
            break;
        case LabelEffect::GLOW:
            // Glow needs one pass, with both colours available to the program at once.
            glProgram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                _effectColorF.b, _effectColorF.a);
            glProgram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                                _textColorF.a);
            break;
        case LabelEffect::NORMAL:
            glProgram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                                _textColorF.a);
            break;
        default:
            break;
        }
    }
    drawAllPages();
}

void Label::onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor)
{
    if (_currentLabelType == LabelType::TTF) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            // Type 2 selects the shadow pass of the outline program. onDraw sets the type to 1 and
            // restores the effect colour before the outline is drawn.
            glProgram->setUniformLocationWith1i(_uniformEffectType, 2);
            glProgram->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                shadowColor.a);
        } else {
            glProgram->setUniformLocationWith4f(_uniformTextColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                shadowColor.a);
            // The glow around the letters takes the shadow colour too; onDraw sets both uniforms
            // again for the text.
            if (_currLabelEffect == LabelEffect::GLOW)
                glProgram->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g,
                                                    shadowColor.b, shadowColor.a);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        updateLetterTransforms();
        drawAllPages();
        return;
    }

    // These types carry their colour in the quads rather than in a uniform, so the quads are
    // repainted for the shadow, drawn, and painted back.
    const Color3B oldColor = _realColor;
    const std::uint8_t oldOpacity = _displayedOpacity;
    // Bounded: the shadow's alpha is a byte over 255.
    _displayedOpacity = static_cast<std::uint8_t>(oldOpacity / 255.0f * shadowColor.a * 255);
    // Comes after the opacity change because updateColor reads _displayedOpacity. An opacity of
    // 255 with a shadow alpha of 0.5 gives 127.5, stored as 127.
    setColor(Color3B(shadowColor));
    glProgram->setUniformsForBuiltins(_shadowTransform);
    updateLetterTransforms();
    drawAllPages();
    // The opacity is restored before the colour, so that the repaint for the text pass uses both
    // original values.
    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

} // namespace veved2d
