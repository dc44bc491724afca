#pragma once

#include "engine/base/script/ScriptSupport.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;
struct Acceleration;

// A node that covers the window and can take touches, keys and
// accelerometer readings. Its default handlers forward the input to the
// Lua host when the layer belongs to a script.
class Layer : public Node {
public:
    enum class TouchMode : std::int32_t {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    static Layer* create();

    ~Layer() override;

    // Legacy hooks kept for older subclasses; none of them is called by the
    // layer itself.
    virtual bool legacyTouchBegan(Touch* touch, Event* event);
    virtual void legacyTouchMoved(Touch* touch, Event* event);
    virtual void legacyTouchEnded(Touch* touch, Event* event);
    virtual void legacyTouchCancelled(Touch* touch, Event* event);
    virtual void legacyTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // Called by the touch listeners. The began handler's result claims a
    // one-by-one touch.
    virtual bool handleTouchBegan(Touch* touch, Event* event);
    virtual void handleTouchMoved(Touch* touch, Event* event);
    virtual void handleTouchEnded(Touch* touch, Event* event);
    virtual void handleTouchCancelled(Touch* touch, Event* event);
    virtual void handleTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void handleTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void handleTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void handleTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void legacyAccelerate(Acceleration* acceleration);
    virtual void handleAcceleration(Acceleration* acceleration, Event* event);

    virtual void legacyRegisterTouch();

    // A change while touch is enabled rebuilds the listener.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Reaches the device only while the accelerometer is on and the layer
    // runs.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);

    virtual void legacyKeyDown(int keyCode);
    virtual void legacyKeyUp(int keyCode);
    virtual void handleKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    // Forwarded to scripts; presses are not.
    virtual void handleKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    virtual bool legacyIsKeypadEnabled() const { return _keyboardEnabled; }
    virtual void legacySetKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void legacyBackKey();
    virtual void legacyMenuKey();

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    // The script engine's result, or 0 when the layer is not a Lua object.
    // Codes: 0 began, 1 moved, 2 ended, 3 cancelled.
    int sendTouchToScript(int eventCode, Touch* touch, Event* event);
    int sendTouchesToScript(int eventCode, const std::vector<Touch*>& touches, Event* event);

    // "<Layer | Tag = %d>"
    std::string getDescription() const override;
    // Window-sized.
    bool init() override;

    // Registered listeners; owned by the event dispatcher.
    EventListener* getTouchListener() const;
    EventListenerKeyboard* getKeyboardListener() const;
    EventListenerAcceleration* getAccelerationListener() const;

protected:
    template <class>
    friend struct binder::Construct;
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Held by the dispatcher, which a script can tell to drop them.
    WeakRef<EventListener> _touchListener;
    WeakRef<EventListenerKeyboard> _keyboardListener;
    WeakRef<EventListenerAcceleration> _accelerationListener;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// Deprecated: a layer reached through the colour interface. Every colour
// and opacity operation is the node's own, except setOpacityModifyRGB,
// which does nothing.
class __LayerRGBA : public Layer, public __RGBAProtocol {
public:
    static __LayerRGBA* create();

    std::uint8_t getOpacity() const override { return Node::getOpacity(); }
    std::uint8_t getDisplayedOpacity() const override { return Node::getDisplayedOpacity(); }
    void setOpacity(std::uint8_t opacity) override { Node::setOpacity(opacity); }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override { Node::updateDisplayedOpacity(parentOpacity); }
    bool isCascadeOpacityEnabled() const override { return Node::isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override
    {
        Node::setCascadeOpacityEnabled(cascadeOpacityEnabled);
    }
    const Color3B& getColor() const override { return Node::getColor(); }
    const Color3B& getDisplayedColor() const override { return Node::getDisplayedColor(); }
    void setColor(const Color3B& color) override { Node::setColor(color); }
    void updateDisplayedColor(const Color3B& parentColor) override { Node::updateDisplayedColor(parentColor); }
    bool isCascadeColorEnabled() const override { return Node::isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool cascadeColorEnabled) override { Node::setCascadeColorEnabled(cascadeColorEnabled); }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return Node::isOpacityModifyRGB(); }

protected:
    __LayerRGBA() = default;
};

// One colour over the layer's rectangle, drawn as a triangle strip whose
// corners are transformed on the CPU.
class LayerColor : public Layer, public BlendProtocol {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    ~LayerColor() override;

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // Transparent black over the window.
    bool init() override;
    // "<LayerColor | Tag = %d>"
    std::string getDescription() const override;

    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    // Corners 0 (0, 0), 1 (width, 0), 2 (0, height), 3 (width, height).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }
    // The corners after the model-view transform of the last draw.
    const Vec3* getNoMVPVertices() const { return _noMVPVertices; }

    // Every corner takes the displayed colour and opacity.
    void updateColor() override;

protected:
    template <class>
    friend struct binder::Construct;
    LayerColor();

