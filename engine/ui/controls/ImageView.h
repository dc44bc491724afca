/*
 * Declares a widget that draws through one Scale9Sprite, plain or sliced. Loading, resizing and
 * switching scale-9 only mark the sprite's fit as stale, and the adaptRenderers override brings it
 * up to date. The ignore-size setting is tied to scale-9: it is forced off while slicing is on and
 * restored afterwards.
 */
#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {

// Forward declarations are enough, as the header uses these types only through pointers and
// Retained.
class GLProgram;
class SpriteFrame;

namespace ui {

class Scale9Sprite;

// The image widget: one image stretched to the widget's size, optionally
// sliced by cap insets.
class ImageView : public Widget, public BlendProtocol {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~ImageView() override;

    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);

    // An empty name keeps the current image.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Leaves the stored name and type alone, so getRenderFile keeps reporting the last image
    // loaded by name.
    void loadTexture(SpriteFrame* spriteFrame);
    ResourceRecord getRenderFile() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // Ignored while scale-9 is on.
    void setTextureRect(const Rect& rect);

    bool init() override;
    std::string getDescription() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void setGLProgram(GLProgram* glProgram) override;
    void setGLProgramState(GLProgramState* glProgramState) override;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ImageView();

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    void imageTextureScaleChangedWithSize();
    void afterImageLoaded();

    bool _scale9Enabled = false;
    // The ignore-size setting to return to when scale-9 is switched off.
    bool _prevIgnoreSize = true;
    // Holds the restricted insets, also while scale-9 is off.
    Rect _capInsets;
    // Owned (ownRenderer), and a protected child.
    Retained<Scale9Sprite> _imageRenderer;
    TextureResType _imageTexType = TextureResType::LOCAL;
    // Size of the image as loaded, not of the stretched sprite.
    Size _imageTextureSize;
    // Starts true so that the first adaptRenderers call fits the sprite.
    bool _imageRendererAdaptDirty = true;
    std::string _textureFile;
};

} // namespace ui
} // namespace veved2d
