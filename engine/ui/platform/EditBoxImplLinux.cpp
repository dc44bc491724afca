/*
 * Emulates a native edit control on the desktop: window text input is filtered into a UTF-8
 * buffer, and a label over the box shows the result. The applyNative… calls set the control's
 * rules, and some of them rebuild its style through recreateControl(). openNativeEditor() attaches
 * text input and two listeners; typing then runs through insertText() or deleteBackward() to
 * applyTypedChange(), which redraws and reports. Editing ends through endEditing(), which detaches
 * everything before it reports. The _open flag guards these paths, so it has to change before the
 * calls that can come back into this object.
 */
#include "engine/ui/platform/EditBoxImplLinux.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventMouse.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/widget/Helper.h"

#include <cmath>
#include <new>

namespace veved2d {
namespace ui {

EditBoxImpl* createPlatformEditBoxImpl(EditBox* editBox) { return new (std::nothrow) EditBoxImplLinux(editBox); }

namespace {

// High, so that the editor label is drawn over the box's other children.
constexpr int kEditorLabelZ = 10000;
constexpr int kEditorListenerPriority = 1;

// Upper case of the Latin letters of the first two blocks.
char32_t upperLatin(char32_t ch)
{
    // Both ranges lie 0x20 above their capitals, so é (0xE9) becomes É (0xC9). 0xF7 is the
    // division sign and has no capital; the capital of 0xFF lies outside these blocks, so it stays
    // as it is.
    if (ch >= U'a' && ch <= U'z')
        return ch - 0x20;
    if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)
        return ch - 0x20;
    return ch;
}

// Characters of a UTF-8 text by their first bytes; a broken text set by the
// program counts without failing.
size_t editorCharacterCount(const std::string& text)
{
    size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For é, the bytes C3 A9, C3
    // counts and A9 does not, which makes one character.
    for (char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

float viewScaleX()
{
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getScaleX() : 1.0f;
}

// A cursor position in design points back to window pixels, origin
// top-left, as the box's screen rectangle is given.
Vec2 designPointToWindowPixel(float x, float y)
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return Vec2(x, y);
    // Design points grow upwards and window pixels downwards, hence the flip in y. With scale 2, a
    // viewport origin of (0, 10) and a height of 600, the point (50, 100) becomes (100, 10 + 600 -
    // 200) = (100, 410).
    const Rect viewport = view->getInputViewPortRect();
    return Vec2(x * view->getScaleX() + viewport.origin.x,
                viewport.origin.y + viewport.size.height - y * view->getScaleY());
}

// Removes a listener of the open editor and gives up its reference.
template <class Listener>
void dropEditorListener(EventDispatcher* dispatcher, Retained<Listener>& listener)
{
    // An empty reference means the listener is already gone, so a second call does nothing.
    if (!listener)
        return;
    if (dispatcher)
        dispatcher->removeEventListener(listener.get());
    listener = nullptr;
}

} // namespace

EditBoxImplLinux::EditBoxImplLinux(EditBox* editBox)
    : EditBoxImplCommon(editBox)
{
}

EditBoxImplLinux::~EditBoxImplLinux()
{
    // The listeners capture this object and must not outlive it.
    if (_open)
        detachInput();
}

// ---- the emulated control

void EditBoxImplLinux::recreateControl(bool singleLine)
{
    // A fresh control: masked by its creation style (ignored with several
    // lines), no digit or case rule; limit, alignment and text carried over.
    // An open editor keeps what was typed and goes on reporting changes.
    _multiLine = !singleLine;
    _digitsOnly = false;
    _upperCase = false;
    _password = true;
    applyNativeFont(nativeDefaultFontName(), static_cast<float>(_fontSize));
    if (!_open)
        applyNativeText(_text.c_str());
}

Label* EditBoxImplLinux::getEditorLabel() const { return _editorLabel; }

void EditBoxImplLinux::createNativeEditor(const Rect& /*frameRect*/)
{
    // This runs before the label exists, so the refreshes inside it return early; the label is
    // filled by a later refresh.
    recreateControl(false);
    // The reference is weak: if a script has removed the label, the next call here makes a new
    // one.
    if (!_editorLabel) {
        Label* label = Label::create();
        // Anchored at its top left corner, as refreshEditorLabel() gives the label the content
        // size and the position of the box's own label.
        label->setAnchorPoint(Vec2(0.0f, 1.0f));
        label->setVisible(false);
        _editBox->addChild(label, kEditorLabelZ);
        _editorLabel = label;
    }
}

void EditBoxImplLinux::applyNativeFont(const char* /*fontName*/, float fontSize)
{
    // The size times the view's and the box's scale: a height no int holds
    // is refused and the old one kept.
    const std::optional<int> height = checked::refuse<int>(viewScaleX() * fontSize, "EditBox font height");
    if (!height)
        return;
    _nativeFontHeight = *height;
}

void EditBoxImplLinux::applyNativeFontColor(const Color4B& /*color*/) {}

void EditBoxImplLinux::applyNativePlaceholderFont(const char* /*fontName*/, float /*fontSize*/) {}

void EditBoxImplLinux::applyNativePlaceholderFontColor(const Color4B& /*color*/) {}

void EditBoxImplLinux::applyNativeReturnType(int /*returnType*/) {}

void EditBoxImplLinux::applyNativePlaceHolder(const char* /*placeholder*/) {}

void EditBoxImplLinux::applyNativeInputMode(int inputMode)
{
    // Mode 0 takes several lines, the other modes one. The digit rule is set after
    // recreateControl(), which would clear it.
    switch (inputMode) {
    case 0:
        recreateControl(false);
        break;
    case 2:
    case 3:
    case 5:
        recreateControl(true);
        _digitsOnly = true;
        break;
    default:
        recreateControl(true);
        break;
    }
    // recreateControl() has just turned masking on; it stays on only while the input flag is 0.
    if (_editBoxInputFlag != 0)
        _password = false;
    refreshEditorLabel();
}

void EditBoxImplLinux::applyNativeInputFlag(int inputFlag)
{
    // Flag 0 gives a masked single line, even in mode 0. Other flags leave a mode 0 control
    // untouched and give the other modes an unmasked single line, with upper case for flag 4.
    if (inputFlag == 0) {
        recreateControl(true);
    } else if (_editBoxInputMode != 0) {
        recreateControl(true);
        _upperCase = inputFlag == 4;
        _password = false;
    }
    refreshEditorLabel();
}

void EditBoxImplLinux::applyNativeAlignment(int alignment)
{
    // Other values keep the last alignment, since refreshEditorLabel() casts this number straight
    // to TextHAlignment.
    if (alignment >= 0 && alignment <= 2)
        _nativeAlignment = alignment;
    refreshEditorLabel();
}

void EditBoxImplLinux::applyNativeText(const char* text)
{
    // Not reported: only typing is. The next typed change reports the
    // whole text, this one included.
    _buffer = text ? text : "";
    refreshEditorLabel();
}

// Zero or a negative value means no limit in insertText(). Text already in the buffer is not cut.
void EditBoxImplLinux::applyNativeMaxLength(int maxLength) { _nativeMaxLength = maxLength; }

void EditBoxImplLinux::showNativeEditor(bool visible)
{
    // Remembered while closed too; refreshEditorLabel() combines it with _open.
    _nativeVisible = visible;
    if (Label* label = _editorLabel)
        label->setVisible(visible && _open);
}

void EditBoxImplLinux::moveNativeEditor(const Rect& rect) { _nativeRect = rect; }

void EditBoxImplLinux::refreshEditorLabel()
{
    if (!_editorLabel || !_label)
        return;
    _editorLabel->setSystemFontName(_label->getSystemFontName());
    _editorLabel->setSystemFontSize(_label->getSystemFontSize());
    _editorLabel->setTextColor(_colText);
    _editorLabel->setPosition(_label->getPosition());
    _editorLabel->setDimensions(_contentSize.width, _contentSize.height);
    _editorLabel->enableWrap(_multiLine);
    _editorLabel->setAlignment(static_cast<TextHAlignment>(_nativeAlignment),
                               _multiLine ? TextVAlignment::TOP : TextVAlignment::CENTER);
    // One asterisk per character, not per byte, so that a two-byte é does not show as two.
    if (isMasked())
        _editorLabel->setString(std::string(editorCharacterCount(_buffer), '*'));
    else
        _editorLabel->setString(_buffer);
    _editorLabel->setVisible(_open && _nativeVisible);
}

// ---- opening and closing

void EditBoxImplLinux::openKeyboard()
{
    if (_open)
        return;
    EditBoxImplCommon::openKeyboard();
}

void EditBoxImplLinux::openNativeEditor()
{
    if (_open)
        return;
    // Set before attachWithIME(), because canAttachWithIME() answers with this flag.
    _open = true;
    _endAction = 0;
    attachWithIME();

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    _keyboardListener = EventListenerKeyboard::create();
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* /*event*/) {
        if (code == EventKeyboard::KeyCode::KEY_ENTER || code == EventKeyboard::KeyCode::KEY_KP_ENTER)
            pressEnter();
    };
    dispatcher->addEventListenerWithFixedPriority(_keyboardListener.get(), kEditorListenerPriority);
    _mouseListener = EventListenerMouse::create();
    _mouseListener->onMouseDown = [this](EventMouse* event) {
        if (event->getMouseButton() == 0)
            mouseDownAt(designPointToWindowPixel(event->getCursorX(), event->getCursorY()));
    };
    dispatcher->addEventListenerWithFixedPriority(_mouseListener.get(), kEditorListenerPriority);

