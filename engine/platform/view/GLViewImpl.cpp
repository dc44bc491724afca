/*
 * Opens a GLFW window with its GL context, keeps the window's size in step with frame size and
 * zoom, and turns GLFW's callbacks into touch, mouse, keyboard, text and window events. The create
 * methods build a view and hand it out only if its init succeeds; init makes the window, makes its
 * context current, registers the callbacks, sets the frame size and then checks GL, in that order.
 * Window callbacks find their view through the window's user pointer, the error callback through
 * one shared pointer. Mouse positions are kept in frame units, and the left button also acts as
 * touch id 0.
 */
#include "engine/platform/view/GLViewImpl.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventMouse.h"
#include "engine/base/events/IMEDispatcher.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/image/Image.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/win32/MessageBox.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/scene2d/nodes/Camera.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Sanitizers.h"

#if defined(VEVED_ASAN)
#include <dlfcn.h>
#include <link.h>
#endif

namespace veved2d {

namespace glviewimpl_detail {

// The gap between 1 and the next larger float. It serves as an absolute tolerance, so two factors
// count as equal only when they differ by rounding.
constexpr float FLOAT_EPSILON = 1.1920929e-7f;

// Zoom factors far outside these would ask the window system for sizes it
// refuses (and ends the process over) or that do not fit an int.
constexpr float kLeastZoomFactor = 0.01f;
constexpr float kMostZoomFactor = 16.0f;

// NaN fails both comparisons and is refused too. On false, initWithRect falls back to 1 and
// setFrameZoomFactor keeps the factor it has.
bool zoomFactorAllowed(float zoomFactor, const char* caller)
{
    if (zoomFactor >= kLeastZoomFactor && zoomFactor <= kMostZoomFactor)
        return true;
    log("GLViewImpl::%s: the zoom factor %g is outside %g to %g", caller, static_cast<double>(zoomFactor),
        static_cast<double>(kLeastZoomFactor), static_cast<double>(kMostZoomFactor));
    return false;
}

// The window system ends the process over a side below one pixel or past
// its range, and a huge window is a huge frame buffer: a frame size times
// the zoom factor is kept to 1 to 8192 pixels a side (beyond any monitor).
constexpr float kMostWindowSide = 8192.0f;

// Fractions are cut: 660.9 gives 660. A side of 0.5 is raised to 1 and one of 10000 lowered to
// 8192.
int windowSide(float side)
{
    if (side >= 1.0f && side <= kMostWindowSide)
        return static_cast<int>(side);
    // NaN ends up here as well and, not being above the maximum, becomes 1.
    const float kept = side > kMostWindowSide ? kMostWindowSide : 1.0f;
    log("GLViewImpl: a window side of %g pixels is kept to %g", static_cast<double>(side), static_cast<double>(kept));
    return static_cast<int>(kept);
}

// Shared by the views and rebuilt by each constructor from the table below.
std::unordered_map<int, EventKeyboard::KeyCode> g_keyCodeMap;

// Both ends of a range are inclusive; a single key has the same token at both ends.
struct KeyRange {
    int glfwFirst;
    int glfwLast;
    // The engine code of glfwFirst; the later keys of the range count up from it unless sameCode
    // is set.
    int engineFirst;
    // Every key of the range gives engineFirst instead of counting up.
    bool sameCode;
};

// GLFW key tokens to engine key codes; a range maps element by element.
constexpr KeyRange KEY_TABLE[] = {
    {GLFW_KEY_UNKNOWN, GLFW_KEY_UNKNOWN, 0, false},
    {GLFW_KEY_SPACE, GLFW_KEY_SPACE, 59, false},
    {GLFW_KEY_APOSTROPHE, GLFW_KEY_APOSTROPHE, 67, false},
    {GLFW_KEY_COMMA, GLFW_KEY_SLASH, 72, false},
    {GLFW_KEY_0, GLFW_KEY_9, 76, false},
    {GLFW_KEY_SEMICOLON, GLFW_KEY_SEMICOLON, 87, false},
    {GLFW_KEY_EQUAL, GLFW_KEY_EQUAL, 89, false},
    {GLFW_KEY_A, GLFW_KEY_Z, 124, false},
    {GLFW_KEY_LEFT_BRACKET, GLFW_KEY_RIGHT_BRACKET, 119, false},
    {GLFW_KEY_GRAVE_ACCENT, GLFW_KEY_GRAVE_ACCENT, 123, false},
    {GLFW_KEY_WORLD_1, GLFW_KEY_WORLD_1, 123, false},
    {GLFW_KEY_WORLD_2, GLFW_KEY_WORLD_2, 0, false},
    {GLFW_KEY_ESCAPE, GLFW_KEY_ESCAPE, 6, false},
    {GLFW_KEY_ENTER, GLFW_KEY_ENTER, 164, false},
    {GLFW_KEY_TAB, GLFW_KEY_TAB, 8, false},
    {GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE, 7, false},
    {GLFW_KEY_INSERT, GLFW_KEY_INSERT, 20, false},
    {GLFW_KEY_DELETE, GLFW_KEY_DELETE, 23, false},
    {GLFW_KEY_RIGHT, GLFW_KEY_RIGHT, 27, false},
    {GLFW_KEY_LEFT, GLFW_KEY_LEFT, 26, false},
    {GLFW_KEY_DOWN, GLFW_KEY_DOWN, 29, false},
    {GLFW_KEY_UP, GLFW_KEY_UP, 28, false},
    {GLFW_KEY_PAGE_UP, GLFW_KEY_PAGE_UP, 22, false},
    {GLFW_KEY_PAGE_DOWN, GLFW_KEY_PAGE_DOWN, 25, false},
    {GLFW_KEY_HOME, GLFW_KEY_HOME, 21, false},
    {GLFW_KEY_END, GLFW_KEY_END, 24, false},
    {GLFW_KEY_CAPS_LOCK, GLFW_KEY_CAPS_LOCK, 11, false},
    {GLFW_KEY_SCROLL_LOCK, GLFW_KEY_SCROLL_LOCK, 2, false},
    {GLFW_KEY_NUM_LOCK, GLFW_KEY_NUM_LOCK, 30, false},
    {GLFW_KEY_PRINT_SCREEN, GLFW_KEY_PRINT_SCREEN, 3, false},
    {GLFW_KEY_PAUSE, GLFW_KEY_PAUSE, 1, false},
    {GLFW_KEY_F1, GLFW_KEY_F12, 47, false},
    {GLFW_KEY_F13, GLFW_KEY_F25, 0, true},
    {GLFW_KEY_KP_0, GLFW_KEY_KP_9, 76, false},
    {GLFW_KEY_KP_DECIMAL, GLFW_KEY_KP_DECIMAL, 74, false},
    {GLFW_KEY_KP_DIVIDE, GLFW_KEY_KP_DIVIDE, 34, false},
    {GLFW_KEY_KP_MULTIPLY, GLFW_KEY_KP_MULTIPLY, 33, false},
    {GLFW_KEY_KP_SUBTRACT, GLFW_KEY_KP_SUBTRACT, 32, false},
    {GLFW_KEY_KP_ADD, GLFW_KEY_KP_ADD, 31, false},
    {GLFW_KEY_KP_ENTER, GLFW_KEY_KP_ENTER, 35, false},
    {GLFW_KEY_KP_EQUAL, GLFW_KEY_KP_EQUAL, 89, false},
    {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_LEFT_SHIFT, 12, false},
    {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_CONTROL, 14, false},
    {GLFW_KEY_LEFT_ALT, GLFW_KEY_LEFT_ALT, 16, false},
    {GLFW_KEY_LEFT_SUPER, GLFW_KEY_LEFT_SUPER, 19, false},
    {GLFW_KEY_RIGHT_SHIFT, GLFW_KEY_RIGHT_SHIFT, 13, false},
    {GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_RIGHT_CONTROL, 15, false},
    {GLFW_KEY_RIGHT_ALT, GLFW_KEY_RIGHT_ALT, 17, false},
    {GLFW_KEY_RIGHT_SUPER, GLFW_KEY_RIGHT_SUPER, 19, false},
    {GLFW_KEY_MENU, GLFW_KEY_MENU, 0, false},
};

void buildKeyCodeMap()
{
    // Starts afresh, so that entries the key callback added for unlisted keys do not outlive a
    // rebuild.
    g_keyCodeMap.clear();
    for (const KeyRange& range : KEY_TABLE) {
        for (int key = range.glfwFirst; key <= range.glfwLast; ++key) {
            // GLFW_KEY_C is two past GLFW_KEY_A, so it gives 124 + 2 = 126, while F13 to F25 share
            // code 0. Main-row and keypad digits both start at 76, so listeners cannot tell them
            // apart.
            const int code = range.sameCode ? range.engineFirst : range.engineFirst + (key - range.glfwFirst);
            g_keyCodeMap[key] = static_cast<EventKeyboard::KeyCode>(code);
        }
    }
}

// Private-use characters that some keyboards send for function keys.
bool isFunctionKeyCharacter(char32_t ch)
{
    // Built on the first call and kept, since this is asked for each typed character.
    static const std::unordered_set<char32_t> s_characters = {0xF700, 0xF701, 0xF702, 0xF703, 0xF728,
                                                              0xF729, 0xF72B, 0xF72C, 0xF72D, 0xF739};
    return s_characters.count(ch) != 0;
}

// The image's pixels as RGBA8888 rows; empty for other layouts.
std::vector<unsigned char> rgbaPixelsOf(const Image& image)
{
    // The sides are widened before they are multiplied, so a large image does not overflow int.
    const size_t pixelCount = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight());
    const unsigned char* data = image.getData();
    // A negative length counts as 0 and then fails the length checks below, instead of wrapping to
    // a huge unsigned value.
    const size_t dataLen = image.getDataLen() > 0 ? static_cast<size_t>(image.getDataLen()) : 0;
    std::vector<unsigned char> pixels;
    if (!data || pixelCount == 0)
        return pixels;
    // The length is checked along with the format, so the copy cannot run past data shorter than
    // the sides promise.
    if (image.getRenderFormat() == Texture2D::PixelFormat::RGBA8888 && dataLen >= pixelCount * 4) {
        pixels.assign(data, data + pixelCount * 4);
    } else if (image.getRenderFormat() == Texture2D::PixelFormat::RGB888 && dataLen >= pixelCount * 3) {
        pixels.resize(pixelCount * 4);
        for (size_t i = 0; i < pixelCount; ++i) {
            // Widens three bytes to four: pixel 2 is read from bytes 6 to 8 and written to bytes 8
            // to 10, with its alpha at 11.
            std::memcpy(&pixels[i * 4], data + i * 3, 3);
            // RGB images carry no alpha, so they become fully opaque.
            pixels[i * 4 + 3] = 255;
        }
    } else {
        // Also reached by an image of a supported format whose data is too short. The result stays
        // empty, which the callers take as a sign to skip the image.
        log("GLViewImpl: %s is not an RGBA8888 or RGB888 image", image.getFilePath().c_str());
    }
    return pixels;
}

// Loads the framebuffer entry points under their names with the suffix
// into the loader's core pointers.
void loadFramebufferFunctions(const std::string& suffix)
{
    // The loader's function names stand for pointer variables; taking them by reference lets one
    // lambda fill in pointers of different types.
    const auto load = [&suffix](auto& pointer, const char* name) {
        using Function = std::remove_reference_t<decltype(pointer)>;
        // With the suffix EXT, glGenFramebuffers is looked up as glGenFramebuffersEXT but still
        // stored under the core name, so callers need not know which one they got. The lookup
        // needs a current context.
        pointer = reinterpret_cast<Function>(glfwGetProcAddress((std::string(name) + suffix).c_str()));
    };
    load(glIsRenderbuffer, "glIsRenderbuffer");
    load(glBindRenderbuffer, "glBindRenderbuffer");
    load(glDeleteRenderbuffers, "glDeleteRenderbuffers");
    load(glGenRenderbuffers, "glGenRenderbuffers");
    load(glRenderbufferStorage, "glRenderbufferStorage");
    load(glGetRenderbufferParameteriv, "glGetRenderbufferParameteriv");
    load(glIsFramebuffer, "glIsFramebuffer");
    load(glBindFramebuffer, "glBindFramebuffer");
    load(glDeleteFramebuffers, "glDeleteFramebuffers");
    load(glGenFramebuffers, "glGenFramebuffers");
    load(glCheckFramebufferStatus, "glCheckFramebufferStatus");
    load(glFramebufferTexture1D, "glFramebufferTexture1D");
    load(glFramebufferTexture2D, "glFramebufferTexture2D");
    load(glFramebufferTexture3D, "glFramebufferTexture3D");
    load(glFramebufferRenderbuffer, "glFramebufferRenderbuffer");
    load(glGetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv");
    load(glGenerateMipmap, "glGenerateMipmap");
}

// For drivers whose core framebuffer entry points the loader did not find.
bool bindFramebufferFunctions()
{
    const auto* extensionText = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A null answer becomes empty text, because building a std::string from a null pointer is
    // undefined.
    const std::string extensions = extensionText ? extensionText : "";
    // One filled pointer stands for the whole group: if the loader found this one, the others are
    // left as they are.
    if (glGenFramebuffers)
        return true;

    log("OpenGL: glGenFramebuffers is nullptr, try to detect an extension");
    // Tried before EXT: the ARB extension uses the core names without a suffix.
    if (extensions.find("ARB_framebuffer_object") != std::string::npos) {
        log("OpenGL: ARB_framebuffer_object is supported");
        loadFramebufferFunctions("");
        return true;
    }
    if (extensions.find("EXT_framebuffer_object") != std::string::npos) {
        log("OpenGL: EXT_framebuffer_object is supported");
        loadFramebufferFunctions("EXT");
        return true;
    }
    log("OpenGL: No framebuffers extension is supported");
    log("OpenGL: Any call to Fbo will crash!");
    // On false, initGlew shows a message and fails in turn.
    return false;
}

void dispatchToDirector(Event* event)
{
    Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
}

// Under AddressSanitizer the GL driver a window loaded stays loaded to the
// end of the process: unloaded when the display closes, it would leave what
// it keeps for the process to the leak check, with no module to name it by
// and nothing left to reach it from.
void keepGLDriverLoaded()
{
#if defined(VEVED_ASAN)
    // Names are gathered first and the libraries reopened afterwards, so dlopen is not called from
    // inside the walk over the loaded modules.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            // Zero tells dl_iterate_phdr to go on to the next module.
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD loads nothing new; it finds the module already in memory, and RTLD_NODELETE then
    // pins it there. The handles are deliberately not closed.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace glviewimpl_detail

// The window callbacks are plain functions: each forwards to the current
// view and does nothing while there is none.
class GLFWEventHandler {
    // Declared without a body: a member whose signature fits neither specialisation below fails to
    // compile.
    template <typename Member, Member member>
    struct Forwarder;

    // Matches members that take no window first, such as onGLFWError, since GLFW's error callback
    // names no window.
    template <typename... Args, void (GLViewImpl::*member)(Args...)>
    struct Forwarder<void (GLViewImpl::*)(Args...), member> {
        static void call(Args... args)
        {
            if (s_view)
                (s_view->*member)(args...);
        }
    };

    // A window's events go to the view of that window.
    template <typename... Args, void (GLViewImpl::*member)(GLFWwindow*, Args...)>
    struct Forwarder<void (GLViewImpl::*)(GLFWwindow*, Args...), member> {
        // This specialisation is the more specific one, so the compiler prefers it for members
        // whose first parameter is the window.
        static void call(GLFWwindow* window, Args... args)
        {
            // The pointer is null once end() has cleared it, and events still arriving for that
            // window are dropped.
            if (auto* view = static_cast<GLViewImpl*>(glfwGetWindowUserPointer(window)))
                (view->*member)(window, args...);
        }
    };

    // The view constructed last, until it is destroyed. Of the callbacks, the error callback is
    // the one that depends on it.
    static inline GLViewImpl* s_view = nullptr;

public:
    static void setGLViewImpl(GLViewImpl* view) { s_view = view; }
    static GLViewImpl* getGLViewImpl() { return s_view; }
    // Views alive that initialised the library; it ends with the last one.
    static inline int s_libraryUsers = 0;

    // The plain function that calls the member on the current view.
    template <auto member>
    static constexpr auto forward = &Forwarder<decltype(member), member>::call;
};

// ---- creation ----

GLViewImpl::GLViewImpl(bool initglfw)
{
    // Stands until initWithRect sets the caller's name.
    _viewName = "veved2er";
    glviewimpl_detail::buildKeyCodeMap();
    GLFWEventHandler::setGLViewImpl(this);
    if (initglfw) {
        // GLFW allows this before glfwInit, so errors of the initialisation itself are recorded
        // too. The shared view pointer has to be set by then, or they would be lost.
        glfwSetErrorCallback(GLFWEventHandler::forward<&GLViewImpl::onGLFWError>);
        // GLFW returns at once from this call when it is already initialised, so a second view may
        // repeat it.
        glfwInit();
        _initialisedLibrary = true;
        ++GLFWEventHandler::s_libraryUsers;
    }
}

GLViewImpl::~GLViewImpl()
{
    // A newer view may have taken the place in the meantime; its pointer must survive this
    // destructor.
    if (GLFWEventHandler::getGLViewImpl() == this)
        GLFWEventHandler::setGLViewImpl(nullptr);
    // Another view's window and context stay: only the last view ends the
    // library (which closes every window).
    if (_mainWindow) {
        // Destroyed while the library is still running, because no window may be touched after
        // glfwTerminate.
        glfwDestroyWindow(_mainWindow);
        _mainWindow = nullptr;
    }
    // The flag is tested first, so a view built without initialising the library does not lower
    // the count.
    if (_initialisedLibrary && --GLFWEventHandler::s_libraryUsers == 0)
        glfwTerminate();
}

GLViewImpl* GLViewImpl::create(const std::string& viewName)
{
    return create(viewName, false);
}

GLViewImpl* GLViewImpl::create(const std::string& viewName, bool resizable)
{
    // The default window: 1440 x 660 at zoom 1.
    return createWithRect(viewName, Rect(0, 0, 1440, 660), 1.0f, resizable);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor,
                                       bool resizable)
{
    auto* view = new GLViewImpl(true);
    if (view->initWithRect(viewName, rect, frameZoomFactor, resizable)) {
        view->autorelease();
        return view;
    }
    // An init may fail after its window was opened, for example over the GL version; the
    // destructor then closes that window.
    delete view;
    return nullptr;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName)
{
    auto* view = new GLViewImpl(true);
    if (view->initWithFullScreen(viewName)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName, const GLFWvidmode& videoMode,
                                             GLFWmonitor* monitor)
{
    // A null monitor makes the init fail, so null is returned rather than a plain window.
    auto* view = new GLViewImpl(true);
    if (view->initWithFullscreen(viewName, videoMode, monitor)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool GLViewImpl::initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor, bool resizable)
{
    setViewName(viewName);
    // A refused factor does not stop the creation: the window is made at zoom 1.
    _frameZoomFactor = glviewimpl_detail::zoomFactorAllowed(frameZoomFactor, "initWithRect") ? frameZoomFactor : 1.0f;

    // No version or profile hint: desktop GL then gives its compatibility
    // context.
    glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
    // GLFW applies hints to windows created afterwards, so they have to be in place before
    // glfwCreateWindow.
    glfwWindowHint(GLFW_RED_BITS, _glContextAttrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, _glContextAttrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, _glContextAttrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, _glContextAttrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, _glContextAttrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, _glContextAttrs.stencilBits);
    glfwWindowHint(GLFW_SAMPLES, _glContextAttrs.multisamplingCount);

    // The window system takes sizes of at least one pixel that fit an int.
    const double wantedWidth = static_cast<double>(rect.size.width) * _frameZoomFactor;
    const double wantedHeight = static_cast<double>(rect.size.height) * _frameZoomFactor;
    // Written as a negation so that NaN is refused as well. A frame of 1440 x 660 at zoom 0.5 asks
    // for 720 x 330 pixels.
    if (!(wantedWidth >= 1.0 && wantedWidth <= 32768.0 && wantedHeight >= 1.0 && wantedHeight <= 32768.0)) {
        log("GLViewImpl: a window of %g x %g pixels is refused", wantedWidth, wantedHeight);
        return false;
    }
    const int neededWidth = static_cast<int>(wantedWidth);
    const int neededHeight = static_cast<int>(wantedHeight);
    // With _monitor null this is an ordinary window, otherwise a full-screen one on that monitor.
    // The last argument is null: the context shares nothing with another window's.
    _mainWindow = glfwCreateWindow(neededWidth, neededHeight, _viewName.c_str(), _monitor, nullptr);
    if (!_mainWindow) {
        std::string message = "Can't create window";
        // onGLFWError has been collecting the library's messages since the constructor; they
        // explain the failure to the user.
        if (!_glfwError.empty()) {
            message.append("\nMore info: \n");
            message.append(_glfwError);
        }
        MessageBox(message.c_str(), "Error launch application");
        return false;
    }

    int realWidth = 0;
    int realHeight = 0;
    // The window system may grant another size than the one asked for. The frame follows the real
    // one: 700 pixels at zoom 0.5 make a frame width of 1400.
    glfwGetWindowSize(_mainWindow, &realWidth, &realHeight);
    if (realWidth != neededWidth)
        rect.size.width = realWidth / _frameZoomFactor;
    if (realHeight != neededHeight)
        rect.size.height = realHeight / _frameZoomFactor;

    // The GL calls below, glewInit among them, act on the current context and could not work
    // before this line.
    glfwMakeContextCurrent(_mainWindow);
    glviewimpl_detail::keepGLDriverLoaded();
    // Set before the callbacks are registered, since the forwarders find the view through it.
    glfwSetWindowUserPointer(_mainWindow, this);
    glfwSetMouseButtonCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWMouseCallBack>);
    glfwSetCursorPosCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWMouseMoveCallBack>);
    glfwSetScrollCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWMouseScrollCallback>);
    glfwSetCharCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWCharCallback>);
    glfwSetKeyCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWKeyCallback>);
    glfwSetWindowPosCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWWindowPosCallback>);
    glfwSetFramebufferSizeCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWframebuffersize>);
    glfwSetWindowSizeCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWWindowSizeFunCallback>);
    glfwSetWindowIconifyCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWWindowIconifyCallback>);
    glfwSetWindowFocusCallback(_mainWindow, GLFWEventHandler::forward<&GLViewImpl::onGLFWWindowFocusCallback>);

    // Stores the frame size and fits the window to it. No resolution policy is set yet, so a size
    // callback caused by this returns early.
    setFrameSize(rect.size.width, rect.size.height);

    const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (utils::atof(glVersion) < 1.5) {
        // snprintf cuts a long version string to fit and still ends the text with a zero.
        char complaint[256] = {0};
        snprintf(complaint, sizeof(complaint),
                 "OpenGL 1.5 or higher is required (your version is %s). Please upgrade the driver of your video "
                 "card.",
                 glVersion ? glVersion : "");
        MessageBox(complaint, "OpenGL version too old");
        return false;
    }

    initGlew();

    // Shaders set the point size on desktop GL too.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    // Multisampling is switched on just when samples were requested for the context.
    if (_glContextAttrs.multisamplingCount > 0)
        glEnable(GL_MULTISAMPLE);
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName)
{
    // Setting _monitor is what makes initWithRect open a full-screen window.
    _monitor = glfwGetPrimaryMonitor();
    if (!_monitor)
        return false;
    const GLFWvidmode* videoMode = glfwGetVideoMode(_monitor);
    if (!videoMode)
        return false;
    // Uses the size of the monitor's current mode, so the desktop resolution is kept.
    return initWithRect(viewName, Rect(0, 0, videoMode->width, videoMode->height), 1.0f, false);
}

