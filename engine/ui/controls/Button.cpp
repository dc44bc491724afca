/*
 * Shows one of three stacked images according to the widget's press and bright state, with an
 * optional title label centred over them. A load records the renderer's size, then a finish step
 * sets its loaded and dirty flags. The show methods choose visibility, grey and zoom from the
 * loaded flags, while adaptRenderers fits dirty renderers to the content size. That size comes
 * from the image, the title or a custom size, depending on the unify, ignore-size and scale-9
 * flags. createRenderers has to run first, as the image calls return early until the renderers
 * exist.
 */
#include "engine/ui/controls/Button.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/ui/widget/BackgroundImage.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/controls/TitleFont.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace veved2d {
namespace ui {

namespace {

// The images lie one level below the title, so the label is drawn over them. All of these children
// share one tag, so a lookup by tag cannot tell them apart.
constexpr int kButtonRendererZ = -2;
constexpr int kButtonTitleZ = -1;
constexpr int kButtonRendererTag = -1;
constexpr float kButtonZoomSeconds = 0.05f;

// Constructed during static initialisation; it pairs the type name with createInstance, which
// returns a Ref pointer and takes no arguments so that it can serve as a factory function.
ObjectFactory::TInfo s_buttonType("Button", &Button::createInstance);

} // namespace

Button* Button::create()
{
    return initAutoreleased(new (std::nothrow) Button());
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType)
{
    // The lambda runs the four-argument init, so the images are loaded as part of creation.
    return initAutoreleased(new (std::nothrow) Button(),
                            [&](Button* o) { return o->init(normalImage, selectedImage, disableImage, texType); });
}

Ref* Button::createInstance() { return create(); }

Button::Button() { setTouchEnabled(true); }

Button::~Button()
{
    _titleRenderer.reset();
    _buttonNormalRenderer.reset();
    _buttonClickedRenderer.reset();
    _buttonDisabledRenderer.reset();
}

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType)
{
    // The base init has to come first: the load methods return without doing anything while there
    // is no normal renderer.
    if (!Widget::init())
        return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::createRenderers()
{
    // The three renderers are created together, which is why other methods test only the normal
    // one before using any of them. They start as SIMPLE to match _scale9Enabled, which starts
    // false; setScale9Enabled returns early on an equal value and would not correct a mismatch.
    ownRenderer(_buttonNormalRenderer, Scale9Sprite::create());
    ownRenderer(_buttonClickedRenderer, Scale9Sprite::create());
    ownRenderer(_buttonDisabledRenderer, Scale9Sprite::create());
    _buttonClickedRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    _buttonNormalRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    _buttonDisabledRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_buttonNormalRenderer.get(), kButtonRendererZ, kButtonRendererTag);
    addProtectedChild(_buttonClickedRenderer.get(), kButtonRendererZ, kButtonRendererTag);
    addProtectedChild(_buttonDisabledRenderer.get(), kButtonRendererZ, kButtonRendererTag);
}

// The label is made on first use, so a button without a title carries no label. Title setters call
// this before touching _titleRenderer; getters test the pointer instead and return a default.
void Button::createTitleRendererIfNeeded()
{
    if (_titleRenderer)
        return;
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer.get(), kButtonTitleZ, kButtonRendererTag);
}

// Places the title's middle on the button's middle, relying on the (0.5, 0.5) anchor set at
// creation. For a content size of 200 x 80 the position is (100, 40).
void Button::centreTitle()
{
    if (_titleRenderer)
        _titleRenderer->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

// ---- images

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType)
{
    if (!_buttonNormalRenderer)
        return;
    _normalFileName = normal;
    _normalTexType = texType;
    const bool loaded = loadBackgroundImage(_buttonNormalRenderer.get(), normal, texType);
    // A button that keeps a custom size but has none yet adopts the size of its first image. With
    // a 120 x 40 image the custom size goes from zero to 120 x 40, and a later 200 x 60 image
    // leaves it alone.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _buttonNormalRenderer->getContentSize();
    // Recorded before finishNormalLoad, which fits the button to this value, and used later as the
    // limit for the cap insets.
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    finishNormalLoad(loaded);
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType)
{
    if (!_buttonNormalRenderer)
        return;
    _clickedFileName = selected;
    _pressedTexType = texType;
    const bool loaded = loadBackgroundImage(_buttonClickedRenderer.get(), selected, texType);
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    finishPressedLoad(loaded);
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (!_buttonNormalRenderer)
        return;
    _disabledFileName = disabled;
    _disabledTexType = texType;
    const bool loaded = loadBackgroundImage(_buttonDisabledRenderer.get(), disabled, texType);
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    finishDisabledLoad(loaded);
}

