#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/scene2d/nodes/ProtectedNode.h"
#include "engine/ui/layout/LayoutParameter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class Camera;
class Event;
class EventDispatcher;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class GLProgramState;
class Texture2D;
class Touch;

namespace ui {

class LayoutComponent;

// Base of every widget: a node that keeps its renderers as protected
// children, apart from the user's, and adds touch handling, a press look,
// sizes and positions relative to the parent, layout parameters, focus and
// cloning.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    // LOCAL: an image file path; PLIST: a sprite-frame name.
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    // The legacy listener: a member function of the target, given the
    // sender and the touch event code.
    using SEL_TouchEvent = void (Ref::*)(Ref*, int);

    static Widget* create();

    ~Widget() override;

    // Added virtual operations, in this order (subclasses keep it).
    virtual void setEnabled(bool enabled);
    virtual void setTouchEnabled(bool enabled);
    virtual void addEventCodeListener(const ccWidgetEventCallback& callback);
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    virtual void setSize(const Size& size);
    virtual void setSizePercent(const Vec2& percent);
    virtual Size getLayoutSize() { return _contentSize; }
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const;
    virtual bool handleTouchBegan(Touch* touch, Event* event);
    virtual void handleTouchMoved(Touch* touch, Event* event);
    virtual void handleTouchEnded(Touch* touch, Event* event);
    virtual void handleTouchCancelled(Touch* touch, Event* event);
    virtual void ignoreContentAdaptWithSize(bool ignore);
    virtual Node* getVirtualRenderer();
    virtual Size getVirtualRendererSize() const;
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

protected:
    virtual void handleSizeChanged();
    virtual void createRenderers() {}
    virtual void showNormalState() {}
    virtual void showPressedState() {}
    virtual void showDisabledState() {}
    virtual void notifyTouchEnded();
    virtual void notifyTouchCancelled();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copyOwnProperties(Widget* /*model*/) {}
    virtual void cloneWidgetChildren(Widget* model);

public:
    // Node operations.
    std::string getDescription() const override;
    // Flipping is a sign on the node's scale; these see the unflipped one.
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using ProtectedNode::visit;
    bool init() override;

    LayoutParameter* getLayoutParameter() const override;

    // State.
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    bool isTouchEnabled() const { return _touchEnabled; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }
    bool isAffectedByClipping() const { return _affectByClipping; }

    // Geometry.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Vec2 getWorldPosition() const;
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    const Size& getCustomSize() const { return _customSize; }
    const Vec2& getSizePercent();
    const Vec2& getPositionPercent();
    void setPositionPercent(const Vec2& percent);
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);

    // Touch.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    bool isClippingParentContainsPoint(const Vec2& point);
    void addTouchEventListener(const ccWidgetTouchCallback& callback);
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void addClickEventListener(const ccWidgetClickCallback& callback);

    // Layout parameters: one per layout type; the last one set is current.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    // Focus.
    bool isFocused() const { return _focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    void requestFocus();
    static Widget* getCurrentFocusedWidget();
    static void enableDpadNavigation(bool enable);
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);

    // Copies this widget, its widget children and their layout parameters.
    Widget* clone();

    // Called with (widget losing focus, widget getting focus); init binds it
    // to onFocusChange.
    std::function<void(Widget*, Widget*)> onFocusChanged;
    // When set and returning a widget, decides the focus search.
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // Moves the focus with the d-pad keys, on their release.
    class FocusNavigationController {
    public:
        FocusNavigationController() = default;
        ~FocusNavigationController();
        FocusNavigationController(const FocusNavigationController&) = delete;
        FocusNavigationController& operator=(const FocusNavigationController&) = delete;

        void enableFocusNavigation(bool flag);
        void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
        Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }

        void addKeyboardEventListener();
        void removeKeyboardEventListener();
        void handleDpadKey(int keyCode, Event* event);

    private:
        Retained<EventListenerKeyboard> _keyboardListener;
        // The dispatcher the listener went to, retained: the director may
        // be gone before the listener is removed.
        Retained<EventDispatcher> _eventDispatcher;
        // Plain: a widget clears it in its destructor when it is the one.
        Widget* _firstFocusedWidget = nullptr;
        bool _enableFocusNavigation = false;
        const int _keyboardEventPriority = 1;
    };

