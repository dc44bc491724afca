/*
 * Shows a text field as a background of three sliced images, one each for the normal, pressed and
 * disabled looks, and leaves the text, fonts and keyboard to a platform object held in _impl. The
 * create functions lead to an init method that builds _impl, loads the images and then sets the
 * size. Loading an image or changing the size only raises dirty flags, and adaptRenderers later
 * fits the flagged images to the box. Position, anchor, size and visibility go to both Widget and
 * _impl, which keeps the two in step. While there is no _impl, the text and input setters do
 * nothing and the getters return fixed fallbacks.
 */
#include "engine/ui/editbox/EditBox.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/ui/widget/BackgroundImage.h"
#include "engine/ui/editbox/EditBoxImpl.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <new>

namespace veved2d {
namespace ui {

namespace {

// Turns the sprite's resource type into the form the texture loaders take: 0 gives LOCAL and any
// other value gives PLIST.
Widget::TextureResType kindOfSprite(const Scale9Sprite* sprite)
{
    return sprite->getResourceType() != 0 ? Widget::TextureResType::PLIST : Widget::TextureResType::LOCAL;
}

// The colour getters return references, so their fallbacks have to be objects that outlive the
// call; a temporary built in the getter would dangle.
const Color4B kEditBoxWhite(255, 255, 255, 255);
const Color4B kEditBoxGrey(166, 166, 166, 255);

} // namespace

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType)
{
    return create(size, normalImage, "", "", texType);
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage, const std::string& pressedImage,
                         const std::string& disabledImage, TextureResType texType)
{
    // The nothrow form of new gives null instead of throwing when memory runs out, so the helper
    // may be handed a null box.
    return initAutoreleased(new (std::nothrow) EditBox(), [&](EditBox* box) {
        return box->initWithSizeAndTexture(size, normalImage, pressedImage, disabledImage, texType);
    });
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite)
{
    return initAutoreleased(new (std::nothrow) EditBox(), [&](EditBox* box) {
        return box->initWithSizeAndBackgroundSprite(size, normalSprite, pressedSprite, disabledSprite);
    });
}

// _contentSize belongs to a base class and is therefore already built when these members copy it.
// Each texture size is replaced once an image is loaded.
EditBox::EditBox()
    : _normalTextureSize(_contentSize)
    , _pressedTextureSize(_contentSize)
    , _disabledTextureSize(_contentSize)
{
}

EditBox::~EditBox()
{
    // _impl was created with a pointer to this box, so it goes first, while the renderers and the
    // rest of the box still exist.
    delete _impl;
    _impl = nullptr;
    unregisterScriptEditBoxHandler();
    _normalRenderer.reset();
    _pressedRenderer.reset();
    _disabledRenderer.reset();
}

// Replaces any earlier implementation. The new one receives the stored observer, the size and
// input mode 0; text, fonts, position and visibility set before this call are not passed on again.
void EditBox::createImpl(const Size& size)
{
    delete _impl;
    _impl = createPlatformEditBoxImpl(this);
    // An observer set before init was only stored, because there was no implementation to take it,
    // and reaches one here.
    _impl->setDelegate(_observer);
    _impl->initWithSize(size);
    _impl->setInputMode(0);
}

bool EditBox::initWithSizeAndTexture(const Size& size, const std::string& normalImage, TextureResType texType)
{
    return initWithSizeAndTexture(size, normalImage, "", "", texType);
}

bool EditBox::initWithSizeAndTexture(const Size& size, const std::string& normalImage,
                                     const std::string& pressedImage, const std::string& disabledImage,
                                     TextureResType texType)
{
    if (!Widget::init())
        return false;
    // Has to come before setContentSize, which forwards the size only to an implementation that
    // already exists.
    createImpl(size);
    loadTextures(normalImage, pressedImage, disabledImage, texType);
    setContentSize(size);
    setTouchEnabled(true);
    return true;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite)
{
    return initWithSizeAndBackgroundSprite(size, normalSprite, nullptr, nullptr);
}

// The sprites serve only as a source of resource names and kinds. The images are loaded again into
// the box's own renderers, so the sprites passed in do not become children, and cap insets set on
// them are not carried over.
bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite,
                                              Scale9Sprite* pressedSprite, Scale9Sprite* disabledSprite)
{
    if (!Widget::init())
        return false;
    createImpl(size);
    if (normalSprite)
        loadTextureNormal(normalSprite->getResourceName(), kindOfSprite(normalSprite));
    else
        loadTextureNormal("", TextureResType::LOCAL);
    // Unlike the normal image, these two are skipped when null, so their loaded flags and file
    // names stay as they were.
    if (pressedSprite)
        loadTexturePressed(pressedSprite->getResourceName(), kindOfSprite(pressedSprite));
    if (disabledSprite)
        loadTextureDisabled(disabledSprite->getResourceName(), kindOfSprite(disabledSprite));
    setContentSize(size);
    setTouchEnabled(true);
    return true;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              TextureResType texType)
{
    return initWithSizeAndTexture(size, normalImage, texType);
}

