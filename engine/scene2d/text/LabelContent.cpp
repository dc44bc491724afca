// Label content update, visit and draw, colour propagation, letter sprites
// and the font atlas purge and reset handlers.

#include "engine/base/Director.h"
#include "engine/base/text/TextUtils.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

namespace veved2d {

namespace labelcontent_detail {

// The quad colour of a letter: displayed colour and opacity, premultiplied
// when opacity modifies RGB.
Color4B quadColor(const Color3B& color, std::uint8_t opacity, bool premultiply)
{
    // The products are computed as int and rounded down: red 200 at opacity 128 gives 25600 / 255
    // = 100. Opacity 255 leaves the colour as it is, and opacity 0 makes it black.
    Color4B out(color.r, color.g, color.b, opacity);
    if (premultiply) {
        out.r = static_cast<std::uint8_t>(out.r * opacity / 255);
        out.g = static_cast<std::uint8_t>(out.g * opacity / 255);
        out.b = static_cast<std::uint8_t>(out.b * opacity / 255);
    }
    return out;
}

// The first `count` characters of a UTF-8 text (all of it when shorter):
// a character starts at every byte that is no continuation byte.
std::string utf8Prefix(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a byte that starts a character reaches seen++, so the cut never splits a character.
        // For "aéb" and a count of 2, the bytes at 0 and 1 start characters, the byte at 2 is a
        // continuation, and the start at 3 finds seen equal to 2, which returns the first three
        // bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count)
            return text.substr(0, i);
    }
    return text;
}

void paintQuad(PosColorTexQuad& quad, const Color4B& color)
{
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;
}

} // namespace labelcontent_detail

// ---- letter sprites ----