bool GLViewImpl::initWithFullscreen(const std::string& viewName, const GLFWvidmode& videoMode, GLFWmonitor* monitor)
{
    _monitor = monitor;
    if (!_monitor)
        return false;
    // GLFW heeds the refresh rate for full-screen windows and ignores it for others.
    glfwWindowHint(GLFW_REFRESH_RATE, videoMode.refreshRate);
    glfwWindowHint(GLFW_RED_BITS, videoMode.redBits);
    glfwWindowHint(GLFW_BLUE_BITS, videoMode.blueBits);
    glfwWindowHint(GLFW_GREEN_BITS, videoMode.greenBits);
    return initWithRect(viewName, Rect(0, 0, videoMode.width, videoMode.height), 1.0f, false);
}

bool GLViewImpl::initGlew()
{
    // GLEW looks its entry points up through the current context, so one has to be current here.
    const GLenum error = glewInit();
    if (error != GLEW_OK) {
        MessageBox(reinterpret_cast<const char*>(glewGetErrorString(error)), "OpenGL error");
        return false;
    }
    // These checks just write to the log. Once GLEW has started, the framebuffer functions alone
    // decide the result.
    if (GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader)
        log("Ready for GLSL");
    else
        log("Not totally ready :(");
    if (glewIsSupported("GL_VERSION_2_0"))
        log("Ready for OpenGL 2.0");
    else
        log("OpenGL 2.0 not supported");

    if (!glviewimpl_detail::bindFramebufferFunctions()) {
        MessageBox("No OpenGL framebuffer support. Please upgrade the driver of your video card.", "OpenGL error");
        return false;
    }
    return true;
}

