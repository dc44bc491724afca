/*
 * Turns a scrolling list into pages as large as the view and draws a strip of dots that follows
 * them. Moves of the inner container pass through moveInnerContainerBy, which finds the centred
 * page again and marks its dot. On release a fast swipe picks a neighbouring page, while a slow
 * one lets the magnetic scroll settle. When an auto-scroll ends, a listener on the base scroll
 * view compares the page with the one noted at the press and reports a turn. Item changes must
 * reach markItemsChanged, which keeps the dot count equal to the page count.
 */
#include "engine/ui/scroll/PageView.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Utils.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace veved2d {
namespace ui {

namespace {

// Built during static initialization, so the name is tied to its creation function without a call
// from elsewhere.
const ObjectFactory::TInfo pageViewFactoryRecord("PageView", &PageView::createInstance);

// Shared by the marker and by the dots, until setIndexNodesTexture switches both to another image.
const char kCircleImage[] =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAA8ElEQVRIx62VyRGCQBBF+6gWRCEmYDIQkhiBCgHhSclC8YqWzOV5oVzKAYZp3r1/9fpbxAIBMTsKrjx5cqVgR0wgLhCRUWOjJiPqD56xoaGPhpRZV/iSEy6crHmw5oIrF9b/lVeMofrJgjlnxlIy/wik+JB+mme8BExbBhm+5CJC2LE2LtSEQoyGWDioBA5CoRIohJtK4CYDxzNEM4GAugR1E9VjVC+SZpXvhCJCrjomESLvc17pDGX7bWmlh6UtpjPVCWy9zaJ0TD7qfm3pwERMz2trRVZk3K3BD/L34AY+dEDCniMVBkPFkT2J/b2/AIV+dRpFLOYoAAAAAElFTkSuQmCC";

// Swipes at least this fast (points per second) turn a page.
constexpr float kTurnVelocity = 500.0f;

} // namespace

// ---- indicator

PageViewIndicator* PageViewIndicator::create() { return initAutoreleased(new (std::nothrow) PageViewIndicator()); }

// The dots are held by plain pointers, so the reference taken in increaseNumberOfPages has to be
// given back here by hand.
PageViewIndicator::~PageViewIndicator()
{
    _currentIndexNode.reset();
    for (Sprite* node : _indexNodes)
        node->release();
}

// The marker starts hidden because there are no dots yet; reset shows it once there is one. Its
// order of 1 puts it above the dots, which are added without an order.
bool PageViewIndicator::init()
{
    _currentIndexNode = utils::createSpriteFromBase64Cached(kCircleImage, "/__circleImage");
    if (!_currentIndexNode)
        return false;
    _currentIndexNode->setVisible(false);
    addProtectedChild(_currentIndexNode.get(), 1);
    return true;
}

// Brings back the dot hidden under the marker and forgets it. Code that changes the dot list calls
// this first, so the pointer cannot outlive the dot it names.
void PageViewIndicator::showOverlappingNode()
{
    if (_currentOverlappingIndexNode) {
        _currentOverlappingIndexNode->setVisible(true);
        _currentOverlappingIndexNode = nullptr;
    }
}

// Adds one dot at the end without placing it; reset calls rearrange after the last one.
void PageViewIndicator::increaseNumberOfPages()
{
    showOverlappingNode();
    Sprite* node = nullptr;
    if (_useDefaultTexture)
        node = utils::createSpriteFromBase64(kCircleImage);
    else if (_indexNodesResType == Widget::TextureResType::LOCAL)
        node = Sprite::create(_indexNodesTextureFile);
    else
        node = Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
    // An image that cannot be loaded still yields an empty sprite, so the number of dots keeps
    // matching the number of pages.
    if (!node)
        node = Sprite::create();
    // Later dots take the stored look, so they match those already recoloured or rescaled by the
    // setters.
    node->setColor(_indexNodesColor);
    node->setScale(_indexNodesScale);
    node->setOpacity(_indexNodesOpacity);
    addProtectedChild(node);
    node->retain();
    _indexNodes.push_back(node);
}

// Takes the dot at the front of the list. Our own reference is released last, since the node is
// still used to detach it from the parent.
void PageViewIndicator::decreaseNumberOfPages()
{
    showOverlappingNode();
    if (_indexNodes.empty())
        return;
    Sprite* node = _indexNodes.front();
    removeProtectedChild(node, true);
    _indexNodes.erase(_indexNodes.begin());
    node->release();
}

// Grows or shrinks the list to the page count, a negative count being taken as 0. Going from 3
// pages to 5 adds two dots and keeps the old three. Adding or removing a dot uncovers the hidden
// one, so indicate has to run afterwards to mark a page again.
void PageViewIndicator::reset(ssize_t numberOfTotalPages)
{
    const auto wanted = static_cast<size_t>(std::max<ssize_t>(numberOfTotalPages, 0));
    while (_indexNodes.size() < wanted)
        increaseNumberOfPages();
    while (_indexNodes.size() > wanted)
        decreaseNumberOfPages();
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

// Centres the strip on the node's origin, using the first dot's unscaled size for the spacing.
// Three dots 32 wide with a gap of 23 take 142, so their centres fall at 16 - 71 = -55, then 0 and
// 55. The vertical case negates the coordinate, which puts the first dot at the top.
void PageViewIndicator::rearrange()
{
    if (_indexNodes.empty())
        return;
    const bool horizontal = _direction == ScrollView::Direction::HORIZONTAL;
    const Size first = _indexNodes.front()->getContentSize();
    const float s = horizontal ? first.width : first.height;
    const auto count = static_cast<float>(_indexNodes.size());
    const float total = s * count + _spaceBetweenIndexNodes * (count - 1);
    float coordinate = s / 2 - total / 2;
    for (Sprite* node : _indexNodes) {
        const Size size = node->getContentSize();
        if (horizontal)
            node->setPosition(Vec2(coordinate, size.height / 2));
        else
            node->setPosition(Vec2(size.width / 2, -coordinate));
        coordinate += s + _spaceBetweenIndexNodes;
    }
}

// Moves the marker onto a dot and hides that dot beneath it. An index outside the list, such as -1
// for no page, leaves the marker where it is.
void PageViewIndicator::indicate(ssize_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= _indexNodes.size())
        return;
    Sprite* node = _indexNodes[static_cast<size_t>(index)];
    if (node == _currentOverlappingIndexNode)
        return;
    showOverlappingNode();
    node->setVisible(false);
    _currentOverlappingIndexNode = node;
    _currentIndexNode->setPosition(node->getPosition());
}

void PageViewIndicator::setDirection(ScrollView::Direction direction)
{
    _direction = direction;
    rearrange();
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space)
{
    if (_spaceBetweenIndexNodes == space)
        return;
    _spaceBetweenIndexNodes = space;
    rearrange();
}

// The marker is scaled along with the dots, unlike in the colour and opacity setters, which leave
// it alone.
void PageViewIndicator::setIndexNodesScale(float scale)
{
    if (_indexNodesScale == scale)
        return;
    _indexNodesScale = scale;
    _currentIndexNode->setScale(scale);
    for (Sprite* node : _indexNodes)
        node->setScale(scale);
    rearrange();
}

void PageViewIndicator::setIndexNodesColor(const Color3B& color)
{
    _indexNodesColor = color;
    for (Sprite* node : _indexNodes)
        node->setColor(color);
}

void PageViewIndicator::setIndexNodesOpacity(std::uint8_t opacity)
{
    _indexNodesOpacity = opacity;
    for (Sprite* node : _indexNodes)
        node->setOpacity(opacity);
}

// Clearing the default flag and storing the name matter for dots added later:
// increaseNumberOfPages reads both. The strip is laid out again because the new image may have
// another size.
void PageViewIndicator::setIndexNodesTexture(const std::string& texName, Widget::TextureResType texType)
{
    _useDefaultTexture = false;
    _indexNodesTextureFile = texName;
    _indexNodesResType = texType;
    auto apply = [&](Sprite* node) {
        if (texType == Widget::TextureResType::LOCAL)
            node->setTexture(texName);
        else
            node->setSpriteFrame(texName);
    };
    apply(_currentIndexNode.get());
    for (Sprite* node : _indexNodes)
        apply(node);
    rearrange();
}

// ---- page view

PageView* PageView::create() { return initAutoreleased(new (std::nothrow) PageView()); }

Ref* PageView::createInstance() { return create(); }

PageView::~PageView()
{
    _indicator.reset();
}

// Centre magnetism is what makes a slow drag come to rest with a page in the middle of the view.
bool PageView::init()
{
    if (!ListView::init())
        return false;
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

// The size is set before the base applies its layout parameters, so a page fills the view whatever
// size it was given.
void PageView::applyItemLayoutParameter(Widget* item)
{
    item->setContentSize(getContentSize());
    ListView::applyItemLayoutParameter(item);
}

// Pending layout is done first, because the destination depends on where the items lie. The two
// halves align the centre of the page with the centre of the view, and a negative time stands for
// the list's own scroll time.
void PageView::scrollToItem(ssize_t index, float time)
{
    if (_innerContainerDoLayoutDirty)
        forceDoLayout();
    ListView::scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), time >= 0 ? time : _scrollTime);
}

