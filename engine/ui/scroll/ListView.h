#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/ui/scroll/ScrollView.h"

#include <functional>
#include <string>

namespace veved2d {
namespace ui {

// A scroll view whose widget children are items in one column or one row,
// laid out by the inner container's linear layout with a gravity across the
// list, a margin between items and a padding around them. It sizes the
// inner container to the items, reports the touched item, finds items near
// a point of the view and can snap scrolling to an item.
class ListView : public ScrollView {
public:
    enum class Gravity { LEFT = 0, RIGHT = 1, CENTER_HORIZONTAL = 2, TOP = 3, BOTTOM = 4, CENTER_VERTICAL = 5 };
    enum class MagneticType { NONE = 0, CENTER = 1, BOTH_END = 2, LEFT = 3, RIGHT = 4, TOP = 5, BOTTOM = 6 };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };

    using ccListViewCallback = std::function<void(Ref*, EventType)>;
    // The legacy listener: a member function of the target, given the
    // sender and the event code.
    using SEL_ListViewEvent = void (Ref::*)(Ref*, int);

    static ListView* create();
    static Ref* createInstance();

    ~ListView() override;

    // Added virtual operations, in this order.
    virtual void markItemsChanged();
    virtual void applyItemLayoutParameter(Widget* item);

    // Items.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model.get(); }
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    ssize_t getIndex(Widget* item) const;

    // Settings.
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    void setMagneticAllowedOutOfBoundary(bool allowed)
    {
        _magneticAllowedOutOfBoundary = allowed;
        _outOfBoundaryAmountDirty = true;
    }
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setPadding(float left, float top, float right, float bottom);
    void setLeftPadding(float padding);
    void setTopPadding(float padding);
    void setRightPadding(float padding);
    void setBottomPadding(float padding);
    float getLeftPadding() const { return _leftPadding; }
    float getTopPadding() const { return _topPadding; }
    float getRightPadding() const { return _rightPadding; }
    float getBottomPadding() const { return _bottomPadding; }
    // Seconds of the magnetic and item scrolls; negative values are ignored.
    void setScrollDuration(float time);
    float getScrollDuration() const { return _scrollTime; }

    // Queries; positions of the first form are in inner-container space.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const;
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                  const Vec2& itemAnchorPoint) const;
    Widget* getCenterItemInCurrentView() const;
    Widget* getLeftmostItemInCurrentView() const;
    Widget* getRightmostItemInCurrentView() const;
    Widget* getTopmostItemInCurrentView() const;
    Widget* getBottommostItemInCurrentView() const;

    // Movement: the item's anchored point lands at the ratio of the view.
    void jumpToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    // Selection.
    int getCurSelectedIndex() const { return _curSelectedIndex; }
    void setCurSelectedIndex(int itemIndex);

    // Item events.
    void addEventListener(const ccListViewCallback& callback);
    using ScrollView::addEventListener;
    void addListViewEventSelector(Ref* target, SEL_ListViewEvent selector);

    // Node operations: children go to the inner container, widgets become
    // items.
    std::string getDescription() const override { return "ListView"; }
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    bool init() override;

    // Widget operations.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Layout operations.
    void requestDoLayout() override;
    void doLayout() override;

    // Scroll view operations.
    void setDirection(Direction direction) override;
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

protected:
    template <class>
    friend struct binder::Construct;
    ListView();

    void handleSizeChanged() override;
    Layout* makeInnerContainer() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    void cloneWidgetChildren(Widget* model) override;

    Vec2 getOutOfBoundaryAmount(const Vec2& addition) override;
    void startAttenuatedAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void onRelease(Touch* touch) override;

    // Stores a padding and asks for a layout when it changes.
    void setPaddingField(float& field, float padding);
    void updateInnerContainerSize();
    void startMagneticScroll();
    void selectedItemEvent(TouchEventType event);
    // The inner container lost the child by any path (a row's own
    // removeFromParent included): the item leaves the list, the selection
    // following as in removeChild. Nothing for a child that is no item.
    void itemLeftContainer(Node* child);
    // The inner container lost all its children.
    void containerCleared();
    friend class ListViewContainer;
    void sendItemEvent(EventType type);
    // The item's point at the anchor, in inner-container space.
    static Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint);
    // The inner-container position that puts the item's anchored point at
    // the ratio of the view.
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    // The view's point at the ratio, in inner-container space.
    Vec2 viewPointInInnerContainer(const Vec2& ratio) const;

    // Retained.
    Retained<Widget> _model;
    Vector<Widget*> _items;

    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;

    float _itemsMargin = 0.0f;
    float _leftPadding = 0.0f;
    float _topPadding = 0.0f;
    float _rightPadding = 0.0f;
    float _bottomPadding = 0.0f;

    float _scrollTime = 1.0f;

    int _curSelectedIndex = -1;
    // The index doLayout is at, so laying out each item skips the search.
    ssize_t _layoutItemIndex = -1;
    bool _innerContainerDoLayoutDirty = true;

    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _listViewEventListener;
    SEL_ListViewEvent _listViewEventSelector = nullptr;
    ccListViewCallback _listViewEventCallback;
};

} // namespace ui
} // namespace veved2d