// ---- the GLView operations ----

void GLViewImpl::end()
{
    if (_mainWindow) {
        glfwSetWindowShouldClose(_mainWindow, 1);
        // The window stays until the library ends; its events must not
        // reach this view once it is gone.
        glfwSetWindowUserPointer(_mainWindow, nullptr);
        _mainWindow = nullptr;
    }
    // This may delete the view, so no member may be touched after it.
    release();
}

void GLViewImpl::swapBuffers()
{
    if (_mainWindow)
        glfwSwapBuffers(_mainWindow);
}

void GLViewImpl::setIMEKeyboardState(bool /*open*/) {}

bool GLViewImpl::windowShouldClose()
{
    // A view without a window counts as closed, so a loop that waits for the close also stops
    // after end().
    if (!_mainWindow)
        return true;
    return glfwWindowShouldClose(_mainWindow) != 0;
}

void GLViewImpl::pollEvents()
{
    // The window callbacks below run inside this call, on the calling thread, and cover the
    // windows of other views too.
    glfwPollEvents();
}

void GLViewImpl::setFrameSize(float width, float height)
{
    // The base class refuses sizes out of range and keeps the old one; the window is then fitted
    // to whichever size is stored.
    GLView::setFrameSize(width, height);
    updateFrameSize();
}