// ---- renderers

void EditBox::createRenderers()
{
    ownRenderer(_normalRenderer, Scale9Sprite::create());
    ownRenderer(_pressedRenderer, Scale9Sprite::create());
    ownRenderer(_disabledRenderer, Scale9Sprite::create());
    for (Scale9Sprite* renderer : {_normalRenderer.get(), _pressedRenderer.get(), _disabledRenderer.get()}) {
        renderer->setRenderingType(Scale9Sprite::RenderingType::SLICE);
        addProtectedChild(renderer);
    }
}

void EditBox::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(pressed, texType);
    loadTextureDisabled(disabled, texType);
}

// Without renderers the call is dropped whole: not even the file name is recorded, so it has to be
// repeated once they exist.
void EditBox::loadTextureNormal(const std::string& normal, TextureResType texType)
{
    if (!hasRenderers())
        return;
    _normalFileName = normal;
    _normalTexType = texType;
    const bool loaded = loadBackgroundImage(_normalRenderer.get(), normal, texType);
    // With a size of its own but none chosen yet, the box takes the image's size. This has to
    // follow the load, as the renderer has the new size only then. A 120 by 40 image makes
    // _customSize 120 by 40, and a later image leaves that alone because it is no longer zero.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _normalRenderer->getContentSize();
    finishNormalSetup(loaded);
}

void EditBox::loadTexturePressed(const std::string& pressed, TextureResType texType)
{
    if (!hasRenderers())
        return;
    _pressedFileName = pressed;
    _pressedTexType = texType;
    finishPressedSetup(loadBackgroundImage(_pressedRenderer.get(), pressed, texType));
}

void EditBox::loadTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (!hasRenderers())
        return;
    _disabledFileName = disabled;
    _disabledTexType = texType;
    finishDisabledSetup(loadBackgroundImage(_disabledRenderer.get(), disabled, texType));
}

// Loading from a frame leaves _normalFileName and _normalTexType alone, so they still describe the
// last image loaded by name. A null frame counts as not loaded.
void EditBox::loadTextureNormal(SpriteFrame* frame)
{
    if (!hasRenderers())
        return;
    _normalRenderer->initWithSpriteFrame(frame);
    finishNormalSetup(frame != nullptr);
}

void EditBox::loadTexturePressed(SpriteFrame* frame)
{
    if (!hasRenderers())
        return;
    _pressedRenderer->initWithSpriteFrame(frame);
    finishPressedSetup(frame != nullptr);
}

void EditBox::loadTextureDisabled(SpriteFrame* frame)
{
    if (!hasRenderers())
        return;
    _disabledRenderer->initWithSpriteFrame(frame);
    finishDisabledSetup(frame != nullptr);
}

