/*
 * Draws a two-state button with five sprites: normal, pressed and disabled backgrounds, and a
 * normal and a disabled cross. Loading an image sets a sprite's texture or frame, reapplies colour
 * and opacity, and marks that sprite dirty; adaptRenderers later fits the dirty ones to the
 * widget's size. Fitting the background also stores its scale, which the normal, pressed and
 * disabled looks use as their starting point. The five sprites are made together, so a test of the
 * background sprite stands for all of them. Loading therefore has to follow initialisation.
 */
#include "engine/ui/controls/AbstractCheckButton.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

namespace veved2d {
namespace ui {

namespace {

constexpr int kCheckRendererZ = -1;
// All five sprites share this tag and the z order, so a lookup by tag cannot tell them apart; use
// the members instead.
constexpr int kCheckRendererTag = -1;

// LOCAL treats the name as a texture, PLIST as the name of a sprite frame. There is no default
// case, so any other value leaves the sprite's image as it was.
void loadCheckImage(Sprite* renderer, const std::string& name, Widget::TextureResType type)
{
    switch (type) {
    case Widget::TextureResType::LOCAL:
        renderer->setTexture(name);
        break;
    case Widget::TextureResType::PLIST:
        renderer->setSpriteFrame(name);
        break;
    }
}

} // namespace

// The renderers come with init: an object made by "new" and never
// initialised has none, and every use below checks for them.
AbstractCheckButton::AbstractCheckButton() { setTouchEnabled(true); }

AbstractCheckButton::~AbstractCheckButton()
{
    // Drops this object's own references while the Widget base, where the sprites are protected
    // children, is still intact; base destructors run after this body.
    _backGroundBoxRenderer.reset();
    _backGroundSelectedBoxRenderer.reset();
    _frontCrossRenderer.reset();
    _backGroundBoxDisabledRenderer.reset();
    _frontCrossDisabledRenderer.reset();
}

bool AbstractCheckButton::init()
{
    if (!Widget::init())
        return false;
    // The flag starts as true, so this call gets past the equality test in setSelected and really
    // hides the cross. With a default of false it would return early and leave the cross visible
    // on an unselected button.
    setSelected(false);
    return true;
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType texType)
{
    // The base init has to come first: loadTextures returns without effect while the sprites do
    // not exist, and the given names would be lost.
    if (!Widget::init())
        return false;
    setSelected(false);
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void AbstractCheckButton::createRenderers()
{
    // ownRenderer fills the member that keeps the sprite; adding it as a protected child is a
    // separate step in the loop below. Both are needed, one for access and lifetime, the other for
    // drawing.
    ownRenderer(_backGroundBoxRenderer, Sprite::create());
    ownRenderer(_backGroundSelectedBoxRenderer, Sprite::create());
    ownRenderer(_frontCrossRenderer, Sprite::create());
    ownRenderer(_backGroundBoxDisabledRenderer, Sprite::create());
    ownRenderer(_frontCrossDisabledRenderer, Sprite::create());
    for (Sprite* renderer : {_backGroundBoxRenderer.get(), _backGroundSelectedBoxRenderer.get(), _frontCrossRenderer.get(),
                             _backGroundBoxDisabledRenderer.get(), _frontCrossDisabledRenderer.get()})
        addProtectedChild(renderer, kCheckRendererZ, kCheckRendererTag);
}

// ---- images

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureResType texType)
{
    // All five names share one texType. To mix plain files and sprite frames, call the single
    // loaders instead.
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

// Records the name and type for getBackNormalFile, then loads. An empty name is not filtered out
// here, unlike in the pressed and disabled loaders.
void AbstractCheckButton::loadTextureBackGround(const std::string& backGround, TextureResType texType)
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundFileName = backGround;
    _backGroundTexType = texType;
    loadCheckImage(_backGroundBoxRenderer.get(), backGround, texType);
    setupBackgroundTexture();
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& backGroundSelected,
                                                        TextureResType texType)
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundSelectedFileName = backGroundSelected;
    // Set before the early return, so an empty name switches the pressed look back to zooming. The
    // sprite keeps its previous image and the stored type stays unchanged, but showPressedState no
    // longer shows that sprite.
    _isBackgroundSelectedTextureLoaded = !backGroundSelected.empty();
    if (backGroundSelected.empty())
        return;
    _backGroundSelectedTexType = texType;
    loadCheckImage(_backGroundSelectedBoxRenderer.get(), backGroundSelected, texType);
    setupBackgroundSelectedTexture();
}

// Like the normal background, the cross has no loaded flag: the looks assume it exists, and the
// name goes to the sprite even when empty.
void AbstractCheckButton::loadTextureFrontCross(const std::string& cross, TextureResType texType)
{
    if (!_backGroundBoxRenderer)
        return;
    _frontCrossFileName = cross;
    _frontCrossTexType = texType;
    loadCheckImage(_frontCrossRenderer.get(), cross, texType);
    setupFrontCrossTexture();
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& backGroundDisabled,
                                                        TextureResType texType)
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundDisabledFileName = backGroundDisabled;
    // Only one half of the condition in showDisabledState: the disabled background is shown there
    // only if the disabled cross has been loaded as well.
    _isBackgroundDisabledTextureLoaded = !backGroundDisabled.empty();
    if (backGroundDisabled.empty())
        return;
    _backGroundDisabledTexType = texType;
    loadCheckImage(_backGroundBoxDisabledRenderer.get(), backGroundDisabled, texType);
    setupBackgroundDisable();
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled,
                                                        TextureResType texType)
{
    if (!_backGroundBoxRenderer)
        return;
    _frontCrossDisabledFileName = frontCrossDisabled;
    // The other half of that condition. Clearing this name alone makes the disabled look fall back
    // to the grey shader for the background too.
    _isFrontCrossDisabledTextureLoaded = !frontCrossDisabled.empty();
    if (frontCrossDisabled.empty())
        return;
    _frontCrossDisabledTexType = texType;
    loadCheckImage(_frontCrossDisabledRenderer.get(), frontCrossDisabled, texType);
    setupFrontCrossDisableTexture();
}

