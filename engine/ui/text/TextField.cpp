/*
 * Lets the user type into a label in the scene and reports the input as events. The label acts as
 * its own delegate and only records what happened; the widget's update reads those records, refits
 * itself and calls the listeners, so callbacks run from update and not inside the input call.
 * Text, placeholder and font changes go to the label, refit the widget and mark the layout dirty
 * for adaptRenderers. The character limit is applied in setString for text set by the program and
 * in insertText for text being typed. Events need the widget to have entered a scene, since
 * onEnter schedules update.
 */
#include "engine/ui/text/TextField.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/ui/widget/Helper.h"

#include <algorithm>
#include <cctype>

namespace veved2d {
namespace ui {

namespace {
const ObjectFactory::TInfo textFieldFactoryRecord("TextField", &TextField::createInstance);

// Limits count characters, not bytes: "é" takes two bytes in UTF-8 but counts as one.
long utf8Count(const std::string& text) { return TextUtils::getCharacterCountInUTF8String(text); }

bool endsWithFnt(const std::string& name)
{
    // Keeps size() - 4 from wrapping round to a huge offset on a short name. The four letters
    // ".fnt" alone still pass.
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be in a signed char.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".fnt";
}
} // namespace

// ---- UICCTextField

UICCTextField* UICCTextField::create()
{
    auto* field = new UICCTextField();
    field->autorelease();
    return field;
}

UICCTextField* UICCTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    auto* field = initAutoreleased(new UICCTextField(), [&](UICCTextField* f) {
        return f->initWithPlaceHolder("", fontName, fontSize);
    });
    // The label is initialised with an empty placeholder, and the real one is set only once that
    // has succeeded.
    if (field && !placeholder.empty())
        field->setPlaceHolder(placeholder);
    return field;
}

UICCTextField::UICCTextField() = default;

UICCTextField::~UICCTextField() = default;

void UICCTextField::onEnter()
{
    TextFieldTTF::onEnter();
    setDelegate(this);
}

bool UICCTextField::onAttachWithIME(TextFieldTTF* /*sender*/)
{
    _attachWithIME = true;
    return false;
}

bool UICCTextField::onDetachWithIME(TextFieldTTF* /*sender*/)
{
    _detachWithIME = true;
    return false;
}

bool UICCTextField::onInsertText(TextFieldTTF* /*sender*/, const char* text, size_t len)
{
    // A lone newline is let through without raising the flag, so it causes no INSERT_TEXT event
    // and is not held to the limit.
    if (len == 1 && text[0] == '\n')
        return false;
    // The flag goes up before the limit is tested, so a refused insertion is reported as an event
    // too.
    _insertText = true;
    return _maxLengthEnabled && utf8Count(getString()) >= _maxLength;
}

bool UICCTextField::onDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*len*/)
{
    _deleteBackward = true;
    return false;
}

void UICCTextField::insertText(const char* text, size_t len)
{
    // Building a std::string from a null pointer is undefined, so this test has to come first.
    if (!text)
        return;
    std::string input(text, len);
    if (input != "\n" && _maxLengthEnabled) {
        const long current = utf8Count(getString());
        // Text that is already full passes the input on uncut, because the refusal is left to
        // onInsertText. In secure entry the bullets are redrawn from the unchanged text.
        if (current >= _maxLength) {
            // The delegate refuses it (and records the attempt).
            if (isSecureTextEntry())
                setPasswordText(getString());
        } else if (current + utf8Count(input) > _maxLength) {
            // Only the part that fits is kept: with a limit of 5 and "abc" present, "defg" is cut
            // to 5 - 3 = 2 characters, "de". The difference is positive here, since the branch
            // above took current >= _maxLength, so the cast cannot wrap.
            input = Helper::getSubStringOfUTF8String(input, 0, static_cast<std::string::size_type>(_maxLength - current));
        }
    }
    TextFieldTTF::insertText(input.c_str(), input.size());
}

void UICCTextField::setPasswordText(const std::string& text)
{
    // With a limit of 4, "secret" gives four bullets, not six. A negative limit leaves the loop
    // with nothing to do.
    long count = utf8Count(text);
    if (_maxLengthEnabled && count > _maxLength)
        count = _maxLength;
    std::string bullets;
    for (long i = 0; i < count; ++i)
        bullets += getPasswordStyleText();
    // The qualified call goes straight to Label, so the bullets change what is drawn without
    // becoming the input text.
    Label::setString(bullets);
}

// ---- TextField