void GLViewImpl::setFrameZoomFactor(float zoomFactor)
{
    // NaN slips through the first comparison, since it compares false, and is caught by the range
    // check after it.
    if (std::fabs(_frameZoomFactor - zoomFactor) < glviewimpl_detail::FLOAT_EPSILON ||
        !glviewimpl_detail::zoomFactorAllowed(zoomFactor, "setFrameZoomFactor"))
        return;
    _frameZoomFactor = zoomFactor;
    updateFrameSize();
    // The viewport is in window pixels: set again for the new zoom.
    Director* director = Director::getInstance();
    if (director->getOpenGLView() == this)
        director->setViewport();
}

void GLViewImpl::updateFrameSize()
{
    // _sizedByWindow is set while the window itself reports a new size; resizing it then would
    // start a loop of callbacks.
    if (!_mainWindow || _sizedByWindow || !(_screenSize.width > 0 && _screenSize.height > 0))
        return;
    int windowWidth = 0;
    int windowHeight = 0;
    glfwGetWindowSize(_mainWindow, &windowWidth, &windowHeight);
    int frameBufferWidth = 0;
    int frameBufferHeight = 0;
    glfwGetFramebufferSize(_mainWindow, &frameBufferWidth, &frameBufferHeight);

    // A frame buffer twice the window's size on both axes means that one window unit covers two
    // pixels each way.
    if (frameBufferWidth == 2 * windowWidth && frameBufferHeight == 2 * windowHeight) {
        _retinaFactor = 2;
        // The factors 0.5 and 2 cancel out: a frame of 1440 x 660 at zoom 1 keeps a window of 1440
        // x 660 units, drawn with twice the pixels a side.
        glfwSetWindowSize(_mainWindow,
                          glviewimpl_detail::windowSide(_screenSize.width * 0.5f * _retinaFactor * _frameZoomFactor),
                          glviewimpl_detail::windowSide(_screenSize.height * 0.5f * _retinaFactor * _frameZoomFactor));
        _isInRetinaMonitor = true;
    } else {
        // The factor is reset just when the window leaves such a monitor; otherwise the current
        // value stays in use.
        if (_isInRetinaMonitor)
            _retinaFactor = 1;
        // With factor 1 and zoom 0.5, a frame of 1440 x 660 gives a window of 720 x 330.
        glfwSetWindowSize(_mainWindow,
                          glviewimpl_detail::windowSide(_screenSize.width * _retinaFactor * _frameZoomFactor),
                          glviewimpl_detail::windowSide(_screenSize.height * _retinaFactor * _frameZoomFactor));
        _isInRetinaMonitor = false;
    }
}