void Button::loadTextureNormal(SpriteFrame* frame)
{
    if (!_buttonNormalRenderer)
        return;
    // An image given as a frame has no file name, so the old one is dropped and getNormalFile does
    // not report a file that is no longer shown.
    _normalFileName.clear();
    _buttonNormalRenderer->initWithSpriteFrame(frame);
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    finishNormalLoad(frame != nullptr);
}

void Button::loadTexturePressed(SpriteFrame* frame)
{
    if (!_buttonNormalRenderer)
        return;
    _clickedFileName.clear();
    _buttonClickedRenderer->initWithSpriteFrame(frame);
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    finishPressedLoad(frame != nullptr);
}

void Button::loadTextureDisabled(SpriteFrame* frame)
{
    if (!_buttonNormalRenderer)
        return;
    _disabledFileName.clear();
    _buttonDisabledRenderer->initWithSpriteFrame(frame);
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    finishDisabledLoad(frame != nullptr);
}

// Shared tail of both normal loads and of cloning; the caller must have stored _normalTextureSize
// already. Only the normal image can change the button's size, so the pressed and disabled
// versions have no fitting step.
void Button::finishNormalLoad(bool loaded)
{
    reapplyColorAndOpacity();
    // Before the fitting, which asks for the virtual renderer's size.
    _normalTextureLoaded = loaded;
    // In unify mode the title counts too, so the larger extent per axis is used. With scale-9 also
    // on nothing is fitted, because the custom size decides there.
    if (_unifySize) {
        if (!_scale9Enabled)
            fitContentToRenderer(getNormalSize());
    } else {
        fitContentToRenderer(_normalTextureSize);
    }
    _normalTextureAdaptDirty = true;
}

void Button::finishPressedLoad(bool loaded)
{
    reapplyColorAndOpacity();
    _pressedTextureLoaded = loaded;
    _pressedTextureAdaptDirty = true;
}

void Button::finishDisabledLoad(bool loaded)
{
    reapplyColorAndOpacity();
    _disabledTextureLoaded = loaded;
    _disabledTextureAdaptDirty = true;
}

ResourceRecord Button::getNormalFile() const { return ResourceRecord(static_cast<int>(_normalTexType), _normalFileName); }

ResourceRecord Button::getPressedFile() const
{
    return ResourceRecord(static_cast<int>(_pressedTexType), _clickedFileName);
}

ResourceRecord Button::getDisabledFile() const
{
    return ResourceRecord(static_cast<int>(_disabledTexType), _disabledFileName);
}

// Returns the normal image to its unloaded state. Clearing the dirty flag makes adaptRenderers
// pass over the emptied renderer, and clearing the loaded flag lets getVirtualRendererSize fall
// back to a non-empty title.
void Button::resetNormalRender()
{
    if (!_buttonNormalRenderer)
        return;
    _normalFileName.clear();
    _normalTexType = TextureResType::LOCAL;
    _normalTextureSize = Size::ZERO;
    _normalTextureLoaded = false;
    _normalTextureAdaptDirty = false;
    _buttonNormalRenderer->resetRender();
}

// With the loaded flag cleared, the next press takes the branch of showPressedState that zooms the
// normal image instead of swapping images.
void Button::resetPressedRender()
{
    if (!_buttonNormalRenderer)
        return;
    _clickedFileName.clear();
    _pressedTexType = TextureResType::LOCAL;
    _pressedTextureSize = Size::ZERO;
    _pressedTextureLoaded = false;
    _pressedTextureAdaptDirty = false;
    _buttonClickedRenderer->resetRender();
}

// With the loaded flag cleared, showDisabledState falls back to greying the normal image, provided
// that one is loaded.
void Button::resetDisabledRender()
{
    if (!_buttonNormalRenderer)
        return;
    _disabledFileName.clear();
    _disabledTexType = TextureResType::LOCAL;
    _disabledTextureSize = Size::ZERO;
    _disabledTextureLoaded = false;
    _disabledTextureAdaptDirty = false;
    _buttonDisabledRenderer->resetRender();
}

