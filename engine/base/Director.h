#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"

#include <cstdint>
#include <stack>
#include <string>
#include <thread>
#include <vector>

namespace veved2d {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The process-wide owner of the frame loop and its services: scheduler,
// action manager, event dispatcher, renderer, texture cache and console,
// the matrix stacks, the scene stack with the running scene, and the GL
// view. Main thread only.
class Director : public Ref {
public:
    enum class Projection : int32_t {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    enum class MATRIX_STACK_TYPE {
        MATRIX_STACK_MODELVIEW,
        MATRIX_STACK_PROJECTION,
        MATRIX_STACK_TEXTURE,
    };

    static constexpr const char* EVENT_PROJECTION_CHANGED = "director_projection_changed";
    static constexpr const char* EVENT_BEFORE_DRAW = "director_before_draw";
    static constexpr const char* EVENT_AFTER_DRAW = "director_after_draw";
    static constexpr const char* EVENT_AFTER_VISIT = "director_after_visit";
    static constexpr const char* EVENT_BEFORE_UPDATE = "director_before_update";
    static constexpr const char* EVENT_AFTER_UPDATE = "director_after_update";
    static constexpr const char* EVENT_RESET = "director_reset";
    static constexpr const char* EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
    static constexpr const char* EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";

    // Created and initialised on first use; a purge deletes it and the next
    // call creates a new one.
    static Director* getInstance();

    ~Director() override;

    bool init();

    // One pass of the loop: tears the director down after end, restarts it
    // after restart, otherwise draws a frame unless the animation is stopped.
    void mainLoop();
    // From now on every frame uses the last delta given here.
    void mainLoop(float dt);
    void drawScene();
    // The next mainLoop resets and deletes the director.
    void end();
    bool isEndRequested() const { return _purgeDirectorInNextLoop; }
    // The next mainLoop rebuilds the caches and restarts the animation.
    void restart();

    // The first frame after a start has delta time 0.
    void startAnimation();
    void stopAnimation();
    // Restarts the animation when it runs, so the application gets the
    // new interval.
    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }
    // Frames go on at 4 per second, without the scheduler.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    bool isValid() const { return !_invalid; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }

    // The three statistics texts: frame rate, draw calls, vertices.
    enum class StatsLine { FPS, DRAW_CALLS, VERTICES };
    const std::string& getStatsText(StatsLine line) const;
    // The built-in statistics glyph strip (a PNG file) and its length.
    void getFPSImageData(unsigned char** datapointer, ssize_t* length);

    // pushScene, then startAnimation.
    void runWithScene(Scene* scene);
    // The scene goes on top of the stack and becomes the next scene.
    void pushScene(Scene* scene);
    // Replaces the top of the stack; the old top is cleaned up when the new
    // scene takes over.
    void replaceScene(Scene* scene);
    // With no scene left the director ends.
    void popScene();
    void popToRootScene();
    // Level 0 ends the director; a level at or above the stack size does
    // nothing.
    void popToSceneStackLevel(int level);
    Scene* getRunningScene() const { return _runningScene.get(); }
    // Switches the running scene to the next scene.
    void setNextScene();
    // The scene a switch goes to: while setNextScene runs, the one it
    // switches to; otherwise the next scene. Null when none is pending.
    Scene* getSceneSwitchedTo() const { return _switchingTo ? _switchingTo : _nextScene; }
    // The next scene asked for; during a switch, one its handlers asked for.
    Scene* getNextScene() const { return _nextScene; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // A node drawn above the running scene every frame.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode.get(); }

    // The setters retain the new object and release the old one.
    Scheduler* getScheduler() const { return _scheduler.get(); }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager.get(); }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    void setEventDispatcher(EventDispatcher* dispatcher);
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache.get(); }
    Console* getConsole() const { return _console.get(); }

    GLView* getOpenGLView() const { return _openGLView.get(); }
    // Takes the view's design size as the window size, applies the GL
    // defaults and enables the event dispatcher.
    void setOpenGLView(GLView* openGLView);

    // The window size in points; zero until a view is set.
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // From the view; zero without one.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getSafeAreaRect() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    // The eye distance of the 3D projection: height / 1.1547005.
    float getZEye() const;

    // Loads the projection of the kind; nothing with a zero window size.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    // The view's viewport becomes the whole window.
    void setViewport();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setClearColor(const Color4F& clearColor);
    const Color4F& getClearColor() const;
    void setGLDefaultValues();
    // Reads the frame rate, statistics, projection and texture settings
    // from the configuration.
    void setDefaultValues();

