/*
 * Shows an integer value on a horizontal track and changes it by touch. createRenderers builds a
 * bar, a progress image and a ball node holding three ball sprites; the bar loaders fill the first
 * two and mark the layout dirty. adaptRenderers later fits both bars to the content size and
 * records the bar length that updateVisualSlider and percentAtPoint share. A touch position goes
 * through percentAtPoint to setPercent, which stores the value, redraws and then reports it. The
 * renderers are created together, so a null _barRenderer is the sign, checked in many methods,
 * that none of them exist yet.
 */
#include "engine/ui/controls/Slider.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <algorithm>
#include <new>

namespace veved2d {
namespace ui {

namespace {

// Constructed during static initialisation, it pairs the name "Slider" with createInstance, whose
// Ref* result lets a caller make a slider without knowing its type.
const ObjectFactory::TInfo sliderFactoryRecord("Slider", &Slider::createInstance);

// The bars lie one level below the ball. Bar and progress share a level, and createRenderers adds
// the progress image second.
constexpr int kSliderBarZ = -2;
constexpr int kSliderBallZ = -1;
constexpr int kSliderRendererTag = -1;

// Both bars and all three balls load by name through here. A LOCAL name is given to setTexture and
// a PLIST name to setSpriteFrame, so a name passed with the wrong type is looked up in the wrong
// place. An empty name reaches neither lookup.
void loadSliderImage(Sprite* renderer, const std::string& name, Widget::TextureResType type)
{
    if (name.empty()) {
        renderer->init();
        return;
    }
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

Slider* Slider::create() { return initAutoreleased(new (std::nothrow) Slider()); }

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType)
{
    Slider* slider = create();
    // A null slider is passed on to the caller, who has to check for it. The progress image and
    // the other two balls stay empty until they are loaded separately.
    if (slider) {
        slider->loadBarTexture(barTextureName, resType);
        slider->loadSlidBallTextureNormal(normalBallTextureName, resType);
    }
    return slider;
}

Ref* Slider::createInstance() { return create(); }

Slider::Slider() { setTouchEnabled(true); }

Slider::~Slider()
{
    _barRenderer.reset();
    _progressBarRenderer.reset();
    _slidBallNormalRenderer.reset();
    _slidBallPressedRenderer.reset();
    _slidBallDisabledRenderer.reset();
    _slidBallRenderer.reset();
}

std::string Slider::getDescription() const { return "Slider"; }

bool Slider::init() { return Widget::init(); }

// Makes every renderer in one go, which is what allows the other methods to test _barRenderer
// alone. The ball images hang under one ball node, so moving that node moves whichever image is
// visible.
void Slider::createRenderers()
{
    ownRenderer(_barRenderer, Scale9Sprite::create());
    ownRenderer(_progressBarRenderer, Scale9Sprite::create());
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // With the anchor in the middle of the left edge, a change of width moves only the right end,
    // so the progress grows from the start of the bar.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer.get(), kSliderBarZ, kSliderRendererTag);
    addProtectedChild(_progressBarRenderer.get(), kSliderBarZ, kSliderRendererTag);

    ownRenderer(_slidBallNormalRenderer, Sprite::create());
    ownRenderer(_slidBallPressedRenderer, Sprite::create());
    // Only the normal ball starts visible; the show...State methods switch between the three
    // afterwards.
    _slidBallPressedRenderer->setVisible(false);
    ownRenderer(_slidBallDisabledRenderer, Sprite::create());
    _slidBallDisabledRenderer->setVisible(false);
    ownRenderer(_slidBallRenderer, Node::create());
    _slidBallRenderer->addChild(_slidBallNormalRenderer.get());
    _slidBallRenderer->addChild(_slidBallPressedRenderer.get());
    _slidBallRenderer->addChild(_slidBallDisabledRenderer.get());
    // The cascades make a colour or opacity set on the ball node reach the three images below it.
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChild(_slidBallRenderer.get(), kSliderBallZ, kSliderRendererTag);
}

// ---- images

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType)
{
    // Before the renderers exist the call is dropped whole: the name and type are not recorded
    // either, so it has to be repeated after init.
    if (!_barRenderer)
        return;
    _textureFile = fileName;
    _barTexType = resType;
    loadSliderImage(_barRenderer.get(), fileName, resType);
    // A slider that keeps its own size but has not been given one takes the size of the bar image.
    // This comes before afterBarLoaded, which fits the content.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _barRenderer->getContentSize();
    afterBarLoaded();
}

void Slider::loadBarTexture(SpriteFrame* spriteFrame)
{
    if (!_barRenderer)
        return;
    _barRenderer->initWithSpriteFrame(spriteFrame);
    afterBarLoaded();
}

// Shared end of each way the bar image can change. The size and rect recorded here are the uncut,
// unscaled measures from which later scaling and nine-slice resets start, so it must run after the
// new image is in place. The progress image is marked dirty too, because it is laid out against
// the same content size.
void Slider::afterBarLoaded()
{
    reapplyColorAndOpacity();
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
    fitContentToRenderer(_barRenderer->getContentSize());
    _barTextureSize = _barRenderer->getContentSize();
    _originalBarRect = _barRenderer->getTextureRect();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType)
{
    if (!_barRenderer)
        return;
    _progressBarTextureFile = fileName;
    _progressBarTexType = resType;
    loadSliderImage(_progressBarRenderer.get(), fileName, resType);
    afterProgressBarLoaded();
}

void Slider::loadProgressBarTexture(SpriteFrame* spriteFrame)
{
    if (!_barRenderer)
        return;
    _progressBarRenderer->initWithSpriteFrame(spriteFrame);
    afterProgressBarLoaded();
}

// Records the full size and rect of the progress image. updateVisualSlider computes each cut from
// this width, so the method must not run while the renderer shows a cut image, or the cut would
// become the new full width.
void Slider::afterProgressBarLoaded()
{
    reapplyColorAndOpacity();
    // The left anchor is set again after each load, because the progress image must keep growing
    // from the left edge whatever the load did to the renderer.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _originalProgressBarRect = _progressBarRenderer->getTextureRect();
    _progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType texType)
{
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType)
{
    if (!_barRenderer)
        return;
    _slidBallNormalTextureFile = normal;
    _ballNTexType = resType;
    loadSliderImage(_slidBallNormalRenderer.get(), normal, resType);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType)
{
    if (!_barRenderer)
        return;
    _slidBallPressedTextureFile = pressed;
    // This flag decides the pressed look: showPressedState swaps in the pressed ball when it is
    // set and enlarges the normal ball otherwise. An empty name clears it.
    _isSliderBallPressedTextureLoaded = !pressed.empty();
    _ballPTexType = resType;
    loadSliderImage(_slidBallPressedRenderer.get(), pressed, resType);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType)
{
    if (!_barRenderer)
        return;
    _slidBallDisabledTextureFile = disabled;
    // Without this flag showDisabledState greys the normal ball instead of showing the disabled
    // one.
    _isSliderBallDisabledTexturedLoaded = !disabled.empty();
    _ballDTexType = resType;
    loadSliderImage(_slidBallDisabledRenderer.get(), disabled, resType);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTextureNormal(SpriteFrame* spriteFrame)
{
    if (!_barRenderer)
        return;
    _slidBallNormalRenderer->setSpriteFrame(spriteFrame);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTexturePressed(SpriteFrame* spriteFrame)
{
    if (!_barRenderer)
        return;
    _slidBallPressedRenderer->setSpriteFrame(spriteFrame);
    reapplyColorAndOpacity();
}

void Slider::loadSlidBallTextureDisabled(SpriteFrame* spriteFrame)
{
    if (!_barRenderer)
        return;
    _slidBallDisabledRenderer->setSpriteFrame(spriteFrame);
    reapplyColorAndOpacity();
}

// Loads by name record the type and name returned here; loads from a sprite frame record neither.
// The four getters below work the same way.
ResourceRecord Slider::getBackFile() const { return ResourceRecord(static_cast<int>(_barTexType), _textureFile); }

ResourceRecord Slider::getProgressBarFile() const
{
    return ResourceRecord(static_cast<int>(_progressBarTexType), _progressBarTextureFile);
}

ResourceRecord Slider::getBallNormalFile() const
{
    return ResourceRecord(static_cast<int>(_ballNTexType), _slidBallNormalTextureFile);
}

ResourceRecord Slider::getBallPressedFile() const
{
    return ResourceRecord(static_cast<int>(_ballPTexType), _slidBallPressedTextureFile);
}

ResourceRecord Slider::getBallDisabledFile() const
{
    return ResourceRecord(static_cast<int>(_ballDTexType), _slidBallDisabledTextureFile);
}

// ---- nine-slice

void Slider::setScale9Enabled(bool able)
{
    if (!_barRenderer)
        return;
    if (_scale9Enabled == able)
        return;
    // The flag has to change before the calls below. ignoreContentAdaptWithSize refuses true while
    // nine-slice is on, so with the old flag still set the restore in the else branch would do
    // nothing.
    _scale9Enabled = able;
    _barRenderer->setScale9Enabled(able);
    _progressBarRenderer->setScale9Enabled(able);
    if (able) {
        // Nine-slice needs a size of its own, so ignoring is turned off. That call overwrites
        // _prevIgnoreSize with false, hence the local copy, which is written back so that
        // switching nine-slice off can restore the earlier setting.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // The setters keep insets even while nine-slice is off but apply them only while it is on, so
    // the stored ones are passed through again here.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRenderer(_capInsetsProgressBarRenderer);
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    // A nine-slice slider cannot follow its image size; a request to do so is dropped without
    // being remembered.
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void Slider::setCapInsets(const Rect& capInsets)
{
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRenderer(capInsets);
}

// Limits the insets to the bar's current content size and stores them in either mode. With
// nine-slice on, the original rect and size are put back first, so that the insets apply to the
// whole image.
void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    if (!_barRenderer)
        return;
    _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (!_scale9Enabled)
        return;
    _barRenderer->setTextureRect(_originalBarRect, _barRenderer->isTextureRectRotated(), _barTextureSize);
    _barRenderer->setCapInsets(_capInsetsBarRenderer);
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets)
{
    if (!_barRenderer)
        return;
    // Works like the bar's setter, but the limit is the progress renderer's own content size, so
    // one rect given to setCapInsets can end up different for the two bars.
    _capInsetsProgressBarRenderer = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (!_scale9Enabled)
        return;
    _progressBarRenderer->setTextureRect(_originalProgressBarRect, _progressBarRenderer->isTextureRectRotated(),
                                         _progressBarTextureSize);
    _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
}

// ---- value

void Slider::setPercent(int percent)
{
    // With a maximum of 100, 150 becomes 100 and -3 becomes 0. The outer max wins, so a negative
    // maximum also gives 0.
    percent = std::max(0, std::min(percent, _maxPercent));
    if (percent == _percent)
        return;
    // The value and the look are updated before the event, so a handler that reads the slider sees
    // the new state. An unchanged value returned above, so a handler that sets the same percent
    // again does not start a loop.
    _percent = percent;
    updateVisualSlider();
    dispatchSliderEvent(EventType::ON_PERCENT_CHANGED);
}

// Places the ball and sizes the progress image from the current percent. For percent 25 of 100 on
// a bar 200 long, the ratio is 0.25 and the ball sits at x 50, at half the content height.
void Slider::updateVisualSlider()
{
    if (!_barRenderer)
        return;
    // A maximum of 0 or less has no ratio: it shows the start.
    const float ratio = _maxPercent > 0 ? static_cast<float>(static_cast<double>(_percent) / _maxPercent) : 0.0f;
    const float dis = ratio * _barLength;
    _slidBallRenderer->setPosition(Vec2(dis, _contentSize.height / 2.0f));
    // A nine-slice image can be resized without distorting its caps, so its width is simply set to
    // the ball's distance.
    if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(Size(dis, _contentSize.height));
        return;
    }
    // Cut the image rather than squeeze it.
    Rect rect = _progressBarRenderer->getTextureRect();
    // The width is measured in image units, because the renderer's scale stretches it afterwards.
    // An 80-wide image at ratio 0.25 is cut to 20, and with a scale of 200 / 80 = 2.5 it covers
    // 50, which is where the ball stands.
    rect.size.width = _progressBarTextureSize.width * ratio;
    _progressBarRenderer->setTextureRect(rect, _progressBarRenderer->isTextureRectRotated(), rect.size);
}

int Slider::percentAtPoint(const Vec2& point) const
{
    // The bar length is 0 until the first layout pass; returning here avoids dividing by it.
    if (_barLength <= 0.0f || _maxPercent <= 0)
        return 0;
    Vec3 local;
    // Widget's hitTest is called by name because the slider's own override does not fill in the
    // intersection, and the local x is what is needed here. The hit or miss result is ignored, so
    // a drag beside the bar still counts.
    Widget::hitTest(point, _hittedByCamera, &local);
    // On a bar 200 long with a maximum of 100, a local x of 51 gives 25.5, and the cast at the end
    // drops the fraction to give 25.
    const float value = local.x / _barLength * static_cast<float>(_maxPercent);
    // Clamped as a float: far points and NaN have no int.
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(_maxPercent))
        return _maxPercent;
    return static_cast<int>(value);
}

// ---- touch

bool Slider::hitTest(const Vec2& point, const Camera* camera, Vec3* /*intersection*/) const
{
    if (!_barRenderer)
        return false;
    const Rect ballRect(Vec2::ZERO, _slidBallNormalRenderer->getContentSize());
    if (isScreenPointInRect(point, camera, _slidBallRenderer->getWorldToNodeTransform(), ballRect, nullptr))
        return true;
    // The bar is tested in its own space with its unscaled size, so the transform accounts for
    // whatever scale the layout gave it.
    const Rect barRect(Vec2::ZERO, _barRenderer->getContentSize());
    return isScreenPointInRect(point, camera, _barRenderer->getWorldToNodeTransform(), barRect, nullptr);
}

bool Slider::handleTouchBegan(Touch* touch, Event* event)
{
    const bool result = Widget::handleTouchBegan(touch, event);
    // Widget's handler runs first because _hitted and _touchBeganPosition are read here after it.
    // If the touch changes the value, the percent event arrives before the ball-down event.
    if (_hitted) {
        setPercent(percentAtPoint(_touchBeganPosition));
        dispatchSliderEvent(EventType::ON_BALL_DOWN);
    }
    return result;
}

void Slider::handleTouchMoved(Touch* touch, Event* /*event*/)
{
    // The value follows the finger even once it leaves the bar; percentAtPoint then holds it at 0
    // or at the maximum.
    _touchMovePosition = touch->getLocation();
    setPercent(percentAtPoint(_touchMovePosition));
}

void Slider::handleTouchEnded(Touch* touch, Event* event)
{
    Widget::handleTouchEnded(touch, event);
    dispatchSliderEvent(EventType::ON_BALL_UP);
}

void Slider::handleTouchCancelled(Touch* touch, Event* event)
{
    Widget::handleTouchCancelled(touch, event);
    dispatchSliderEvent(EventType::ON_BALL_CANCEL);
}

void Slider::addSliderEventSelector(Ref* target, SEL_SlidPercentChangedEvent selector)
{
    _sliderEventListener = target;
    _sliderEventSelector = selector;
}

void Slider::dispatchSliderEvent(EventType event)
{
    // A handler may drop the last outside reference to this slider. The retain keeps the object
    // alive until the remaining callbacks have been read and called.
    retain();
    if (_sliderEventListener && _sliderEventSelector)
        (_sliderEventListener.get()->*_sliderEventSelector)(this, 0);
    if (_eventCallback)
        _eventCallback(this, event);
    if (_ccEventCallback)
        _ccEventCallback(this, 0);
    release();
}

// ---- renderers

Node* Slider::getVirtualRenderer() { return _barRenderer.get(); }

Size Slider::getVirtualRendererSize() const { return _barRenderer ? _barRenderer->getContentSize() : Size::ZERO; }

// Only marks both bars; adaptRenderers does the work, so several size changes before it cost one
// layout.
void Slider::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::adaptRenderers()
{
    // The bar goes first because it records _barLength, which the progress step needs when it
    // calls updateVisualSlider.
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererDirty = false;
    }
}

// Fits the bar to the content and stores the width as the track length. A 100 by 10 image in a 200
// by 20 slider gets a scale of 2 both ways. An image without area keeps a scale of 1, since the
// division would have no usable result.
void Slider::barRendererScaleChangedWithSize()
{
    const Size size = _contentSize;
    _barLength = size.width;
    if (_unifySize) {
        _barRenderer->setPreferredSize(size);
    } else if (_ignoreSize) {
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(size);
        _barRenderer->setScale(1.0f);
    } else if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
        _barRenderer->setScale(1.0f);
    } else {
        _barRenderer->setScaleX(size.width / _barTextureSize.width);
        _barRenderer->setScaleY(size.height / _barTextureSize.height);
    }
    _barRenderer->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    updateVisualSlider();
}

// Sizes the progress image for a full bar; updateVisualSlider at the end cuts it back to the
// current percent.
void Slider::progressBarRendererScaleChangedWithSize()
{
    const Size size = _contentSize;
    const Size& texture = _progressBarTextureSize;
    const bool hasTexture = texture.width > 0.0f && texture.height > 0.0f;
    if (_unifySize) {
        _progressBarRenderer->setPreferredSize(size);
    } else if (_ignoreSize) {
        // Even when the bar shows at its natural size, the progress image is scaled to the
        // content, because its own image may have different measures.
        if (!_scale9Enabled && hasTexture) {
            _progressBarRenderer->setScaleX(size.width / texture.width);
            _progressBarRenderer->setScaleY(size.height / texture.height);
        }
    } else if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(size);
        _progressBarRenderer->setScale(1.0f);
    } else if (!hasTexture) {
        _progressBarRenderer->setScale(1.0f);
        return;
    } else {
        _progressBarRenderer->setScaleX(size.width / texture.width);
        _progressBarRenderer->setScaleY(size.height / texture.height);
    }
    _progressBarRenderer->setPosition(Vec2(0.0f, size.height / 2.0f));
    updateVisualSlider();
}