// The frame overloads change only the picture. The recorded file name and type stay as they were,
// so getBackNormalFile can still report an earlier image.
void AbstractCheckButton::loadTextureBackGround(SpriteFrame* frame)
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundBoxRenderer->setSpriteFrame(frame);
    setupBackgroundTexture();
}

// Leaves the loaded flag alone, so a frame given here does not by itself make showPressedState use
// this sprite. copyOwnProperties copies the flag separately for that reason.
void AbstractCheckButton::loadTextureBackGroundSelected(SpriteFrame* frame)
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundSelectedBoxRenderer->setSpriteFrame(frame);
    setupBackgroundSelectedTexture();
}

void AbstractCheckButton::loadTextureFrontCross(SpriteFrame* frame)
{
    if (!_backGroundBoxRenderer)
        return;
    _frontCrossRenderer->setSpriteFrame(frame);
    setupFrontCrossTexture();
}

void AbstractCheckButton::loadTextureBackGroundDisabled(SpriteFrame* frame)
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundBoxDisabledRenderer->setSpriteFrame(frame);
    setupBackgroundDisable();
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(SpriteFrame* frame)
{
    if (!_backGroundBoxRenderer)
        return;
    _frontCrossDisabledRenderer->setSpriteFrame(frame);
    setupFrontCrossDisableTexture();
}

