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

constexpr int kIdleLabelZ = 9999;
constexpr float kIdleLabelInset = 5.0f;

TextHAlignment idleHAlignment(int alignment)
{
    return alignment >= 0 && alignment <= 2 ? static_cast<TextHAlignment>(alignment) : TextHAlignment::LEFT;
}

// The product of the x scales from the node up to the root.
float worldScaleXOf(const Node* node)
{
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

bool EditBoxImplCommon::initWithSize(const Size& size)
{
    createNativeEditor(Rect(Vec2::ZERO, size));
    createIdleLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::createIdleLabels(const Size& size)
{
    _label = Label::create();
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(Label::Overflow::CLAMP);
    _label->setVisible(false);
    _editBox->addChild(_label, kIdleLabelZ);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 1.0f));
    _labelPlaceHolder->setTextColor(Color4B(166, 166, 166, 255));
    _labelPlaceHolder->enableWrap(false);
    _editBox->addChild(_labelPlaceHolder, kIdleLabelZ);

    // Two thirds of the box's height; a height no int holds keeps the
    // default font size.
    const std::optional<int> fontSize = checked::refuse<int>(size.height * 2.0f / 3.0f);
    if (fontSize) {
        setFont(nativeDefaultFontName(), *fontSize);
        setPlaceholderFont(nativeDefaultFontName(), *fontSize);
    } else {
        log("EditBox: height %g gives no font size, default kept", static_cast<double>(size.height));
    }
}

void EditBoxImplCommon::placeIdleLabels(const Size& size)
{
    _label->setDimensions(size.width, size.height);
    const TextHAlignment labelH = _label->getHorizontalAlignment();
    const TextHAlignment placeholderH = _labelPlaceHolder->getHorizontalAlignment();
    if (_editBoxInputMode != 0) {
        _label->enableWrap(false);
        _label->setPosition(Vec2(kIdleLabelInset, size.height));
        _label->setAlignment(labelH, TextVAlignment::CENTER);
        const float placeholderHeight = _labelPlaceHolder->getContentSize().height;
        _labelPlaceHolder->setPosition(Vec2(kIdleLabelInset, (placeholderHeight + size.height) / 2.0f));
        _labelPlaceHolder->setAlignment(placeholderH, TextVAlignment::CENTER);
    } else {
        _label->setPosition(Vec2(kIdleLabelInset, size.height - kIdleLabelInset));
        _label->setAlignment(labelH, TextVAlignment::TOP);
        _label->enableWrap(true);
        _labelPlaceHolder->setPosition(Vec2(kIdleLabelInset, size.height - kIdleLabelInset));
        _labelPlaceHolder->setAlignment(placeholderH, TextVAlignment::TOP);
    }
}

void EditBoxImplCommon::setFont(const char* fontName, int fontSize)
{
    _fontName = fontName ? fontName : "";
    _fontSize = fontSize;
    applyNativeFont(_fontName.c_str(), static_cast<float>(fontSize) * worldScaleXOf(_label));
    if (!_fontName.empty())
        _label->setSystemFontName(_fontName);
    if (fontSize > 0)
        _label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize)
{
    _placeholderFontName = fontName ? fontName : "";
    _placeholderFontSize = fontSize;
    applyNativePlaceholderFont(_placeholderFontName.c_str(),
                               static_cast<float>(fontSize) * worldScaleXOf(_labelPlaceHolder));
    if (!_placeholderFontName.empty())
        _labelPlaceHolder->setSystemFontName(_placeholderFontName);
    if (fontSize > 0)
        _labelPlaceHolder->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color)
{
    _colText = color;
    applyNativeFontColor(color);
    _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color)
{
    _colPlaceHolder = color;
    applyNativePlaceholderFontColor(color);
    _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(int inputMode)
{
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
    _alignment = alignment;
    applyNativeAlignment(alignment);
    refreshIdleAlignment();
}

void EditBoxImplCommon::setText(const char* text)
{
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
    _labelPlaceHolder->setString(_placeHolder);
}

void EditBoxImplCommon::setContentSize(const Size& size)
{
    _contentSize = Size(size.width - 10.0f, size.height);
    placeIdleLabels(_contentSize);
}

void EditBoxImplCommon::setPosition(const Vec2& /*position*/) {}

void EditBoxImplCommon::setAnchorPoint(const Vec2& /*anchorPoint*/) {}

void EditBoxImplCommon::onKeyboardMove(float /*duration*/, float /*distance*/) {}

void EditBoxImplCommon::showIdleText(const std::string& text)
{
    if (_editBoxInputFlag == 0)
        _label->setString(std::string(text.size(), '*'));
    else
        _label->setString(text);
    const Size& max = _contentSize;
    const Size& shown = _label->getContentSize();
    if (shown.width > max.width || shown.height > max.height)
        _label->setDimensions(max.width, max.height);
}

void EditBoxImplCommon::refreshIdleText()
{
    showIdleText(_text);
    refreshIdleAlignment();
    if (!_editing) {
        _label->setVisible(!_text.empty());
        _labelPlaceHolder->setVisible(_text.empty());
    }
}

void EditBoxImplCommon::refreshIdleAlignment()
{
    const TextHAlignment h = idleHAlignment(_alignment);
    _label->setAlignment(h, _label->getVerticalAlignment());
    _labelPlaceHolder->setAlignment(h, _labelPlaceHolder->getVerticalAlignment());
}

void EditBoxImplCommon::openKeyboard()
{
    _editBox->setBrightStyle(Widget::BrightStyle::HIGHLIGHT);
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(false);
    _editing = true;
    showNativeEditor(true);
    openNativeEditor();
}

void EditBoxImplCommon::closeKeyboard()
{
    closeNativeEditor();
    _editing = false;
}

void EditBoxImplCommon::finishEditing(const char* /*text*/)
{
    _editBox->setBrightStyle(Widget::BrightStyle::NORMAL);
    _editing = false;
    showNativeEditor(false);
    refreshIdleText();
}

void EditBoxImplCommon::setVisible(bool visible)
{
    if (visible) {
        refreshIdleText();
    } else {
        showNativeEditor(false);
        _label->setVisible(false);
        _labelPlaceHolder->setVisible(false);
    }
}

void EditBoxImplCommon::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, bool transformChanged)
{
    if (transformChanged)
        moveNativeEditor(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() { showIdleText(getText()); }

// ---- reports

void EditBoxImplCommon::sendScriptEvent(const char* name)
{
    if (!_editBox || _editBox->getScriptEditBoxHandler() == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return;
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
        _observer->editingDidEndWithAction(box, endAction);
        _observer->editingDidEnd(box);
        _observer->returnPressed(box);
    }
    sendScriptEvent("ended");
    sendScriptEvent("return");
    finishEditing(_text.c_str());
    box->release();
}

} // namespace ui
} // namespace veved2d
