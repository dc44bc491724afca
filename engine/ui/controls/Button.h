/*
 * Declares a touchable widget that keeps three image renderers and a lazily made title in step
 * with its press state and size. Each image has its own recorded size, cap insets, file record,
 * and loaded and dirty flags. Loading and resetting write that state, and the overridden widget
 * hooks read it to choose a look and lay the renderers out. The content size can depend on both
 * image and title, so changes to either may resize the button.
 */
#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {

class SpriteFrame;

namespace ui {

class Scale9Sprite;

// The push button: a normal, a pressed and a disabled image (each a
// Scale9Sprite) and an optional title label centred on them. Press changes
// swap the images, grey the normal image and zoom.
class Button : public Widget {
public:
    // The numbers matter: setTitleFontName casts an integer-convertible result to this type, so
    // they must stay in step with what title_font::apply returns.
    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~Button() override;

    // Added virtual operations, in this order.
    virtual void setScale9Enabled(bool enabled);
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType = TextureResType::LOCAL);
    // The size recorded for the normal image alone, zero after resetNormalRender. It differs from
    // getNormalSize, which reads the renderer's current size and takes the title into account.
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    // Per axis the larger of the title's and the normal image's size.
    virtual Size getNormalSize() const;

    bool init() override;
    std::string getDescription() const override { return "Button"; }
    // Passing true has no effect while scale-9 is on, and in unify mode neither value is stored.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    // Gives the title's size when no normal image is loaded and the text is not empty; unify mode
    // uses getNormalSize instead.
    Size getVirtualRendererSize() const override;

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(SpriteFrame* frame);
    void loadTexturePressed(SpriteFrame* frame);
    void loadTextureDisabled(SpriteFrame* frame);

    ResourceRecord getNormalFile() const;
    ResourceRecord getPressedFile() const;
    ResourceRecord getDisabledFile() const;

    void resetNormalRender();
    void resetPressedRender();
    void resetDisabledRender();

    bool isScale9Enabled() const { return _scale9Enabled; }
    // Gives the same rectangle to all three images, but each limits it to its own size, so the
    // three getters may return different values afterwards.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    // Matters only when a pressed image is loaded; without one a press zooms the button regardless
    // of this flag.
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    // The amount added to a scale of 1 while pressed. It is read when the pressed look is applied,
    // so a change during a press shows from the next one.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    // Returns the stored whole number, so the result can be smaller than the size that was set.
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // Null or the current label does nothing.
    void setTitleLabel(Label* label);
    // Null until a title setter creates a label or setTitleLabel supplies one.
    Label* getTitleLabel() const { return _titleRenderer.get(); }
    Label* getTitleRenderer() const { return _titleRenderer.get(); }

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer.get(); }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer.get(); }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer.get(); }

    FontType getTitleFontType() const { return _type; }

protected:
    // The constructor is protected so that outside code goes through the create functions; this
    // template is let in to construct buttons as well.
    template <class>
    friend struct binder::Construct;
    Button();

    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    void createTitleRendererIfNeeded();
    void centreTitle();
    // Recomputes the size from image and title when the unify or ignore-size flag asks for it, and
    // otherwise leaves a custom size alone.
    void updateContentSize();
    // The steps after a load that records the renderer's size: colour,
    // fitting (normal image only), loaded and dirty flags.
    void finishNormalLoad(bool loaded);
    void finishPressedLoad(bool loaded);
    void finishDisabledLoad(bool loaded);

    // Owned (ownRenderer), and protected children.
    Retained<Scale9Sprite> _buttonNormalRenderer;
    Retained<Scale9Sprite> _buttonClickedRenderer;
    Retained<Scale9Sprite> _buttonDisabledRenderer;
    // One reference of the button's own besides the protected child's.
    Retained<Label> _titleRenderer;

    float _zoomScale = 0.1f;
    // The ignore-size flag to go back to when scale-9 is switched off, since scale-9 forces the
    // live flag to false.
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;

    // Already limited to the matching image's size, and kept while scale-9 is off so that
    // switching it on can apply them.
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;

    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;

    // These choose between swapping images and the fallbacks: zooming the normal image for a
    // press, greying it when disabled.
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;

    // Set when a renderer needs the content size and centre again, and cleared by adaptRenderers.
    // They start true so that the first pass lays out all three.
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;

    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;

    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;

    // Kept even without a label, and applied to the label when setTitleText gives it a new text.
    int _fontSize = 10;
    FontType _type = FontType::SYSTEM;
    std::string _fontName;
};

} // namespace ui
} // namespace veved2d
