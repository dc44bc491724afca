#pragma once

#include "engine/base/Retained.h"
#include "engine/base/events/IMEDelegate.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/ui/widget/Widget.h"

#include <cstdint>
#include <string>

namespace veved2d {

class SpriteFrame;

namespace ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

// Told about the editing of an edit box by its native owner (scripts use
// the Lua handler instead). End actions: 0 none, 1 to the next field,
// 2 to the previous field, 3 return.
class EditBoxObserver {
public:
    virtual ~EditBoxObserver() = default;
    virtual void editingDidBegin(EditBox* /*editBox*/) {}
    virtual void editingDidEnd(EditBox* /*editBox*/) {}
    virtual void textChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void returnPressed(EditBox* /*editBox*/) {}
    virtual void editingDidEndWithAction(EditBox* /*editBox*/, int /*action*/) {}
};

// The text input widget: a 9-slice background in three states over an
// implementation that holds the text, its fonts, the input rules and the
// native editor opened by a touch.
class EditBox : public Widget, public IMEDelegate {
public:
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);
    static EditBox* create(const Size& size, const std::string& normalImage, const std::string& pressedImage,
                           const std::string& disabledImage, TextureResType texType = TextureResType::LOCAL);
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                           Scale9Sprite* disabledSprite = nullptr);

    // Uninitialised: without an implementation until an initialiser runs.
    EditBox();
    ~EditBox() override;

    bool initWithSizeAndTexture(const Size& size, const std::string& normalImage,
                                TextureResType texType = TextureResType::LOCAL);
    bool initWithSizeAndTexture(const Size& size, const std::string& normalImage, const std::string& pressedImage,
                                const std::string& disabledImage, TextureResType texType = TextureResType::LOCAL);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite,
                                         Scale9Sprite* pressedSprite, Scale9Sprite* disabledSprite);
    // The named form the bindings reach: initWithSizeAndTexture.
    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureResType texType = TextureResType::LOCAL);

    // Backgrounds.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(SpriteFrame* frame);
    void loadTexturePressed(SpriteFrame* frame);
    void loadTextureDisabled(SpriteFrame* frame);

    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    Scale9Sprite* getRendererNormal() const { return _normalRenderer.get(); }
    Scale9Sprite* getRendererPressed() const { return _pressedRenderer.get(); }
    Scale9Sprite* getRendererDisabled() const { return _disabledRenderer.get(); }

    // Text and input, held by the implementation. Null strings are ignored.
    void setText(const char* text);
    const char* getText() const;
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    const char* getFontName() const;
    int getFontSize() const;
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const;
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    const char* getPlaceholderFontName() const;
    int getPlaceholderFontSize() const;
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const;
    void setPlaceHolder(const char* placeholder);
    const char* getPlaceHolder() const;
    void setInputMode(int inputMode);
    int getInputMode() const;
    void setInputFlag(int inputFlag);
    int getInputFlag() const;
    void setReturnType(int returnType);
    int getReturnType() const;
    void setTextHorizontalAlignment(int alignment);
    int getTextHorizontalAlignment() const;
    void setMaxLength(int maxLength);
    int getMaxLength() const;
    void openKeyboard() const;

    // Not owned; also given to the implementation.
    void setObserver(EditBoxObserver* observer);
    EditBoxObserver* getObserver() const { return _observer; }

    // The Lua handler id; re-registering releases the old one through the
    // script engine.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    // Null for a box whose initialiser has not run.
    EditBoxImpl* getImpl() const { return _impl; }
    // How far the keyboard covered the box at its last appearance.
    float getAdjustHeight() const { return _adjustHeight; }

    // Node and widget operations that also reach the implementation.
    std::string getDescription() const override { return "EditBox"; }
    void setPosition(const Vec2& position) override;
    using Widget::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Widget::draw;

    // Keyboard notices.
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

protected:
    void handleSizeChanged() override;
    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void notifyTouchEnded() override;
    void adaptRenderers() override;

    // Makes the implementation for a new initialiser run.
    void createImpl(const Size& size);
    // The backgrounds come with init; a box made by its bare constructor
    // has none, and the calls that need them do nothing.
    bool hasRenderers() const { return _normalRenderer.get() != nullptr; }
    void finishNormalSetup(bool loaded);
    void finishPressedSetup(bool loaded);
    void finishDisabledSetup(bool loaded);

    // Owned (ownRenderer), and protected children.
    Retained<Scale9Sprite> _normalRenderer;
    Retained<Scale9Sprite> _pressedRenderer;
    Retained<Scale9Sprite> _disabledRenderer;

    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;

    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;

    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;

    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;

    std::string _normalFileName;
    std::string _pressedFileName;
    std::string _disabledFileName;

    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;

    // Owned.
    EditBoxImpl* _impl = nullptr;
    EditBoxObserver* _observer = nullptr;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;
};

} // namespace ui
} // namespace veved2d
