/*
 * Shows a percentage of a bar image, by cutting the texture rect or, with scale-9, by resizing a
 * sliced sprite. A load records the whole image's size and rect before anything is cut, and later
 * cuts are computed from that record. barRendererScaleChangedWithSize sets _totalLength, the full
 * length of the bar, on which the right-hand position, the scale-9 width and setPercent rely. Size
 * changes wait for adaptRenderers, while a new percentage is drawn at once if the length is above
 * zero.
 */
#include "engine/ui/controls/LoadingBar.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <algorithm>

namespace veved2d {
namespace ui {

namespace {
const ObjectFactory::TInfo loadingBarFactoryRecord("LoadingBar", &LoadingBar::createInstance);
}

LoadingBar* LoadingBar::create()
{
    return initAutoreleased(new LoadingBar());
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage)
{
    return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage)
{
    // Loads before setting the percentage: the load works out the bar's length, without which
    // setPercent only stores the number. The percentage starts at 100, so the new image is first
    // whole and then cut.
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(textureName, texType);
        bar->setPercent(percentage);
    }
    return bar;
}

Ref* LoadingBar::createInstance() { return create(); }

LoadingBar::LoadingBar() = default;

LoadingBar::~LoadingBar()
{
    _barRenderer.reset();
}

std::string LoadingBar::getDescription() const { return "LoadingBar"; }

void LoadingBar::createRenderers()
{
    ownRenderer(_barRenderer, Scale9Sprite::create());
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer.get(), -1, -1);
    // The anchor for Direction::LEFT, the initial value; setDirection returns early when the
    // direction is unchanged and would not set it.
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::setDirection(Direction direction)
{
    if (!_barRenderer)
        return;
    if (_direction == direction)
        return;
    _direction = direction;
    if (direction == Direction::LEFT) {
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        _barRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
    } else {
        // The right edge is the fixed point: with the anchor at x = 1 and the position at the full
        // length, a narrower sprite still ends at the right.
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        _barRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
    }
    applyFlip();
}

// A cut keeps the left part of the image. Mirroring puts that part at the right end, so a bar
// growing leftwards begins with the same pixels as one growing rightwards. With scale-9 on, the
// flip is left as it is.
void LoadingBar::applyFlip()
{
    if (!_barRenderer)
        return;
    if (!_scale9Enabled)
        _barRenderer->setFlippedX(_direction == Direction::RIGHT);
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType)
{
    if (!_barRenderer)
        return;
    if (texture.empty())
        return;
    _textureFile = texture;
    _renderBarTexType = texType;
    switch (texType) {
    case TextureResType::LOCAL:
        // The qualified calls in this switch run Sprite's own versions, whatever Scale9Sprite
        // overrides.
        _barRenderer->Sprite::setTexture(texture);
        break;
    case TextureResType::PLIST:
        _barRenderer->Sprite::setSpriteFrame(texture);
        break;
    }
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _barRenderer->getContentSize();
    afterBarLoaded();
}

void LoadingBar::loadTexture(SpriteFrame* spriteFrame)
{
    if (!_barRenderer)
        return;
    _barRenderer->initWithSpriteFrame(spriteFrame);
    afterBarLoaded();
}

// The order matters. Size and rect are read while the sprite still shows the whole image, because
// updateProgressBar narrows both. The scale step then derives _totalLength from the recorded size
// or the content size, and the current percentage is applied to the new image last.
void LoadingBar::afterBarLoaded()
{
    _barRendererTextureSize = _barRenderer->getContentSize();
    _originalRect = _barRenderer->getTextureRect();
    _barRenderer->setAnchorPoint(_direction == Direction::LEFT ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f));
    applyFlip();
    _barRenderer->setCapInsets(_capInsets);
    reapplyColorAndOpacity();
    barRendererScaleChangedWithSize();
    fitContentToRenderer(_barRendererTextureSize);
    updateProgressBar();
    _barRendererAdaptDirty = true;
}

