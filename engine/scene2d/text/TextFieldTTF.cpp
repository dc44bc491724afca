/*
 * Edits a line of text inside a label and shows the text, a mask of it or a placeholder. Typed
 * input reaches insertText(), deleteBackward() and controlKey(), which work out the new text and
 * cursor and hand the text to setString(). _inputText keeps what was typed, while the string given
 * to Label may hold mask characters and a cursor mark, so the cursor counts characters and not
 * bytes. An edit at the cursor must store the new _charCount before setString(), which otherwise
 * moves the cursor to the end. update() then blinks the mark that setString() placed.
 */
#include "engine/scene2d/text/TextFieldTTF.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/sprites/Sprite.h"

namespace veved2d {

namespace textfield_detail {

bool isContinuationByte(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Characters counted as the bytes that do not continue a sequence.
int countUtf8Characters(const std::string& text)
{
    int count = 0;
    // The byte must be unsigned for the range test. "é" is the bytes C3 A9: the first counts, the
    // second does not, which gives 1.
    for (unsigned char c : text) {
        if (!isContinuationByte(c))
            ++count;
    }
    return count;
}

// A text that splits into whole UTF-8 characters (an empty text does).
bool isWholeUtf8(const std::string& text)
{
    return text.empty() || TextUtils::getCharacterCountInUTF8String(text) > 0;
}

void setKeyboardState(bool open)
{
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setIMEKeyboardState(open);
}

} // namespace textfield_detail

namespace textfield_detail {

// The field autoreleased with its placeholder, or null (deleted) when the
// initialiser failed.
TextFieldTTF* finishCreate(TextFieldTTF* field, bool initialised, const std::string& placeholder)
{
    if (!initialised) {
        delete field;
        return nullptr;
    }
    // The field was initialised with an empty placeholder. The real one is set here, once the font
    // is in place, and shows at once because nothing is typed yet.
    field->autorelease();
    if (!placeholder.empty())
        field->setPlaceHolder(placeholder);
    return field;
}

} // namespace textfield_detail

TextFieldTTF* TextFieldTTF::createWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize)
{
    auto* field = new TextFieldTTF();
    return textfield_detail::finishCreate(field, field->initWithPlaceHolder("", fontName, fontSize), placeholder);
}

TextFieldTTF* TextFieldTTF::createWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize)
{
    auto* field = new TextFieldTTF();
    return textfield_detail::finishCreate(
        field, field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize), placeholder);
}

TextFieldTTF::TextFieldTTF()
    : Label(TextHAlignment::LEFT, TextVAlignment::TOP)
{
}

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    bool ttf = false;
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config = getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = fontSize;
        ttf = setTTFConfig(config);
    }
    // A missing font file and one that fails to load both end here, with the name taken as a
    // system font. The method therefore returns true in either case.
    if (!ttf) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    // The font must be settled first, because applyTextColor() chooses its route by the label
    // type.
    applyTextColor(_colorSpaceHolder);
    // The base method is called on purpose: the field's own setString() would store the
    // placeholder as typed text.
    Label::setString(_placeHolder);
    if (_currentLabelType == LabelType::TTF)
        setCursorEnabled(true);
    return true;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName, float fontSize)
{
    // The size and alignment are set before the shared initialiser gives the label its font and
    // string.
    setDimensions(dimensions.width, dimensions.height);
    setAlignment(alignment, TextVAlignment::CENTER);
    return initWithPlaceHolder(placeholder, fontName, fontSize);
}

// ---- input method ----

bool TextFieldTTF::attachWithIME()
{
    const bool ok = IMEDelegate::attachWithIME();
    // The on-screen keyboard follows the outcome: a refused attach leaves it closed, and a refused
    // detach leaves it open.
    if (ok)
        textfield_detail::setKeyboardState(true);
    return ok;
}

bool TextFieldTTF::detachWithIME()
{
    const bool ok = IMEDelegate::detachWithIME();
    if (ok)
        textfield_detail::setKeyboardState(false);
    return ok;
}

