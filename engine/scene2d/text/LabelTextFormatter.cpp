// The layout of atlas labels: line breaking, alignment, clamping, shrinking
// and one quad per visible letter.

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/text/TextUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace veved2d {

// Looks a no-break space up as an ordinary space, so a font needs no glyph of its own for it.
// Returns false when the atlas has no definition for the code.
bool Label::findLetterDefinition(char32_t code, LetterDefinition& letterDef) const
{
    if (code == 0x00A0)
        code = U' ';
    return _fontAtlas->getLetterDefinition(code, letterDef);
}

// Makes each character a token of its own, so wrapText may break a line before any letter that is
// not a space.
int Label::getFirstCharLength(const std::u32string&, int, int) const
{
    return 1;
}

// Counts the characters from startIndex that must stay together on a line. Spaces and CJK
// characters end a word, and as they stop the count at 0 when they come first, the last line turns
// them into tokens of one. For "ab cd" the calls at 0, 2 and 3 give 2, 1 and 2.
int Label::getFirstWordLength(const std::u32string& utf32Text, int startIndex, int textLen) const
{
    const float csf = _director->getContentScaleFactor();
    int count = 0;
    int pen = 0;
    LetterDefinition letterDef;
    for (int index = startIndex; index < textLen; ++index) {
        const char32_t c = utf32Text[static_cast<size_t>(index)];
        if (c == U'\n')
            break;
        // The non-breaking test comes first, so a character that forbids a break stays inside the
        // word even if it also counts as a space or as CJK.
        if (!TextUtils::isUnicodeNonBreaking(c) && (TextUtils::isUnicodeSpace(c) || TextUtils::isCJKUnicode(c)))
            break;
        if (!findLetterDefinition(c, letterDef))
            break;
        // Splits a word that is wider than a whole line. With both scales at 1 and a limit of 100,
        // a letter 8 wide at pen 95 would end at 103, so the word stops before it.
        if (_maxLineWidth > 0.f
            && (static_cast<float>(pen) + letterDef.offsetX * _bmfontScale) / csf + letterDef.width * _bmfontScale
                > _maxLineWidth)
            break;
        ++count;
        // A script's kerning or font size can take the pen past int's
        // range, and so past any line.
        const std::optional<int> next = checked::refuse<int>(
            static_cast<float>(letterDef.xAdvance) * _bmfontScale + _additionalKerning + static_cast<float>(pen));
        if (!next)
            break;
        pen = *next;
    }
    if (count > 0)
        return count;
    // Never 0 for a text with characters in it, because wrapText advances by this length and would
    // otherwise loop without end.
    return textLen > 0 ? 1 : 0;
}

// Sets the factor from the font file's own size to the requested one: size 16 at content scale 2
// with a configured size of 32 gives 1. Without a usable configured size it falls back to 1, which
// also avoids a division by zero. Other label types keep the factor they have.
void Label::updateBitmapFontScale()
{
    if (_currentLabelType != LabelType::BMFONT)
        return;
    auto* font = _fontAtlas ? dynamic_cast<FontFNT*>(_fontAtlas->getFont()) : nullptr;
    const int configured = font ? font->getConfiguredFontSize() : 0;
    _bmfontScale = configured != 0
        ? _bmFontSize * _director->getContentScaleFactor() / static_cast<float>(configured)
        : 1.f;
}

// Places the text token by token, recording a position for each letter and a width for each line.
// Pen positions run in pixels and are divided by csf when stored; y starts at 0 and falls with
// each line, and _letterOffsetY later lifts the block into the content box. _linesWidth is
// appended to, so callers clear it first.
bool Label::wrapText(const std::function<int(const std::u32string&, int, int)>& tokenLength)
{
    const float csf = _director->getContentScaleFactor();
    int lineIndex = 0;
    float nextTokenX = 0.f;
    float nextTokenY = 0.f;
    float longestLine = 0.f;
    float letterRight = 0.f;
    float nextWhitespaceWidth = 0.f;
    float highestY = 0.f;
    float lowestY = 0.f;
    const float lineSpacingPx = _lineSpacing * csf;
    bool nextChangeSize = true;
    LetterDefinition letterDef;
    Vec2 letterPosition;

    const int textLen = getStringLength();
    updateBitmapFontScale();
    const float lineAdvance = _lineHeight * _bmfontScale + lineSpacingPx;

    for (int index = 0; index < textLen;) {
        const char32_t character = _utf32Text[static_cast<size_t>(index)];
        if (character == U'\n') {
            // A line ended by a newline keeps its trailing spaces in its width, while one broken
            // by wrapping has them taken off.
            _linesWidth.push_back(letterRight);
            ++lineIndex;
            nextTokenX = 0.f;
            letterRight = 0.f;
            nextTokenY -= lineAdvance;
            recordPlaceholderInfo(index, character);
            ++index;
            continue;
        }

        const int tokenLen = tokenLength(_utf32Text, index, textLen);
        // The token is laid out on copies, which are stored back once it is known to fit. The
        // whitespace width is saved too, since the token's first letters reset it to 0 before a
        // later one may overflow.
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float nextLetterX = nextTokenX;
        const float whitespaceWidth = nextWhitespaceWidth;
        bool newLine = false;
        for (int tmp = 0; tmp < tokenLen; ++tmp) {
            const int letterIndex = index + tmp;
            const char32_t c = _utf32Text[static_cast<size_t>(letterIndex)];
            if (c == U'\r') {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            if (c == U'\b') {
                // The letter after a backspace is drawn at the current pen without moving it and
                // cannot cause a line break, so it shares the place of the letter that follows it.
                nextChangeSize = false;
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            if (!findLetterDefinition(c, letterDef)) {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }

            const float letterX = (nextLetterX + letterDef.offsetX * _bmfontScale) / csf;
            // A token at the start of a line is never moved down, however wide it is, as it would
            // not fit on the next line either and the loop would not end. A space may hang over
            // the edge without a break.
            if (_enableWrap && _maxLineWidth > 0.f && nextTokenX > 0.f
                && letterX + letterDef.width * _bmfontScale > _maxLineWidth && !TextUtils::isUnicodeSpace(c)
                && nextChangeSize) {
                // Drops the spaces before the moved token: with letters 10 wide, "ab " has a right
                // edge of 30 and is stored as 20, so centring ignores the gap.
                _linesWidth.push_back(letterRight - whitespaceWidth);
                nextWhitespaceWidth = 0.f;
                letterRight = 0.f;
                ++lineIndex;
                nextTokenX = 0.f;
                nextTokenY -= lineAdvance;
                newLine = true;
                break;
            }
            letterPosition.x = letterX;
            // With both scales at 1, a line advance of 20 and an offsetY of 3, a letter on the
            // second line gets y -23.
            letterPosition.y = (nextTokenY - letterDef.offsetY * _bmfontScale) / csf;
            recordLetterInfo(letterPosition, c, letterIndex, lineIndex);

            if (nextChangeSize) {
                float kerning = 0.f;
                // The entry for the following letter is added to this one's advance, so it shifts
                // the next letter. The last letter is left out to keep the index below textLen.
                if (_horizontalKernings && letterIndex < textLen - 1)
                    kerning = static_cast<float>(_horizontalKernings[letterIndex + 1]);
                const float advance = static_cast<float>(letterDef.xAdvance) * _bmfontScale + _additionalKerning
                    + kerning;
                nextLetterX += advance;
                tokenRight = nextLetterX / csf;
                // Adds up a run of spaces; any other letter ends the run.
                if (TextUtils::isUnicodeSpace(c))
                    nextWhitespaceWidth += advance / csf;
                else
                    nextWhitespaceWidth = 0.f;
            }
            nextChangeSize = true;
            tokenHighestY = std::max(letterPosition.y, tokenHighestY);
            tokenLowestY = std::min(letterPosition.y - letterDef.height * _bmfontScale, tokenLowestY);
        }
        // index has not moved, so the same token is laid out again from the start of the new line
        // and its letter records are overwritten.
        if (newLine)
            continue;

        highestY = std::max(tokenHighestY, highestY);
        lowestY = std::min(tokenLowestY, lowestY);
        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        index += tokenLen;
    }

    // A text of one line keeps its trailing spaces in the width; the last of several lines has
    // them removed.
    if (_linesWidth.empty()) {
        _linesWidth.push_back(letterRight);
        longestLine = letterRight;
    } else {
        _linesWidth.push_back(letterRight - nextWhitespaceWidth);
        for (float width : _linesWidth)
            longestLine = std::max(longestLine, width);
    }

    _numberOfLines = lineIndex + 1;
    // Spacing lies between lines only: 3 lines of height 20 with spacing 2 and both scales at 1
    // need 64.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * _bmfontScale / csf;
    if (_numberOfLines > 1)
        _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    // A label width or height of 0 or less means that the side follows the text. The call names
    // Node so that it does not dispatch to an override.
    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0.f)
        contentSize.width = longestLine;
    if (_labelHeight <= 0.f)
        contentSize.height = _textDesiredHeight;
    Node::setContentSize(contentSize);

    // These are the edges at which updateQuads clips. They move outwards for glyphs that rise
    // above the first line or hang below the last, so such parts are not cut: a text height of 64
    // with a lowest point of -67 gives a bottom of -3.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.f;
    if (highestY > 0.f)
        _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight)
        _tailoredBottomY = _textDesiredHeight + lowestY;
    return true;
}

bool Label::wrapTextByWord()
{
    return wrapText([this](const std::u32string& text, int start, int len) {
        return getFirstWordLength(text, start, len);
    });
}

bool Label::wrapTextByChar()
{
    return wrapText([this](const std::u32string& text, int start, int len) {
        return getFirstCharLength(text, start, len);
    });
}

// Words matter only when there is a width to wrap at; without one no line is broken by wrapping,
// so the simpler character tokens do.
bool Label::wrapByMode()
{
    if (_maxLineWidth > 0.f && !_lineBreakWithoutSpaces)
        return wrapTextByWord();
    return wrapTextByChar();
}

// Letter records are indexed by position in the text and are reused between layouts, growing when
// needed. atlasIndex stays -1 until updateQuads gives the letter a quad.
void Label::recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf32Char = utf32Char;
    LetterDefinition letterDef;
    _fontAtlas->getLetterDefinition(utf32Char, letterDef);
    info.valid = letterDef.validDefinition;
    info.positionX = point.x;
    info.positionY = point.y;
    info.atlasIndex = -1;
}

