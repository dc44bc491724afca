#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

class GLView;
class Renderer;
class Scene;
class Touch;

// How the design resolution is fitted into the frame.
enum class ResolutionPolicy : int32_t {
    // Both scales from their own axis; the picture may be distorted.
    EXACT_FIT = 0,
    // The larger scale on both axes; parts may be cut off.
    NO_BORDER = 1,
    // The smaller scale on both axes; borders may remain.
    SHOW_ALL = 2,
    // The height fits; the design width follows the frame.
    FIXED_HEIGHT = 3,
    // The width fits; the design height follows the frame.
    FIXED_WIDTH = 4,
    // No design resolution set yet; scales as EXACT_FIT.
    UNSET = 5,
};

// The bit depths and sample count of the GL context a window is made with.
struct GLContextAttrs {
    int32_t redBits;
    int32_t greenBits;
    int32_t blueBits;
    int32_t alphaBits;
    int32_t depthBits;
    int32_t stencilBits;
    int32_t multisamplingCount;
};

// An object that takes over the rendering of the scene from the view.
class VRIRenderer {
public:
    virtual ~VRIRenderer() = default;
    virtual void setup(GLView* glview) = 0;
    virtual void cleanup() = 0;
    virtual void render(Scene* scene, Renderer* renderer) = 0;
};

// The view between the platform window and the engine: maps the window's
// frame onto the design resolution under a resolution policy, converts
// viewport and scissor requests from design points to frame units, and
// turns platform touches into touch events. Desktop views derive from it.
class GLView : public Ref {
public:
    GLView();
    ~GLView() override;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents();
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Also becomes the design size while none is set.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursor(const std::string& /*filename*/, Vec2 /*hotspot*/ = Vec2::ZERO) {}
    virtual void setDefaultCursor() {}
    virtual void setCursorVisible(bool /*isVisible*/) {}
    virtual int getRetinaFactor() const { return 1; }
    // Not supported by the base view.
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }

    // Under NO_BORDER the part of the design area inside the frame, else
    // the whole design area.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    virtual Rect getSafeAreaRect() const;

    // Ignored when width or height is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // Design points to frame units, relative to the viewport.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box in design points.
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }

    // Parallel arrays of platform touch ids and frame positions (origin at
    // the top left of the frame).
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    // Either force array may be null.
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    virtual void setIcon(const std::vector<std::string>& /*filelist*/) const {}
    virtual void setIcon(const std::string& /*filename*/) const {}
    virtual void setDefaultIcon() const {}

    // The native window handle.
    virtual void* getWin32Window() = 0;

    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // The viewport that input maps through: the viewport, or the whole frame
    // while no design resolution has set one (the design size is the frame
    // size then, at scale 1).
    Rect getInputViewPortRect() const;
    const std::string& getViewName() const { return _viewName; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // The touches in use, in slot order.
    std::vector<Touch*> getAllTouches() const;

    // The view owns the renderer: a replaced one is cleaned up and deleted.
    void setVR(VRIRenderer* vrRenderer);
    VRIRenderer* getVR() const { return _vrImpl; }

    // Through the VR renderer when one is set, else the scene renders
    // itself with the identity eye transform.
    void renderScene(Scene* scene, Renderer* renderer);

    // Process-wide; read when a window is created.
    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    // Scales, viewport and the director's window size from the frame and
    // design sizes; nothing until all four are above 0.
    void updateDesignResolutionSize();

    enum class TouchEndKind { ENDED, CANCELLED };
    void handleTouchesOfEndOrCancel(TouchEndKind kind, int num, intptr_t ids[], float xs[], float ys[]);
    Vec2 toDesignPoint(float x, float y) const;

    static GLContextAttrs _glContextAttrs;

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;
    VRIRenderer* _vrImpl = nullptr;
};

} // namespace veved2d