void GLViewImpl::setCursor(const std::string& filename, Vec2 hotspot)
{
    // The old cursor goes before the new file is read. GLFW puts a window using it back to the
    // default cursor, so a file that cannot be loaded leaves the default one showing.
    if (_mouseCursor) {
        glfwDestroyCursor(_mouseCursor);
        _mouseCursor = nullptr;
    }
    auto* image = new Image();
    if (image->initWithImageFile(filename)) {
        std::vector<unsigned char> pixels = glviewimpl_detail::rgbaPixelsOf(*image);
        if (!pixels.empty()) {
            GLFWimage cursorImage;
            cursorImage.width = image->getWidth();
            cursorImage.height = image->getHeight();
            // The pixels are lent: GLFW copies them while it creates the cursor, so the vector has
            // to live until that call returns.
            cursorImage.pixels = pixels.data();
            // A hot spot no int holds (a script's) takes the top left,
            // the binding's default.
            const std::optional<int> hotX = checked::refuse<int>(image->getWidth() * hotspot.x);
            // The hot spot is a fraction of the image with y counted from the bottom, while GLFW
            // counts from the top: (0.25, 0.75) on a 32 x 32 image is pixel (8, 8).
            const std::optional<int> hotY = checked::refuse<int>((1.0f - hotspot.y) * image->getHeight());
            if (!hotX || !hotY)
                log("GLViewImpl::setCursor: hot spot (%g, %g) out of range, top left taken",
                    static_cast<double>(hotspot.x), static_cast<double>(hotspot.y));
            _mouseCursor = hotX && hotY ? glfwCreateCursor(&cursorImage, *hotX, *hotY)
                                        : glfwCreateCursor(&cursorImage, 0, 0);
            if (_mouseCursor && _mainWindow)
                glfwSetCursor(_mainWindow, _mouseCursor);
        }
    }
    image->release();
}

