#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/ui/widget/Widget.h"

#include <functional>
#include <string>

namespace veved2d {

class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class LayoutManager;
class Scale9Sprite;

// How the layout managers see a container.
class LayoutProtocol {
public:
    LayoutProtocol() = default;
    virtual ~LayoutProtocol() = default;

    // The manager for the current layout type, autoreleased; null for none.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

// The widget container: arranges its widget children by its layout type,
// draws an optional background (colour, gradient, 9-slice image) and may
// clip its content to its rectangle by stencil or by scissor.
class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    static Layout* create();
    static Ref* createInstance();

    ~Layout() override;

    // Added virtual operations, in this order (subclasses keep it).
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // requestDoLayout, then doLayout.
    virtual void forceDoLayout();
    virtual void requestDoLayout() { _doLayoutDirty = true; }

    // Node and widget operations.
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Widget::visit;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    bool init() override;

    // Background image.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void removeBackGroundImage();
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    ResourceRecord getRenderFile() const;

    // Background colour.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return _color; }
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // Clipping.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The clipping rectangle in world points, cut by clipping ancestors.
    const Rect& getClippingRect();

    // Focus switches.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }

    // Layout protocol.
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    void doLayout() override;

    // Chooses the index of the child that receives the focus passed into
    // this container.
    std::function<int(FocusDirection, Widget*)> passFocusSearch;

    // Focus search among the children of a row or column.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

protected:
    template <class>
    friend struct binder::Construct;
    Layout();

    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // Focus search helpers.
    Widget* searchInLayout(FocusDirection direction, Widget* current, const FocusSearch& search);
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    void chooseChildSearch(FocusDirection direction, Widget* base);
    int findNearestChildIndex(FocusDirection direction, Widget* base);
    int findFarthestChildIndex(FocusDirection direction, Widget* base);
    int findChildIndexBy(FocusDirection direction, Widget* base, bool nearest);
    float nearestDistanceTo(Widget* base);
    float farthestDistanceTo(Widget* base);
    float truncatedDistanceTo(Widget* base, bool nearest);
    static Vec2 worldCenterOf(Widget* widget);
    Size accumulatedSize() const;
    Widget* focusNextChild(FocusDirection direction, Widget* current);
    Widget* focusPreviousChild(FocusDirection direction, Widget* current);
    Widget* focusChildStep(FocusDirection direction, Widget* current, int step);
    // A layout candidate is entered, a widget focused.
    Widget* enterOrFocus(FocusDirection direction, Widget* current, Widget* candidate);
    Widget* childWidgetFrom(int index) const;
    // A child can take the focus when it is focus-enabled and, for a
    // layout, holds a focusable widget at some depth and was not entered
    // yet in the search under way; layouts that cannot are skipped as
    // focus-disabled widgets are.
    bool hasFocusableChild() const;
    bool holdsFocusableWidget() const;
    static bool isFocusCandidate(Widget* widget);
    int firstFocusableChildIndex() const;
    Widget* firstNonLayoutWidget() const;
    static bool isAtContainerEdge(Widget* widget, FocusDirection direction);
    static bool ancestorLoopsFocus(Widget* widget, FocusDirection direction);

    // Gives a child the layout parameter kind the layout type needs.
    void supplyLayoutParameter(Widget* child);
    void createBackGroundImage();
    void updateBackGroundImagePlacement();
    void addBackGroundColorRenderer();
    void updateStencilShape();
    void computeClippingRect();

    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void beginScissor();
    void endScissor();

    bool _backGroundScale9Enabled = false;
    // Protected child at z -1; not owned beyond that.
    // Owned (ownRenderer) while shown, and a protected child.
    Retained<Scale9Sprite> _backGroundImage;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B(255, 255, 255);
    std::uint8_t _backGroundImageOpacity = 255;

    // Protected children at z -2 while their colour type is on.
    // Owned (ownRenderer) while shown, and protected children.
    Retained<LayerColor> _colorRender;
    Retained<LayerGradient> _gradientRender;
    Color3B _color = Color3B(255, 255, 255);
    Color3B _startColor = Color3B(255, 255, 255);
    Color3B _endColor = Color3B(255, 255, 255);
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    std::uint8_t _colorOpacity = 255;

    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    // One reference while stencil clipping is on.
    Retained<DrawNode> _clippingStencil;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    // Plain: an ancestor layout, found again each time the clipping rect is computed and read only then.
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;

    StencilStateManager* _stencilStateManager = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;

    bool _loopFocus = false;
    bool _passFocusToChild = true;
    // Set on a container the focus search is entering or leaving.
    bool _isFocusPassing = false;
};

} // namespace ui
} // namespace veved2d