// ---- scale-9 and cap insets

void Button::setScale9Enabled(bool enabled)
{
    if (!_buttonNormalRenderer)
        return;
    // This is more than a shortcut: a second call with true would save the already forced false as
    // the flag to restore.
    if (_scale9Enabled == enabled)
        return;
    // Set before the ignoreContentAdaptWithSize calls below, which read it. When switching off, a
    // saved true would be refused if this still said scale-9 was on.
    _scale9Enabled = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    _buttonNormalRenderer->setRenderingType(type);
    _buttonClickedRenderer->setRenderingType(type);
    _buttonDisabledRenderer->setRenderingType(type);
    if (_scale9Enabled) {
        // The forced call below would record false as the saved flag.
        const bool saved = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        // Outside unify mode, a button with _ignoreSize true is forced to false here and true is
        // saved; switching scale-9 off then restores true.
        _prevIgnoreSize = saved;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // The setters pass insets to a renderer only in scale-9 mode, so the stored ones are applied
    // now that the mode may have been turned on.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    setBrightStyle(BrightStyle::NONE);
    setBright(_bright);
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// Scale-9 needs a size of its own, so a request to ignore it is dropped while that mode is on. In
// unify mode the flag is not stored at all; the call only recomputes the content size.
void Button::ignoreContentAdaptWithSize(bool ignore)
{
    if (_unifySize) {
        updateContentSize();
        return;
    }
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    if (!_buttonNormalRenderer)
        return;
    // The insets are limited to the recorded image size and kept even when scale-9 is off, ready
    // for setScale9Enabled. Only the limited rectangle is stored, so loading a larger image later
    // does not bring back what was cut off.
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled)
        _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    if (!_buttonNormalRenderer)
        return;
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled)
        _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    if (!_buttonNormalRenderer)
        return;
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled)
        _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

// ---- sizes

void Button::updateContentSize()
{
    if (_unifySize) {
        // Goes directly to the ProtectedNode setter instead of Widget's, so handleSizeChanged has
        // to be called by hand to centre the title and mark the renderers dirty.
        ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
        handleSizeChanged();
        return;
    }
    // With neither unify nor ignore-size set, the button keeps its custom size and this method
    // does nothing.
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
}

// Takes the maximum per axis, not the larger of the two boxes: a 120 x 20 title over a 100 x 40
// image gives 120 x 40. A missing label or renderer counts as zero.
Size Button::getNormalSize() const
{
    Size title;
    if (_titleRenderer)
        title = _titleRenderer->getContentSize();
    const Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const
{
    if (_unifySize)
        return getNormalSize();
    // The title sets the size only while no normal image is loaded. A 60 x 20 title alone gives 60
    // x 20; once a 100 x 40 image is loaded the result is 100 x 40, however long the text.
    if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty())
        return _titleRenderer->getContentSize();
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer()
{
    // Being not bright outranks the press style, so the disabled renderer is returned even while
    // the style is HIGHLIGHT. A bright button whose style is neither NORMAL nor HIGHLIGHT has no
    // virtual renderer, and callers get null.
    if (!_bright)
        return _buttonDisabledRenderer.get();
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer.get();
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer.get();
    default:
        return nullptr;
    }
}

void Button::adaptRenderers()
{
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // The entry holds a reference to the member flag, so clearing e.dirty clears the button's own
    // flag. This works through a const Entry because constness does not extend to what a reference
    // member refers to.
    struct Entry {
        bool& dirty;
        Scale9Sprite* renderer;
    };
    for (const Entry& e : {Entry{_normalTextureAdaptDirty, _buttonNormalRenderer.get()},
                           Entry{_pressedTextureAdaptDirty, _buttonClickedRenderer.get()},
                           Entry{_disabledTextureAdaptDirty, _buttonDisabledRenderer.get()}}) {
        if (!e.dirty)
            continue;
        e.renderer->setPreferredSize(_contentSize);
        e.renderer->setPosition(centre);
        e.dirty = false;
    }
}

