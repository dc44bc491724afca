#pragma once

#include "engine/platform/view/GLView.h"

#include <string>
#include <vector>

struct GLFWcursor;
struct GLFWmonitor;
struct GLFWvidmode;
struct GLFWwindow;

namespace veved2d {

// The desktop view: one GLFW window with its OpenGL context. Turns the
// window's input into touches (the left button), mouse, keyboard and
// text-input events, keeps the frame size in step with the window, and
// controls cursor, icon and full screen.
class GLViewImpl : public GLView {
public:
    static constexpr const char* EVENT_WINDOW_RESIZED = "glview_window_resized";
    static constexpr const char* EVENT_WINDOW_FOCUSED = "glview_window_focused";
    static constexpr const char* EVENT_WINDOW_UNFOCUSED = "glview_window_unfocused";

    // Each gives an autoreleased view with its window, or null (after a
    // message box) when the window or its context cannot be made.
    // A 1440 x 660 window, not resizable.
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* create(const std::string& viewName, bool resizable);
    static GLViewImpl* createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor = 1.0f,
                                      bool resizable = false);
    // On the primary monitor in its current video mode.
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    static GLViewImpl* createWithFullScreen(const std::string& viewName, const GLFWvidmode& videoMode,
                                            GLFWmonitor* monitor);

    // Asks the window to close, forgets it and gives up one reference.
    void end() override;
    bool isOpenGLReady() override { return _mainWindow != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    bool windowShouldClose() override;
    // The window callbacks run inside.
    void pollEvents() override;

    void setFrameSize(float width, float height) override;
    // Window pixels per frame pixel.
    void setFrameZoomFactor(float zoomFactor) override;
    float getFrameZoomFactor() const override { return _frameZoomFactor; }
    // The image's hot spot is given in fractions of its size from the
    // bottom left.
    void setCursor(const std::string& filename, Vec2 hotspot = Vec2::ZERO) override;
    void setDefaultCursor() override;
    void setCursorVisible(bool isVisible) override;
    int getRetinaFactor() const override { return _retinaFactor; }

    void setViewPortInPoints(float x, float y, float w, float h) override;
    void setScissorInPoints(float x, float y, float w, float h) override;
    Rect getScissorRect() const override;

    // Files that cannot be loaded are skipped; with none left the icon
    // stays as it is.
    void setIcon(const std::vector<std::string>& filelist) const override;
    void setIcon(const std::string& filename) const override;
    void setDefaultIcon() const override;

    // The X11 window; null without a window.
    void* getWin32Window() override;
    // The GLFW window; null without a window.
    GLFWwindow* getWindow() const { return _mainWindow; }

    bool isFullscreen() const { return _monitor != nullptr; }
    // On the primary monitor in its current video mode.
    void setFullscreen();
    // Ignored for an index that names no monitor.
    void setFullscreen(int monitorIndex);
    void setFullscreen(const GLFWvidmode& videoMode, GLFWmonitor* monitor);
    // Leaves full screen with a window of that size centred on the
    // monitor; when windowed, only sets the frame size.
    void setWindowed(int width, int height);
    int getMonitorCount() const;
    // The video-mode size of the view's monitor (or the primary one); zero
    // without monitors.
    Size getMonitorSize() const;

protected:
    explicit GLViewImpl(bool initglfw = true);
    ~GLViewImpl() override;

    bool initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor, bool resizable);
    bool initWithFullScreen(const std::string& viewName);
    bool initWithFullscreen(const std::string& viewName, const GLFWvidmode& videoMode, GLFWmonitor* monitor);

    bool initGlew();
    // The window size (and retina factor) from the frame size.
    void updateFrameSize();

    void onGLFWError(int errorID, const char* errorDesc);
    void onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int modify);
    void onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y);
    void onGLFWMouseScrollCallback(GLFWwindow* window, double x, double y);
    void onGLFWKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    void onGLFWCharCallback(GLFWwindow* window, unsigned int character);
    void onGLFWWindowPosCallback(GLFWwindow* window, int x, int y);
    void onGLFWframebuffersize(GLFWwindow* window, int w, int h);
    void onGLFWWindowSizeFunCallback(GLFWwindow* window, int width, int height);
    void onGLFWWindowIconifyCallback(GLFWwindow* window, int iconified);
    void onGLFWWindowFocusCallback(GLFWwindow* window, int focused);

    bool _mouseCaptured = false;
    bool _isInRetinaMonitor = false;
    bool _sizedByWindow = false; // inside the window size callback
    int _retinaFactor = 1;
    float _frameZoomFactor = 1.0f;
    GLFWwindow* _mainWindow = nullptr;
    bool _initialisedLibrary = false;
    GLFWmonitor* _monitor = nullptr;
    std::string _glfwError;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    GLFWcursor* _mouseCursor = nullptr;

private:
    // The mouse position in design points, origin at the bottom left.
    Vec2 cursorInDesignPoints() const;
};

} // namespace veved2d