// The only setup step that passes a size on: the normal background alone feeds the widget's
// content size, while the other four sprites are merely fitted to it.
void AbstractCheckButton::setupBackgroundTexture()
{
    reapplyColorAndOpacity();
    fitContentToRenderer(_backGroundBoxRenderer->getContentSize());
    // The new texture may differ in size from the old one, so the scale has to be worked out again
    // at the next adaptRenderers.
    _backGroundBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::setupBackgroundSelectedTexture()
{
    reapplyColorAndOpacity();
    _backGroundSelectedBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::setupFrontCrossTexture()
{
    reapplyColorAndOpacity();
    _frontCrossRendererAdaptDirty = true;
}

void AbstractCheckButton::setupBackgroundDisable()
{
    reapplyColorAndOpacity();
    _backGroundBoxDisabledRendererAdaptDirty = true;
}

void AbstractCheckButton::setupFrontCrossDisableTexture()
{
    reapplyColorAndOpacity();
    _frontCrossDisabledRendererAdaptDirty = true;
}

ResourceRecord AbstractCheckButton::getBackNormalFile() const
{
    return ResourceRecord(static_cast<int>(_backGroundTexType), _backGroundFileName);
}

ResourceRecord AbstractCheckButton::getBackPressedFile() const
{
    return ResourceRecord(static_cast<int>(_backGroundSelectedTexType), _backGroundSelectedFileName);
}

ResourceRecord AbstractCheckButton::getBackDisabledFile() const
{
    return ResourceRecord(static_cast<int>(_backGroundDisabledTexType), _backGroundDisabledFileName);
}

ResourceRecord AbstractCheckButton::getCrossNormalFile() const
{
    return ResourceRecord(static_cast<int>(_frontCrossTexType), _frontCrossFileName);
}

ResourceRecord AbstractCheckButton::getCrossDisabledFile() const
{
    return ResourceRecord(static_cast<int>(_frontCrossDisabledTexType), _frontCrossDisabledFileName);
}

// ---- state

void AbstractCheckButton::setSelected(bool selected)
{
    // An unchanged value returns at once, without touching the cross's visibility. No change event
    // is sent from here either.
    if (selected == _isSelected)
        return;
    _isSelected = selected;
    // Before init there is no sprite to hide, but the flag is still stored.
    if (_frontCrossRenderer)
        _frontCrossRenderer->setVisible(_isSelected);
}

Node* AbstractCheckButton::getVirtualRenderer() { return _backGroundBoxRenderer.get(); }

Size AbstractCheckButton::getVirtualRendererSize() const
{
    // Size of the normal background's image before scaling; zero until the sprites exist.
    return _backGroundBoxRenderer ? _backGroundBoxRenderer->getContentSize() : Size::ZERO;
}

// ---- fitting

void AbstractCheckButton::fitRenderer(Sprite* renderer, bool background)
{
    // Each axis is scaled by itself, so the image is stretched and its proportions are not kept. A
    // 50x50 texture in a 100x50 widget gets scales 2 and 1 and is placed at (50, 25).
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (!_ignoreSize) {
        const Size& textureSize = renderer->getContentSize();
        // Without an image the divisions below would be by zero. Scale 1 is used and stored
        // instead, and the position is left as it was.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            if (background) {
                _backgroundTextureScaleX = 1.0f;
                _backgroundTextureScaleY = 1.0f;
            }
            return;
        }
        scaleX = _contentSize.width / textureSize.width;
        scaleY = _contentSize.height / textureSize.height;
        renderer->setScaleX(scaleX);
        renderer->setScaleY(scaleY);
    } else {
        // When the widget ignores its set size, the image keeps its natural size and is only
        // centred.
        renderer->setScale(1.0f);
    }
    // The press looks read these values later. Reading the scale back from the sprite would not
    // do, as it may hold the pressed zoom at that moment.
    if (background) {
        _backgroundTextureScaleX = scaleX;
        _backgroundTextureScaleY = scaleY;
    }
    renderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void AbstractCheckButton::backGroundTextureScaleChangedWithSize() { fitRenderer(_backGroundBoxRenderer.get(), true); }

void AbstractCheckButton::adaptRenderers()
{
    if (!_backGroundBoxRenderer)
        return;
    // The background goes through the virtual method and not straight to fitRenderer, so a derived
    // class can change how it is fitted. The flag is cleared only after the fit.
    if (_backGroundBoxRendererAdaptDirty) {
        backGroundTextureScaleChangedWithSize();
        _backGroundBoxRendererAdaptDirty = false;
    }
    struct Entry {
        // A reference, so clearing it in the loop clears the member flag itself. With a copy, the
        // sprites would be refitted on each call.
        bool& dirty;
        Sprite* renderer;
    };
    for (const Entry& e : {Entry{_backGroundSelectedBoxRendererAdaptDirty, _backGroundSelectedBoxRenderer.get()},
                           Entry{_frontCrossRendererAdaptDirty, _frontCrossRenderer.get()},
                           Entry{_backGroundBoxDisabledRendererAdaptDirty, _backGroundBoxDisabledRenderer.get()},
                           Entry{_frontCrossDisabledRendererAdaptDirty, _frontCrossDisabledRenderer.get()}}) {
        if (!e.dirty)
            continue;
        fitRenderer(e.renderer, false);
        e.dirty = false;
    }
}

void AbstractCheckButton::handleSizeChanged()
{
    Widget::handleSizeChanged();
    // The scales and centre positions depend on the widget's size, so all five are out of date,
    // including hidden sprites that a later state may show.
    _backGroundBoxRendererAdaptDirty = true;
    _backGroundSelectedBoxRendererAdaptDirty = true;
    _frontCrossRendererAdaptDirty = true;
    _backGroundBoxDisabledRendererAdaptDirty = true;
    _frontCrossDisabledRendererAdaptDirty = true;
}

// ---- press looks

void AbstractCheckButton::showNormalState()
{
    if (!_backGroundBoxRenderer)
        return;
    // Sets each background explicitly, since any of the other looks may have come before this one.
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    // Takes off the grey shader that the disabled look may have put on these two sprites.
    _backGroundBoxRenderer->setGLProgramState(normalProgramStateFor(_backGroundBoxRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(normalProgramStateFor(_frontCrossRenderer->getTexture()));
    // Takes off the pressed zoom by returning to the stored scale.
    _backGroundBoxRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    _frontCrossRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossRenderer->setVisible(true);
        // The cross was just given the background's scale, which is right only if both textures
        // have the same size. Marking it dirty lets the next adaptRenderers fit it by its own
        // texture.
        _frontCrossRendererAdaptDirty = true;
    }
}

void AbstractCheckButton::showPressedState()
{
    if (!_backGroundBoxRenderer)
        return;
    _backGroundBoxRenderer->setGLProgramState(normalProgramStateFor(_backGroundBoxRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(normalProgramStateFor(_frontCrossRenderer->getTexture()));
    // Without a pressed image the press is shown by growing background and cross. With the default
    // 0.1, a fitted scale of 1 becomes 1.1 and one of 0.5 becomes 0.6, so the step is relatively
    // larger on images that were shrunk.
    if (!_isBackgroundSelectedTextureLoaded) {
        // Added to the fitted scale, not multiplied.
        const float scaleX = _backgroundTextureScaleX + _zoomScale;
        const float scaleY = _backgroundTextureScaleY + _zoomScale;
        _backGroundBoxRenderer->setScale(scaleX, scaleY);
        _frontCrossRenderer->setScale(scaleX, scaleY);
    } else {
        // With a pressed image only the backgrounds are swapped. The normal cross keeps its
        // visibility, so a selected button still shows its mark while pressed.
        _backGroundBoxRenderer->setVisible(false);
        _backGroundSelectedBoxRenderer->setVisible(true);
        _backGroundBoxDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
    }
}

void AbstractCheckButton::showDisabledState()
{
    if (!_backGroundBoxRenderer)
        return;
    // Both disabled images are required before the disabled background is used; with only one of
    // them, the normal background stays and is drawn grey.
    if (_isBackgroundDisabledTextureLoaded && _isFrontCrossDisabledTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundBoxDisabledRenderer->setVisible(true);
    } else {
        _backGroundBoxRenderer->setGLProgramState(grayProgramStateFor(_backGroundBoxRenderer->getTexture()));
        _frontCrossRenderer->setGLProgramState(grayProgramStateFor(_frontCrossRenderer->getTexture()));
    }
    _backGroundSelectedBoxRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    // A button disabled in the middle of a press would otherwise keep the enlarged scale.
    _backGroundBoxRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    _frontCrossRenderer->setScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossDisabledRenderer->setVisible(true);
        // A refit is requested as the sprite comes into view, so it matches the current widget
        // size.
        _frontCrossDisabledRendererAdaptDirty = true;
    }
}

// ---- clone

void AbstractCheckButton::copyOwnProperties(Widget* model)
{
    // A model of another widget type is ignored and nothing is changed.
    auto* button = dynamic_cast<AbstractCheckButton*>(model);
    if (!button)
        return;
    // A model that was created but not initialised has no sprites to read frames from; its plain
    // settings below are still copied.
    if (button->_backGroundBoxRenderer) {
        loadTextureBackGround(button->_backGroundBoxRenderer->getSpriteFrame());
        loadTextureBackGroundSelected(button->_backGroundSelectedBoxRenderer->getSpriteFrame());
        loadTextureFrontCross(button->_frontCrossRenderer->getSpriteFrame());
        loadTextureBackGroundDisabled(button->_backGroundBoxDisabledRenderer->getSpriteFrame());
        loadTextureFrontCrossDisabled(button->_frontCrossDisabledRenderer->getSpriteFrame());
    }
    // Uses the setter and not the field, so the cross's visibility follows the copied state.
    setSelected(button->_isSelected);
    _zoomScale = button->_zoomScale;
    // Copied after the images, as are the flags below. The frame loaders set neither, and without
    // these values the copy would use wrong press looks until its next fit.
    _backgroundTextureScaleX = button->_backgroundTextureScaleX;
    _backgroundTextureScaleY = button->_backgroundTextureScaleY;
    _isBackgroundSelectedTextureLoaded = button->_isBackgroundSelectedTextureLoaded;
    _isBackgroundDisabledTextureLoaded = button->_isBackgroundDisabledTextureLoaded;
    _isFrontCrossDisabledTextureLoaded = button->_isFrontCrossDisabledTextureLoaded;
}

} // namespace ui
} // namespace veved2d