// Every renderer is marked dirty, including hidden ones, so that an image shown later already has
// the current size and centre.
void Button::handleSizeChanged()
{
    Widget::handleSizeChanged();
    centreTitle();
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// ---- press looks

void Button::showNormalState()
{
    if (!_buttonNormalRenderer)
        return;
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    // Undoes the GRAY state that showDisabledState may have left on this renderer.
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        // Without the pressed action, a press with its own image only swaps visibility and never
        // changes a scale, so there is no zoom to undo.
        if (!_pressedActionEnabled)
            return;
        // The press may still be running its ScaleTo. Unless it is stopped first, it would go on
        // overwriting the scale set here.
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(1.0f);
        _buttonClickedRenderer->setScale(1.0f);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            // In unify mode the title eases back over kButtonZoomSeconds; otherwise it returns to
            // full size at once.
            if (_unifySize) {
                _titleRenderer->runAction(ScaleTo::create(kButtonZoomSeconds, 1.0f, 1.0f));
            } else {
                _titleRenderer->setScaleX(1.0f);
                _titleRenderer->setScaleY(1.0f);
            }
        }
        return;
    }
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(1.0f);
    if (_titleRenderer) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleX(1.0f);
        _titleRenderer->setScaleY(1.0f);
    }
}

void Button::showPressedState()
{
    if (!_buttonNormalRenderer)
        return;
    // The zoom is stored as the part added to full size: the default 0.1 gives a scale of 1.1, and
    // 0 leaves the size unchanged.
    const float zoom = 1.0f + _zoomScale;
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        // When a pressed image is loaded, the swap alone is the feedback unless the zoom was asked
        // for with setPressedActionEnabled.
        if (!_pressedActionEnabled)
            return;
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        _buttonClickedRenderer->runAction(ScaleTo::create(kButtonZoomSeconds, zoom, zoom));
        _buttonNormalRenderer->setScale(zoom, zoom);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->runAction(ScaleTo::create(kButtonZoomSeconds, zoom, zoom));
        }
        return;
    }
    // Without a pressed image, the normal one stays visible and zooming is the feedback. It
    // happens whatever _pressedActionEnabled says, and at once rather than as an action.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(zoom, zoom);
    if (_titleRenderer) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleX(zoom);
        _titleRenderer->setScaleY(zoom);
    }
}

void Button::showDisabledState()
{
    if (!_buttonNormalRenderer)
        return;
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        // The grey stays on the renderer until showNormalState or showPressedState sets NORMAL
        // again.
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    _buttonNormalRenderer->setScale(1.0f);
    _buttonClickedRenderer->setScale(1.0f);
}

// ---- title

void Button::setTitleText(const std::string& text)
{
    // getTitleText gives an empty string when there is no label, so setting empty text on an
    // untitled button returns here and creates nothing.
    if (text == getTitleText())
        return;
    createTitleRendererIfNeeded();
    _titleRenderer->setString(text);
    // Applies the stored size to a label that may have just been created. This call can return
    // before its own size update, as it does for bitmap fonts, so updateContentSize is called
    // separately below.
    setTitleFontSize(static_cast<float>(_fontSize));
    updateContentSize();
    // A button with a custom size is not resized by the call above, so a new label would otherwise
    // stay uncentred.
    centreTitle();
}

