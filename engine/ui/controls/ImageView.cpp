/*
 * Shows one image through a single Scale9Sprite kept as a protected child. Both texture loaders
 * fill that sprite, then afterImageLoaded notes the image's size and marks the fit as stale. Size
 * changes and scale-9 switches set the same mark, and adaptRenderers does the resizing once, when
 * it next runs. Until the renderer exists, the loaders and the setters that work on it return
 * without effect.
 */
#include "engine/ui/controls/ImageView.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {
namespace ui {

namespace {
const ObjectFactory::TInfo imageViewFactoryRecord("ImageView", &ImageView::createInstance);
}

ImageView* ImageView::create()
{
    return initAutoreleased(new ImageView());
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType)
{
    return initAutoreleased(new ImageView(), [&](ImageView* v) { return v->init(imageFileName, texType); });
}

Ref* ImageView::createInstance() { return create(); }

ImageView::ImageView() = default;

// Defined here because the header only forward-declares Scale9Sprite, and dropping the reference
// needs the full type.
ImageView::~ImageView()
{
    _imageRenderer.reset();
}

bool ImageView::init()
{
    if (!Widget::init())
        return false;
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType)
{
    // Comes first because loadTexture returns early without a renderer. An empty name still counts
    // as success and gives a widget with no image yet.
    if (!Widget::init())
        return false;
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const { return "ImageView"; }

void ImageView::createRenderers()
{
    ownRenderer(_imageRenderer, Scale9Sprite::create());
    // Matches the initial false of _scale9Enabled: setScale9Enabled returns early on an unchanged
    // value and would not correct a different start.
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer.get(), -1, -1);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType)
{
    if (!_imageRenderer)
        return;
    if (fileName.empty())
        return;
    _textureFile = fileName;
    _imageTexType = texType;
    switch (texType) {
    case TextureResType::LOCAL:
        _imageRenderer->initWithFile(fileName);
        break;
    case TextureResType::PLIST:
        _imageRenderer->initWithSpriteFrameName(fileName);
        break;
    }
    // A widget that does not follow its image, but has no size set yet, takes the image's size
    // once. A custom size already set stays.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _imageRenderer->getContentSize();
    afterImageLoaded();
}

void ImageView::loadTexture(SpriteFrame* spriteFrame)
{
    if (!_imageRenderer)
        return;
    _imageRenderer->initWithSpriteFrame(spriteFrame);
    afterImageLoaded();
}

// Common end of both loaders, which have already checked the renderer. The mark at the end makes
// the next adaptRenderers resize the sprite for the new image.
void ImageView::afterImageLoaded()
{
    _imageTextureSize = _imageRenderer->getContentSize();
    reapplyColorAndOpacity();
    fitContentToRenderer(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

ResourceRecord ImageView::getRenderFile() const
{
    return ResourceRecord(static_cast<int>(_imageTexType), _textureFile);
}

void ImageView::setTextureRect(const Rect& rect)
{
    if (!_imageRenderer)
        return;
    if (_scale9Enabled)
        return;
    // The qualified call runs Sprite's own version, whatever Scale9Sprite overrides.
    _imageRenderer->Sprite::setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (!_imageRenderer)
        return;
    if (_scale9Enabled == enabled)
        return;
    // Set before the ignoreContentAdaptWithSize calls below, whose guard reads it: if it were
    // still true when switching off, restoring an ignore value of true would be refused.
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    if (enabled) {
        // The next call overwrites _prevIgnoreSize with false, so the old setting is saved and put
        // back. If _ignoreSize was true, _prevIgnoreSize ends up true, and switching scale-9 off
        // hands that true back to the widget.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Insets set while scale-9 was off were stored but not sent to the renderer, so they are sent
    // now.
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    if (!_imageRenderer)
        return;
    // The result depends on the image size recorded at the last load, so an image should be loaded
    // before its insets are set.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled)
        _imageRenderer->setCapInsets(_capInsets);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer.get(); }

Size ImageView::getVirtualRendererSize() const { return _imageTextureSize; }

void ImageView::setGLProgram(GLProgram* glProgram)
{
    if (!_imageRenderer)
        return;
    Widget::setGLProgram(glProgram);
    _imageRenderer->setGLProgram(glProgram);
}

void ImageView::setGLProgramState(GLProgramState* glProgramState)
{
    if (!_imageRenderer)
        return;
    Widget::setGLProgramState(glProgramState);
    _imageRenderer->setGLProgramState(glProgramState);
}

void ImageView::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_imageRenderer)
        _imageRenderer->setBlendFunc(blendFunc);
}

// The fallback is static because the method returns a reference, which has to outlive the call.
const BlendFunc& ImageView::getBlendFunc() const
{
    // A sprite's value before it is initialised.
    static const BlendFunc none{1, 0};
    return _imageRenderer ? _imageRenderer->getBlendFunc() : none;
}

void ImageView::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers()
{
    if (!_imageRendererAdaptDirty)
        return;
    imageTextureScaleChangedWithSize();
    _imageRendererAdaptDirty = false;
}

// Stretches the sprite to the content size and positions it at the middle: in a 200 by 80 widget
// that is (100, 40).
void ImageView::imageTextureScaleChangedWithSize()
{
    _imageRenderer->setPreferredSize(_contentSize);
    _imageRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Widget* ImageView::createCloneInstance() { return create(); }

// The frame is loaded before the insets are copied, since setCapInsets works from the size of the
// loaded image. A model of another type changes nothing here.
void ImageView::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<ImageView*>(model);
    if (!source)
        return;
    _prevIgnoreSize = source->_prevIgnoreSize;
    setScale9Enabled(source->_scale9Enabled);
    // A model made by "new" was never initialised and has no renderer.
    if (SpriteFrame* frame = source->_imageRenderer ? source->_imageRenderer->getSpriteFrame() : nullptr)
        loadTexture(frame);
    setCapInsets(source->_capInsets);
}

} // namespace ui
} // namespace veved2d