ResourceRecord LoadingBar::getRenderFile() const
{
    return ResourceRecord(static_cast<int>(_renderBarTexType), _textureFile);
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (!_barRenderer)
        return;
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    if (enabled) {
        // The next call sets _prevIgnoreSize to false, so the setting from before scale-9 is saved
        // and put back for the later switch off.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    // Redraws the percentage in the new mode: a resized sprite when switching on, a cut rect when
    // switching off.
    updateProgressBar();
    _barRendererAdaptDirty = true;
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    if (!_barRenderer)
        return;
    _capInsets = Helper::restrictCapInsetRect(capInsets, _barRendererTextureSize);
    if (!_scale9Enabled)
        return;
    // A percentage applied without scale-9 leaves the rect cut, so the whole image is put back
    // before it is sliced.
    _barRenderer->setTextureRect(_originalRect, _barRenderer->isTextureRectRotated(), _barRendererTextureSize);
    _barRenderer->setCapInsets(_capInsets);
}

void LoadingBar::setPercent(float percent)
{
    // With the arguments in this order a NaN becomes 0, because the comparison inside std::max
    // fails and the first argument is returned.
    const float clamped = std::min(100.0f, std::max(0.0f, percent));
    if (clamped == _percent)
        return;
    _percent = clamped;
    // Without a length the value is only stored; the next load applies it through
    // updateProgressBar.
    if (_totalLength <= 0.0f)
        return;
    updateProgressBar();
}

void LoadingBar::updateProgressBar()
{
    if (!_barRenderer)
        return;
    if (_scale9Enabled) {
        setScale9Scale();
        return;
    }
    Rect rect = _barRenderer->getTextureRect();
    // Computed from the recorded full width, not the current rect, so repeated cuts do not add up.
    // An image 200 wide at 25 percent is cut to 50; in a widget 400 wide the sprite's scale of 2
    // shows that as 100, a quarter of the widget.
    rect.size.width = _barRendererTextureSize.width * (_percent / 100.0f);
    _barRenderer->setTextureRect(rect, _barRenderer->isTextureRectRotated(), rect.size);
}

// Changes the width of the sliced sprite instead of its texture rect: 25 percent of a length of
// 400 gives a width of 100.
void LoadingBar::setScale9Scale()
{
    _barRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    // The scale-9 sprite is sized from the widget, so following the image's size is refused while
    // it is on.
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

Node* LoadingBar::getVirtualRenderer() { return _barRenderer.get(); }

Size LoadingBar::getVirtualRendererSize() const { return _barRendererTextureSize; }

void LoadingBar::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers()
{
    if (!_barRendererAdaptDirty)
        return;
    barRendererScaleChangedWithSize();
    _barRendererAdaptDirty = false;
}

// Picks the full length first, then places the sprite by it. A widget that ignores its size takes
// the image's width at scale 1. Otherwise the length is the content width, and without scale-9 the
// image is stretched to fit: a 200 by 20 image in a 400 by 40 widget gets a scale of 2 both ways.
void LoadingBar::barRendererScaleChangedWithSize()
{
    if (_unifySize) {
        _totalLength = _contentSize.width;
        setPercent(_percent);
    } else if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            setScale9Scale();
            _barRenderer->setScale(1.0f);
        } else {
            const Size textureSize = _barRendererTextureSize;
            // Keeps an image without width or height out of the divisions below.
            if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
                _barRenderer->setScale(1.0f);
                return;
            }
            _barRenderer->setScaleX(_contentSize.width / textureSize.width);
            _barRenderer->setScaleY(_contentSize.height / textureSize.height);
        }
    }
    if (_direction == Direction::LEFT)
        _barRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
    else
        _barRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
}

Widget* LoadingBar::createCloneInstance() { return create(); }

// The renderer is copied and made whole before afterBarLoaded records its size and rect. Insets
// and percentage follow, since both work from that record.
void LoadingBar::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<LoadingBar*>(model);
    if (!source)
        return;
    _prevIgnoreSize = source->_prevIgnoreSize;
    setScale9Enabled(source->_scale9Enabled);
    // A model made by "new" was never initialised and has no renderer.
    if (source->_barRenderer && _barRenderer) {
        source->_barRenderer->copyTo(_barRenderer.get());
        // The source's renderer may be cut: load its whole image.
        _barRenderer->setTextureRect(source->_originalRect, _barRenderer->isTextureRectRotated(),
                                     source->_barRendererTextureSize);
        afterBarLoaded();
    }
    setCapInsets(source->_capInsets);
    setPercent(source->_percent);
    setDirection(source->_direction);
    _textureFile = source->_textureFile;
    _totalLength = source->_totalLength;
    _barRendererTextureSize = source->_barRendererTextureSize;
}

} // namespace ui
} // namespace veved2d