void GLViewImpl::setDefaultCursor()
{
    if (_mouseCursor) {
        glfwDestroyCursor(_mouseCursor);
        _mouseCursor = nullptr;
    }
    // A null cursor stands for the system's default arrow.
    if (_mainWindow)
        glfwSetCursor(_mainWindow, nullptr);
}

void GLViewImpl::setCursorVisible(bool isVisible)
{
    // GLFW_CURSOR_HIDDEN hides the cursor over the window but does not lock it there, so positions
    // keep arriving as usual.
    if (_mainWindow)
        glfwSetInputMode(_mainWindow, GLFW_CURSOR, isVisible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

void GLViewImpl::setViewPortInPoints(float x, float y, float w, float h)
{
    // Leads from frame units to frame buffer pixels: with scale 1.5, retina factor 1, zoom 0.5 and
    // the viewport at 0, design x 100 lands on pixel 75.
    const float factor = _retinaFactor * _frameZoomFactor;
    experimental::Viewport viewport(x * _scaleX * factor + _viewPortRect.origin.x * factor,
                                    y * _scaleY * factor + _viewPortRect.origin.y * factor,
                                    w * _scaleX * factor, h * _scaleY * factor);
    Camera::setDefaultViewport(viewport);
}

void GLViewImpl::setScissorInPoints(float x, float y, float w, float h)
{
    const float factor = _retinaFactor * _frameZoomFactor;
    // any float a script or a clipping node gives: clamped, NaN as 0
    constexpr GLint hi = 2147483520, lo = -hi; // the largest float below 2^31
    // A position may be negative, but sizes are clamped from 0 up: GL rejects a negative width or
    // height with an error and would keep the previous box.
    glScissor(checked::clamp<GLint>(x * _scaleX * factor + _viewPortRect.origin.x * factor, lo, hi).value_or(0),
              checked::clamp<GLint>(y * _scaleY * factor + _viewPortRect.origin.y * factor, lo, hi).value_or(0),
              checked::clamp<GLint>(w * _scaleX * factor, 0, hi).value_or(0),
              checked::clamp<GLint>(h * _scaleY * factor, 0, hi).value_or(0));
}

Rect GLViewImpl::getScissorRect() const
{
    GLfloat box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, box);
    const float factor = _retinaFactor * _frameZoomFactor;
    // Reverses the mapping of setScissorInPoints. The origin is multiplied by the factor because
    // the box is in pixels and the viewport in frame units.
    return Rect((box[0] - _viewPortRect.origin.x * factor) / (_scaleX * factor),
                (box[1] - _viewPortRect.origin.y * factor) / (_scaleY * factor), box[2] / (_scaleX * factor),
                box[3] / (_scaleY * factor));
}

void GLViewImpl::setIcon(const std::vector<std::string>& filelist) const
{
    // The three lists run in parallel. A file that fails to load or has an unsupported layout is
    // added to none of them, so the indices stay matched.
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<std::vector<unsigned char>> pixelSets;
    for (const std::string& filename : filelist) {
        auto* image = new Image();
        if (image->initWithImageFile(filename)) {
            std::vector<unsigned char> pixels = glviewimpl_detail::rgbaPixelsOf(*image);
            if (!pixels.empty()) {
                widths.push_back(image->getWidth());
                heights.push_back(image->getHeight());
                pixelSets.push_back(std::move(pixels));
            }
        }
        image->release();
    }
    // With no usable image the call ends here: passing zero images to GLFW would bring back the
    // default icon.
    if (pixelSets.empty() || !_mainWindow)
        return;
    std::vector<GLFWimage> images(pixelSets.size());
    for (size_t i = 0; i < images.size(); ++i) {
        images[i].width = widths[i];
        images[i].height = heights[i];
        // Points into pixelSets, which therefore must not change or go away before
        // glfwSetWindowIcon has copied the pixels.
        images[i].pixels = pixelSets[i].data();
    }
    // Several sizes may be given; GLFW picks those that suit the system best.
    glfwSetWindowIcon(_mainWindow, static_cast<int>(images.size()), images.data());
}

void GLViewImpl::setIcon(const std::string& filename) const
{
    setIcon(std::vector<std::string>{filename});
}

void GLViewImpl::setDefaultIcon() const
{
    if (_mainWindow)
        glfwSetWindowIcon(_mainWindow, 0, nullptr);
}

void* GLViewImpl::getWin32Window()
{
    if (!_mainWindow)
        return nullptr;
    // An X11 window is a number, not an address: the caller casts it back and must not dereference
    // it.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(glfwGetX11Window(_mainWindow)));
}

// ---- full screen ----

void GLViewImpl::setFullscreen()
{
    if (isFullscreen())
        return;
    _monitor = glfwGetPrimaryMonitor();
    if (!_monitor)
        return;
    const GLFWvidmode* videoMode = glfwGetVideoMode(_monitor);
    if (!videoMode) {
        // Taken back, so that _monitor does not name a monitor the window was never moved to.
        _monitor = nullptr;
        return;
    }
    setFullscreen(*videoMode, _monitor);
}

void GLViewImpl::setFullscreen(int monitorIndex)
{
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // An index outside the list changes nothing. There is no check for full screen here, so this
    // call can also move a full-screen window to another monitor.
    if (monitorIndex < 0 || monitorIndex >= count || !monitors)
        return;
    GLFWmonitor* monitor = monitors[monitorIndex];
    const GLFWvidmode* videoMode = glfwGetVideoMode(monitor);
    if (videoMode)
        setFullscreen(*videoMode, monitor);
}

void GLViewImpl::setFullscreen(const GLFWvidmode& videoMode, GLFWmonitor* monitor)
{
    _monitor = monitor;
    // The frame size is not set here: the window's size callback adapts it, provided a resolution
    // policy is set. GLFW ignores the position 0, 0 for a full-screen window.
    if (_mainWindow)
        glfwSetWindowMonitor(_mainWindow, _monitor, 0, 0, videoMode.width, videoMode.height,
                             videoMode.refreshRate);
}

void GLViewImpl::setWindowed(int width, int height)
{
    // Already in a window: this is then just a change of the frame size.
    if (!isFullscreen()) {
        setFrameSize(static_cast<float>(width), static_cast<float>(height));
        return;
    }
    const GLFWvidmode* videoMode = glfwGetVideoMode(_monitor);
    int monitorX = 0;
    int monitorY = 0;
    glfwGetMonitorPos(_monitor, &monitorX, &monitorY);
    // Without a video mode the requested size stands in, the differences below become 0 and the
    // window lands in the monitor's corner.
    const int modeWidth = videoMode ? videoMode->width : width;
    const int modeHeight = videoMode ? videoMode->height : height;
    // Centres the window on the monitor it leaves: 1280 wide on a 1920 wide monitor that starts at
    // x 1920 gives (1920 - 1280) / 2 + 1920 = 2240.
    const int x = static_cast<int>((modeWidth - width) * 0.5f + monitorX);
    const int y = static_cast<int>((modeHeight - height) * 0.5f + monitorY);
    // Cleared after the mode and position were read from it.
    _monitor = nullptr;
    if (_mainWindow)
        glfwSetWindowMonitor(_mainWindow, nullptr, x, y, width, height, GLFW_DONT_CARE);
}

int GLViewImpl::getMonitorCount() const
{
    int count = 0;
    glfwGetMonitors(&count);
    return count;
}

Size GLViewImpl::getMonitorSize() const
{
    // Tries the stored monitor, then the window's own, which GLFW reports as null for a window
    // that is not full screen, then the primary one. With none of them the size is zero.
    GLFWmonitor* monitor = _monitor;
    if (!monitor && _mainWindow)
        monitor = glfwGetWindowMonitor(_mainWindow);
    if (!monitor)
        monitor = glfwGetPrimaryMonitor();
    if (monitor) {
        if (const GLFWvidmode* videoMode = glfwGetVideoMode(monitor))
            return Size(static_cast<float>(videoMode->width), static_cast<float>(videoMode->height));
    }
    return Size::ZERO;
}

// ---- window callbacks ----

Vec2 GLViewImpl::cursorInDesignPoints() const
{
    const Rect viewport = getInputViewPortRect();
    // Here y counts up from the bottom of the design area, unlike touch positions. With a viewport
    // of height 960 at y -150 and scale 1.5, the frame's top edge gives (-150 + 960 - 0) / 1.5 =
    // 540.
    return Vec2((_mouseX - viewport.origin.x) / _scaleX,
                (viewport.origin.y + viewport.size.height - _mouseY) / _scaleY);
}

void GLViewImpl::onGLFWError(int errorID, const char* errorDesc)
{
    const char* description = errorDesc ? errorDesc : "";
    // Before the window exists the messages pile up for the failure dialog; afterwards the newest
    // replaces the one before.
    if (_mainWindow)
        _glfwError = TextUtils::format("GLFWError #%d Happen, %s", errorID, description);
    else
        _glfwError.append(TextUtils::format("GLFWError #%d Happen, %s\n", errorID, description));
}

void GLViewImpl::onGLFWMouseCallBack(GLFWwindow* /*window*/, int button, int action, int /*modify*/)
{
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        intptr_t id = 0;
        float x = _mouseX;
        float y = _mouseY;
        if (action == GLFW_PRESS) {
            // Captured even when the press is outside the viewport. No touch begins then, and the
            // moves and the end that follow find no entry for id 0 and are ignored.
            _mouseCaptured = true;
            if (_viewPortRect.equals(Rect::ZERO) || _viewPortRect.containsPoint(Vec2(_mouseX, _mouseY)))
                handleTouchesBegin(1, &id, &x, &y);
        } else if (action == GLFW_RELEASE && _mouseCaptured) {
            _mouseCaptured = false;
            handleTouchesEnd(1, &id, &x, &y);
        }
    }

    if (action != GLFW_PRESS && action != GLFW_RELEASE)
        return;
    // Sent for whichever button changed, and for the left one after its touch event.
    const Vec2 cursor = cursorInDesignPoints();
    EventMouse event(action == GLFW_PRESS ? EventMouse::MouseEventType::MOUSE_DOWN
                                          : EventMouse::MouseEventType::MOUSE_UP);
    event.setCursorPosition(cursor.x, cursor.y);
    event.setMouseButton(button);
    glviewimpl_detail::dispatchToDirector(&event);
}

