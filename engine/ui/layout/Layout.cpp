/*
 * Arranges child nodes by a chosen layout type, paints a colour, gradient or image behind them and
 * can clip them to its own rectangle. Changes to children or size raise dirty flags, and visit
 * settles them before drawing: first the renderers, then the layout, then the children, plain or
 * between clipping commands. Backgrounds are protected children with negative z orders, apart from
 * the ordinary children that get arranged. Clipping uses either a stencil shape kept beside the
 * node tree or a scissor rectangle computed in world space. Settings are stored even while no
 * renderer exists, and are applied when one is made.
 */
#include "engine/ui/layout/Layout.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <new>

namespace veved2d {
namespace ui {

namespace {

const ObjectFactory::TInfo layoutFactoryRecord("Layout", &Layout::createInstance);

// The parent's transform or content size changed.
constexpr std::uint32_t kParentGeometryDirty = 3u;

} // namespace

Layout* Layout::create()
{
    return initAutoreleased(new (std::nothrow) Layout());
}

Ref* Layout::createInstance() { return create(); }

Layout::Layout()
    : _stencilStateManager(new StencilStateManager())
{
    // The callbacks are set once here and the commands merely re-initialised for each frame. They
    // are members because the renderer receives their addresses and runs them after visit has
    // returned. Capturing the raw manager works because it is deleted together with this object.
    StencilStateManager* manager = _stencilStateManager;
    _beforeVisitCmdStencil.func = [manager] { manager->onBeforeVisit(); };
    _afterDrawStencilCmd.func = [manager] { manager->onAfterDrawStencil(); };
    _afterVisitCmdStencil.func = [manager] { manager->onAfterVisit(); };
    _beforeVisitCmdScissor.func = [this] { beginScissor(); };
    _afterVisitCmdScissor.func = [this] { endScissor(); };
}

Layout::~Layout()
{
    _clippingStencil.reset();
    _backGroundImage.reset();
    _colorRender.reset();
    _gradientRender.reset();
    delete _stencilStateManager;
}

bool Layout::init()
{
    if (!Widget::init())
        return false;
    // The size of a layout is set from outside and not taken from a texture or text, so automatic
    // sizing goes off before the first size is set.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    passFocusSearch = [this](FocusDirection direction, Widget* base) {
        return findNearestChildIndex(direction, base);
    };
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

// Children and the layout pass.

void Layout::addChild(Node* child)
{
    // Tested before the child is asked for its z order and tag. The overload called next tests
    // again, since callers can also reach it directly.
    if (canAdoptChild(child, "Layout::addChild"))
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder)
{
    if (canAdoptChild(child, "Layout::addChild"))
        addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAdoptChild(child, "Layout::addChild"))
        return;
    // Supplied before the child is added, so it already carries parameters of the right kind when
    // the next pass reads them. Nodes that are not widgets have none.
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyLayoutParameter(widget);
    // Render commands are sorted by global z order. Sharing the layout's value keeps a child
    // between the commands that begin and end clipping.
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    // The arranging itself waits for the next visit, so adding a hundred children in a row costs
    // one pass.
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAdoptChild(child, "Layout::addChild"))
        return;
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyLayoutParameter(widget);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    // The remaining children keep their places until the next layout pass closes the gap.
    _doLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::setGlobalZOrder(float globalZOrder)
{
    Widget::setGlobalZOrder(globalZOrder);
    // The stencil is not among the children, so it has to be told separately.
    if (_clippingStencil)
        _clippingStencil->setGlobalZOrder(globalZOrder);
    // The call is virtual, so a nested layout passes the value on to its own children.
    for (Node* child : _children)
        child->setGlobalZOrder(globalZOrder);
}

// Leaves parameters of the right kind in place and replaces the others; null fails the cast and
// gets a new object as well. Switching between VERTICAL and HORIZONTAL therefore keeps margins
// already set, while a switch to RELATIVE starts from fresh ones.
void Layout::supplyLayoutParameter(Widget* child)
{
    LayoutParameter* current = child->getLayoutParameter();
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (!dynamic_cast<LinearLayoutParameter*>(current))
            child->setLayoutParameter(LinearLayoutParameter::create());
        break;
    case Type::RELATIVE:
        if (!dynamic_cast<RelativeLayoutParameter*>(current))
            child->setLayoutParameter(RelativeLayoutParameter::create());
        break;
    default:
        break;
    }
}

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    // Children added earlier carry parameters for the old type, which the new manager could not
    // use.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyLayoutParameter(widget);
    }
    _doLayoutDirty = true;
}