bool TextFieldTTF::canAttachWithIME()
{
    // The delegate answers true to refuse, so its answer is inverted. Without a delegate the field
    // accepts.
    return !_delegate || !_delegate->onAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME()
{
    return !_delegate || !_delegate->onDetachWithIME(this);
}

void TextFieldTTF::didAttachWithIME()
{
    setAttachWithIME(true);
}

void TextFieldTTF::didDetachWithIME()
{
    setAttachWithIME(false);
}

void TextFieldTTF::setAttachWithIME(bool attached)
{
    if (_isAttachWithIME == attached)
        return;
    // The flag changes before the text is shown again, since setString() reads it to choose
    // between placeholder and cursor mark. Attaching also puts the cursor behind the last
    // character.
    _isAttachWithIME = attached;
    if (attached)
        setCursorPosition(static_cast<std::size_t>(_charCount));
    updateCursorDisplayText();
}

// ---- editing ----

void TextFieldTTF::insertText(const char* text, size_t len)
{
    if (!text)
        return;
    std::string insert(text, len);
    // Only the part before the first newline is inserted. "ab\ncd" inserts "ab", then the newline
    // acts as the enter key and "cd" is dropped.
    const std::size_t newline = insert.find('\n');
    const bool hasNewline = newline != std::string::npos;
    if (hasNewline) {
        insert.resize(newline);
        len = newline;
    }

    if (len > 0) {
        if (_delegate && _delegate->onInsertText(this, insert.c_str(), len))
            return;
        // Splicing by characters would drop a text that is not whole UTF-8.
        if (_cursorEnabled && !(textfield_detail::isWholeUtf8(insert) && textfield_detail::isWholeUtf8(_inputText))) {
            log("TextFieldTTF::insertText: the text is not valid UTF-8");
            return;
        }
        const int n = textfield_detail::countUtf8Characters(insert);
        // The count grows first because setCursorPosition() refuses a position beyond it, and
        // because setString() keeps the cursor only when the counts agree. With "abc", the cursor
        // at 1 and "xy" inserted, the count becomes 5, the cursor 3 and the text "axybc".
        _charCount += n;
        if (_cursorEnabled) {
            TextUtils::Utf8String text8(_inputText);
            text8.insert(_cursorPosition, insert);
            setCursorPosition(_cursorPosition + static_cast<std::size_t>(n));
            setString(text8.getAsCharSequence());
        } else {
            // Without a cursor the text is appended, and setString() counts it afresh.
            setString(_inputText + insert);
        }
    }

    if (!hasNewline)
        return;
    if (_delegate && _delegate->onInsertText(this, "\n", 1))
        return;
    // Enter ends the input unless the delegate has taken the newline.
    detachWithIME();
}

void TextFieldTTF::appendString(const std::string& text)
{
    insertText(text.c_str(), text.size());
}

void TextFieldTTF::deleteBackward()
{
    const std::size_t length = _inputText.size();
    if (length == 0)
        return;
    // Nothing stands before a cursor at the start.
    if (_cursorEnabled && _cursorPosition == 0)
        return;
    // Finds the byte length of the last character by stepping back over continuation bytes. For
    // "aé", the bytes 61 C3 A9, d stops at 2.
    std::size_t d = 1;
    while (d < length && textfield_detail::isContinuationByte(static_cast<unsigned char>(_inputText[length - d])))
        ++d;

    if (_delegate && _delegate->onDeleteBackward(this, _inputText.c_str() + length - d, d))
        return;

    if (d >= length) {
        _inputText.clear();
        _charCount = 0;
        // The count is already 0, so setString() sees no change and would leave the cursor where
        // it was. It has to be reset here.
        setCursorPosition(0);
        setString(_inputText);
        return;
    }

    // Splicing by characters would drop a text that is not whole UTF-8.
    if (_cursorEnabled && textfield_detail::isWholeUtf8(_inputText)) {
        if (_cursorPosition > 0) {
            // Stepping back first makes the cursor the index of the character to remove. With
            // "abcd" and the cursor at 2, it moves to 1, "b" goes, and the new count of 3 lets
            // setString() leave the cursor at 1.
            setCursorPosition(_cursorPosition - 1);
            TextUtils::Utf8String text8(_inputText);
            text8.deleteChar(_cursorPosition);
            _charCount = static_cast<int>(text8.length());
            setString(text8.getAsCharSequence());
        }
    } else {
        // Cuts the last character by bytes. If a cursor is on, setString() notices the changed
        // count and moves it to the end.
        setString(_inputText.substr(0, length - d));
    }
}

void TextFieldTTF::controlKey(EventKeyboard::KeyCode keyCode)
{
    // A field without a cursor ignores these keys, escape included.
    if (!_cursorEnabled)
        return;
    const std::size_t count = static_cast<std::size_t>(_charCount);
    switch (static_cast<int>(keyCode)) {
    case 6: // escape
        detachWithIME();
        break;
    case 21: // home
    case 36: // keypad home
        setCursorPosition(0);
        // The cursor mark is part of the shown string, so moving the cursor means building that
        // string again.
        updateCursorDisplayText();
        break;
    case 24: // end
        setCursorPosition(count);
        updateCursorDisplayText();
        break;
    case 23: // delete
    case 46: // keypad delete
        if (_cursorPosition < count && textfield_detail::isWholeUtf8(_inputText)) {
            TextUtils::Utf8String text8(_inputText);
            text8.deleteChar(_cursorPosition);
            // The position stays the same. The call restarts the showing time, so the cursor is
            // visible right after the deletion.
            setCursorPosition(_cursorPosition);
            _charCount = static_cast<int>(text8.length());
            setString(text8.getAsCharSequence());
        }
        break;
    case 26: // left arrow
        if (_cursorPosition > 0) {
            setCursorPosition(_cursorPosition - 1);
            updateCursorDisplayText();
        }
        break;
    case 27: // right arrow
        if (_cursorPosition < count) {
            setCursorPosition(_cursorPosition + 1);
            updateCursorDisplayText();
        }
        break;
    default:
        break;
    }
}

// ---- text and appearance ----

void TextFieldTTF::setString(const std::string& text)
{
    std::string display;
    int count = 0;
    // The argument may be _inputText itself, as in updateCursorDisplayText(). Assigning a string
    // to itself, or clearing it here, does no harm because the argument is not read afterwards.
    if (!text.empty()) {
        _inputText = text;
        display = _inputText;
        count = textfield_detail::countUtf8Characters(_inputText);
        if (_secureTextEntry) {
            display.clear();
            // The mask repeats once per character, not per byte: "añb" has 4 bytes and shows 3
            // marks.
            for (int i = 0; i < count; ++i)
                display += _passwordStyleText;
        }
    } else {
        _inputText.clear();
    }

    if (_cursorEnabled) {
        // An edit that stored the new count beforehand keeps its cursor. Any other change of
        // length sends the cursor to the end.
        if (count != _charCount)
            _cursorPosition = static_cast<std::size_t>(count);
        Label::removeAllChildrenWithCleanup(false);
    }

    // An empty field shows the placeholder unless a cursor is active in it. In that case the shown
    // string is just the cursor mark.
    if (_inputText.empty() && (!_cursorEnabled || !_isAttachWithIME)) {
        applyTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    } else {
        makeStringSupportCursor(display);
        applyTextColor(_colorText);
        Label::setString(display);
    }
    // Stored last, since the comparison above needs the previous count.
    _charCount = count;
}

void TextFieldTTF::makeStringSupportCursor(std::string& displayText)
{
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    std::string mark;
    // The extra '\b' takes up one letter in front of the cursor character. With "abc" and the
    // cursor at 1, the shown string is "a\b|bc" and the cursor character has index 2, which is why
    // update() asks for the position plus 1.
    if (hasCursorLetters())
        mark += '\b';
    mark += _cursorChar;
    if (displayText.empty()) {
        displayText = mark;
        return;
    }
    TextUtils::Utf8String text8(displayText);
    if (text8.length() == 0 && !displayText.empty()) {
        // Not whole UTF-8: the cursor goes at the end.
        displayText += mark;
        return;
    }
    if (_cursorPosition > text8.length())
        _cursorPosition = text8.length();
    text8.insert(_cursorPosition, mark);
    displayText = text8.getAsCharSequence();
}

void TextFieldTTF::updateCursorDisplayText()
{
    setString(_inputText);
}

void TextFieldTTF::applyTextColor(const Color4B& color)
{
    // Bitmap fonts are tinted through the node colour, which drops the alpha. The other types use
    // the base setter, because the field's own would also overwrite _colorText.
    if (_currentLabelType == LabelType::BMFONT)
        Node::setColor(Color3B(color.r, color.g, color.b));
    else
        Label::setTextColor(color);
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // While the field is attached the new placeholder is just stored, and a later setString()
    // shows it.
    if (_inputText.empty() && !_isAttachWithIME) {
        applyTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
}

void TextFieldTTF::setPlaceHolderColor(const Color4B& color)
{
    _colorSpaceHolder = color;
    if (_inputText.empty())
        applyTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setPlaceHolderColor(const Color3B& color)
{
    setPlaceHolderColor(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    if (!_inputText.empty())
        applyTextColor(_colorText);
}

void TextFieldTTF::setPasswordEnabled(bool enabled)
{
    if (_secureTextEntry == enabled)
        return;
    _secureTextEntry = enabled;
    setString(_inputText);
}

void TextFieldTTF::setPasswordStyleText(const std::string& text)
{
    // An empty mask is refused, as it would make a filled password field look empty.
    if (text.empty() || text == _passwordStyleText)
        return;
    _passwordStyleText = text;
    setString(_inputText);
}

// ---- cursor ----

void TextFieldTTF::setCursorEnabled(bool enabled)
{
    if (_cursorEnabled == enabled)
        return;
    _cursorEnabled = enabled;
    if (enabled) {
        _cursorPosition = static_cast<std::size_t>(_charCount);
        // Only labels with separate cursor letters need update() for blinking.
        if (hasCursorLetters())
            scheduleUpdate();
    } else {
        _cursorPosition = 0;
        if (hasCursorLetters())
            unscheduleUpdate();
    }
}

void TextFieldTTF::setCursorPosition(std::size_t position)
{
    // A position out of range is ignored, not clamped. A position equal to the count is allowed
    // and stands behind the last character.
    if (!_cursorEnabled || position > static_cast<std::size_t>(_charCount))
        return;
    _cursorPosition = position;
    _cursorShowingTime = 1.0f;
}

void TextFieldTTF::setCursorChar(char cursor)
{
    if (_cursorChar == cursor)
        return;
    _cursorChar = cursor;
    updateCursorDisplayText();
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, const Camera* camera)
{
    if (!_cursorEnabled)
        return;
    const bool attached = _isAttachWithIME;
    // The field poses as detached so that it is laid out without the cursor mark and letter
    // indexes match character positions. The real state is put back at the end.
    _isAttachWithIME = false;
    updateCursorDisplayText();

    const Size& size = getContentSize();
    if (isScreenPointInRect(point, camera, getWorldToNodeTransform(), Rect(0, 0, size.width, size.height), nullptr)) {
        const int length = getStringLength();
        const float lineHeight = getLineHeight();
        int hit = -1;
        for (int i = 0; i < length; ++i) {
            const auto& infos = getLettersInfo();
            if (static_cast<std::size_t>(i) >= infos.size())
                break;
            if (!infos[static_cast<std::size_t>(i)].valid || infos[static_cast<std::size_t>(i)].atlasIndex < 0)
                continue;
            Sprite* letter = getLetter(i);
            if (!letter)
                continue;
            // The box takes the letter's width but the full line height, so a low glyph such as a
            // full stop can be hit anywhere above it in the line.
            const Rect box(0, 0, letter->getContentSize().width, lineHeight);
            if (isScreenPointInRect(point, camera, letter->getWorldToNodeTransform(), box, nullptr)) {
                hit = i;
                break;
            }
        }
        // A point inside the field that meets no letter means the end of the text. When nothing is
        // typed, the placeholder is what was measured, and setCursorPosition() refuses its indexes
        // above 0.
        setCursorPosition(hit >= 0 ? static_cast<std::size_t>(hit) : static_cast<std::size_t>(length));
    }

    _isAttachWithIME = attached;
    updateCursorDisplayText();
}

void TextFieldTTF::update(float delta)
{
    if (!_cursorEnabled || !_isAttachWithIME)
        return;
    // The cursor shows while the time is not negative. After a move it shows for 1 second, hides
    // for half a second, and from then on shows and hides for half a second each.
    _cursorShowingTime -= delta;
    if (_cursorShowingTime < -0.5f)
        _cursorShowingTime = 0.5f;

    Sprite* letter = getLetter(static_cast<int>(_cursorPosition) + 1);
    if (!letter)
        return;
    if (_currentLabelType == LabelType::BMFONT)
        letter->setColor(getColor());
    letter->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
    letter->setDirty(true);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // A delegate that answers true replaces the drawing of the label and of its children.
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags))
        return;
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace veved2d