    refreshEditorLabel();
    notifyBegan();
    // The report may have led to a close. The listeners are then gone already, and setting the
    // focus would leave a closed editor marked as focused.
    if (!_open)
        return;
    // The focus arrives after the report, as a posted focus message would.
    _hasFocus = true;
    moveNativeEditor(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplLinux::closeNativeEditor()
{
    if (_open)
        endEditing(0);
}

void EditBoxImplLinux::detachInput()
{
    // Cleared before detachWithIME(): didDetachWithIME() then finds the editor closed and does not
    // end the editing a second time.
    _open = false;
    _hasFocus = false;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dropEditorListener(dispatcher, _keyboardListener);
    dropEditorListener(dispatcher, _mouseListener);
    detachWithIME();
    if (_editorLabel)
        _editorLabel->setVisible(false);
}

void EditBoxImplLinux::endEditing(int endAction)
{
    // Everything is detached before the report, so a handler finds a closed editor and may open it
    // again. Nothing here touches the object after the report.
    _nativeVisible = false;
    detachInput();
    // A copy, so the reported text stays whole if the handler's work replaces _buffer.
    const std::string text = _buffer;
    notifyEnded(text, endAction);
}

void EditBoxImplLinux::didDetachWithIME()
{
    // Another receiver took the text input.
    if (_open)
        endEditing(0);
}

// ---- input

void EditBoxImplLinux::applyTypedChange(const std::string& newText)
{
    // Input that was filtered out completely, or a limit already reached, leaves the text equal
    // and gives no report.
    if (newText == _buffer)
        return;
    _buffer = newText;
    refreshEditorLabel();
    const std::string text = _buffer;
    notifyChanged(text);
}

void EditBoxImplLinux::insertText(const char* text, size_t len)
{
    if (!_open || !text || len == 0)
        return;
    std::u32string typed;
    // Input that cannot be converted is dropped as a whole, not in part.
    if (!TextUtils::UTF8ToUTF32(std::string(text, len), typed))
        return;
    std::string result = _buffer;
    // The limit counts characters. With a limit of 5 and "abc" in the buffer, typing "defg" gives
    // "abcde" and a single change report.
    size_t count = editorCharacterCount(result);
    for (char32_t ch : typed) {
        if (_nativeMaxLength > 0 && count >= static_cast<size_t>(_nativeMaxLength))
            break;
        if (ch == U'\n') {
            if (!_multiLine)
                continue;
        } else if (ch < 0x20 || ch == 0x7F) {
            // Control characters, tab and carriage return among them, are skipped and the rest of
            // the input goes on.
            continue;
        }
        if (_digitsOnly && (ch < U'0' || ch > U'9'))
            continue;
        // The case change maps one character to one, so the count stays right even where the byte
        // length differs.
        std::string encoded;
        if (!TextUtils::UTF32ToUTF8(std::u32string(1, _upperCase ? upperLatin(ch) : ch), encoded))
            continue;
        result += encoded;
        ++count;
    }
    applyTypedChange(result);
}

void EditBoxImplLinux::deleteBackward()
{
    if (!_open || _buffer.empty())
        return;
    // Steps back over continuation bytes to the start of the last character. For "aé", the bytes
    // 61 C3 A9, cut goes from 2 to 1 and "a" remains.
    size_t cut = _buffer.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(_buffer[cut]) & 0xC0) == 0x80)
        --cut;
    applyTypedChange(_buffer.substr(0, cut));
}

void EditBoxImplLinux::pressEnter()
{
    if (!_open)
        return;
    // The stored mode decides, as a control made single-line by flag 0
    // takes no line break either.
    if (_editBoxInputMode == 0) {
        // insertText() drops the break if the control itself is single-line, so Enter then changes
        // nothing and the editor stays open.
        insertText("\n", 1);
        return;
    }
    // Return types 1 to 4 end with action 3, type 5 with action 1 and others with action 0.
    switch (_keyboardReturnType) {
    case 1:
    case 2:
    case 3:
    case 4:
        _endAction = 3;
        break;
    case 5:
        _endAction = 1;
        break;
    default:
        _endAction = 0;
        break;
    }
    endEditing(_endAction);
}

void EditBoxImplLinux::mouseDownAt(const Vec2& windowPixel)
{
    if (!_open)
        return;
    // Taken afresh at each press, as the box may have moved since the editor opened. A press
    // inside keeps the editing going.
    const Rect box = Helper::convertBoundingBoxToScreen(_editBox);
    moveNativeEditor(box);
    if (box.containsPoint(windowPixel))
        return;
    endEditing(0);
}

} // namespace ui
} // namespace veved2d