TextField* TextField::create()
{
    return initAutoreleased(new TextField());
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize)
{
    TextField* widget = create();
    if (widget) {
        // setFontName records the kind of font and setFontSize picks the label's size setter by
        // it, so the name must come first. The placeholder is last and is measured in the final
        // font.
        widget->setFontName(fontName);
        widget->setFontSize(fontSize);
        widget->setPlaceHolder(placeholder);
    }
    return widget;
}

Ref* TextField::createInstance() { return create(); }

// The field exists from the start, so a widget made without init is usable.
TextField::TextField() { TextField::createRenderers(); }

TextField::~TextField()
{
    _textFieldRenderer.reset();
}

std::string TextField::getDescription() const { return "TextField"; }

bool TextField::init()
{
    if (!Widget::init())
        return false;
    // Touch has to be on for handleTouchBegan to open text input.
    setTouchEnabled(true);
    return true;
}

void TextField::onEnter()
{
    Widget::onEnter();
    // update is the only place where the label's flags become events, so without this the
    // listeners would hear nothing.
    scheduleUpdate();
}

void TextField::createRenderers()
{
    // The constructor has already made the label, so a later call finds it and returns; otherwise
    // a second label would be added as a child. This early creation is also why the methods below
    // use the label without a null check.
    if (_textFieldRenderer)
        return;
    ownRenderer(_textFieldRenderer, UICCTextField::create());
    addProtectedChild(_textFieldRenderer.get(), -1, -1);
}

void TextField::updateContentSizeWithTextField()
{
    fitContentToRenderer(_textFieldRenderer->getContentSize());
}

// ---- text

void TextField::setString(const std::string& text)
{
    // The copy is needed: setMaxLength and setPasswordStyleText pass in the label's own string by
    // reference, and the password branch empties that string before inserting.
    std::string kept = text;
    if (isMaxLengthEnabled()) {
        const int max = getMaxLength();
        // With a limit of 3, "hello" becomes "hel". A negative limit is raised to 0, since the
        // cast would otherwise turn it into a huge length and keep the whole text.
        if (utf8Count(kept) > max)
            kept = Helper::getSubStringOfUTF8String(kept, 0, static_cast<std::string::size_type>(std::max(0, max)));
    }
    if (isPasswordEnabled()) {
        _textFieldRenderer->setPasswordText(kept);
        // Clearing the text makes insertText count from zero. The kept text is already within the
        // limit, so it goes in whole instead of being added to the old text.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(kept.c_str(), kept.size());
    } else {
        _textFieldRenderer->setString(kept);
    }
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextField();
}

const std::string& TextField::getString() const { return _textFieldRenderer->getString(); }

int TextField::getStringLength() { return _textFieldRenderer->getStringLength(); }

void TextField::setPlaceHolder(const std::string& value)
{
    _textFieldRenderer->setPlaceHolder(value);
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextField();
}

const std::string& TextField::getPlaceHolder() const { return _textFieldRenderer->getPlaceHolder(); }

void TextField::setPlaceHolderColor(const Color3B& color) { _textFieldRenderer->setColorSpaceHolder(color); }

void TextField::setPlaceHolderColor(const Color4B& color) { _textFieldRenderer->setColorSpaceHolder(color); }

const Color4B& TextField::getPlaceHolderColor() const { return _textFieldRenderer->getColorSpaceHolder(); }

void TextField::setTextColor(const Color4B& textColor) { _textFieldRenderer->setTextColor(textColor); }

const Color4B& TextField::getTextColor() const { return _textFieldRenderer->getInputTextColor(); }

// ---- font

void TextField::setFontName(const std::string& name)
{
    if (FileUtils::getInstance()->isFileExist(name)) {
        if (endsWithFnt(name)) {
            _textFieldRenderer->setBMFontFilePath(name, Vec2::ZERO, 0);
            _fontType = FontType::BMFONT;
        } else {
            // Starting from the label's current configuration keeps its other settings. The size
            // comes from _fontSize, so one chosen while another kind of font was in use carries
            // over.
            TTFConfig config = _textFieldRenderer->getTTFConfig();
            config.fontFilePath = name;
            config.fontSize = static_cast<float>(_fontSize);
            _textFieldRenderer->setTTFConfig(config);
            _fontType = FontType::TTF;
        }
    } else {
        _textFieldRenderer->setSystemFontName(name);
        if (_fontType == FontType::TTF)
            _textFieldRenderer->requestSystemFontRefresh();
        _fontType = FontType::SYSTEM;
    }
    _fontName = name;
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextField();
}

