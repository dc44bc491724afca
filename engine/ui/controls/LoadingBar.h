#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {

class SpriteFrame;

namespace ui {

class Scale9Sprite;

// The progress bar widget: the percentage of its image that is shown,
// growing from the left or from the right. Without scale-9 the texture rect
// is cut; with scale-9 a sliced image is resized.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT = 0, RIGHT = 1 };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.0f);
    static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0.0f);
    static Ref* createInstance();

    ~LoadingBar() override;

    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }

    // An empty name leaves the bar unchanged.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    void loadTexture(SpriteFrame* spriteFrame);
    ResourceRecord getRenderFile() const;

    // Clamped to 0..100; stored only when it differs.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    std::string getDescription() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    template <class>
    friend struct binder::Construct;
    LoadingBar();

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    void afterBarLoaded();
    void applyFlip();
    void barRendererScaleChangedWithSize();
    void updateProgressBar();
    void setScale9Scale();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    // Owned (ownRenderer), and a protected child.
    Retained<Scale9Sprite> _barRenderer;
    TextureResType _renderBarTexType = TextureResType::LOCAL;
    Size _barRendererTextureSize;
    Rect _originalRect;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    bool _barRendererAdaptDirty = true;
    std::string _textureFile;
};

} // namespace ui
} // namespace veved2d