protected:
    template <class>
    friend struct binder::Construct;
    Widget();

    // A renderer the widget makes is held by its member (Retained) as well
    // as by the protected child list: a script that removes the widget's
    // protected children leaves it a detached renderer, never a freed one.
    template <class T, class U>
    static void ownRenderer(Retained<T>& slot, U* renderer)
    {
        slot = renderer;
    }

    void notifyTouchBegan();
    void notifyTouchMoved();
    void copyProperties(Widget* model);
    Widget* getWidgetParent();
    Widget* findAncestorWidget(Node* node);
    bool areAncestorsEnabled();
    bool areAncestorsVisible(Node* node) const;
    void fitContentToRenderer(const Size& size);
    void reapplyColorAndOpacity();
    static GLProgramState* grayProgramStateFor(Texture2D* texture);
    static GLProgramState* normalProgramStateFor(Texture2D* texture);
    LayoutComponent* getOrCreateLayoutComponent();
    void releaseWidgetResources();
    // The base search, inside the FocusSearch that findNextFocusedWidget
    // opens.
    Widget* searchNextFocusedWidget(FocusDirection direction, Widget* current);

    // One focus search: the nested findNextFocusedWidget calls of a search
    // share it; the outermost call opens and settles it. A search enters a
    // layout once at most, so the tree bounds it.
    class FocusSearch {
    public:
        FocusSearch();
        ~FocusSearch();
        FocusSearch(const FocusSearch&) = delete;
        FocusSearch& operator=(const FocusSearch&) = delete;
        // The search's result as the caller gets it. Once a focus event
        // went out (its handlers may free any widget), the widget the
        // search focused if it lives, else null; otherwise a layout that
        // did not take the focus means nothing was found: the focus stays,
        // and the focused widget (or current) comes back.
        Widget* settle(Widget* result, Widget* current) const;
        // True when the search dispatched a focus event since it opened.
        bool focusMoved() const;
        // Records that the search enters the layout; false when it entered
        // it before.
        static bool enter(Widget* layout);
        static bool entered(const Widget* layout);
        // The widget the search is about to focus (kept weakly).
        static void target(Widget* widget);
        // Focus events dispatched so far, by any search.
        static unsigned events();

    private:
        bool _outermost;
        unsigned _eventsAtStart;
    };

    // The parent widget's content size, or the raw parent's; zero without
    // a parent.
    Size parentContentSize() const;

    // Set by init; a widget made by its bare constructor (most have no
    // renderers then) neither lays out on entering nor draws.
    bool _initialised = false;
    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;

    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;

    int _actionTag = 0;

    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;

    bool _hitted = false;
    // Not owned.
    // The camera a touch began under, which a script can remove meanwhile.
    WeakRef<const Camera> _hittedByCamera;
    // One reference while touch is enabled.
    Retained<EventListenerTouchOneByOne> _touchListener;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;

    bool _flippedX = false;
    bool _flippedY = false;

    // Keyed by layout type.
    // Plain: one reference on each value, taken by setLayoutParameter and
    // released on replacement and in the destructor.
    std::unordered_map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;

    bool _focused = false;
    bool _focusEnabled = true;

    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _touchEventListener;
    SEL_TouchEvent _touchEventSelector = nullptr;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _ccEventCallback;

    std::string _callbackType;
    std::string _callbackName;

private:
    static Widget* _focusedWidget;
    static FocusNavigationController* _focusNavigationController;
};

} // namespace ui
} // namespace veved2d