void TextField::setFontSize(int size)
{
    // A refused size returns before anything changes, so _fontSize keeps the last accepted value.
    if (!Helper::isRenderableFontSize("TextField::setFontSize", static_cast<float>(size)))
        return;
    switch (_fontType) {
    case FontType::SYSTEM:
        _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
        break;
    case FontType::BMFONT:
        _textFieldRenderer->setBMFontSize(static_cast<float>(size));
        break;
    case FontType::TTF: {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(size);
        _textFieldRenderer->setTTFConfig(config);
        break;
    }
    }
    _fontSize = size;
    _textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextField();
}

// ---- layout

void TextField::setTextHorizontalAlignment(TextHAlignment alignment)
{
    // The label takes both alignments in one call, so the other axis is read back and passed
    // unchanged.
    _textFieldRenderer->setAlignment(alignment, _textFieldRenderer->getVerticalAlignment());
}

TextHAlignment TextField::getTextHorizontalAlignment() const { return _textFieldRenderer->getHorizontalAlignment(); }

void TextField::setTextVerticalAlignment(TextVAlignment alignment)
{
    _textFieldRenderer->setAlignment(_textFieldRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment TextField::getTextVerticalAlignment() const { return _textFieldRenderer->getVerticalAlignment(); }

Size TextField::getAutoRenderSize()
{
    if (_ignoreSize)
        return _textFieldRenderer->getContentSize();
    // The fixed area is lifted just long enough to measure the text, then set again from the
    // content size, the same value that layout uses. When the widget ignores its size no area is
    // imposed, and the label's size is returned directly.
    _textFieldRenderer->setDimensions(0, 0);
    const Size natural = _textFieldRenderer->getContentSize();
    _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    return natural;
}

// ---- limits and password

void TextField::setMaxLengthEnabled(bool enable) { _textFieldRenderer->setMaxLengthEnabled(enable); }

bool TextField::isMaxLengthEnabled() const { return _textFieldRenderer->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length)
{
    _textFieldRenderer->setMaxLength(length);
    // Setting the text again makes setString apply the new limit, so the limit must be stored
    // first. Text is shortened only while the limit is enabled.
    setString(getString());
}

int TextField::getMaxLength() const { return _textFieldRenderer->getMaxLength(); }

void TextField::setPasswordEnabled(bool enable) { _textFieldRenderer->setPasswordEnabled(enable); }

bool TextField::isPasswordEnabled() const { return _textFieldRenderer->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText)
{
    _textFieldRenderer->setPasswordStyleText(styleText ? styleText : "");
    // Giving the text again redraws the bullets in the new style when password mode is on.
    setString(getString());
}

const char* TextField::getPasswordStyleText() const { return _textFieldRenderer->getPasswordStyleText().c_str(); }

// ---- input method and events

void TextField::attachWithIME() { _textFieldRenderer->attachWithIME(); }

void TextField::didNotSelectSelf() { _textFieldRenderer->detachWithIME(); }

void TextField::setAttachWithIME(bool attach) { _textFieldRenderer->setAttachWithIME(attach); }

bool TextField::getAttachWithIME() const { return _textFieldRenderer->getAttachWithIME(); }

void TextField::setDetachWithIME(bool detach) { _textFieldRenderer->setDetachWithIME(detach); }

bool TextField::getDetachWithIME() const { return _textFieldRenderer->getDetachWithIME(); }

void TextField::setInsertText(bool insertText) { _textFieldRenderer->setInsertText(insertText); }

bool TextField::getInsertText() const { return _textFieldRenderer->getInsertText(); }

void TextField::setDeleteBackward(bool deleteBackward) { _textFieldRenderer->setDeleteBackward(deleteBackward); }

bool TextField::getDeleteBackward() const { return _textFieldRenderer->getDeleteBackward(); }

void TextField::addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector)
{
    _textFieldEventListener = target;
    _textFieldEventSelector = selector;
}

void TextField::update(float /*dt*/)
{
    if (!_textFieldRenderer)
        return;
    // The events' callbacks may remove the field.
    retain();
    // Detach is reported before attach, whichever came first since the last update. A flag holds
    // no count, so several insertions between two updates give one event.
    if (getDetachWithIME()) {
        sendEvent(EventType::DETACH_WITH_IME);
        setDetachWithIME(false);
    }
    if (getAttachWithIME()) {
        sendEvent(EventType::ATTACH_WITH_IME);
        setAttachWithIME(false);
    }
    if (getDeleteBackward()) {
        // The widget is refitted before the event goes out, so a callback that reads its size sees
        // the text after the deletion.
        _textFieldRendererAdaptDirty = true;
        updateContentSizeWithTextField();
        sendEvent(EventType::DELETE_BACKWARD);
        setDeleteBackward(false);
    }
    if (getInsertText()) {
        _textFieldRendererAdaptDirty = true;
        updateContentSizeWithTextField();
        sendEvent(EventType::INSERT_TEXT);
        setInsertText(false);
    }
    release();
}

void TextField::sendEvent(EventType type)
{
    // Up to three listeners are called in turn, and each is read from this object. An earlier one
    // may drop the last outside reference, so the widget holds itself until all have run.
    retain();
    if (_textFieldEventListener && _textFieldEventSelector)
        (_textFieldEventListener.get()->*_textFieldEventSelector)(this, static_cast<int>(type));
    if (_eventCallback)
        _eventCallback(this, type);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(type));
    release();
}