std::string Button::getTitleText() const { return _titleRenderer ? _titleRenderer->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color)
{
    createTitleRendererIfNeeded();
    // The colour has no alpha of its own, so the text colour is set fully opaque.
    _titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const
{
    if (!_titleRenderer)
        return Color3B(255, 255, 255);
    return Color3B(_titleRenderer->getTextColor());
}

void Button::setTitleFontSize(float size)
{
    if (!Helper::isRenderableFontSize("Button::setTitleFontSize", size))
        return;
    createTitleRendererIfNeeded();
    // The fraction is cut off, not rounded: an accepted 18.7 is stored and applied as 18.
    _fontSize = static_cast<int>(size);
    switch (_type) {
    case FontType::SYSTEM:
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        break;
    case FontType::TTF: {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(_fontSize);
        _titleRenderer->setTTFConfig(config);
        break;
    }
    case FontType::BMFONT:
        // For a bitmap font the size is remembered but not applied to the label, so the content
        // size needs no update.
        return;
    }
    updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName)
{
    createTitleRendererIfNeeded();
    // The helper applies the font and its numeric result becomes the new type, which later decides
    // how sizes are set and where the font name is read from.
    _type = static_cast<FontType>(
        title_font::apply(_titleRenderer.get(), fontName, static_cast<float>(_fontSize), _type == FontType::TTF));
    _fontName = fontName;
    updateContentSize();
}

// With a label present the name is read from it, from the field that matches the current type; the
// stored name serves only when there is no label.
std::string Button::getTitleFontName() const
{
    if (!_titleRenderer)
        return _fontName;
    switch (_type) {
    case FontType::SYSTEM:
        return _titleRenderer->getSystemFontName();
    case FontType::TTF:
        return _titleRenderer->getTTFConfig().fontFilePath;
    case FontType::BMFONT:
        return _titleRenderer->getBMFontFilePath();
    }
    return _fontName;
}

void Button::setTitleAlignment(TextHAlignment hAlignment)
{
    createTitleRendererIfNeeded();
    _titleRenderer->setAlignment(hAlignment, _titleRenderer->getVerticalAlignment());
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    createTitleRendererIfNeeded();
    _titleRenderer->setAlignment(hAlignment, vAlignment);
}

void Button::setTitleLabel(Label* label)
{
    if (!label || label == _titleRenderer.get())
        return;
    // Two titles would be drawn otherwise.
    if (_titleRenderer)
        removeProtectedChild(_titleRenderer.get(), true);
    // The old label is removed from the children first, while this member still holds a reference
    // to it; the assignment then replaces that reference.
    _titleRenderer = label;
    addProtectedChild(_titleRenderer.get(), kButtonTitleZ, kButtonRendererTag);
    centreTitle();
}

// ---- clone

Widget* Button::createCloneInstance() { return create(); }

void Button::copyOwnProperties(Widget* model)
{
    auto* button = dynamic_cast<Button*>(model);
    if (!button)
        return;
    // Set before the switch because turning scale-9 off restores this flag, and the clone should
    // then restore the model's value rather than its own.
    _prevIgnoreSize = button->_prevIgnoreSize;
    setScale9Enabled(button->_scale9Enabled);
    // Turning scale-9 on saved this clone's flag; the model's is the one kept.
    _prevIgnoreSize = button->_prevIgnoreSize;

    // A model made by "new" was never initialised and has no renderers.
    if (button->_buttonNormalRenderer && _buttonNormalRenderer)
        button->_buttonNormalRenderer->copyTo(_buttonNormalRenderer.get());
    // The recorded values are copied rather than loaded again, then the usual finish step fits the
    // button and sets the flags as a load would.
    _normalFileName = button->_normalFileName;
    _normalTextureSize = button->_normalTextureSize;
    _normalTexType = button->_normalTexType;
    finishNormalLoad(button->_normalTextureLoaded);

    if (button->_buttonClickedRenderer && _buttonClickedRenderer)
        button->_buttonClickedRenderer->copyTo(_buttonClickedRenderer.get());
    _clickedFileName = button->_clickedFileName;
    _pressedTextureSize = button->_pressedTextureSize;
    _pressedTexType = button->_pressedTexType;
    finishPressedLoad(button->_pressedTextureLoaded);

    if (button->_buttonDisabledRenderer && _buttonDisabledRenderer)
        button->_buttonDisabledRenderer->copyTo(_buttonDisabledRenderer.get());
    _disabledFileName = button->_disabledFileName;
    _disabledTextureSize = button->_disabledTextureSize;
    _disabledTexType = button->_disabledTexType;
    finishDisabledLoad(button->_disabledTextureLoaded);

    // Insets follow the sizes because each setter limits them to the recorded image size; applied
    // earlier, they would be cut to the clone's old sizes.
    setCapInsetsNormalRenderer(button->_capInsetsNormal);
    setCapInsetsPressedRenderer(button->_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->_capInsetsDisabled);
    if (button->_titleRenderer) {
        setTitleText(button->getTitleText());
        // The name goes before the size, since setTitleFontSize chooses its branch by the font
        // type that setTitleFontName establishes.
        setTitleFontName(button->getTitleFontName());
        setTitleFontSize(button->getTitleFontSize());
        setTitleColor(button->getTitleColor());
    }
    setPressedActionEnabled(button->_pressedActionEnabled);
    setZoomScale(button->_zoomScale);
}

} // namespace ui
} // namespace veved2d