void GLViewImpl::onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y)
{
    // GLFW reports window coordinates; dividing by the zoom gives frame units: 360 at zoom 0.5 is
    // 720.
    _mouseX = static_cast<float>(x) / _frameZoomFactor;
    _mouseY = static_cast<float>(y) / _frameZoomFactor;

    // While captured, a drag goes on as a touch even when the cursor leaves the viewport.
    if (_mouseCaptured) {
        intptr_t id = 0;
        float mouseX = _mouseX;
        float mouseY = _mouseY;
        handleTouchesMove(1, &id, &mouseX, &mouseY);
    }

    const Vec2 cursor = cursorInDesignPoints();
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    // The event carries one button: with several held, left wins over right and right over middle.
    // With none held the event keeps its default.
    if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS)
        event.setMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    else if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS)
        event.setMouseButton(GLFW_MOUSE_BUTTON_RIGHT);
    else if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS)
        event.setMouseButton(GLFW_MOUSE_BUTTON_MIDDLE);
    event.setCursorPosition(cursor.x, cursor.y);
    glviewimpl_detail::dispatchToDirector(&event);
}

void GLViewImpl::onGLFWMouseScrollCallback(GLFWwindow* /*window*/, double x, double y)
{
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    // GLFW counts scrolling up as positive y; the engine's events carry the opposite sign.
    event.setScrollData(static_cast<float>(x), -static_cast<float>(y));
    const Vec2 cursor = cursorInDesignPoints();
    event.setCursorPosition(cursor.x, cursor.y);
    glviewimpl_detail::dispatchToDirector(&event);
}

