/*
 * Keeps the text and settings of an edit box in step between its own fields, the native editor
 * behind the hooks, and two labels drawn while nobody edits. Setters record a value and hand it to
 * the native side, and many also update a label if it still exists. Opening the keyboard swaps the
 * labels for the native editor; the platform then reports through the notify methods, and the
 * report of the end swaps them back. initWithSize has to come first, since it makes both the
 * native editor and the labels.
 */
#include "engine/ui/editbox/EditBoxImplCommon.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/widget/Helper.h"

namespace veved2d {
namespace ui {

namespace {

// A high local z order, so the labels are drawn after children of the box with a lower one.
constexpr int kIdleLabelZ = 9999;
constexpr float kIdleLabelInset = 5.0f;

// The range is tested before the cast: 0 to 2 pass through, while -1 or 3 give LEFT instead of an
// enum value that does not exist.
TextHAlignment idleHAlignment(int alignment)
{
    return alignment >= 0 && alignment <= 2 ? static_cast<TextHAlignment>(alignment) : TextHAlignment::LEFT;
}

// The product of the x scales from the node up to the root.
float worldScaleXOf(const Node* node)
{
    // Scales of 1, 2 and 1.5 on the way up give 3, so a font of size 20 reaches the native editor
    // as 60. A null node gives 1, which leaves the size as it is when the label is gone.
    float scale = 1.0f;
    for (; node; node = node->getParent())
        scale *= node->getScaleX();
    return scale;
}

} // namespace

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox)
    : EditBoxImpl(editBox)
{
}

EditBoxImplCommon::~EditBoxImplCommon() = default;

Label* EditBoxImplCommon::getIdleLabel() const { return _label; }

Label* EditBoxImplCommon::getPlaceholderLabel() const { return _labelPlaceHolder; }

bool EditBoxImplCommon::initWithSize(const Size& size)
{
    // The native editor comes first because creating the labels already sends it fonts. The
    // content size comes last because it places the labels, which must exist by then.
    createNativeEditor(Rect(Vec2::ZERO, size));
    createIdleLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::createIdleLabels(const Size& size)
{
    Label* label = Label::create();
    label->setAnchorPoint(Vec2(0.0f, 1.0f));
    label->setOverflow(Label::Overflow::CLAMP);
    label->setVisible(false);
    // The child list of the box keeps the label alive and _label merely watches it. Adding it
    // before the font is set also lets worldScaleXOf climb through the box.
    _editBox->addChild(label, kIdleLabelZ);
    _label = label;

    Label* placeholder = Label::create();
    placeholder->setAnchorPoint(Vec2(0.0f, 1.0f));
    placeholder->setTextColor(Color4B(166, 166, 166, 255));
    placeholder->enableWrap(false);
    _editBox->addChild(placeholder, kIdleLabelZ);
    _labelPlaceHolder = placeholder;

    // Two thirds of the box's height; a height no int holds keeps the
    // default font size.
    const std::optional<int> fontSize = checked::refuse<int>(size.height * 2.0f / 3.0f);
    // A box 30 high gives size 20, used for both labels and both native fonts.
    if (fontSize) {
        setFont(nativeDefaultFontName(), *fontSize);
        setPlaceholderFont(nativeDefaultFontName(), *fontSize);
    } else {
        // setFont has not run in this case, so the stored sizes stay at -1.
        log("EditBox: height %g gives no font size, default kept", static_cast<double>(size.height));
    }
}

// Expects the size already narrowed by setContentSize. Both labels are anchored at their top left
// corner, so y is the top edge of the text area.
void EditBoxImplCommon::placeIdleLabels(const Size& size)
{
    // Mode 0 is laid out as several lines from the top; any other value is one line, centred
    // vertically.
    const bool oneLine = _editBoxInputMode != 0;
    if (Label* label = _label) {
        label->setDimensions(size.width, size.height);
        // Read first because setAlignment takes both directions, and the horizontal one has to
        // survive.
        const TextHAlignment h = label->getHorizontalAlignment();
        if (oneLine) {
            label->enableWrap(false);
            label->setPosition(Vec2(kIdleLabelInset, size.height));
            label->setAlignment(h, TextVAlignment::CENTER);
        } else {
            label->setPosition(Vec2(kIdleLabelInset, size.height - kIdleLabelInset));
            label->setAlignment(h, TextVAlignment::TOP);
            label->enableWrap(true);
        }
    }
    if (Label* placeholder = _labelPlaceHolder) {
        const TextHAlignment h = placeholder->getHorizontalAlignment();
        if (oneLine) {
            // The placeholder gets no fixed dimensions here, so it is centred by its own height:
            // 20 in a box of 40 puts its top at 30 and its bottom at 10.
            const float placeholderHeight = placeholder->getContentSize().height;
            placeholder->setPosition(Vec2(kIdleLabelInset, (placeholderHeight + size.height) / 2.0f));
            placeholder->setAlignment(h, TextVAlignment::CENTER);
        } else {
            placeholder->setPosition(Vec2(kIdleLabelInset, size.height - kIdleLabelInset));
            placeholder->setAlignment(h, TextVAlignment::TOP);
        }
    }
}

void EditBoxImplCommon::setFont(const char* fontName, int fontSize)
{
    // Null is stored as an empty name, so getFontName can still return a valid string.
    _fontName = fontName ? fontName : "";
    _fontSize = fontSize;
    Label* label = _label;
    // Sent even when the label is gone. The native editor lies outside the scene graph, so the
    // scale of the nodes has to be multiplied in here, while the label below gets the plain size.
    applyNativeFont(_fontName.c_str(), static_cast<float>(fontSize) * worldScaleXOf(label));
    if (!label)
        return;
    if (!_fontName.empty())
        label->setSystemFontName(_fontName);
    // Zero or a negative size is recorded and passed to the hook, but the label keeps the size it
    // had.
    if (fontSize > 0)
        label->setSystemFontSize(static_cast<float>(fontSize));
}

// Works as setFont does, on the placeholder's own fields, label and hook, so the two fonts can
// differ.
void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize)
{
    _placeholderFontName = fontName ? fontName : "";
    _placeholderFontSize = fontSize;
    Label* placeholder = _labelPlaceHolder;
    applyNativePlaceholderFont(_placeholderFontName.c_str(),
                               static_cast<float>(fontSize) * worldScaleXOf(placeholder));
    if (!placeholder)
        return;
    if (!_placeholderFontName.empty())
        placeholder->setSystemFontName(_placeholderFontName);
    if (fontSize > 0)
        placeholder->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color)
{
    _colText = color;
    applyNativeFontColor(color);
    if (Label* label = _label)
        label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color)
{
    _colPlaceHolder = color;
    applyNativePlaceholderFontColor(color);
    if (Label* placeholder = _labelPlaceHolder)
        placeholder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(int inputMode)
{
    // Stored before the labels are placed, since placeIdleLabels chooses its layout from this
    // field.
    _editBoxInputMode = inputMode;
    applyNativeInputMode(inputMode);
    placeIdleLabels(_contentSize);
}

void EditBoxImplCommon::setInputFlag(int inputFlag)
{
    _editBoxInputFlag = inputFlag;
    applyNativeInputFlag(inputFlag);
}

void EditBoxImplCommon::setReturnType(int returnType)
{
    _keyboardReturnType = returnType;
    applyNativeReturnType(returnType);
}

void EditBoxImplCommon::setMaxLength(int maxLength)
{
    _maxLength = maxLength;
    applyNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setTextHorizontalAlignment(int alignment)
{
    // Kept as given, so the getter returns the caller's number; the range is applied when the
    // labels use it.
    _alignment = alignment;
    applyNativeAlignment(alignment);
    refreshIdleAlignment();
}

void EditBoxImplCommon::setText(const char* text)
{
    // Null leaves the current text alone; an empty string is what clears it and brings the
    // placeholder back.
    if (!text)
        return;
    applyNativeText(text);
    _text = text;
    refreshIdleText();
}

void EditBoxImplCommon::setPlaceHolder(const char* placeholder)
{
    if (!placeholder)
        return;
    _placeHolder = placeholder;
    applyNativePlaceHolder(placeholder);
    // Visibility is not touched, because it depends on whether the text is empty and not on the
    // placeholder.
    if (Label* label = _labelPlaceHolder)
        label->setString(_placeHolder);
}

void EditBoxImplCommon::setContentSize(const Size& size)
{
    // The 10 is twice the label inset: a box 200 wide gives labels 190 wide, starting at 5 and
    // ending at 195.
    _contentSize = Size(size.width - 10.0f, size.height);
    placeIdleLabels(_contentSize);
}

// Nothing to forward: the labels move with the box as its children, and draw moves the native
// editor.
void EditBoxImplCommon::setPosition(const Vec2& /*position*/) {}

void EditBoxImplCommon::setAnchorPoint(const Vec2& /*anchorPoint*/) {}

void EditBoxImplCommon::onKeyboardMove(float /*duration*/, float /*distance*/) {}

void EditBoxImplCommon::showIdleText(const std::string& text)
{
    Label* label = _label;
    if (!label)
        return;
    // Flag 0 hides the text: "abcd" is drawn as four asterisks, while _text keeps the real
    // characters for getText.
    if (_editBoxInputFlag == 0)
        label->setString(std::string(text.size(), '*'));
    else
        label->setString(text);
    const Size& max = _contentSize;
    const Size& shown = label->getContentSize();
    // Checked after the new string is set, because that is what can make the label outgrow the
    // text area.
    if (shown.width > max.width || shown.height > max.height)
        label->setDimensions(max.width, max.height);
}

void EditBoxImplCommon::refreshIdleText()
{
    showIdleText(_text);
    refreshIdleAlignment();
    // During editing both labels stay hidden, so a setText from a callback changes their content
    // without drawing it under the native editor. Otherwise exactly one of the two is asked to
    // show.
    if (!_editing)
        showIdleLabels(!_text.empty(), _text.empty());
}

void EditBoxImplCommon::refreshIdleAlignment()
{
    const TextHAlignment h = idleHAlignment(_alignment);
    // The vertical alignment is read back and passed on unchanged, since it belongs to
    // placeIdleLabels and the input mode.
    if (Label* label = _label)
        label->setAlignment(h, label->getVerticalAlignment());
    if (Label* placeholder = _labelPlaceHolder)
        placeholder->setAlignment(h, placeholder->getVerticalAlignment());
}

void EditBoxImplCommon::showIdleLabels(bool text, bool placeholder)
{
    if (Label* label = _label)
        label->setVisible(text);
    if (Label* label = _labelPlaceHolder)
        label->setVisible(placeholder);
}

void EditBoxImplCommon::openKeyboard()
{
    _editBox->setBrightStyle(Widget::BrightStyle::HIGHLIGHT);
    showIdleLabels(false, false);
    // Set before the native editor opens, so that a text refresh caused by the opening does not
    // bring the labels back.
    _editing = true;
    showNativeEditor(true);
    openNativeEditor();
}

// Leaves the labels hidden; they return with finishEditing, at the end of the platform's closing
// report.
void EditBoxImplCommon::closeKeyboard()
{
    closeNativeEditor();
    _editing = false;
}

void EditBoxImplCommon::finishEditing(const char* /*text*/)
{
    _editBox->setBrightStyle(Widget::BrightStyle::NORMAL);
    // Has to be cleared before refreshIdleText, which leaves the labels hidden while it is set.
    _editing = false;
    showNativeEditor(false);
    refreshIdleText();
}

void EditBoxImplCommon::setVisible(bool visible)
{
    if (visible) {
        // Showing the box brings back a label and not the native editor, which waits for
        // openKeyboard.
        refreshIdleText();
    } else {
        showNativeEditor(false);
        showIdleLabels(false, false);
    }
}

void EditBoxImplCommon::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, bool transformChanged)
{
    // Converting to screen coordinates and moving a native view is skipped for frames in which the
    // box stood still.
    if (transformChanged)
        moveNativeEditor(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() { showIdleText(getText()); }

// ---- reports

void EditBoxImplCommon::sendScriptEvent(const char* name)
{
    // Handler 0 means that no script has registered.
    if (!_editBox || _editBox->getScriptEditBoxHandler() == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return;
    // Both objects live on the stack, so they are valid just for the duration of the call below.
    ScriptHandlerEventData data(_editBox->getScriptEditBoxHandler(), name, _editBox, "ccui.EditBox");
    ScriptEvent event(kScriptCommonEvent, &data);
    engine->sendScriptEvent(&event);
}

// The box keeps a reference on itself while the reports run; its last
// release may delete this implementation, so nothing follows it.
void EditBoxImplCommon::notifyBegan()
{
    EditBox* box = _editBox;
    box->retain();
    if (_observer)
        _observer->editingDidBegin(box);
    sendScriptEvent("began");
    box->release();
}

void EditBoxImplCommon::notifyChanged(const std::string& text)
{
    EditBox* box = _editBox;
    box->retain();
    // Stored before anyone is told, so getText called from a callback already returns the new
    // text. The labels are left as they are until editing ends.
    _text = text;
    if (_observer)
        _observer->textChanged(box, text);
    sendScriptEvent("changed");
    box->release();
}

void EditBoxImplCommon::notifyEnded(const std::string& text, int endAction)
{
    EditBox* box = _editBox;
    box->retain();
    _text = text;
    if (_observer) {
        // The action number reaches this call alone. The two calls after it, and both script
        // events, are sent whatever the action was.
        _observer->editingDidEndWithAction(box, endAction);
        _observer->editingDidEnd(box);
        _observer->returnPressed(box);
    }
    sendScriptEvent("ended");
    sendScriptEvent("return");
    // Runs after the callbacks, so the labels show what these left behind: a listener that clears
    // the text on return gets the placeholder.
    finishEditing(_text.c_str());
    box->release();
}

} // namespace ui
} // namespace veved2d