void PageView::setCurrentPageIndex(ssize_t index) { jumpToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f)); }

// While the layout is pending the stored index may belong to the old arrangement, so it is worked
// out again from the centre item.
ssize_t PageView::getCurrentPageIndex()
{
    if (_innerContainerDoLayoutDirty)
        _currentPageIndex = getIndex(getCenterItemInCurrentView());
    return _currentPageIndex;
}

void PageView::refreshCurrentPage()
{
    _currentPageIndex = getIndex(getCenterItemInCurrentView());
    if (_indicator)
        _indicator->indicate(_currentPageIndex);
}

// The base class sends drags, auto-scroll steps and jumps through this method, so the index and
// the dot change while the pages are still moving.
void PageView::moveInnerContainerBy(const Vec2& deltaMove, bool canStartBounceBack)
{
    ListView::moveInnerContainerBy(deltaMove, canStartBounceBack);
    refreshCurrentPage();
}

// The base has to place the pages first; before that the centre item would be looked up among old
// positions.
void PageView::doLayout()
{
    if (!_innerContainerDoLayoutDirty)
        return;
    ListView::doLayout();
    if (_indicator)
        refreshCurrentPage();
}

void PageView::markItemsChanged()
{
    ListView::markItemsChanged();
    if (_indicator)
        _indicator->reset(static_cast<ssize_t>(_items.size()));
}