// Fills the slot of a character that is not drawn, so that later indexes still match the text.
// Being invalid, it is skipped by updateQuads, and its other fields may be left over from an
// earlier layout.
void Label::recordPlaceholderInfo(int letterIndex, char32_t utf32Char)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    _lettersInfo[static_cast<size_t>(letterIndex)].utf32Char = utf32Char;
    _lettersInfo[static_cast<size_t>(letterIndex)].valid = false;
}

// Needs the line widths, line count and content size from wrapText, so it must follow each wrap.
// In a box 100 wide, a line of 60 is shifted by 20 when centred and by 40 when right aligned.
void Label::computeAlignmentOffset()
{
    _linesOffsetX.clear();
    const float width = _contentSize.width;
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        _linesOffsetX.assign(static_cast<size_t>(std::max(_numberOfLines, 0)), 0.f);
        break;
    case TextHAlignment::CENTER:
        for (float lineWidth : _linesWidth)
            _linesOffsetX.push_back((width - lineWidth) / 2.f);
        break;
    case TextHAlignment::RIGHT:
        for (float lineWidth : _linesWidth)
            _linesOffsetX.push_back(width - lineWidth);
        break;
    }
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = _contentSize.height;
        break;
    case TextVAlignment::CENTER:
        // A text 60 high in a box of 100 starts at 80 and ends at 20, leaving equal gaps.
        _letterOffsetY = (_contentSize.height + _textDesiredHeight) / 2.f;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textDesiredHeight;
        break;
    }
}

