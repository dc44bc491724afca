#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <string>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class SpriteBatchNode;
class SpriteFrame;

namespace ui {

// The image renderer of the widgets: a sprite drawn either as one quad
// (SIMPLE) or cut into a 3 x 3 grid by four cap insets (SLICE), whose
// corners keep their size when the node is resized. The slicing is the
// sprite's own nine-slice mode; this class keeps the insets in untrimmed
// image coordinates and turns them into the sprite's centre rect.
class Scale9Sprite : public Sprite {
public:
    enum class State { NORMAL = 0, GRAY = 1 };
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    // Logs "Could not allocate Scale9Sprite()" when it fails.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);

    ~Scale9Sprite() override;

    // The four below keep the current cap insets across the new image.
    bool init() override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    bool initWithFile(const std::string& file) override;

    using Sprite::initWithSpriteFrame;
    using Sprite::setSpriteFrame;

    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    // Applies the insets even when the texture carries nine-patch insets.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    // Rect, offset and untrimmed size in points; a null sprite initialises
    // without a texture.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    virtual bool initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    // Always true.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);

    bool updateFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);

    // A new autoreleased Scale9Sprite of this image with other insets.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // Points of the untrimmed image, origin top-left; Rect::ZERO cuts it
    // into thirds.
    void setCapInsets(const Rect& insets);
    Rect getCapInsets() const;

    float getInsetLeft() const { return _insetLeft; }
    float getInsetRight() const { return _insetRight; }
    float getInsetTop() const { return _insetTop; }
    float getInsetBottom() const { return _insetBottom; }
    void setInsetLeft(float value);
    void setInsetRight(float value);
    void setInsetTop(float value);
    void setInsetBottom(float value);

    Size getOriginalSize() const { return _originalContentSize; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Sprite* getSprite() { return this; }

    // Neither changes anything in polygon mode.
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }

    // GRAY draws with the grey-scale program; other values are refused.
    void setState(State state);
    State getState() const { return _brightState; }

    void resetRender() {}
    void copyTo(Scale9Sprite* target) const;

protected:
    template <class>
    friend struct binder::Construct;
    Scale9Sprite();

    // After an initialiser: nine-patch insets of the texture win over the
    // caller's.
    void setupSlice9(Texture2D* texture, const Rect& capInsets);
    void reapplyInsets();
    bool isPolygonMode() const { return _renderMode == DrawMode::POLYGON; }

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    State _brightState = State::NORMAL;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace ui
} // namespace veved2d
