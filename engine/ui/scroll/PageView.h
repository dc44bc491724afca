/*
 * Declares a paged list view and the strip of dots it can show. The page view builds on the list:
 * pages are its items, and overrides of the layout, move and touch hooks keep a current page index
 * up to date. The indicator exists while it is enabled and is driven by the page view, which tells
 * it the page count and then the page to mark. Turning events go out through a selector, a
 * function or the general widget callback.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Color.h"
#include "engine/scene2d/nodes/ProtectedNode.h"
#include "engine/ui/scroll/ListView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {

class Sprite;

namespace ui {

// A row or column of dots, one per page, with a marker over the current one.
class PageViewIndicator : public ProtectedNode {
public:
    static PageViewIndicator* create();
    ~PageViewIndicator() override;

    bool init() override;

    // Sets the number of dots; call indicate afterwards to place the marker.
    void reset(ssize_t numberOfTotalPages);
    void indicate(ssize_t index);
    void setDirection(ScrollView::Direction direction);
    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    void setIndexNodesOpacity(std::uint8_t opacity);
    std::uint8_t getIndexNodesOpacity() const { return _indexNodesOpacity; }
    void setIndexNodesTexture(const std::string& texName, Widget::TextureResType texType);

    // Lets the page view set the marker's colour and opacity. The indicator keeps ownership.
    Sprite* getCurrentIndexNode() const { return _currentIndexNode.get(); }
    const std::vector<Sprite*>& getIndexNodes() const { return _indexNodes; }

protected:
    PageViewIndicator() = default;

    void increaseNumberOfPages();
    void decreaseNumberOfPages();
    void rearrange();
    // Must run before the dot list changes.
    void showOverlappingNode();

    ScrollView::Direction _direction = ScrollView::Direction::HORIZONTAL;
    // Plain: retained when added, released when removed and in the destructor.
    std::vector<Sprite*> _indexNodes;
    // Owned, and a protected child.
    Retained<Sprite> _currentIndexNode;
    // Plain: one of _indexNodes, cleared (showOverlappingNode) before a node
    // leaves the list.
    Sprite* _currentOverlappingIndexNode = nullptr;
    float _spaceBetweenIndexNodes = 23.0f;
    float _indexNodesScale = 1.0f;
    // Look of the ordinary dots, kept here so that dots created later can be given the same
    // values.
    Color3B _indexNodesColor = Color3B(255, 255, 255);
    std::uint8_t _indexNodesOpacity = 76;
    // True until a texture is set; while true the two fields below are not read.
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    Widget::TextureResType _indexNodesResType = Widget::TextureResType::LOCAL;
};

// A list view of full-size pages turned by a swipe; a turning event tells
// when a different page has come to rest.
class PageView : public ListView {
public:
    enum class EventType { TURNING = 0 };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;
    using SEL_PageViewEvent = void (Ref::*)(Ref*, int);

    static PageView* create();
    static Ref* createInstance();
    ~PageView() override;

    std::string getDescription() const override { return "PageView"; }
    bool init() override;

    // Pages.
    void addPage(Widget* page) { pushBackCustomItem(page); }
    void insertPage(Widget* page, int index) { insertCustomItem(page, index); }
    void removePage(Widget* page) { removeItem(getIndex(page)); }
    void removePageAtIndex(ssize_t index) { removeItem(index); }
    void removeAllPages() { removeAllItems(); }
    void scrollToPage(ssize_t index) { scrollToItem(index); }
    void scrollToPage(ssize_t index, float time) { scrollToItem(index, time); }
    // The -1 asks for the list's default scroll time. Declaring scrollToItem here hides the base
    // overloads, which the using line below brings back.
    void scrollToItem(ssize_t index) { scrollToItem(index, -1.0f); }
    void scrollToItem(ssize_t index, float time);
    using ListView::scrollToItem;
    void setCurrentPageIndex(ssize_t index);
    ssize_t getCurrentPageIndex();

    // Sets how close to its end an auto-scroll must be to count as finished, as a share of the
    // whole way.
    void setAutoScrollStopEpsilon(float epsilon) { _autoScrollStopEpsilon = epsilon; }

    // Page events.
    void addEventListener(const ccPageViewCallback& callback);
    using ListView::addEventListener;
    // The target is held weakly, so the caller must keep it alive for as long as it wants events.
    void addPageViewEventSelector(Ref* target, SEL_PageViewEvent selector);

    // Indicator.
    void setIndicatorEnabled(bool enabled);
    // The indicator's existence is the enabled state; there is no separate flag.
    bool getIndicatorEnabled() const { return _indicator.get() != nullptr; }
    void setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }
    void setIndicatorPosition(const Vec2& position);
    Vec2 getIndicatorPosition() const;
    void setIndicatorSpaceBetweenIndexNodes(float space);
    float getIndicatorSpaceBetweenIndexNodes() const;
    void setIndicatorSelectedIndexColor(const Color3B& color);
    Color3B getIndicatorSelectedIndexColor() const;
    void setIndicatorIndexNodesColor(const Color3B& color);
    Color3B getIndicatorIndexNodesColor() const;
    void setIndicatorSelectedIndexOpacity(std::uint8_t opacity);
    std::uint8_t getIndicatorSelectedIndexOpacity() const;
    void setIndicatorIndexNodesOpacity(std::uint8_t opacity);
    std::uint8_t getIndicatorIndexNodesOpacity() const;
    void setIndicatorIndexNodesScale(float scale);
    float getIndicatorIndexNodesScale() const;
    void setIndicatorIndexNodesTexture(const std::string& texName,
                                       TextureResType texType = TextureResType::LOCAL);
    // Null while the indicator is disabled.
    PageViewIndicator* getIndicator() const { return _indicator.get(); }

    void setDirection(Direction direction) override;
    void doLayout() override;
    void markItemsChanged() override;
    void applyItemLayoutParameter(Widget* item) override;

protected:
    template <class>
    friend struct binder::Construct;
    PageView() = default;

    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    void moveInnerContainerBy(const Vec2& deltaMove, bool canStartBounceBack) override;
    void onPress(Touch* touch) override;
    void onRelease(Touch* touch) override;
    // ScrollView::stepAutoScroll compares this with the eased progress. At 0.001 an attenuated
    // scroll ends after about three quarters of its time, because (1 - 0.75) to the fifth power is
    // already below 0.001. The turning event therefore comes without waiting for the slow tail.
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }

    void installTurningListener();
    void pageTurningEvent();
    void refreshIndicatorPosition();
    // currentPageIndex from the centre item, marked on the indicator.
    void refreshCurrentPage();

    // Owned while shown, and a protected child.
    Retained<PageViewIndicator> _indicator;
    // Fraction of the view's size, with (0, 0) at the lower left.
    Vec2 _indicatorPositionAsAnchorPoint{0.5f, 0.1f};
    // Stays -1 until a page has been found or set.
    ssize_t _currentPageIndex = -1;
    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _pageViewEventListener;
    SEL_PageViewEvent _pageViewEventSelector = nullptr;
    ccPageViewCallback _eventCallback;
    float _autoScrollStopEpsilon = 0.001f;
    // The page centred when the gesture began; a turn is reported if the current index differs
    // from it.
    ssize_t _previousPageIndex = -1;
    // Set by the first press and cleared by pageTurningEvent; while set, presses do not overwrite
    // the start page.
    bool _isTouchBegin = false;
};

} // namespace ui
} // namespace veved2d
