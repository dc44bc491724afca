/*
 * Reduces the wide edit box interface to a set of native hooks that a platform class fills in.
 * Settings flow down from the box, through the overrides, into fields and hooks; typed text flows
 * up when the platform calls the notify methods, which pass it to the observer and to scripts.
 * Getters answer from the fields without asking the native editor, so the platform has to report
 * changes for them to stay current. Within initWithSize, createNativeEditor is the first hook
 * called.
 */
#pragma once

#include "engine/base/WeakRef.h"
#include "engine/ui/editbox/EditBoxImpl.h"

#include <string>

namespace veved2d {

class Label;

namespace ui {

// The platform-neutral half of an edit box implementation: stores every
// setting, shows the text (or the placeholder) in idle labels while the box
// is not edited, turns the platform's reports into observer calls and
// script events, and leaves the native editor to the hooks.
class EditBoxImplCommon : public EditBoxImpl {
public:
    // Makes neither labels nor editor, because the hooks are pure virtual and cannot be reached
    // from here.
    explicit EditBoxImplCommon(EditBox* editBox);
    ~EditBoxImplCommon() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(int inputMode) override;
    void setInputFlag(int inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setTextHorizontalAlignment(int alignment) override;
    void setReturnType(int returnType) override;
    // True from openKeyboard until closeKeyboard or finishEditing.
    bool isEditing() override { return _editing; }
    void setText(const char* text) override;
    // Points into _text, so the pointer is good until the text next changes, which happens while
    // the user types too.
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* placeholder) override;
    const char* getPlaceHolder() override { return _placeHolder.c_str(); }
    const char* getFontName() override { return _fontName.c_str(); }
    int getFontSize() override { return _fontSize; }
    const Color4B& getFontColor() override { return _colText; }
    const char* getPlaceholderFontName() override { return _placeholderFontName.c_str(); }
    int getPlaceholderFontSize() override { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() override { return _colPlaceHolder; }
    int getInputMode() override { return _editBoxInputMode; }
    int getInputFlag() override { return _editBoxInputFlag; }
    int getReturnType() override { return _keyboardReturnType; }
    int getTextHorizontalAlignment() override { return _alignment; }
    void onKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& position) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void draw(Renderer* renderer, const Mat4& transform, bool transformChanged) override;
    void onEnter() override;

    // Runs after setText, when the box is made visible and at the end of editing. An override
    // takes over the choice between text and placeholder.
    virtual void refreshIdleText();
    // The base version ignores its argument and shows _text, which notifyEnded has just set to the
    // same string or a callback has replaced.
    virtual void finishEditing(const char* text);

    // Native hooks.
    virtual void createNativeEditor(const Rect& frameRect) = 0;
    // The size arrives multiplied by the horizontal scale of the label and its ancestors. It is
    // worked out when a font is set, not when a node is scaled later.
    virtual void applyNativeFont(const char* fontName, float fontSize) = 0;
    virtual void applyNativeFontColor(const Color4B& color) = 0;
    virtual void applyNativePlaceholderFont(const char* fontName, float fontSize) = 0;
    virtual void applyNativePlaceholderFontColor(const Color4B& color) = 0;
    virtual void applyNativeInputMode(int inputMode) = 0;
    virtual void applyNativeInputFlag(int inputFlag) = 0;
    virtual void applyNativeReturnType(int returnType) = 0;
    virtual void applyNativeAlignment(int alignment) = 0;
    virtual void applyNativeText(const char* text) = 0;
    virtual void applyNativePlaceHolder(const char* placeholder) = 0;
    virtual void showNativeEditor(bool visible) = 0;
    // In window pixels, origin top-left.
    virtual void moveNativeEditor(const Rect& rect) = 0;
    virtual const char* nativeDefaultFontName() = 0;
    virtual void openNativeEditor() = 0;
    virtual void closeNativeEditor() = 0;
    // Has an empty body instead of being pure, so a platform can leave it out; getMaxLength still
    // returns the stored value.
    virtual void applyNativeMaxLength(int /*maxLength*/) {}

    // Reports of the platform half.
    void notifyBegan();
    void notifyChanged(const std::string& text);
    // The box may lose its last reference in here and delete this object with it, so a caller
    // touches no member afterwards unless it holds its own reference to the box. The other two
    // reports carry the same rule.
    void notifyEnded(const std::string& text, int endAction);

    Label* getIdleLabel() const;
    Label* getPlaceholderLabel() const;
    // Narrower than the box by 10, the room left for the label insets.
    const Size& getContentSize() const { return _contentSize; }

protected:
    void createIdleLabels(const Size& size);
    void placeIdleLabels(const Size& size);
    void showIdleText(const std::string& text);
    void refreshIdleAlignment();
    void showIdleLabels(bool text, bool placeholder);
    void sendScriptEvent(const char* name);

    // Children of the edit box, which a script can remove: each use skips
    // a label that is gone.
    WeakRef<Label> _label;
    WeakRef<Label> _labelPlaceHolder;
    // Not 0, so a new box is laid out as a single line.
    int _editBoxInputMode = 6;
    // Not 0, so a new box shows its text unmasked.
    int _editBoxInputFlag = 4;
    int _keyboardReturnType = 0;
    int _alignment = 0;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    // Stays at -1 until setFont runs.
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText = Color4B(255, 255, 255, 255);
    // The same grey that the placeholder label is created with, so getter and label agree before
    // any colour is set.
    Color4B _colPlaceHolder = Color4B(166, 166, 166, 255);
    // Passed to the platform by setMaxLength; this class does not shorten text by it.
    int _maxLength = -1;
    Size _contentSize;
    bool _editing = false;
};

} // namespace ui
} // namespace veved2d