// Takes the centre of a letter, so one that is less than half outside still passes. With wrapping
// on, it must also stand on a line that is itself wider than the box.
bool Label::isLetterClamped(float letterPositionX, int lineIndex) const
{
    const bool over = letterPositionX > _contentSize.width || letterPositionX < 0.f;
    if (_enableWrap)
        return over && _linesWidth[static_cast<size_t>(lineIndex)] > _contentSize.width;
    return over;
}

bool Label::isVerticallyClamped() const
{
    return _textDesiredHeight > _contentSize.height;
}

bool Label::isHorizontallyClamped() const
{
    // Without a fixed width the box grows with the text, so nothing can stick out.
    if (_labelWidth <= 0.f)
        return false;
    LetterDefinition letterDef;
    for (int i = 0; i < _lengthOfString && static_cast<size_t>(i) < _lettersInfo.size(); ++i) {
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(i)];
        if (!info.valid)
            continue;
        _fontAtlas->getLetterDefinition(info.utf32Char, letterDef);
        const bool lineTooWide = !_enableWrap || _linesWidth[static_cast<size_t>(info.lineIndex)] > _contentSize.width;
        if (lineTooWide && info.positionX + letterDef.width * 0.5f * _bmfontScale > _contentSize.width)
            return true;
    }
    return false;
}