LabelLetter* LabelLetter::create()
{
    auto* letter = new LabelLetter();
    if (letter->init()) {
        // The qualified call hides the node itself, since the letter's quad is drawn with the
        // label's atlas. LabelLetter::setVisible would only set _letterVisible and repaint the
        // quad.
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* letter = new LabelLetter();
    if (letter->initWithTexture(texture, rect, rotated)) {
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

void LabelLetter::updateTransform()
{
    // The quad is rebuilt only while the letter is dirty, so the repeated calls from the shadow
    // and main passes of one frame cost little.
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        const float* m = _transformToBatch.m;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        // The matrix is column-major: m[0] and m[1] are the x axis, m[4] and m[5] the y axis,
        // m[12] and m[13] the translation. As sr2 is the negated m[4], subtracting py * sr2 adds
        // it back. With scale 2 and translation (10, 5), the corner (3, 4) lands on (16, 13).
        const float cr = m[0], sr = m[1], cr2 = m[5], sr2 = -m[4], x = m[12], y = m[13];
        auto corner = [&](float px, float py) {
            return Vec3(px * cr - py * sr2 + x, px * sr + py * cr2 + y, _positionZ);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tr.vertices = corner(x2, y2);
        _quad.tl.vertices = corner(x1, y2);
        if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    if (!_textureAtlas)
        return;
    // A hidden letter keeps its place in the atlas and is written with opacity 0, so hiding it
    // shifts no other quad's index.
    Color4B color = labelcontent_detail::quadColor(_displayedColor, _letterVisible ? _displayedOpacity : 0,
                                                   _opacityModifyRGB);
    labelcontent_detail::paintQuad(_quad, color);
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

void LabelLetter::setVisible(bool visible)
{
    _letterVisible = visible;
    updateColor();
}

Sprite* Label::getLetter(int letterIndex)
{
    // System-font text is one sprite, so it has no letters to hand out. For atlas text a pending
    // layout must run first, because the index checks and the letter records below depend on it;
    // that update can also leave a text sprite, hence the second test.
    if (_systemFontDirty || _currentLabelType == LabelType::SYSTEM_FONT)
        return nullptr;
    if (_contentDirty)
        updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString
        || static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!info.valid || info.atlasIndex < 0)
        return nullptr;

    // A letter is made once per index and then reused, so changes a caller made to it persist
    // while it stays in _letters.
    auto found = _letters.find(letterIndex);
    if (found != _letters.end() && found->second)
        return found->second;

    LetterDefinition letterDef;
    _fontAtlas->getLetterDefinition(info.utf32Char, letterDef);
    LabelLetter* letter = nullptr;
    // A glyph without area, such as a blank, gets an empty letter: the caller still receives a
    // sprite, but it is given no atlas slot or position here.
    if (letterDef.width <= 0.f || letterDef.height <= 0.f) {
        letter = LabelLetter::create();
    } else {
        updateBitmapFontScale();
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(letterDef.textureID),
                                                Rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height));
        if (letter) {
            const auto page = static_cast<size_t>(letterDef.textureID);
            // With no batch node for the page the letter is left without an atlas, and its
            // updateColor then returns early.
            if (page < _batchNodes.size())
                letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
            const float lineOffsetX = _linesOffsetX[static_cast<size_t>(info.lineIndex)];
            // Moves from the glyph's left and top edges to its centre, in scaled units. With
            // positionX 10, width 20, scale 0.5 and line offset 4, x is 10 + 5 + 4 = 19; with
            // positionY 30, height 12 and _letterOffsetY 2, y is 30 - 3 + 2 = 29.
            letter->setPosition(info.positionX + _bmfontScale * letterDef.width / 2.f + lineOffsetX,
                                info.positionY - _bmfontScale * letterDef.height / 2.f + _letterOffsetY);
            letter->setOpacity(_realOpacity);
            applyLetterScale(letter);
        }
    }
    if (!letter)
        return nullptr;
    addChild(letter, 0);
    _letters[letterIndex] = letter;
    return letter;
}

// ---- content update ----

void Label::computeHorizontalKernings(const std::u32string& text)
{
    // The label owns this array, so the old one is freed before it is replaced. It stays null when
    // there is no atlas or the atlas has no font.
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    int letterCount = 0;
    if (_fontAtlas && _fontAtlas->getFont())
        _horizontalKernings = _fontAtlas->getFont()->getKerningForText(text, letterCount);
}

void Label::updateContent()
{
    // A switch to a system font drops the atlas here: first the pages and the reused letter that
    // draw from it, then the reference. The null _fontAtlas is what sends the code below into the
    // system-font branch.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            releaseAtlasPages();
            _reusedLetter = nullptr;
            releaseAtlasReference(_fontAtlas);
            _fontAtlas = nullptr;
        }
        _systemFontDirty = false;
    }
    releaseSystemFontSprites();

    bool finished = true;
    if (_fontAtlas) {
        std::u32string utf32;
        // If the conversion fails, _utf32Text keeps its previous value and the layout runs on
        // that. The length limit counts characters, not bytes.
        if (TextUtils::UTF8ToUTF32(_utf8Text, utf32)) {
            if (utf32.length() > static_cast<size_t>(MAX_STRING_LENGTH))
                utf32.resize(MAX_STRING_LENGTH);
            _utf32Text = std::move(utf32);
        }
        computeHorizontalKernings(_utf32Text);
        finished = alignText();
    } else {
        const FontDefinition fontDef = buildFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled)
            createShadowSpriteForSystemFont(fontDef);
    }
    drawTextLines();
    // An unfinished alignText leaves the flag set, so the next visit or size query runs the update
    // again.
    if (finished)
        _contentDirty = false;
}

FontDefinition Label::buildFontDefinition() const
{
    FontDefinition fontDef;
    // The atlas's font name wins; _systemFont is used when there is no atlas or its name is empty.
    const std::string atlasFontName = _fontAtlas ? _fontAtlas->getFontName() : std::string();
    fontDef.fontName = atlasFontName.empty() ? _systemFont : atlasFontName;
    // Bounded: setSystemFontSize refuses sizes past int's range.
    fontDef.fontSize = static_cast<int>(_systemFontSize);
    fontDef.alignment = _hAlignment;
    fontDef.vertAlignment = _vAlignment;
    fontDef.lineSpacing = _lineSpacing;
    fontDef.dimensions = Size(_labelWidth, _labelHeight);
    fontDef.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    fontDef.fontAlpha = _textColor.a;
    // The shadow is a sprite of its own, built by createShadowSpriteForSystemFont, so it must not
    // be rendered into the text's texture as well.
    fontDef.shadow.shadowEnabled = false;
    fontDef.enableWrap = _enableWrap;
    fontDef.overflow = static_cast<int>(_overflow);
    fontDef.stroke.strokeEnabled = false;
    return fontDef;
}