// ---- cursor

void TextField::setCursorEnabled(bool enabled) { _textFieldRenderer->setCursorEnabled(enabled); }

void TextField::setCursorChar(char cursor) { _textFieldRenderer->setCursorChar(cursor); }

void TextField::setCursorPosition(std::size_t position) { _textFieldRenderer->setCursorPosition(position); }

void TextField::setCursorFromPoint(const Vec2& point, const Camera* camera)
{
    _textFieldRenderer->setCursorFromPoint(point, camera);
}

// ---- touch

void TextField::setTouchSize(const Size& size)
{
    _touchWidth = size.width;
    _touchHeight = size.height;
}

bool TextField::hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const
{
    if (!_useTouchArea)
        return Widget::hitTest(point, camera, intersection);
    // The area is spread around the content by the anchor. With content 100 by 40, a touch size of
    // 140 by 60 and a middle anchor, its origin is (-20, -10), so it reaches 20 past each side and
    // 10 past top and bottom. With anchor (0, 0) both share the lower left corner.
    const Rect area((_contentSize.width - _touchWidth) * _anchorPoint.x,
                    (_contentSize.height - _touchHeight) * _anchorPoint.y, _touchWidth, _touchHeight);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, intersection);
}

bool TextField::handleTouchBegan(Touch* touch, Event* unusedEvent)
{
    const bool pass = Widget::handleTouchBegan(touch, unusedEvent);
    // A touch that misses the field closes its input. That goes through the virtual
    // didNotSelectSelf, so a subclass can change what losing the selection does.
    if (_hitted) {
        if (isFocusEnabled())
            requestFocus();
        _textFieldRenderer->attachWithIME();
    } else {
        didNotSelectSelf();
    }
    return pass;
}

Node* TextField::getVirtualRenderer() { return _textFieldRenderer.get(); }

Size TextField::getVirtualRendererSize() const { return _textFieldRenderer->getContentSize(); }

void TextField::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers()
{
    if (!_textFieldRendererAdaptDirty)
        return;
    textfieldRendererScaleChangedWithSize();
    _textFieldRendererAdaptDirty = false;
}

void TextField::textfieldRendererScaleChangedWithSize()
{
    // Whatever the name says, no scale is set: the text area takes the widget's size, so glyphs
    // keep their size when the widget is resized. A widget of 200 by 50 puts the label at (100,
    // 25).
    if (!_ignoreSize)
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    _textFieldRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Widget* TextField::createCloneInstance() { return create(); }

void TextField::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<TextField*>(model);
    if (!source)
        return;
    setString(source->getString());
    setPlaceHolder(source->getPlaceHolder());
    // The size goes before the name because setFontName builds a TrueType configuration from
    // _fontSize.
    setFontSize(source->_fontSize);
    setFontName(source->_fontName);
    // The limit is switched on before its value is set, so the setString inside setMaxLength
    // already applies it to the copied text.
    setMaxLengthEnabled(source->isMaxLengthEnabled());
    setMaxLength(source->getMaxLength());
    setPasswordEnabled(source->isPasswordEnabled());
    setPasswordStyleText(source->getPasswordStyleText());
    // The four input flags come after the calls that set text, so the clone ends with the source's
    // values whatever those calls raised.
    setAttachWithIME(source->getAttachWithIME());
    setDetachWithIME(source->getDetachWithIME());
    setInsertText(source->getInsertText());
    setDeleteBackward(source->getDeleteBackward());
    _eventCallback = source->_eventCallback;
    _ccEventCallback = source->_ccEventCallback;
    _textFieldEventListener = source->_textFieldEventListener;
    _textFieldEventSelector = source->_textFieldEventSelector;
}

} // namespace ui
} // namespace veved2d