// A bitmap font with a positive size uses its scale. Otherwise a size of practically zero hides
// the letter by scaling it to 0, and any other value leaves it at 1.
void Label::applyLetterScale(Sprite* sprite) const
{
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0.f)
        sprite->setScale(_bmfontScale);
    else if (std::fabs(_bmFontSize) < FLT_EPSILON)
        sprite->setScale(0.f);
    else
        sprite->setScale(1.f);
}

// Rebuilds the quads from the letter records, clipping them to the box. Returns false when a
// letter sticks out sideways and shrinking could help; the atlases are then only partly filled, so
// the caller must not go on as if the layout were finished.
bool Label::updateQuads()
{
    for (auto* batchNode : _batchNodes)
        batchNode->getTextureAtlas()->removeAllQuads();
    if (_lengthOfString <= 0)
        return true;

    LetterDefinition letterDef;
    for (int i = 0; i < _lengthOfString && static_cast<size_t>(i) < _lettersInfo.size(); ++i) {
        LetterInfo& info = _lettersInfo[static_cast<size_t>(i)];
        if (!info.valid)
            continue;
        _fontAtlas->getLetterDefinition(info.utf32Char, letterDef);
        _reusedRect = Rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height);
        float py = info.positionY + _letterOffsetY;

        if (_labelHeight > 0.f) {
            // With the top at 100, a letter at 105 loses its upper 5: the texture rectangle starts
            // 5 lower and is 5 shorter, and the letter moves down to 100.
            if (py > _tailoredTopY) {
                const float clip = py - _tailoredTopY;
                _reusedRect.origin.y += clip;
                _reusedRect.size.height -= clip;
                py -= clip;
            }
            // A letter whose top is at 12 over a bottom of 0 keeps a height of 12; one wholly
            // below gets 0 and no quad.
            if (py - letterDef.height * _bmfontScale < _tailoredBottomY)
                _reusedRect.size.height = py < _tailoredBottomY ? 0.f : py - _tailoredBottomY;
        }

        const float lineOffsetX = _linesOffsetX[static_cast<size_t>(info.lineIndex)];
        if (_labelWidth > 0.f
            && isLetterClamped(info.positionX + letterDef.width / 2.f * _bmfontScale + lineOffsetX, info.lineIndex)) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0.f;
            } else if (_overflow == Overflow::SHRINK) {
                // Asks for a smaller font only if the box is wider than this letter; in a narrower
                // box the letter is dropped instead.
                if (_contentSize.width > letterDef.width)
                    return false;
                _reusedRect.size.width = 0.f;
            }
        }

        if (_reusedRect.size.height > 0.f && _reusedRect.size.width > 0.f) {
            const auto page = static_cast<size_t>(letterDef.textureID);
            if (page >= _batchNodes.size())
                continue;
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(info.positionX + lineOffsetX, py);
            SpriteBatchNode* batchNode = _batchNodes[page];
            // The total before the insertion is the slot the new quad takes, so quads are appended
            // and atlasIndex can point back at it.
            const auto index = batchNode->getTextureAtlas()->getTotalQuads();
            info.atlasIndex = static_cast<int>(index);
            applyLetterScale(_reusedLetter.get());
            batchNode->insertQuadFromSprite(_reusedLetter.get(), index);
        }
    }
    return true;
}

// Brings the sprites in _letters, keyed by text index, into line with the new layout. It must run
// after updateQuads, which assigns the atlasIndex read here.
void Label::refreshLetterSprites()
{
    LetterDefinition letterDef;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* letterSprite = it->second;
        // The text has become shorter than this index. erase returns the next entry, so the loop
        // must not advance again.
        if (index >= _lengthOfString) {
            Node::removeChild(letterSprite, true);
            it = _letters.erase(it);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
        if (info.valid) {
            _fontAtlas->getLetterDefinition(info.utf32Char, letterDef);
            const auto page = static_cast<size_t>(letterDef.textureID);
            TextureAtlas* pageAtlas = page < _batchNodes.size() ? _batchNodes[page]->getTextureAtlas() : nullptr;
            letterSprite->setTextureAtlas(pageAtlas);
            letterSprite->setTexture(_fontAtlas->getTexture(letterDef.textureID));
            if (letterDef.width <= 0.f || letterDef.height <= 0.f) {
                letterSprite->setTextureAtlas(nullptr);
            } else {
                const Rect rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height);
                letterSprite->setTextureRect(rect, false, rect.size);
                letterSprite->setTextureAtlas(pageAtlas);
                letterSprite->setAtlasIndex(info.atlasIndex);
            }
            const float lineOffsetX = _linesOffsetX[static_cast<size_t>(info.lineIndex)];
            // Records hold the upper left corner, while the sprite is placed by its centre: half
            // the scaled width is added and half the scaled height taken off.
            letterSprite->setPosition(info.positionX + _bmfontScale * letterDef.width / 2.f + lineOffsetX,
                                      info.positionY - _bmfontScale * letterDef.height / 2.f + _letterOffsetY);
        } else {
            letterSprite->setTextureAtlas(nullptr);
        }
        applyLetterScale(letterSprite);
        ++it;
    }
}