void Label::createSpriteForSystemFont(const FontDefinition& fontDef)
{
    _currentLabelType = LabelType::SYSTEM_FONT;
    auto* texture = new Texture2D();
    // The text setString truncated (and logged): its first characters, as
    // the atlas path shows them; getString keeps the whole.
    if (_utf8Text.size() > static_cast<size_t>(MAX_STRING_LENGTH))
        texture->initWithString(
            labelcontent_detail::utf8Prefix(_utf8Text, static_cast<size_t>(MAX_STRING_LENGTH)).c_str(), fontDef);
    else
        texture->initWithString(_utf8Text.c_str(), fontDef);
    _textSprite = Sprite::createWithTexture(texture);
    // Gives up the reference from new. The sprite then keeps the texture alive, and if no sprite
    // was made the texture is freed here.
    texture->release();
    if (!_textSprite)
        return;
    // The text sprite is not added as a child, so nothing is inherited: camera mask, global order,
    // colour and opacity are copied here. Later changes reach it through the label's own
    // overrides, and a new property that matters to drawing needs the same treatment.
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

// ---- visit and draw ----

void Label::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Empty text alone does not end the visit, because children added to the label must still be
    // drawn.
    if (!_visible || (_utf8Text.empty() && _children.empty()))
        return;
    // The layout can change the content size, so it runs before the transform and flags are worked
    // out from that size.
    if (_systemFontDirty || _contentDirty)
        updateContent();

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    updateShadowTransform(parentTransform, flags);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // This return must stay above pushMatrix, or the matrix stack would be left unbalanced.
    // Children and the text sprite carry their own camera masks, so their presence keeps the visit
    // going even when the label is not for this camera.
    if (_children.empty() && !_textSprite && !visibleByCamera)
        return;

    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    if (_children.empty()) {
        drawSelf(visibleByCamera, renderer, flags);
    } else {
        sortAllChildren();
        // The index is shared by both loops. With children at local orders -1, 0 and 3, the first
        // loop draws -1, the label draws itself, and the second draws 0 and 3. A null entry ends
        // the first loop and is skipped by the second.
        ssize_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->getLocalZOrder() >= 0)
                break;
            visitChild(child, renderer, flags);
        }
        drawSelf(visibleByCamera, renderer, flags);
        for (; i < _children.size(); ++i)
            if (Node* child = _children.at(i))
                visitChild(child, renderer, flags);
    }

    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, std::uint32_t flags)
{
    // The shadow goes first so that the text covers it. The camera test applies only to the
    // label's own quads; the sprites are visited regardless and use the mask copied to them.
    if (_textSprite) {
        if (_shadowNode)
            _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::updateLetterTransforms()
{
    for (auto& entry : _letters)
        if (entry.second)
            entry.second->updateTransform();
}

void Label::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_batchNodes.empty() || _lengthOfString <= 0)
        return;

    const bool transformUpdated = (flags & 1u) != 0;
    const Camera* camera = Camera::getVisitingCamera();
    // The result is kept in _insideBounds and reused while the default camera visits with nothing
    // moved. Another camera has its own view, so the test is repeated on each of its visits.
    if (camera != Camera::getDefaultCamera() || transformUpdated || (camera && camera->isViewProjectionUpdated()))
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds)
        return;

    // Bitmap and character-map text without a shadow needs a single pass, so its quads can be
    // queued directly. The letters' transforms must be written to the atlas before that. The rest
    // needs uniform changes or a shadow pass between draws, which takes a custom command.
    if (!_shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)) {
        updateLetterTransforms();
        TextureAtlas* textureAtlas = _batchNodes[0]->getTextureAtlas();
        _quadCommands.queue(renderer, _globalZOrder, textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                            textureAtlas->getQuads(), textureAtlas->getTotalQuads(), transform, flags);
    } else {
        // Kept in members because the command runs after this call has returned and its parameters
        // are gone.
        _drawTransform = transform;
        _drawTransformUpdated = transformUpdated;
        _customCommand.init(_globalZOrder, transform, flags);
        renderer->addCommand(&_customCommand);
    }
}