// For callers that need final child positions at once, without waiting for the next visit.
void Layout::forceDoLayout()
{
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    // No manager means that children stay where their own positions put them.
    default:
        return nullptr;
    }
}

void Layout::doLayout()
{
    if (!_doLayoutDirty)
        return;
    // Sorting comes first, so the manager meets the children in their drawing order.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager())
        manager->doLayout(this);
    // Cleared after the manager has finished, so marks raised by its own moves do not cause
    // another pass in the next frame.
    _doLayoutDirty = false;
}

void Layout::onEnter()
{
    Widget::onEnter();
    // Enter and exit are forwarded by hand because the stencil has no parent to do it.
    if (_clippingStencil)
        _clippingStencil->onEnter();
    // The layout may have been entered under a different parent, so neither the old arrangement
    // nor the old world rectangle can be relied on.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil)
        _clippingStencil->onExit();
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil)
        _clippingStencil->setCameraMask(mask, applyChildren);
}

void Layout::handleSizeChanged()
{
    Widget::handleSizeChanged();
    // The mask is drawn in the layout's own coordinates and has to follow its size.
    updateStencilShape();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage)
        updateBackGroundImagePlacement();
    if (_colorRender)
        _colorRender->setContentSize(_contentSize);
    if (_gradientRender)
        _gradientRender->setContentSize(_contentSize);
}

// Background image.

void Layout::createBackGroundImage()
{
    ownRenderer(_backGroundImage, Scale9Sprite::create());
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // Order -1 puts the image over the colour or gradient at -2 and behind content at 0 or above.
    addProtectedChild(_backGroundImage.get(), -1, -1);
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::updateBackGroundImagePlacement()
{
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // A sliced image fills the layout, while a simple one keeps its natural size in the centre: a
    // 64 by 64 texture in a 200 by 100 layout stays 64 by 64 around (100, 50).
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    // An empty name leaves the present image in place; removeBackGroundImage is the way to drop
    // it.
    if (fileName.empty())
        return;
    if (!_backGroundImage)
        createBackGroundImage();
    _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    if (texType == TextureResType::LOCAL)
        _backGroundImage->initWithFile(fileName);
    else
        _backGroundImage->initWithSpriteFrameName(fileName);
    // Read directly after loading, while the sprite still has its natural size; the placement
    // below may stretch it.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    updateBackGroundImagePlacement();
    // Applied again on each load, so a tint or opacity chosen before the image existed takes
    // effect.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::removeBackGroundImage()
{
    if (!_backGroundImage)
        return;
    removeProtectedChild(_backGroundImage.get(), true);
    _backGroundImage.reset();
    // Clearing the name also keeps a later clone from loading the removed image.
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (_backGroundScale9Enabled == enabled)
        return;
    _backGroundScale9Enabled = enabled;
    // The calls below need a renderer, so one is made even if no image was ever set.
    if (!_backGroundImage) {
        createBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImage->setPreferredSize(enabled ? _contentSize : _backGroundImageTextureSize);
    // Insets given while slicing was off were stored but not applied, so they are sent again.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage)
        _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(std::uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage)
        _backGroundImage->setOpacity(opacity);
}

ResourceRecord Layout::getRenderFile() const
{
    return ResourceRecord(static_cast<int>(_bgImageTexType), _backGroundImageFileName);
}

// Background colour.

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (_colorType == type)
        return;
    // The outgoing type decides what goes: leaving SOLID drops the colour, leaving GRADIENT drops
    // the gradient. With any other type both are considered, and the null tests skip what is not
    // there.
    const bool dropColor = _colorType != BackGroundColorType::GRADIENT;
    const bool dropGradient = _colorType != BackGroundColorType::SOLID;
    if (dropColor && _colorRender) {
        // Detached before the reference is dropped, since the call still needs the pointer.
        removeProtectedChild(_colorRender.get(), true);
        _colorRender.reset();
    }
    if (dropGradient && _gradientRender) {
        removeProtectedChild(_gradientRender.get(), true);
        _gradientRender.reset();
    }
    _colorType = type;
    addBackGroundColorRenderer();
}

// Builds a renderer from the stored values, so colours, opacity and direction set under another
// type are not lost. Types other than SOLID and GRADIENT get none.
void Layout::addBackGroundColorRenderer()
{
    if (_colorType == BackGroundColorType::SOLID) {
        ownRenderer(_colorRender, LayerColor::create());
        _colorRender->setContentSize(_contentSize);
        _colorRender->setOpacity(_colorOpacity);
        _colorRender->setColor(_color);
        addProtectedChild(_colorRender.get(), -2, -1);
    } else if (_colorType == BackGroundColorType::GRADIENT) {
        ownRenderer(_gradientRender, LayerGradient::create());
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_colorOpacity);
        _gradientRender->setStartColor(_startColor);
        _gradientRender->setEndColor(_endColor);
        _gradientRender->setVector(_alongVector);
        addProtectedChild(_gradientRender.get(), -2, -1);
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    _color = color;
    if (_colorRender)
        _colorRender->setColor(color);
}

// Sets the pair used by GRADIENT; the single colour of SOLID is stored apart, so neither overload
// disturbs the other.
void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _startColor = startColor;
    if (_gradientRender)
        _gradientRender->setStartColor(startColor);
    _endColor = endColor;
    if (_gradientRender)
        _gradientRender->setEndColor(endColor);
}

void Layout::setBackGroundColorOpacity(std::uint8_t opacity)
{
    _colorOpacity = opacity;
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        if (_colorRender)
            _colorRender->setOpacity(opacity);
        break;
    case BackGroundColorType::GRADIENT:
        if (_gradientRender)
            _gradientRender->setOpacity(opacity);
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender)
        _gradientRender->setVector(vector);
}