// The indicator's place is kept as a fraction of the view's size, so a resize means computing its
// position again.
void PageView::handleSizeChanged()
{
    ListView::handleSizeChanged();
    refreshIndicatorPosition();
}

// Also resets the indicator to the default place for the axis: low centre for horizontal, left
// centre for vertical. A custom indicator position must therefore be set after the direction.
void PageView::setDirection(Direction direction)
{
    ListView::setDirection(direction);
    if (direction == Direction::HORIZONTAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    else if (direction == Direction::VERTICAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    if (_indicator) {
        _indicator->setDirection(direction);
        refreshIndicatorPosition();
    }
}

// Notes the page at which the gesture starts. A further press before the turning event leaves that
// start page alone, so a turn made of several swipes is compared with the page where it began.
void PageView::onPress(Touch* touch)
{
    ListView::onPress(touch);
    if (_isTouchBegin)
        return;
    _currentPageIndex = _previousPageIndex = getIndex(getCenterItemInCurrentView());
    _isTouchBegin = true;
}

void PageView::onRelease(Touch* touch)
{
    // Calls ScrollView's version directly, passing over ListView's. The recorded moves survive it,
    // since they are cleared at the next press, so the velocity can still be read below.
    ScrollView::onRelease(touch);
    if (_items.empty())
        return;
    const Vec2 velocity = restrictToDirection(getTouchMoveVelocity());
    Widget* current = getItem(_currentPageIndex);
    if (velocity.length() < kTurnVelocity || !current) {
        startMagneticScroll();
        return;
    }
    // How far the container must move to centre the current page. If the swipe already goes that
    // way, this page is the goal. With a delta of -80 and a velocity of -900 the product is
    // positive and the page settles; with a delta of +30 it is negative and the next page is
    // chosen.
    const Vec2 delta = restrictToDirection(
        calculateItemDestination(Vec2(0.5f, 0.5f), current, Vec2(0.5f, 0.5f)) - getInnerContainerPosition());
    if (delta.x * velocity.x > 0 || delta.y * velocity.y > 0) {
        startMagneticScroll();
        return;
    }
    // A swipe to the left or upwards leads to the next page, the opposite one to the previous
    // page.
    ssize_t index = _currentPageIndex + ((velocity.x < 0 || velocity.y > 0) ? 1 : -1);
    // Keeps the target inside the list: a forward swipe on the last of five pages gives 5, which
    // becomes 4, and the view scrolls back to that page.
    index = std::min<ssize_t>(std::max<ssize_t>(index, 0), static_cast<ssize_t>(_items.size()) - 1);
    _currentPageIndex = index;
    scrollToPage(index);
}

// ---- events

void PageView::installTurningListener()
{
    // Takes the single callback slot of ScrollView, so a plain scroll listener added later
    // replaces it and turning events stop. Capturing this is sound because the view itself holds
    // the callback.
    ScrollView::addEventListener([this](Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::AUTOSCROLL_ENDED && _previousPageIndex != _currentPageIndex)
            pageTurningEvent();
    });
}

void PageView::addEventListener(const ccPageViewCallback& callback)
{
    _eventCallback = callback;
    installTurningListener();
}

void PageView::addPageViewEventSelector(Ref* target, SEL_PageViewEvent selector)
{
    _pageViewEventListener = target;
    _pageViewEventSelector = selector;
    installTurningListener();
}

// The extra reference keeps the view alive if a listener removes it. Clearing the touch flag at
// the end lets the next press record a new start page.
void PageView::pageTurningEvent()
{
    retain();
    if (_pageViewEventListener && _pageViewEventSelector)
        (_pageViewEventListener.get()->*_pageViewEventSelector)(this, 0);
    if (_eventCallback)
        _eventCallback(this, EventType::TURNING);
    if (_ccEventCallback)
        _ccEventCallback(this, 0);
    _isTouchBegin = false;
    release();
}

// ---- indicator settings

void PageView::refreshIndicatorPosition()
{
    if (!_indicator)
        return;
    const Size size = getContentSize();
    _indicator->setPosition(
        Vec2(_indicatorPositionAsAnchorPoint.x * size.width, _indicatorPositionAsAnchorPoint.y * size.height));
}

// Does nothing if the state is already as asked. The node must be detached before the owning
// pointer is reset, as the pointer is needed to name it.
void PageView::setIndicatorEnabled(bool enabled)
{
    if (enabled == (_indicator.get() != nullptr))
        return;
    if (!enabled) {
        removeProtectedChild(_indicator.get(), true);
        _indicator.reset();
        return;
    }
    ownRenderer(_indicator, PageViewIndicator::create());
    if (!_indicator)
        return;
    _indicator->setDirection(getDirection());
    // The high order draws the indicator above the inner container and the scroll bars, which use
    // 1 and 2.
    addProtectedChild(_indicator.get(), 10000);
    setIndicatorSelectedIndexColor(Color3B(100, 100, 255));
    refreshIndicatorPosition();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint)
{
    _indicatorPositionAsAnchorPoint = positionAsAnchorPoint;
    refreshIndicatorPosition();
}

// Stores the point as a fraction too, so it survives a resize: (150, 20) in a view of 300 by 200
// becomes (0.5, 0.1). A view without width or height keeps the old fraction, which avoids a
// division by zero.
void PageView::setIndicatorPosition(const Vec2& position)
{
    if (!_indicator)
        return;
    const Size size = getContentSize();
    if (size.width > 0 && size.height > 0)
        _indicatorPositionAsAnchorPoint = Vec2(position.x / size.width, position.y / size.height);
    _indicator->setPosition(position);
}

// Without an indicator the getters report an indicator's initial values.

Vec2 PageView::getIndicatorPosition() const { return _indicator ? _indicator->getPosition() : Vec2::ZERO; }

void PageView::setIndicatorSpaceBetweenIndexNodes(float space)
{
    if (_indicator)
        _indicator->setSpaceBetweenIndexNodes(space);
}

float PageView::getIndicatorSpaceBetweenIndexNodes() const
{
    return _indicator ? _indicator->getSpaceBetweenIndexNodes() : 23.0f;
}

// Goes straight to the marker node, as the indicator stores no marker colour of its own.
void PageView::setIndicatorSelectedIndexColor(const Color3B& color)
{
    if (_indicator)
        _indicator->getCurrentIndexNode()->setColor(color);
}

Color3B PageView::getIndicatorSelectedIndexColor() const
{
    return _indicator ? _indicator->getCurrentIndexNode()->getColor() : Color3B(255, 255, 255);
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color)
{
    if (_indicator)
        _indicator->setIndexNodesColor(color);
}

Color3B PageView::getIndicatorIndexNodesColor() const
{
    return _indicator ? _indicator->getIndexNodesColor() : Color3B(255, 255, 255);
}

void PageView::setIndicatorSelectedIndexOpacity(std::uint8_t opacity)
{
    if (_indicator)
        _indicator->getCurrentIndexNode()->setOpacity(opacity);
}

std::uint8_t PageView::getIndicatorSelectedIndexOpacity() const
{
    return _indicator ? _indicator->getCurrentIndexNode()->getOpacity() : 255;
}

void PageView::setIndicatorIndexNodesOpacity(std::uint8_t opacity)
{
    if (_indicator)
        _indicator->setIndexNodesOpacity(opacity);
}

std::uint8_t PageView::getIndicatorIndexNodesOpacity() const
{
    return _indicator ? _indicator->getIndexNodesOpacity() : 76;
}

void PageView::setIndicatorIndexNodesScale(float scale)
{
    if (!_indicator)
        return;
    _indicator->setIndexNodesScale(scale);
    _indicator->indicate(_currentPageIndex);
}

float PageView::getIndicatorIndexNodesScale() const { return _indicator ? _indicator->getIndexNodesScale() : 1.0f; }

void PageView::setIndicatorIndexNodesTexture(const std::string& texName, TextureResType texType)
{
    if (!_indicator)
        return;
    _indicator->setIndexNodesTexture(texName, texType);
    _indicator->indicate(_currentPageIndex);
}

// ---- cloning

Widget* PageView::createCloneInstance() { return create(); }

// Copies nothing if the model is not a page view. The base part comes first because it writes the
// scroll callback that is replaced at the end.
void PageView::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<PageView*>(model);
    if (!source)
        return;
    ListView::copyOwnProperties(model);
    _eventCallback = source->_eventCallback;
    _ccEventCallback = source->_ccEventCallback;
    _pageViewEventListener = source->_pageViewEventListener;
    _pageViewEventSelector = source->_pageViewEventSelector;
    _currentPageIndex = source->_currentPageIndex;
    _previousPageIndex = source->_previousPageIndex;
    _autoScrollStopEpsilon = source->_autoScrollStopEpsilon;
    _indicatorPositionAsAnchorPoint = source->_indicatorPositionAsAnchorPoint;
    _isTouchBegin = source->_isTouchBegin;
    // The copied scroll callback would turn the model's pages.
    if (_eventCallback || _pageViewEventSelector)
        installTurningListener();
}

} // namespace ui
} // namespace veved2d