    // A point in view coordinates (origin at the top left) to GL
    // coordinates (origin at the bottom left), and back. Without a window
    // size the point is returned unchanged.
    Vec2 convertToGL(const Vec2& uiPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    void purgeCachedData();

    // The stacks: the projection kind works on the first projection stack;
    // any other kind is ignored, except that getMatrix then reads the
    // model-view stack. Popping the last matrix of a stack and a projection
    // index without a stack are refused with one log line (the getters then
    // give the identity).
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    // top = top x mat
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();

    // Replaces the projection stacks by count stacks holding the identity.
    void initProjectionMatrixStack(size_t stackCount);
    size_t getProjectionMatrixStackSize() const { return _projectionMatrixStackList.size(); }
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;

    // The thread that last started the animation: the engine's main thread.
    std::thread::id getVevedThreadId() const { return _vevedThreadId; }

    // Stops the scenes, listeners and animation and drops the caches.
    void reset();

protected:
    friend class GLView;

    Director();

    void purgeDirector();
    void restartDirector();
    // True, after a log line, while a pass of mainLoop runs.
    bool refuseNestedMainLoop() const;
    void calculateDeltaTime();
    void showStats();
    // Builds the three statistics labels from the glyph strip; none when it
    // does not decode.
    void createStatsLabel();
    void releaseStatsLabels();
    void destroyTextureCache();
    void initMatrixStack();
    // The indexed projection stack, or null with one log line.
    std::stack<Mat4>* projectionStackAt(size_t index, const char* caller);
    const std::stack<Mat4>* projectionStackAt(size_t index, const char* caller) const;
    void dispatch(EventCustom* event);

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    std::stack<Mat4> _modelViewMatrixStack;
    std::vector<std::stack<Mat4>> _projectionMatrixStackList;
    std::stack<Mat4> _textureMatrixStack;

    Retained<Scheduler> _scheduler;
    Retained<ActionManager> _actionManager;
    Retained<EventDispatcher> _eventDispatcher;

    Retained<EventCustom> _eventProjectionChanged;
    Retained<EventCustom> _eventBeforeDraw;
    Retained<EventCustom> _eventAfterDraw;
    Retained<EventCustom> _eventAfterVisit;
    Retained<EventCustom> _eventBeforeUpdate;
    Retained<EventCustom> _eventAfterUpdate;
    Retained<EventCustom> _eventResetDirector;
    Retained<EventCustom> _beforeSetNextScene;
    Retained<EventCustom> _afterSetNextScene;

    float _deltaTime = 0.0f;
    bool _deltaTimePassedByCaller = false;

    // Owned; purgeDirector hands the reference to the view's end(), which
    // gives it up.
    Retained<GLView> _openGLView;
    Retained<TextureCache> _textureCache;

    float _animationInterval = 0.0f;
    float _oldAnimationInterval = 0.0f;

    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    std::string _statsTexts[3] = {"00.0", "000", "00000"};
    Retained<LabelAtlas> _FPSLabel;
    Retained<LabelAtlas> _drawnBatchesLabel;
    Retained<LabelAtlas> _drawnVerticesLabel;
    // The glyph strip that createStatsLabel decodes: the built-in one.
    static const unsigned char* s_statsImageData;
    static ssize_t s_statsImageLength;

    bool _paused = false;
    unsigned int _totalFrames = 0;
    unsigned int _frames = 0;
    float _secondsPerFrame = 1.0f;

    Retained<Scene> _runningScene;
    // Plain: the scene stack keeps it (popScene moves it with the top, and
    // clears it with the last scene); setNextScene keeps it while it runs
    // the handlers of the switch.
    Scene* _nextScene = nullptr;
    // Plain: set only while setNextScene runs, which keeps it.
    Scene* _switchingTo = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    // Nanoseconds of the installed clock.
    int64_t _lastUpdate = 0;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Retained<Node> _notificationNode;
    Renderer* _renderer = nullptr;
    Retained<Console> _console;
    bool _isStatusLabelUpdated = true;
    std::thread::id _vevedThreadId;
    bool _invalid = false;
    // A pass of mainLoop is running: one asked for inside it is refused.
    bool _inMainLoop = false;
};

} // namespace veved2d
