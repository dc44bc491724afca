#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Node.h"

#include <functional>
#include <string>

namespace veved2d {

class Sprite;

// Renders nodes into a texture through its own frame buffer and shows the
// texture with a sprite (its child). Everything the renderer draws between
// begin and end lands in the texture; in auto-draw mode the node renders
// its other children into the texture every frame.
class RenderTexture : public Node {
public:
    // Width and height in points; null when either is not positive or the
    // texture cannot be made.
    static RenderTexture* create(int w, int h);
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format);
    // A depth-stencil format of 0 means no depth buffer.
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat);

    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                uint32_t flags);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void end();
    virtual void clearDepth(float depthValue);
    // At once, not when the frame is rendered.
    virtual void clearStencil(int stencilValue);
    void clear(float r, float g, float b, float a);

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // The pixels read back now (the caller releases the image); rows top
    // down when flipped, else bottom up as GL gives them. Null without a
    // texture.
    Image* newImage(bool flipImage = true);

    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;
    // Queues a write under the writable path for the coming render, PNG
    // when the name contains ".png" (any case), JPEG otherwise. Absolute
    // names and names with a ".." segment are refused (false).
    bool saveToFile(const std::string& fileName, bool isRGBA = true, SaveCallback callback = nullptr);
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    SaveCallback callback = nullptr);

    Sprite* getSprite() const { return _sprite.get(); }
    const Node* linkedNode() const override;
    void setSprite(Sprite* sprite);
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    uint32_t getClearFlags() const { return _clearFlags; }
    void setClearFlags(uint32_t clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    // Not initialised (scripts' "new"): an init call comes first.
    RenderTexture();

protected:
    ~RenderTexture() override;

    // begin, unless the texture's previous begin has no end yet (logged).
    bool tryBegin();
    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(const std::string& fullPath, bool isRGBA);
    // Whether the save command waits in one of the renderer's queues.
    bool isSaveQueued() const;
    // Multiplies the projection stack so that the texture's size fills the
    // window's projection.
    void fitProjectionToTexture();
    // Clears through the texture copy when the GPU needs it.
    void clearThroughCopy();

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    uint32_t _FBO = 0;
    uint32_t _depthRenderBuffer = 0;
    int32_t _oldFBO = 0;
    Retained<Texture2D> _texture;
    Retained<Texture2D> _textureCopy;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    uint32_t _depthAndStencilFormat = 0;
    uint32_t _clearFlags = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    Retained<Sprite> _sprite;
    // Between a begin and its end.
    bool _begun = false;

    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    CustomCommand _saveToFileCommand;
    SaveCallback _saveFileCallback;
    // One save per frame: the command and callback are reused. A save whose
    // command was dropped unrun blocks no later one.
    bool _savePending = false;

    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

} // namespace veved2d