void GLViewImpl::onGLFWKeyCallback(GLFWwindow* /*window*/, int key, int /*scancode*/, int action, int /*mods*/)
{
    // A key missing from the table is added here with code 0, the code the table gives
    // GLFW_KEY_UNKNOWN.
    const EventKeyboard::KeyCode code = glviewimpl_detail::g_keyCodeMap[key];
    // Repeats cause no keyboard event but do reach the switch below, so holding Backspace keeps
    // deleting.
    if (action != GLFW_REPEAT) {
        EventKeyboard event(code, action == GLFW_PRESS);
        glviewimpl_detail::dispatchToDirector(&event);
    }
    if (action == GLFW_RELEASE)
        return;
    switch (static_cast<int>(code)) {
    // Backspace in KEY_TABLE.
    case 7:
        IMEDispatcher::getInstance()->dispatchDeleteBackward();
        break;
    // In KEY_TABLE 6 is Escape, 21 Home, 23 Delete, 24 End, 26 Left and 27 Right. They go on as
    // control keys because GLFW sends no character for them.
    case 6:
    case 21:
    case 23:
    case 24:
    case 26:
    case 27:
    case 36:
    case 46:
        IMEDispatcher::getInstance()->dispatchControlKey(code);
        break;
    default:
        break;
    }
}

void GLViewImpl::onGLFWCharCallback(GLFWwindow* /*window*/, unsigned int character)
{
    const auto ch = static_cast<char32_t>(character);
    if (glviewimpl_detail::isFunctionKeyCharacter(ch))
        return;
    std::string text;
    // A character that has no UTF-8 form is dropped without a message.
    if (!TextUtils::UTF32ToUTF8(std::u32string(1, ch), text) || text.empty())
        return;
    // The length is in bytes, not characters: an accented e counts as 2.
    IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), text.size());
}

void GLViewImpl::onGLFWWindowPosCallback(GLFWwindow* /*window*/, int /*x*/, int /*y*/)
{
    Director::getInstance()->setViewport();
}

void GLViewImpl::onGLFWframebuffersize(GLFWwindow* window, int w, int h)
{
    // A minimised window can report 0, and the sizes are divisors below.
    if (w <= 0 || h <= 0)
        return;
    const float frameWidth = _screenSize.width;
    const float frameHeight = _screenSize.height;
    // Pixels expected against pixels received: a frame of 1440 at zoom 1 and factor 1 with a 2880
    // wide buffer gives 0.5, so the monitor has doubled pixels. With factor 2 and a 1440 wide
    // buffer it gives 2, the way back.
    const float factorX = frameWidth / w * _retinaFactor * _frameZoomFactor;
    const float factorY = frameHeight / h * _retinaFactor * _frameZoomFactor;
    const float epsilon = glviewimpl_detail::FLOAT_EPSILON;

    // Both axes must agree; at another ratio, such as during an ordinary resize, nothing is
    // changed.
    if (std::fabs(factorX - 0.5f) < epsilon && std::fabs(factorY - 0.5f) < epsilon) {
        _isInRetinaMonitor = true;
        _retinaFactor = 2;
        glfwSetWindowSize(window, glviewimpl_detail::windowSide(frameWidth * 0.5f * _retinaFactor * _frameZoomFactor),
                          glviewimpl_detail::windowSide(frameHeight * 0.5f * _retinaFactor * _frameZoomFactor));
    } else if (std::fabs(factorX - 2.0f) < epsilon && std::fabs(factorY - 2.0f) < epsilon) {
        _isInRetinaMonitor = false;
        _retinaFactor = 1;
        glfwSetWindowSize(window, glviewimpl_detail::windowSide(frameWidth * _frameZoomFactor),
                          glviewimpl_detail::windowSide(frameHeight * _frameZoomFactor));
    }
}

void GLViewImpl::onGLFWWindowSizeFunCallback(GLFWwindow* /*window*/, int width, int height)
{
    // Skips a minimised window, and one whose design resolution has not been set, as during
    // initWithRect.
    if (width == 0 || height == 0 || _resolutionPolicy == ResolutionPolicy::UNSET)
        return;
    // The design size and policy are handed in again unchanged below, because setFrameSize alone
    // does not derive new scales.
    const Size designSize = _designResolutionSize;
    const ResolutionPolicy policy = _resolutionPolicy;
    // The window has its size already: sized again from the truncated
    // frame size, it would shrink by a pixel per round, each one calling
    // back here.
    _sizedByWindow = true;
    // At zoom 1.5 a width of 1000 gives 666.67, cut to 666; sizing the window from that would make
    // it 999.
    setFrameSize(static_cast<float>(static_cast<int>(width / _frameZoomFactor)),
                 static_cast<float>(static_cast<int>(height / _frameZoomFactor)));
    // Cleared straight away, so that later calls of setFrameSize resize the window again.
    _sizedByWindow = false;
    setDesignResolutionSize(designSize.width, designSize.height, policy);
    Director* director = Director::getInstance();
    director->setViewport();
    // Sent last, so listeners already find the new frame size, scales and viewport.
    director->getEventDispatcher()->dispatchCustomEvent(EVENT_WINDOW_RESIZED, nullptr);
}

void GLViewImpl::onGLFWWindowIconifyCallback(GLFWwindow* /*window*/, int iconified)
{
    Application* application = Application::getInstance();
    if (!application)
        return;
    // Called both for minimising and for restoring; the flag tells which.
    if (iconified == GLFW_TRUE)
        application->didEnterBackground();
    else
        application->willEnterForeground();
}

void GLViewImpl::onGLFWWindowFocusCallback(GLFWwindow* /*window*/, int focused)
{
    // A change of focus is just announced; unlike minimising, it does not send the application to
    // the background.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        focused == GLFW_TRUE ? EVENT_WINDOW_FOCUSED : EVENT_WINDOW_UNFOCUSED, nullptr);
}

} // namespace veved2d
