/*
 * Declares the shared base of the check buttons: the image loaders, the selected state and the
 * hooks through which a derived class takes part. A loader changes one sprite and then calls its
 * setup hook, which marks the sprite for fitting. Widget drives the rest through the protected
 * overrides that create, fit and show the sprites. A derived class must supply the change event.
 */
#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/ui/widget/Widget.h"

#include <functional>
#include <string>

namespace veved2d {

// Forward declarations are enough here, as the header uses these types only as pointers and
// template arguments.
class Sprite;
class SpriteFrame;

namespace ui {

// Base of the two-state buttons: a background, a background while pressed,
// the check mark ("cross") and disabled forms of background and cross, each
// a plain sprite; the selected flag shows or hides the cross.
class AbstractCheckButton : public Widget {
public:
    // Defined in the source file, where Sprite is a complete type and the held references can be
    // released.
    ~AbstractCheckButton() override;

    // Added virtual operations, in this order.
    virtual void setSelected(bool selected);
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);

protected:
    // The setup hooks run after the new image is on the sprite. An override should call the base
    // version or set the matching dirty flag itself, or the image will not be fitted.
    virtual void setupBackgroundTexture();
    virtual void setupBackgroundSelectedTexture();
    virtual void setupFrontCrossTexture();
    virtual void setupBackgroundDisable();
    virtual void setupFrontCrossDisableTexture();
    // The base does not call this, not even from setSelected. A derived class has to send it when
    // the user changes the state, and selecting from code stays silent.
    virtual void dispatchSelectChangedEvent(bool selected) = 0;
    // Must store the background's scale as well as apply it, because the press looks start from
    // the stored values.
    virtual void backGroundTextureScaleChangedWithSize();

public:
    bool init() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& backGround, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& backGroundSelected,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& cross, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& backGroundDisabled,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled,
                                       TextureResType texType = TextureResType::LOCAL);
    // The overloads taking a frame record neither a file name nor a loaded flag; those belong to
    // the overloads taking a name.
    void loadTextureBackGround(SpriteFrame* frame);
    void loadTextureBackGroundSelected(SpriteFrame* frame);
    void loadTextureFrontCross(SpriteFrame* frame);
    void loadTextureBackGroundDisabled(SpriteFrame* frame);
    void loadTextureFrontCrossDisabled(SpriteFrame* frame);

    // The records pair the texture type, as an int, with the name last given to the matching
    // loader.
    ResourceRecord getBackNormalFile() const;
    ResourceRecord getBackPressedFile() const;
    ResourceRecord getBackDisabledFile() const;
    ResourceRecord getCrossNormalFile() const;
    ResourceRecord getCrossDisabledFile() const;

    // The sprite getters return null until init has created the sprites. The widget keeps its
    // reference, so callers must not release the result.
    Sprite* getRendererBackground() const { return _backGroundBoxRenderer.get(); }
    Sprite* getRendererBackgroundSelected() const { return _backGroundSelectedBoxRenderer.get(); }
    Sprite* getRendererFrontCross() const { return _frontCrossRenderer.get(); }
    Sprite* getRendererBackgroundDisabled() const { return _backGroundBoxDisabledRenderer.get(); }
    Sprite* getRendererFrontCrossDisabled() const { return _frontCrossDisabledRenderer.get(); }

    bool isSelected() const { return _isSelected; }
    // Only stored; a button already pressed keeps its scale until the pressed look is applied
    // again.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

protected:
    AbstractCheckButton();

    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    void copyOwnProperties(Widget* model) override;

    // Scales one renderer to the widget's size; the background's scale is
    // also the one stored for press looks.
    void fitRenderer(Sprite* renderer, bool background);

    // Owned (ownRenderer), and protected children.
    Retained<Sprite> _backGroundBoxRenderer;
    Retained<Sprite> _backGroundSelectedBoxRenderer;
    Retained<Sprite> _frontCrossRenderer;
    Retained<Sprite> _backGroundBoxDisabledRenderer;
    Retained<Sprite> _frontCrossDisabledRenderer;

    // Starts as true so that the setSelected(false) in init counts as a change and hides the
    // cross.
    bool _isSelected = true;
    // Tells whether a pressed image exists; when false, a press zooms the normal sprites instead.
    bool _isBackgroundSelectedTextureLoaded = false;
    bool _isBackgroundDisabledTextureLoaded = false;
    bool _isFrontCrossDisabledTextureLoaded = false;

    TextureResType _backGroundTexType = TextureResType::LOCAL;
    TextureResType _backGroundSelectedTexType = TextureResType::LOCAL;
    TextureResType _frontCrossTexType = TextureResType::LOCAL;
    TextureResType _backGroundDisabledTexType = TextureResType::LOCAL;
    TextureResType _frontCrossDisabledTexType = TextureResType::LOCAL;

    // Added to the scale, so 0 means no zoom and a negative value shrinks the button while
    // pressed.
    float _zoomScale = 0.1f;
    // The background's fitted scale without the pressed zoom, kept so that the zoom can be undone
    // exactly.
    float _backgroundTextureScaleX = 1.0f;
    float _backgroundTextureScaleY = 1.0f;

    // All start dirty, so the first adaptRenderers after init fits every sprite.
    bool _backGroundBoxRendererAdaptDirty = true;
    bool _backGroundSelectedBoxRendererAdaptDirty = true;
    bool _frontCrossRendererAdaptDirty = true;
    bool _backGroundBoxDisabledRendererAdaptDirty = true;
    bool _frontCrossDisabledRendererAdaptDirty = true;

    std::string _backGroundFileName;
    std::string _backGroundSelectedFileName;
    std::string _frontCrossFileName;
    std::string _backGroundDisabledFileName;
    std::string _frontCrossDisabledFileName;
};

} // namespace ui
} // namespace veved2d
