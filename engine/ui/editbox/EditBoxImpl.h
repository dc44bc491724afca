/*
 * Declares the boundary between the edit box widget and whatever holds its text and drives its
 * native editor. Settings, geometry and drawing come in through the pure virtual calls, and news
 * of editing goes out through the observer, with the back pointer telling the implementation which
 * box it serves. The factory at the end picks the concrete class, so the widget needs to know this
 * interface alone.
 */
#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"

#include <cstdint>

namespace veved2d {

class Mat4;
class Renderer;

namespace ui {

class EditBox;
class EditBoxObserver;

// What an edit box asks of its implementation.
class EditBoxImpl {
public:
    explicit EditBoxImpl(EditBox* editBox)
        : _editBox(editBox)
    {
    }
    // Virtual because the box deletes its implementation through a pointer to this base.
    virtual ~EditBoxImpl() = default;

    // A copy would leave two implementations driving one box.
    EditBoxImpl(const EditBoxImpl&) = delete;
    EditBoxImpl& operator=(const EditBoxImpl&) = delete;

    // Separate from the constructor because set-up relies on virtual calls, which would not reach
    // the derived class while a base is still being built.
    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(int inputMode) = 0;
    virtual void setInputFlag(int inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setTextHorizontalAlignment(int alignment) = 0;
    virtual void setReturnType(int returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* placeholder) = 0;
    virtual const char* getPlaceHolder() = 0;
    virtual const char* getFontName() = 0;
    virtual int getFontSize() = 0;
    virtual const Color4B& getFontColor() = 0;
    virtual const char* getPlaceholderFontName() = 0;
    virtual int getPlaceholderFontSize() = 0;
    virtual const Color4B& getPlaceholderFontColor() = 0;
    virtual int getInputMode() = 0;
    virtual int getInputFlag() = 0;
    virtual int getReturnType() = 0;
    virtual int getTextHorizontalAlignment() = 0;
    virtual void onKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    // The last flag lets an implementation leave its native view alone in frames where the box has
    // not moved.
    virtual void draw(Renderer* renderer, const Mat4& transform, bool transformChanged) = 0;
    virtual void onEnter() = 0;

    // Null is allowed and means that nobody listens.
    void setDelegate(EditBoxObserver* observer) { _observer = observer; }
    EditBoxObserver* getDelegate() const { return _observer; }
    EditBox* getEditBox() const { return _editBox; }

protected:
    // Not owned.
    EditBoxObserver* _observer = nullptr;
    // Not owned: the box owns its implementation.
    // Plain: the box owns its implementation and deletes it before it goes.
    EditBox* _editBox;
};

// The implementation of this platform for the box (owned by the caller).
EditBoxImpl* createPlatformEditBoxImpl(EditBox* editBox);

} // namespace ui
} // namespace veved2d