// Finds the largest size, in whole steps below the current one, at which test no longer reports an
// overflow. The trials scale the atlas definitions and lay the text out again without changing the
// font; the real change comes at the end through scaleFontSizeDown.
void Label::shrinkToContentSize(const std::function<bool()>& test)
{
    const float fontSize = getRenderingFontSize();
    const std::unordered_map<char32_t, LetterDefinition> originals = _fontAtlas->getLetterDefinitions();
    const float savedLineHeight = _lineHeight;
    int steps = 0;
    // Stays true only if the text fits at the first test, in which case the font size is left
    // alone.
    bool flag = true;
    while (test()) {
        ++steps;
        const float newSize = fontSize - static_cast<float>(steps);
        // Also guards the division below, since a positive newSize implies a positive fontSize.
        if (newSize <= 0.f) {
            flag = false;
            break;
        }
        const float scale = newSize / fontSize;
        // Each trial starts from the originals, so factors do not pile up: from size 20 the second
        // step uses 18/20, not 19/20 times 18/20.
        _fontAtlas->setLetterDefinitions(originals);
        _fontAtlas->scaleLetterDefinitions(scale);
        setLineHeight(savedLineHeight * scale);
        _linesWidth.clear();
        wrapByMode();
        computeAlignmentOffset();
        flag = false;
    }
    // The trial values must be undone before the size changes, or the atlas would keep scaled
    // metrics.
    setLineHeight(savedLineHeight);
    _fontAtlas->setLetterDefinitions(originals);

    if (!flag && fontSize - static_cast<float>(steps) >= 0.f)
        scaleFontSizeDown(fontSize - static_cast<float>(steps));
}

// Runs the layout in a fixed order: prepare glyphs, wrap, align, shrink for height, write quads,
// then update letter sprites and colours. Returns false when the quads could not be completed,
// even if the text was shrunk as a result.
bool Label::alignText()
{
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }

    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const auto& textures = _fontAtlas->getTextures();
    // Preparing the glyphs may have added atlas pages, and each page needs its own batch node.
    // Nodes from earlier layouts are kept.
    for (size_t page = _batchNodes.size(); page < textures.size(); ++page) {
        auto* batchNode = SpriteBatchNode::createWithTexture(_fontAtlas->getTexture(static_cast<int>(page)), 29);
        if (!batchNode)
            continue;
        _isOpacityModifyRGB = batchNode->getTexture()->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0.f, 1.f));
        batchNode->setPosition(Vec2::ZERO);
        // _batchNodes holds plain pointers, so the reference must be taken by hand to outlive the
        // autorelease pool.
        batchNode->retain();
        _batchNodes.push_back(batchNode);
    }
    if (_batchNodes.empty())
        return true;
    // Room for one quad per character is enough for a single page; with several, the share of each
    // is not known yet.
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(static_cast<ssize_t>(_utf32Text.length()));
    _reusedLetter->setBatchNode(_batchNodes[0]);

    _lengthOfString = 0;
    _textDesiredHeight = 0.f;
    _linesWidth.clear();
    wrapByMode();
    computeAlignmentOffset();

    // Height is dealt with before quads are written, because a smaller size changes the line
    // breaks and so the positions.
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0.f && isVerticallyClamped())
        shrinkToContentSize([this]() { return isVerticallyClamped(); });

    if (!updateQuads()) {
        if (_overflow == Overflow::SHRINK)
            shrinkToContentSize([this]() { return isHorizontallyClamped(); });
        return false;
    }
    refreshLetterSprites();
    updateColor();
    return true;
}

} // namespace veved2d