// ---- press looks

void Slider::showNormalState()
{
    if (!_barRenderer)
        return;
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    // Undoes what the other two states may have left on the normal ball: the grey program and the
    // enlarged scale.
    _slidBallNormalRenderer->setGLProgramState(normalProgramStateFor(_slidBallNormalRenderer->getTexture()));
    _slidBallNormalRenderer->setScale(1.0f);
}

void Slider::showPressedState()
{
    if (!_barRenderer)
        return;
    _slidBallNormalRenderer->setGLProgramState(normalProgramStateFor(_slidBallNormalRenderer->getTexture()));
    if (_isSliderBallPressedTextureLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
    } else {
        // Without a pressed image the normal ball grows instead: a zoom of 0.1 gives a scale of
        // 1.1.
        _slidBallNormalRenderer->setScale(1.0f + _zoomScale);
    }
}

void Slider::showDisabledState()
{
    if (!_barRenderer)
        return;
    if (_isSliderBallDisabledTexturedLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    } else {
        _slidBallNormalRenderer->setGLProgramState(grayProgramStateFor(_slidBallNormalRenderer->getTexture()));
        _slidBallNormalRenderer->setVisible(true);
    }
    // A slider disabled during a press would otherwise keep the enlarged ball.
    _slidBallNormalRenderer->setScale(1.0f);
    _slidBallPressedRenderer->setVisible(false);
}

