#pragma once

#include "engine/base/events/IMEDelegate.h"
#include "engine/scene2d/text/Label.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace veved2d {

class Camera;
class Renderer;
class TextFieldTTF;

// Lets a text field's owner veto its input; every answer true stops the
// field.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool onAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*len*/) { return false; }
    virtual bool onDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*len*/)
    {
        return false;
    }
    // True when the delegate has drawn the field itself.
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         std::uint32_t /*flags*/)
    {
        return false;
    }
};

// An editable one-line label fed by the text-input dispatcher while it is
// attached. Shows a placeholder while empty, can mask its text, and for
// TrueType and bitmap fonts shows a blinking cursor.
class TextFieldTTF : public Label, public IMEDelegate {
public:
    static TextFieldTTF* createWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                               float fontSize);
    static TextFieldTTF* createWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                               TextHAlignment alignment, const std::string& fontName,
                                               float fontSize);

    TextFieldTTF();
    ~TextFieldTTF() override;

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);

    virtual const Color4B& getPlaceHolderColor() const { return _colorSpaceHolder; }
    virtual void setPlaceHolderColor(const Color4B& color);
    virtual void setPlaceHolderColor(const Color3B& color);
    virtual void appendString(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setPasswordEnabled(bool enabled);
    virtual void setPasswordStyleText(const std::string& text);
    virtual bool isPasswordEnabled() const { return _secureTextEntry; }

    void setTextColor(const Color4B& color) override;
    // The input text, not the shown one.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    // Blinks the cursor.
    void update(float delta) override;

    // IMEDelegate.
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    void didAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    void controlKey(EventKeyboard::KeyCode keyCode) override;
    const std::string& getContentText() override { return _inputText; }

    TextFieldDelegate* getDelegate() const { return _delegate; }
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }

    int getCharCount() const { return _charCount; }
    const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    void setColorSpaceHolder(const Color3B& color) { TextFieldTTF::setPlaceHolderColor(color); }
    void setColorSpaceHolder(const Color4B& color) { TextFieldTTF::setPlaceHolderColor(color); }
    // Password mode.
    void setSecureTextEntry(bool value) { TextFieldTTF::setPasswordEnabled(value); }
    bool isSecureTextEntry() const { return _secureTextEntry; }
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }

    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return _cursorEnabled; }
    // Only while the cursor is on and within 0..character count; shows the
    // cursor for a second.
    void setCursorPosition(std::size_t position);
    std::size_t getCursorPosition() const { return _cursorPosition; }
    void setCursorChar(char cursor);
    char getCursorChar() const { return _cursorChar; }
    // Moves the cursor to the letter under the window point.
    void setCursorFromPoint(const Vec2& point, const Camera* camera);
    float getCursorShowingTime() const { return _cursorShowingTime; }
    bool isAttachWithIME() const { return _isAttachWithIME; }

protected:
    void applyTextColor(const Color4B& color);
    void makeStringSupportCursor(std::string& displayText);
    void updateCursorDisplayText();
    void setAttachWithIME(bool attached);
    bool hasCursorLetters() const
    {
        return _currentLabelType == LabelType::TTF || _currentLabelType == LabelType::BMFONT;
    }

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText{255, 255, 255, 255};
    bool _secureTextEntry = false;
    std::string _passwordStyleText{"\xe2\x80\xa2"};
    bool _cursorEnabled = false;
    std::size_t _cursorPosition = 0;
    char _cursorChar = '|';
    float _cursorShowingTime = 0.0f;
    bool _isAttachWithIME = false;
};

} // namespace veved2d