// Clipping.

void Layout::setClippingEnabled(bool enabled)
{
    if (_clippingEnabled == enabled)
        return;
    _clippingEnabled = enabled;
    // Scissor clipping has no object to prepare; the flag is enough for visit to act on.
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (enabled) {
        _clippingStencil = DrawNode::create(2.0f);
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        // A stencil made while the layout is already on stage has missed onEnter and receives it
        // now. The exit below mirrors this before the reference is dropped.
        if (_running)
            _clippingStencil->onEnter();
        updateStencilShape();
    } else {
        if (_running)
            _clippingStencil->onExit();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (_clippingType == type)
        return;
    const bool enabled = _clippingEnabled;
    // Switched off under the old type and on again under the new one. Changing the type while
    // clipping is on would leave a stencil behind, or leave STENCIL without one.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::updateStencilShape()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil)
        return;
    // A draw node accumulates shapes, so without clearing, an earlier larger rectangle would go on
    // widening the mask.
    _clippingStencil->clear();
    const Vec2 corners[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f),
                             Vec2(_contentSize.width, _contentSize.height), Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

const Rect& Layout::getClippingRect()
{
    // Brings the rectangle up to date first. A nested layout asks its clipping parent through this
    // method, so the computation can climb several levels.
    computeClippingRect();
    return _clippingRect;
}

void Layout::computeClippingRect()
{
    if (!_clippingRectDirty)
        return;
    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // The scale terms turn the local size into a world size: a width of 100 under a scale of 2
    // gives 200. The result is aligned to the axes, as a scissor rectangle must be.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    _clippingParent = nullptr;
    // Finds the nearest clipping layout along an unbroken chain of Layout parents. Its rectangle
    // is already cut to its own clipping parent, so one level is enough here.
    for (Node* parent = _parent; parent; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (!layout)
            break;
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    float x = worldPos.x - scissorWidth * _anchorPoint.x;
    float y = worldPos.y - scissorHeight * _anchorPoint.y;
    float width = scissorWidth;
    float height = scissorHeight;
    if (_clippingParent) {
        const Rect parentRect = _clippingParent->getClippingRect();
        // With the anchor at zero, a child from 80 to 230 in a parent from 100 to 200 has left
        // -20, so x becomes 100 and the width 130. Then right is 30 and the width ends at 100.
        const float left = worldPos.x - parentRect.origin.x;
        if (left < 0.0f) {
            x = parentRect.origin.x;
            width += left;
        }
        const float right = (worldPos.x + scissorWidth) - (parentRect.origin.x + parentRect.size.width);
        if (right > 0.0f)
            width -= right;
        // The origin is the bottom edge, so an overhang at the top shortens the height alone,
        // while one at the bottom also raises y.
        const float top = (worldPos.y + scissorHeight) - (parentRect.origin.y + parentRect.size.height);
        if (top > 0.0f)
            height -= top;
        const float bottom = worldPos.y - parentRect.origin.y;
        if (bottom < 0.0f) {
            y = parentRect.origin.y;
            height += bottom;
        }
        // A child wholly outside ends up negative: from 250 to 300 against a right edge of 200
        // gives 50 - 100 = -50. Zero makes that an empty rectangle.
        if (width < 0.0f)
            width = 0.0f;
        if (height < 0.0f)
            height = 0.0f;
    }
    _clippingRect = Rect(x, y, width, height);
    _clippingRectDirty = false;
}

// Runs when the renderer executes the command, not during visit. It remembers the scissor state it
// finds, so that endScissor can put it back and nested layouts unwind in order.
void Layout::beginScissor()
{
    GLView* view = _director->getOpenGLView();
    _scissorOldState = view && view->isScissorEnabled();
    if (!_scissorOldState)
        glEnable(GL_SCISSOR_TEST);
    computeClippingRect();
    if (!view)
        return;
    // Saved before it is overwritten; the call to the view is skipped when both rectangles are
    // equal.
    _clippingOldRect = view->getScissorRect();
    if (!_clippingRect.equals(_clippingOldRect))
        view->setScissorInPoints(_clippingRect.origin.x, _clippingRect.origin.y, _clippingRect.size.width,
                                 _clippingRect.size.height);
}

void Layout::endScissor()
{
    // If scissoring was on before, an outer layout is still clipping and gets its rectangle back.
    // If not, this layout was the outermost and the test is switched off.
    if (_scissorOldState) {
        GLView* view = _director->getOpenGLView();
        if (view && !_clippingOldRect.equals(_clippingRect))
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y,
                                     _clippingOldRect.size.width, _clippingOldRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Visit.

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || !_initialised)
        return;
    // Both steps come before drawing, because the visit turns positions and sizes into render
    // commands.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (_clippingType == ClippingType::STENCIL)
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    else
        scissorClippingVisit(renderer, parentTransform, parentFlags);
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Comes first because it brings the model-view transform up to date, which is then loaded for
    // the stencil and the children.
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // Commands added from here on go into the group's own queue until popGroup, which keeps mask
    // and content together. Push and pop must stay paired, as must the matrix calls.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    // The order is the mechanism: set up for the mask, draw the mask, switch to testing against
    // it, draw the content, then restore the state.
    _beforeVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdStencil);
    if (_clippingStencil)
        _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    // Protected children are visited here too, so the backgrounds are clipped along with the
    // content.
    visitProtectedChildrenAndDraw(renderer, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // The rectangle is in world space, so a moved ancestor makes it stale as well. Checked before
    // ProtectedNode::visit, which clears the node's own flags.
    if ((parentFlags & kParentGeometryDirty) || _transformUpdated || _contentSizeDirty)
        _clippingRectDirty = true;
    _beforeVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdScissor);
    // The children queue their commands between the two scissor commands, and the shared global z
    // order keeps them there.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdScissor);
}

// Clone.

Widget* Layout::createCloneInstance() { return create(); }

void Layout::copyOwnProperties(Widget* widget)
{
    auto* layout = dynamic_cast<Layout*>(widget);
    // A source that is not a Layout leaves these properties at their defaults.
    if (!layout)
        return;
    // Goes before the image, so that loading picks the right rendering type and size.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    // Uses the setter so that the renderer is built; the colour setters after it then reach that
    // renderer.
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_color);
    setBackGroundColor(layout->_startColor, layout->_endColor);
    setBackGroundColorOpacity(layout->_colorOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    // Enabling before choosing the type works because setClippingType switches off and on again
    // when the type differs.
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

} // namespace ui
} // namespace veved2d
