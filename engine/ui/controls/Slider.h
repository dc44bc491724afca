#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/ui/widget/Widget.h"

#include <functional>
#include <string>

namespace veved2d {

class Sprite;
class SpriteFrame;

namespace ui {

class Scale9Sprite;

// A horizontal slider: a bar, a progress image growing from the bar's left
// edge, and a ball at the current integer percent. Touching or dragging
// along the bar sets the percent; every change is reported.
class Slider : public Widget {
public:
    enum class EventType { ON_PERCENT_CHANGED = 0, ON_BALL_DOWN = 1, ON_BALL_UP = 2, ON_BALL_CANCEL = 3 };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;
    // The legacy listener: a member function of the target, given the
    // sender and the event code.
    using SEL_SlidPercentChangedEvent = void (Ref::*)(Ref*, int);

    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~Slider() override;

    // Images; an empty name resets the sprite to an empty one.
    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadBarTexture(SpriteFrame* spriteFrame);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(SpriteFrame* spriteFrame);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(SpriteFrame* spriteFrame);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(SpriteFrame* spriteFrame);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(SpriteFrame* spriteFrame);

    ResourceRecord getBackFile() const;
    ResourceRecord getProgressBarFile() const;
    ResourceRecord getBallNormalFile() const;
    ResourceRecord getBallPressedFile() const;
    ResourceRecord getBallDisabledFile() const;

    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer.get(); }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer.get(); }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer.get(); }
    Node* getSlidBallRenderer() const { return _slidBallRenderer.get(); }

    void setScale9Enabled(bool able);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }

    // Clamped to 0..maxPercent; a change is reported.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // Stores only: the percent and the look stay until the next change.
    void setMaxPercent(int percent) { _maxPercent = percent; }
    int getMaxPercent() const { return _maxPercent; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }
    void updateVisualSlider();

    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }
    void addSliderEventSelector(Ref* target, SEL_SlidPercentChangedEvent selector);

    std::string getDescription() const override;
    bool init() override;
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Slider();

    void handleSizeChanged() override;
    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // The percent at a world point, clamped to 0..max (0 where it has no
    // number).
    int percentAtPoint(const Vec2& point) const;
    void dispatchSliderEvent(EventType event);
    void afterBarLoaded();
    void afterProgressBarLoaded();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();

    // Owned (ownRenderer); the bars and the ball node are protected
    // children, the ball images children of the ball node.
    Retained<Scale9Sprite> _barRenderer;
    Retained<Scale9Sprite> _progressBarRenderer;
    Size _barTextureSize;
    Rect _originalBarRect;
    Size _progressBarTextureSize;
    Rect _originalProgressBarRect;
    Retained<Sprite> _slidBallNormalRenderer;
    Retained<Sprite> _slidBallPressedRenderer;
    Retained<Sprite> _slidBallDisabledRenderer;
    Retained<Node> _slidBallRenderer;
    float _barLength = 0.0f;
    int _percent = 0;
    int _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    bool _isSliderBallPressedTextureLoaded = false;
    bool _isSliderBallDisabledTexturedLoaded = false;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _sliderEventListener;
    SEL_SlidPercentChangedEvent _sliderEventSelector = nullptr;
    ccSliderCallback _eventCallback;
    TextureResType _barTexType = TextureResType::LOCAL;
    TextureResType _progressBarTexType = TextureResType::LOCAL;
    TextureResType _ballNTexType = TextureResType::LOCAL;
    TextureResType _ballPTexType = TextureResType::LOCAL;
    TextureResType _ballDTexType = TextureResType::LOCAL;
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererDirty = true;
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
};

} // namespace ui
} // namespace veved2d