// ---- cloning

Widget* Slider::createCloneInstance() { return create(); }

void Slider::copyOwnProperties(Widget* model)
{
    // A model of another type copies nothing.
    auto* source = dynamic_cast<Slider*>(model);
    if (!source)
        return;
    _prevIgnoreSize = source->_prevIgnoreSize;
    setScale9Enabled(source->_scale9Enabled);
    // A model made by "new" was never initialised and has no renderers.
    if (source->_barRenderer && _barRenderer) {
        source->_barRenderer->copyTo(_barRenderer.get());
        afterBarLoaded();
    }
    if (source->_progressBarRenderer && _progressBarRenderer) {
        source->_progressBarRenderer->copyTo(_progressBarRenderer.get());
        // The source's progress image may be cut: take its whole image.
        _progressBarRenderer->setTextureRect(source->_originalProgressBarRect,
                                             _progressBarRenderer->isTextureRectRotated(),
                                             source->_progressBarTextureSize);
        // Runs only after the whole image is back. A source at 25 percent of an 80-wide image
        // shows a 20-wide cut, and recording that as the full size would shorten each later
        // progress.
        afterProgressBarLoaded();
    }
    for (auto pair : {std::make_pair(_slidBallNormalRenderer.get(), source->_slidBallNormalRenderer.get()),
                      std::make_pair(_slidBallPressedRenderer.get(), source->_slidBallPressedRenderer.get()),
                      std::make_pair(_slidBallDisabledRenderer.get(), source->_slidBallDisabledRenderer.get())}) {
        // Balls without a texture are skipped, so the clone's own empty sprite stays as it is.
        if (pair.first && pair.second && pair.second->getTexture())
            pair.first->setSpriteFrame(pair.second->getSpriteFrame());
    }
    // The maximum first: the percent is clamped to it.
    _maxPercent = source->_maxPercent;
    // Set before the callbacks are copied, so the change made by cloning is not reported to the
    // source's listeners.
    setPercent(source->_percent);
    _isSliderBallPressedTextureLoaded = source->_isSliderBallPressedTextureLoaded;
    _isSliderBallDisabledTexturedLoaded = source->_isSliderBallDisabledTexturedLoaded;
    _sliderEventListener = source->_sliderEventListener;
    _sliderEventSelector = source->_sliderEventSelector;
    _eventCallback = source->_eventCallback;
    _ccEventCallback = source->_ccEventCallback;
    _textureFile = source->_textureFile;
    _progressBarTextureFile = source->_progressBarTextureFile;
    _slidBallNormalTextureFile = source->_slidBallNormalTextureFile;
    _slidBallPressedTextureFile = source->_slidBallPressedTextureFile;
    _slidBallDisabledTextureFile = source->_slidBallDisabledTextureFile;
}

} // namespace ui
} // namespace veved2d
