#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/scene2d/text/TextFieldTTF.h"
#include "engine/ui/widget/Widget.h"

#include <functional>
#include <string>

namespace veved2d {
namespace ui {

// The text field label under the text field widget: its own delegate,
// with a limit in UTF-8 characters and password bullets within it. The
// delegate answers only raise flags, which the widget turns into events.
class UICCTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Without an initialiser: the label keeps its defaults until a font is
    // set.
    static UICCTextField* create();
    static UICCTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    UICCTextField();
    ~UICCTextField() override;

    void onEnter() override;

    // TextFieldDelegate; true refuses.
    bool onAttachWithIME(TextFieldTTF* sender) override;
    bool onDetachWithIME(TextFieldTTF* sender) override;
    bool onInsertText(TextFieldTTF* sender, const char* text, size_t len) override;
    bool onDeleteBackward(TextFieldTTF* sender, const char* delText, size_t len) override;

    // Cuts what goes past the limit.
    void insertText(const char* text, size_t len) override;

    void setMaxLengthEnabled(bool enable) { _maxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    // Shows one password style text per character of text, within the
    // limit; the input text is untouched.
    void setPasswordText(const std::string& text);
    void openIME() { attachWithIME(); }
    void closeIME() { detachWithIME(); }
    // The colour of the input text (the label's may be the placeholder's).
    const Color4B& getInputTextColor() const { return _colorText; }

    void setAttachWithIME(bool attach) { _attachWithIME = attach; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool detach) { _detachWithIME = detach; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool insert) { _insertText = insert; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return _deleteBackward; }

protected:
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

// The in-scene text input widget.
class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;
    // The legacy listener: a member function of the target, given the
    // sender and the event code.
    using SEL_TextFieldEvent = void (Ref::*)(Ref*, int);

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    static Ref* createInstance();

    ~TextField() override;

    // Added virtual operations, in this order.
    virtual void didNotSelectSelf();
    virtual Size getAutoRenderSize();

    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength();
    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const;
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const;
    void setTextColor(const Color4B& textColor);
    const Color4B& getTextColor() const;

    // An existing file ending in ".fnt" (any case) is a bitmap font, any
    // other existing file a TrueType font, anything else a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }

    void setTextAreaSize(const Size& size) { setContentSize(size); }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;

    void setMaxLengthEnabled(bool enable);
    bool isMaxLengthEnabled() const;
    // Cuts the current text.
    void setMaxLength(int length);
    int getMaxLength() const;

    void setPasswordEnabled(bool enable);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const;

    void attachWithIME();
    void setAttachWithIME(bool attach);
    bool getAttachWithIME() const;
    void setDetachWithIME(bool detach);
    bool getDetachWithIME() const;
    void setInsertText(bool insertText);
    bool getInsertText() const;
    void setDeleteBackward(bool deleteBackward);
    bool getDeleteBackward() const;

    void setCursorEnabled(bool enabled);
    void setCursorChar(char cursor);
    void setCursorPosition(std::size_t position);
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    void setTouchAreaEnabled(bool enable) { _useTouchArea = enable; }
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(_touchWidth, _touchHeight); }

    void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }
    void addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector);

    std::string getDescription() const override;
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const override;
    bool handleTouchBegan(Touch* touch, Event* unusedEvent) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    template <class>
    friend struct binder::Construct;
    TextField();

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    void textfieldRendererScaleChangedWithSize();
    void updateContentSizeWithTextField();
    void sendEvent(EventType type);

    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    // Owned (ownRenderer), and a protected child.
    Retained<UICCTextField> _textFieldRenderer;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _textFieldEventListener;
    SEL_TextFieldEvent _textFieldEventSelector = nullptr;
    ccTextFieldCallback _eventCallback;
    bool _textFieldRendererAdaptDirty = true;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    FontType _fontType = FontType::SYSTEM;
};

} // namespace ui
} // namespace veved2d