    void onDraw(const Mat4& transform, std::uint32_t flags);

    // GL_ONE, GL_ONE_MINUS_SRC_ALPHA until initialised.
    BlendFunc _blendFunc{1, 0x303};
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];

private:
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
};

// A colour layer whose corners interpolate between a start colour and
// opacity and an end colour and opacity along a direction.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

    // The node's colour.
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }

    // Opaque black to opaque black.
    bool init() override;
    // "<LayerGradient | Tag = %d>"
    std::string getDescription() const override;

    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    // The corners interpolated between the start and the end.
    void updateColor() override;

protected:
    template <class>
    friend struct binder::Construct;
    LayerGradient() = default;

    Color3B _endColor{0, 0, 0};
    std::uint8_t _startOpacity = 255;
    std::uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

// A layer coloured per fragment by the distance from a centre point:
// the start colour inside the expand fraction of the radius, a mix up to
// the radius, transparent beyond.
class LayerRadialGradient : public Layer {
public:
    static LayerRadialGradient* create();
    static LayerRadialGradient* create(const Color4B& startColor, const Color4B& endColor, float radius,
                                       const Vec2& center, float expand);

    ~LayerRadialGradient() override;

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;

    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return _startColor.a; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return _endColor.a; }
    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setCenter(const Vec2& center) { _center = center; }
    Vec2 getCenter() const { return _center; }
    void setExpand(float expand) { _expand = expand; }
    float getExpand() const { return _expand; }
    void setStartColor(const Color3B& color);
    void setStartColor(const Color4B& color);
    Color4B getStartColor() const { return _startColor; }
    Color3B getStartColor3B() const { return Color3B(_startColor.r, _startColor.g, _startColor.b); }
    void setEndColor(const Color3B& color);
    void setEndColor(const Color4B& color);
    Color4B getEndColor() const { return _endColor; }
    Color3B getEndColor3B() const { return Color3B(_endColor.r, _endColor.g, _endColor.b); }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    BlendFunc getBlendFunc() const { return _blendFunc; }

    bool initWithColor(const Color4B& startColor, const Color4B& endColor, float radius, const Vec2& center,
                       float expand);

protected:
    template <class>
    friend struct binder::Construct;
    LayerRadialGradient();

    void onDraw(const Mat4& transform, std::uint32_t flags);

    Color4B _startColor{0, 0, 0, 255};
    Color4F _startColorRender{0.0f, 0.0f, 0.0f, 1.0f};
    Color4B _endColor{0, 0, 0, 255};
    Color4F _endColorRender{0.0f, 0.0f, 0.0f, 1.0f};
    Vec2 _center;
    float _radius = 0.0f;
    float _expand = 0.0f;
    Vec2 _vertices[4];
    CustomCommand _customCommand;
    std::int32_t _startColorLocation = 0;
    std::int32_t _endColorLocation = 0;
    std::int32_t _centerLocation = 0;
    std::int32_t _radiusLocation = 0;
    std::int32_t _expandLocation = 0;
    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA.
    BlendFunc _blendFunc{0x302, 0x303};

private:
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
};

// Shows exactly one of its layers at a time: the enabled one is its child.
class LayerMultiplex : public Layer {
public:
    static LayerMultiplex* create();
    // The list ends with null.
    static LayerMultiplex* createWithLayerList(Layer* layer, ...);
    static LayerMultiplex* createWithSingleLayer(Layer* layer);
    static LayerMultiplex* createWithArray(const Vector<Layer*>& layers);

    ~LayerMultiplex() override;

    // Held, not added as a child.
    void addLayer(Layer* layer);
    void switchTo(int index) { switchTo(index, true); }
    void switchTo(int index, bool cleanup);
    // Drops the enabled layer from the list as well.
    void switchToAndReleaseMe(int index);

    int getEnabledLayer() const { return _enabledLayer; }
    // Entries released by switchToAndReleaseMe are null.
    const std::vector<Layer*>& getLayers() const { return _layers; }

    // "<LayerMultiplex | Tag = %d, Layers = %d" (the number of children).
    std::string getDescription() const override;

    bool init() override;
    // The layer, then the further layers of the list up to its null.
    bool initWithLayers(Layer* layer, va_list params);
    bool initWithArray(const Vector<Layer*>& layers);

protected:
    template <class>
    friend struct binder::Construct;
    LayerMultiplex() = default;

    // Checked switch target: in range and not released.
    bool canSwitchTo(int index, const char* caller) const;

    int _enabledLayer = 0;
    // Each retained once; may hold nulls.
    // Plain: addLayer retains each layer; switchToAndReleaseMe and the
    // destructor release it.
    std::vector<Layer*> _layers;
};

namespace layer_detail {

// Sends a layer's script event to the current script engine; its result,
// 0 without one.
int sendLayerScriptEvent(ScriptEventType type, void* data);

} // namespace layer_detail

} // namespace veved2d