// Must run after the renderer has its new image and before adaptRenderers stretches it, since the
// content size read here is kept as the image's own size and later limits the cap insets. The
// dirty flag is needed because the load may have undone the earlier fit to the box.
void EditBox::finishNormalSetup(bool loaded)
{
    _normalTextureSize = _normalRenderer->getContentSize();
    reapplyColorAndOpacity();
    _normalTextureLoaded = loaded;
    _normalTextureAdaptDirty = true;
}

// The loaded flag recorded here decides whether showPressedState hides the normal image.
void EditBox::finishPressedSetup(bool loaded)
{
    _pressedTextureSize = _pressedRenderer->getContentSize();
    reapplyColorAndOpacity();
    _pressedTextureLoaded = loaded;
    _pressedTextureAdaptDirty = true;
}

// The loaded flag recorded here lets showDisabledState choose between this image and a greyed
// normal one.
void EditBox::finishDisabledSetup(bool loaded)
{
    _disabledTextureSize = _disabledRenderer->getContentSize();
    reapplyColorAndOpacity();
    _disabledTextureLoaded = loaded;
    _disabledTextureAdaptDirty = true;
}

// Each renderer limits the rectangle by its own texture size, so the three stored insets can
// differ after one call.
void EditBox::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void EditBox::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    if (!hasRenderers())
        return;
    // Restricted against the size of the image loaded at this moment. Loading another image does
    // not repeat the step, so insets belong after the load.
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    _normalRenderer->setCapInsets(_capInsetsNormal);
}

void EditBox::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    if (!hasRenderers())
        return;
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    _pressedRenderer->setCapInsets(_capInsetsPressed);
}

void EditBox::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    if (!hasRenderers())
        return;
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    _disabledRenderer->setCapInsets(_capInsetsDisabled);
}

// Several loads or size changes between two calls cost one resize for each renderer, since only
// flagged ones are touched. A 200 by 40 box gives all three the centre (100, 20).
void EditBox::adaptRenderers()
{
    if (!hasRenderers())
        return;
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // Holds a pointer to the flag, not a copy, so that clearing it in the loop clears the member
    // itself.
    struct State {
        Scale9Sprite* renderer;
        bool* dirty;
    };
    for (const State& state : {State{_normalRenderer.get(), &_normalTextureAdaptDirty},
                               State{_pressedRenderer.get(), &_pressedTextureAdaptDirty},
                               State{_disabledRenderer.get(), &_disabledTextureAdaptDirty}}) {
        if (!*state.dirty)
            continue;
        state.renderer->setPreferredSize(_contentSize);
        state.renderer->setPosition(centre);
        *state.dirty = false;
    }
}

// All three are flagged, including hidden ones, so a renderer shown later already has the right
// size.
void EditBox::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void EditBox::showNormalState()
{
    if (!hasRenderers())
        return;
    _normalRenderer->setVisible(true);
    _pressedRenderer->setVisible(false);
    _disabledRenderer->setVisible(false);
    // Undoes the GRAY that showDisabledState may have left on this renderer.
    _normalRenderer->setState(Scale9Sprite::State::NORMAL);
}

void EditBox::showPressedState()
{
    if (!hasRenderers())
        return;
    _normalRenderer->setState(Scale9Sprite::State::NORMAL);
    // The normal image stays visible when no pressed image is loaded; otherwise the box would lose
    // its background while held down.
    _normalRenderer->setVisible(!_pressedTextureLoaded);
    _pressedRenderer->setVisible(true);
    _disabledRenderer->setVisible(false);
}