// ---- colour and opacity ----

void Label::updateColor()
{
    if (_batchNodes.empty())
        return;
    // One colour goes to the quads of all pages, including those a LabelLetter has tinted or
    // hidden. Such a letter shows its own colour again once its updateColor rewrites its quad.
    const Color4B color = labelcontent_detail::quadColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    for (auto* batchNode : _batchNodes) {
        TextureAtlas* textureAtlas = batchNode->getTextureAtlas();
        PosColorTexQuad* quads = textureAtlas->getQuads();
        const ssize_t count = textureAtlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            labelcontent_detail::paintQuad(quads[i], color);
            textureAtlas->updateQuad(&quads[i], i);
        }
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode)
            _shadowNode->updateDisplayedColor(_displayedColor);
    }
    for (auto& entry : _letters)
        if (entry.second)
            entry.second->updateDisplayedColor(_displayedColor);
    // The lines are drawn in a colour fixed at drawing time, so a new colour needs updateContent,
    // which ends by drawing them again.
    if (_underlineNode)
        _contentDirty = true;
}

void Label::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters)
        if (entry.second)
            entry.second->updateDisplayedOpacity(_displayedOpacity);
}

// ---- node overrides ----

const Size& Label::getContentSize() const
{
    // A pending layout runs inside this const getter, so reading the size can replace sprites and
    // quads.
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    // Called for its side effect: the base method must compute the box from a size that is up to
    // date.
    getContentSize();
    return Node::getBoundingBox();
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode)
            _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) {
        _textSprite->setCameraMask(mask, applyChildren);
        if (_shadowNode)
            _shadowNode->setCameraMask(mask, applyChildren);
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    // Letters and the underline node are children too. A letter left in the map would be returned
    // by getLetter although it is no longer in the scene.
    _letters.clear();
    _underlineNode = nullptr;
}

void Label::removeChild(Node* child, bool cleanup)
{
    if (child && child == underlineAsNode())
        _underlineNode = nullptr;
    // The removal may destroy the child, so the loop below compares its address and never reads
    // through it.
    Node::removeChild(child, cleanup);
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            // Erasing invalidates the iterator, so the loop must stop here; a letter is stored
            // under one index.
            _letters.erase(it);
            break;
        }
    }
}

// ---- font atlas events ----

void Label::onPurgeAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    // The letters let go of the atlas texture before the pages are released. _fontAtlas keeps its
    // value, because onResetAtlas compares the sender with it.
    for (auto& entry : _letters)
        if (entry.second)
            entry.second->setTexture(nullptr);
    releaseAtlasPages();
    // The atlas is sending this event: its release waits for the end of the
    // frame, so that it is not destroyed while it dispatches.
    _fontAtlas->autorelease();
}

void Label::onResetAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    // The reference was already given up in onPurgeAtlas, so the pointer is cleared without
    // another release before setTTFConfig sets a new atlas.
    _fontAtlas = nullptr;
    // Applying the config can replace the line height, so the current one is saved and put back,
    // unless the label has ended up on a system font.
    const float lineHeight = _lineHeight;
    setTTFConfig(_fontConfig);
    if (_currentLabelType != LabelType::SYSTEM_FONT)
        setLineHeight(lineHeight);
    // The indices are copied first because getLetter can run a layout and insert into _letters,
    // which must not happen while the map is being walked.
    std::vector<int> indices;
    indices.reserve(_letters.size());
    for (auto& entry : _letters)
        indices.push_back(entry.first);
    for (int index : indices)
        getLetter(index);
}

} // namespace veved2d
