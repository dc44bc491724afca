#pragma once

#include "engine/base/Retained.h"
#include "engine/base/events/IMEDelegate.h"
#include "engine/ui/editbox/EditBoxImplCommon.h"

#include <string>

namespace veved2d {

class EventListenerKeyboard;
class EventListenerMouse;
class Label;

namespace ui {

// The desktop editor of an edit box: an emulated edit control (UTF-8
// buffer, single or several lines, digits only, upper case, masking,
// alignment and a limit in characters) fed by the window's text input while
// it is open. Enter ends a single-line editing with the end action of the
// return type; a mouse press outside the box ends it with action 0. While
// open it shows its text in a label over the box.
class EditBoxImplLinux : public EditBoxImplCommon, public IMEDelegate {
public:
    explicit EditBoxImplLinux(EditBox* editBox);
    // Closes an open editor first, without reports.
    ~EditBoxImplLinux() override;

    bool isEditing() override { return _open; }
    // A second opening while open does nothing.
    void openKeyboard() override;

    void createNativeEditor(const Rect& frameRect) override;
    void applyNativeFont(const char* fontName, float fontSize) override;
    void applyNativeFontColor(const Color4B& color) override;
    void applyNativePlaceholderFont(const char* fontName, float fontSize) override;
    void applyNativePlaceholderFontColor(const Color4B& color) override;
    void applyNativeInputMode(int inputMode) override;
    void applyNativeInputFlag(int inputFlag) override;
    void applyNativeReturnType(int returnType) override;
    void applyNativeAlignment(int alignment) override;
    void applyNativeText(const char* text) override;
    void applyNativePlaceHolder(const char* placeholder) override;
    void showNativeEditor(bool visible) override;
    void moveNativeEditor(const Rect& rect) override;
    const char* nativeDefaultFontName() override { return "Arial"; }
    void openNativeEditor() override;
    void closeNativeEditor() override;
    void applyNativeMaxLength(int maxLength) override;

    // Text input while open.
    bool canAttachWithIME() override { return _open; }
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _buffer; }

    // Enter as the keyboard event gives it: a line break with several
    // lines, else the end of the editing.
    void pressEnter();
    // A mouse press at a window pixel (origin top-left).
    void mouseDownAt(const Vec2& windowPixel);

    // The emulated control.
    const std::string& getNativeText() const { return _buffer; }
    bool isMultiLine() const { return _multiLine; }
    bool isDigitsOnly() const { return _digitsOnly; }
    bool isUpperCase() const { return _upperCase; }
    bool isMasked() const { return _password && !_multiLine; }
    int getNativeAlignment() const { return _nativeAlignment; }
    int getNativeMaxLength() const { return _nativeMaxLength; }
    bool isNativeVisible() const { return _nativeVisible; }
    bool hasFocus() const { return _hasFocus; }
    int getEndAction() const { return _endAction; }
    // ⌊view x scale × size⌋ of the last font applied.
    int getNativeFontHeight() const { return _nativeFontHeight; }
    const Rect& getNativeRect() const { return _nativeRect; }
    // Shows the text over the box while open; a child of the box.
    Label* getEditorLabel() const;

private:
    // Rebuilds the control's style as a new control would start.
    void recreateControl(bool singleLine);
    void applyTypedChange(const std::string& newText);
    void endEditing(int endAction);
    void detachInput();
    void refreshEditorLabel();

    std::string _buffer;
    bool _multiLine = true;
    bool _digitsOnly = false;
    bool _upperCase = false;
    bool _password = true;
    int _nativeAlignment = 0;
    int _nativeMaxLength = -1;
    bool _nativeVisible = false;
    bool _hasFocus = false;
    bool _open = false;
    int _endAction = 0;
    int _nativeFontHeight = 0;
    Rect _nativeRect;
    // A child of the edit box, which a script can remove.
    WeakRef<Label> _editorLabel;
    // One reference each while open.
    Retained<EventListenerKeyboard> _keyboardListener;
    Retained<EventListenerMouse> _mouseListener;
};

} // namespace ui
} // namespace veved2d