// Prefers the disabled image and falls back to greying the normal one. The grey stays on the
// renderer until showNormalState or showPressedState sets NORMAL again.
void EditBox::showDisabledState()
{
    if (!hasRenderers())
        return;
    if (_disabledTextureLoaded) {
        _normalRenderer->setVisible(false);
        _disabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _normalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _pressedRenderer->setVisible(false);
}

// ---- text and input

void EditBox::setText(const char* text)
{
    if (text && _impl)
        _impl->setText(text);
}

// Never returns null: a missing implementation and a null text from it both come back as an empty
// string.
const char* EditBox::getText() const
{
    if (!_impl)
        return "";
    const char* text = _impl->getText();
    return text ? text : "";
}

void EditBox::setFont(const char* fontName, int fontSize)
{
    if (fontName && _impl)
        _impl->setFont(fontName, fontSize);
}

// The implementation takes name and size together, so the current size is read back and passed
// along unchanged.
void EditBox::setFontName(const char* fontName)
{
    if (fontName && _impl)
        _impl->setFont(fontName, _impl->getFontSize());
}

// The counterpart of setFontName: the name handed to setFont is the very pointer getFontName
// returned, with no copy made between.
void EditBox::setFontSize(int fontSize)
{
    if (_impl)
        _impl->setFont(_impl->getFontName(), fontSize);
}

const char* EditBox::getFontName() const { return _impl ? _impl->getFontName() : ""; }

// -1 tells a caller that there is no implementation to ask, and is not a usable size.
int EditBox::getFontSize() const { return _impl ? _impl->getFontSize() : -1; }

// Colours without alpha are taken as fully opaque.
void EditBox::setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }

void EditBox::setFontColor(const Color4B& color)
{
    if (_impl)
        _impl->setFontColor(color);
}

const Color4B& EditBox::getFontColor() const { return _impl ? _impl->getFontColor() : kEditBoxWhite; }

void EditBox::setPlaceholderFont(const char* fontName, int fontSize)
{
    if (fontName && _impl)
        _impl->setPlaceholderFont(fontName, fontSize);
}

// Works like setFontName, on a font kept apart from that of the typed text.
void EditBox::setPlaceholderFontName(const char* fontName)
{
    if (fontName && _impl)
        _impl->setPlaceholderFont(fontName, _impl->getPlaceholderFontSize());
}

void EditBox::setPlaceholderFontSize(int fontSize)
{
    if (_impl)
        _impl->setPlaceholderFont(_impl->getPlaceholderFontName(), fontSize);
}

const char* EditBox::getPlaceholderFontName() const { return _impl ? _impl->getPlaceholderFontName() : ""; }

int EditBox::getPlaceholderFontSize() const { return _impl ? _impl->getPlaceholderFontSize() : -1; }

void EditBox::setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }

void EditBox::setPlaceholderFontColor(const Color4B& color)
{
    if (_impl)
        _impl->setPlaceholderFontColor(color);
}

const Color4B& EditBox::getPlaceholderFontColor() const
{
    return _impl ? _impl->getPlaceholderFontColor() : kEditBoxGrey;
}

void EditBox::setPlaceHolder(const char* placeholder)
{
    if (placeholder && _impl)
        _impl->setPlaceHolder(placeholder);
}

const char* EditBox::getPlaceHolder() const { return _impl ? _impl->getPlaceHolder() : ""; }

void EditBox::setInputMode(int inputMode)
{
    if (_impl)
        _impl->setInputMode(inputMode);
}

// The fallback 6 differs from the mode 0 that createImpl sets, so a box without an implementation
// does not look like a freshly built one.
int EditBox::getInputMode() const { return _impl ? _impl->getInputMode() : 6; }

void EditBox::setInputFlag(int inputFlag)
{
    if (_impl)
        _impl->setInputFlag(inputFlag);
}

int EditBox::getInputFlag() const { return _impl ? _impl->getInputFlag() : 5; }

void EditBox::setReturnType(int returnType)
{
    if (_impl)
        _impl->setReturnType(returnType);
}

int EditBox::getReturnType() const { return _impl ? _impl->getReturnType() : 0; }

void EditBox::setTextHorizontalAlignment(int alignment)
{
    if (_impl)
        _impl->setTextHorizontalAlignment(alignment);
}

int EditBox::getTextHorizontalAlignment() const { return _impl ? _impl->getTextHorizontalAlignment() : 0; }

void EditBox::setMaxLength(int maxLength)
{
    if (_impl)
        _impl->setMaxLength(maxLength);
}

int EditBox::getMaxLength() const { return _impl ? _impl->getMaxLength() : -1; }

void EditBox::openKeyboard() const
{
    if (_impl)
        _impl->openKeyboard();
}

// ---- observer and script handler

void EditBox::setObserver(EditBoxObserver* observer)
{
    _observer = observer;
    if (_impl)
        _impl->setDelegate(observer);
}

// Releases the handler held so far before storing the new one, as the field has room for one and
// the old number would otherwise be lost.
void EditBox::registerScriptEditBoxHandler(int handler)
{
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

// 0 stands for no handler, so a second call, such as the destructor's after an explicit one, does
// nothing.
void EditBox::unregisterScriptEditBoxHandler()
{
    if (_scriptEditBoxHandler == 0)
        return;
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->releaseScriptHandler(_scriptEditBoxHandler);
    // Cleared even when there is no script engine left to release it.
    _scriptEditBoxHandler = 0;
}

// ---- node operations

void EditBox::setPosition(const Vec2& position)
{
    Widget::setPosition(position);
    if (_impl)
        _impl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint)
{
    Widget::setAnchorPoint(anchorPoint);
    if (_impl)
        _impl->setAnchorPoint(anchorPoint);
}

// The init methods call this after createImpl, so the implementation gets the size a second time,
// now together with Widget.
void EditBox::setContentSize(const Size& size)
{
    Widget::setContentSize(size);
    if (_impl)
        _impl->setContentSize(size);
}

void EditBox::setVisible(bool visible)
{
    Widget::setVisible(visible);
    if (_impl)
        _impl->setVisible(visible);
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    // Only the lowest bit of flags reaches the implementation, as a bool: flags of 3 give true and
    // flags of 2 give false.
    if (_impl)
        _impl->draw(renderer, transform, (flags & 1u) != 0);
}

void EditBox::onEnter()
{
    // A script object may handle the event itself. If it reports that it did, neither
    // Widget::onEnter nor the implementation's onEnter runs from here.
    if (_scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, kNodeOnEnter))
        return;
    Widget::onEnter();
    if (_impl)
        _impl->onEnter();
}

void EditBox::onExit()
{
    // As in onEnter, a script that handles the event ends the call, and then the keyboard is not
    // closed here either.
    if (_scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, kNodeOnExit))
        return;
    Widget::onExit();
    if (_impl)
        _impl->closeKeyboard();
}

// Widget handles the end of the touch first, so whatever it does in response happens before the
// keyboard is asked to open.
void EditBox::notifyTouchEnded()
{
    Widget::notifyTouchEnded();
    if (_impl)
        _impl->openKeyboard();
}

// ---- keyboard notices

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    Rect box = applyTransformToRect(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height),
                                    getNodeToWorldTransform());
    // Shifts the rectangle down by 4 units, which leaves that much room between the box and the
    // keyboard after the move.
    box.origin.y -= 4.0f;
    if (!box.intersectsRect(info.end))
        return;
    // The distance from the box's lowered bottom edge up to the keyboard's top. With a keyboard
    // from 0 to 300 and a box whose bottom is at 104, the lowered edge is 100 and the distance
    // 200. It is kept in a member because keyboardWillHide needs the same amount.
    _adjustHeight = info.end.getMaxY() - box.getMinY();
    if (_impl)
        _impl->onKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}

// Takes back the move from keyboardWillShow by passing the stored distance negated: a shift of 200
// is answered with -200.
void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    if (_impl)
        _impl->onKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

} // namespace ui
} // namespace veved2d
