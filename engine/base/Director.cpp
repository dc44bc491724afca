/*
 * Runs the frame loop and holds the services it drives: scheduler, actions, events, textures,
 * renderer, view and scenes. A mainLoop pass purges, restarts or draws, and drawScene goes from
 * measuring time through updating, switching scene and rendering to swapping buffers. Scene
 * requests set _nextScene, which setNextScene turns into the running scene inside a later drawing
 * step. In the same way end and restart only set flags, so that the teardown in reset runs at the
 * start of a pass and not in the middle of a frame. The matrix stacks hold the transforms that
 * drawing and the coordinate conversions share.
 */
#include "engine/base/Director.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Clock.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Retained.h"
#include "engine/base/console/Console.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/settings/UserDefault.h"
#include "engine/base/ccFPSImages.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/platform/Application.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramStateCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/drawing/DrawPrimitives.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/text/FontFreeType.h"
#include "engine/scene2d/text/LabelAtlas.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/AnimationCache.h"
#include "engine/scene2d/transitions/TransitionScene.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace veved2d {

namespace director_detail {

Director* s_sharedDirector = nullptr;

// A frame is being drawn: one asked for inside it (a draw handler, an event
// of the frame) would free the queues the renderer is walking.
bool s_drawingScene = false;

constexpr ssize_t kScenesStackReserve = 15;
constexpr int kDefaultFPS = 60;
// Seconds between frames while paused, which makes four frames a second.
constexpr float kPausedAnimationInterval = 0.25f;
constexpr float kStatsRefreshInterval = 0.5f;

// Process-wide: the filtered seconds per frame and the counts shown last.
float s_prevSecondsPerFrame = 0.0f;
// showStats formats a count again only when it differs from the one kept here.
ssize_t s_prevDrawnBatches = 0;
ssize_t s_prevDrawnVertices = 0;

// The caller owns the new event. The director travels as its user data, so a listener can reach it
// from the event.
EventCustom* newDirectorEvent(const char* name, Director* director)
{
    auto* event = new EventCustom(name);
    event->setUserData(director);
    return event;
}

// Every stack keeps at least one matrix: popping the last one is refused.
void popUnlessLast(std::stack<Mat4>& stack, const char* caller, const char* name)
{
    if (stack.size() > 1)
        stack.pop();
    else
        log("Director::%s: %s holds only one matrix, nothing popped", caller, name);
}

// A scene the director can switch to: not null, and not a transition that
// was never initialised (it would have nothing to hand over).
bool canRun(Scene* scene, const char* caller)
{
    if (!scene) {
        log("Director::%s: the scene should not be null", caller);
        return false;
    }
    // A plain scene gives null here and passes; only a transition has the further condition to
    // meet.
    const auto* transition = dynamic_cast<TransitionScene*>(scene);
    if (transition && !transition->isInitialised()) {
        log("Director::%s: the transition was never initialised", caller);
        return false;
    }
    return true;
}

// Does nothing when the pool stack is empty. Objects autoreleased while the pool is being cleared
// wait for the next call, normally the end of the next frame.
void clearCurrentPool()
{
    if (AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
}

} // namespace director_detail

Director* Director::getInstance()
{
    if (!director_detail::s_sharedDirector) {
        // The pointer is set before init runs, so a getInstance call made during init gets this
        // same object and does not build a second one.
        director_detail::s_sharedDirector = new Director();
        director_detail::s_sharedDirector->init();
    }
    return director_detail::s_sharedDirector;
}

Director::Director() = default;

bool Director::init()
{
    // Only the first call builds the director's parts: a second one would
    // drop the live scheduler, dispatcher and renderer.
    if (_renderer) {
        log("Director::init: the director is already initialised");
        return false;
    }
    // The configuration is read first because it fixes the frame interval and the projection. That
    // projection is only stored here; it is applied once a view with a size is set.
    setDefaultValues();

    _scenesStack.reserve(director_detail::kScenesStackReserve);
    _lastUpdate = Clock::getInstance()->nowNanoseconds();

    _console.adopt(new Console());
    // Set before the other services are built, so that lines they log can reach the console.
    setLogConsole(_console.get());

    _scheduler.adopt(new Scheduler());
    _actionManager.adopt(new ActionManager());
    // Actions advance through the scheduler: this entry is what steps them on each scheduler
    // update. reset removes it with everything else, so restartDirector has to add it again.
    _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher.adopt(new EventDispatcher());

    // The director's events are built once and dispatched again and again, so a frame allocates
    // none of them.
    _beforeSetNextScene.adopt(director_detail::newDirectorEvent(EVENT_BEFORE_SET_NEXT_SCENE, this));
    _afterSetNextScene.adopt(director_detail::newDirectorEvent(EVENT_AFTER_SET_NEXT_SCENE, this));
    _eventAfterDraw.adopt(director_detail::newDirectorEvent(EVENT_AFTER_DRAW, this));
    _eventBeforeDraw.adopt(director_detail::newDirectorEvent(EVENT_BEFORE_DRAW, this));
    _eventAfterVisit.adopt(director_detail::newDirectorEvent(EVENT_AFTER_VISIT, this));
    _eventBeforeUpdate.adopt(director_detail::newDirectorEvent(EVENT_BEFORE_UPDATE, this));
    _eventAfterUpdate.adopt(director_detail::newDirectorEvent(EVENT_AFTER_UPDATE, this));
    _eventProjectionChanged.adopt(director_detail::newDirectorEvent(EVENT_PROJECTION_CHANGED, this));
    _eventResetDirector.adopt(director_detail::newDirectorEvent(EVENT_RESET, this));

    _textureCache.adopt(new TextureCache());
    initMatrixStack();

    // A non-null renderer is also the mark of a finished init that the check at the top looks for,
    // so it is made near the end.
    _renderer = new Renderer();
    RenderState::initialize();
    return true;
}

Director::~Director()
{
    // The console's commands and the pool's workers may still reach for the
    // services released below: both end first.
    if (_console)
        _console->stop();
    AsyncTaskPool::destroyInstance();
    // Completions no frame will run: what they hold (a node, which holds
    // the scheduler) would keep the scheduler for good.
    if (_scheduler)
        _scheduler->removeAllFunctionsToBePerformedInVevedThread();

    releaseStatsLabels();
    destroyTextureCache();
    _runningScene.reset();
    _notificationNode.reset();
    _scheduler.reset();
    _actionManager.reset();

    _beforeSetNextScene.reset();
    _afterSetNextScene.reset();
    _eventBeforeUpdate.reset();
    _eventAfterUpdate.reset();
    _eventAfterDraw.reset();
    _eventBeforeDraw.reset();
    _eventAfterVisit.reset();
    _eventProjectionChanged.reset();
    _eventResetDirector.reset();

    delete _renderer;
    _renderer = nullptr;
    // The log must let go of the console before the console is released, or a later log line would
    // go to a freed object.
    unsetLogConsole(_console.get());
    _console.reset();

    _eventDispatcher.reset();

    // The object factory stays: its records come from static initialisation
    // and nothing would register them again for the next director.
    Configuration::destroyInstance();

    // Only the shared director clears the pointer; destroying another instance leaves the shared
    // one reachable.
    if (director_detail::s_sharedDirector == this)
        director_detail::s_sharedDirector = nullptr;

    ScriptEngineRegistry::destroyInstance();

    _scenesStack.clear();
}

void Director::setDefaultValues()
{
    Configuration* conf = Configuration::getInstance();

    // The configured rate becomes seconds per frame: 60 gives 1/60, about 0.0167. Zero or a
    // negative rate falls back to the default, which also keeps the division below from dividing
    // by zero.
    int fps = conf->getValue("veved2d.x.fps", Value(director_detail::kDefaultFPS)).asInt();
    if (fps <= 0) {
        log("Director::setDefaultValues: veved2d.x.fps must be above 0, using %d", director_detail::kDefaultFPS);
        fps = director_detail::kDefaultFPS;
    }
    _oldAnimationInterval = _animationInterval = 1.0f / fps;

    _displayStats = conf->getValue("veved2d.x.display_fps", Value(false)).asBool();

    // A name that matches none of the three leaves _projection at the value it had. The pixel
    // format below follows the same rule.
    const std::string projection = conf->getValue("veved2d.x.gl.projection", Value("3d")).asString();
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    const std::string pixelFormat =
        conf->getValue("veved2d.x.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);

    const bool pvrAlphaPremultiplied =
        conf->getValue("veved2d.x.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool();
    Texture2D::PVRImagesHavePremultipliedAlpha(pvrAlphaPremultiplied);
}

// setProjection does nothing while the window size is zero, so _winSizeInPoints must be set before
// this is called, as setOpenGLView does.
void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

// ---- loop ----

// A pass asked for inside a pass (from an action, a scheduled function or
// a handler) would step the actions and timers that are running it and
// empty the autorelease pool under its caller: refused.
bool Director::refuseNestedMainLoop() const
{
    if (!_inMainLoop)
        return false;
    log("Director::mainLoop: a frame is running; a frame cannot run inside it");
    return true;
}

void Director::mainLoop()
{
    if (refuseNestedMainLoop())
        return;
    // Set for the whole pass, so that refuseNestedMainLoop can turn away a call made from an
    // action, a timer or a handler.
    _inMainLoop = true;
    // A purge is looked at before a restart, so when both were asked for the director ends and
    // does not start again.
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        // deletes this director
        purgeDirector();
        // The flag is not cleared on this path, because no member may be touched once the object
        // is gone.
        return;
    }
    // A restart takes the whole pass: nothing is drawn until the next one. While the animation is
    // stopped a pass neither draws nor clears the pool.
    if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        director_detail::clearCurrentPool();
    }
    _inMainLoop = false;
}

void Director::mainLoop(float dt)
{
    if (refuseNestedMainLoop())
        return;
    _deltaTime = dt;
    _deltaTimePassedByCaller = true;
    // A purge deletes this director.
    const bool purging = _purgeDirectorInNextLoop;
    // The flag was copied beforehand because mainLoop() clears it and may delete the object that
    // holds it; the copy on the stack is still readable afterwards.
    mainLoop();
    if (purging)
        return;
    // The caller's delta is this frame's only; the next frame is measured
    // from here.
    _deltaTimePassedByCaller = false;
    _lastUpdate = Clock::getInstance()->nowNanoseconds();
}

void Director::dispatch(EventCustom* event)
{
    _eventDispatcher->dispatchEvent(event);
}

void Director::drawScene()
{
    if (director_detail::s_drawingScene) {
        log("Director::drawScene: a frame is being drawn; a frame cannot be drawn inside it");
        return;
    }
    director_detail::s_drawingScene = true;
    // Open until the frame's last render: what scripts queue after it is
    // drawn at once.
    _renderer->setFrameOpen(true);
    // Comes before everything that uses _deltaTime: the scheduler, the physics step and the
    // statistics all work with the same value in a frame.
    calculateDeltaTime();

    if (_openGLView)
        _openGLView->pollEvents();

    // A paused director skips the scheduler, so timers and actions stand still, but it goes on
    // polling input, switching scenes and drawing.
    if (!_paused) {
        dispatch(_eventBeforeUpdate.get());
        _scheduler->update(_deltaTime);
        dispatch(_eventAfterUpdate.get());
    }

    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();

    dispatch(_eventBeforeDraw.get());

    // The switch comes after the update and before the visit, so a scene requested by a timer or
    // an action of this frame is already the one drawn in it.
    if (_nextScene)
        setNextScene();

    // Visiting works on a copy of the model-view top. The popMatrix after the after-draw event
    // removes it, so the stack keeps its depth from frame to frame.
    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    if (_runningScene) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        // The counts start again before the scene is rendered, so that they do not add up over
        // frames.
        _renderer->clearDrawStats();
        if (_openGLView)
            _openGLView->renderScene(_runningScene.get(), _renderer);
        dispatch(_eventAfterVisit.get());
    }

    // Visited apart from the running scene and after it, so the node stays on screen when scenes
    // change.
    if (_notificationNode)
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);

    _frameRate = 1.0f / _deltaTime;
    if (_displayStats)
        showStats();

    // Draws what the visits above queued. The frame is closed before the after-draw event goes
    // out, so what its listeners queue falls under the rule for late drawing given at
    // setFrameOpen(true).
    _renderer->render();
    _renderer->setFrameOpen(false);

    dispatch(_eventAfterDraw.get());

    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    ++_totalFrames;

    // The swap follows the after-draw event, so anything its listeners draw belongs to the frame
    // about to be shown.
    if (_openGLView)
        _openGLView->swapBuffers();

    if (_displayStats) {
        // A smoothed frame time: a tenth of the new value plus nine tenths of the old. Starting
        // from 0 with frames of 0.02 s it reads 0.002, then 0.0038, and closes in on 0.02.
        _secondsPerFrame = _deltaTime * 0.1f + director_detail::s_prevSecondsPerFrame * 0.9f;
        director_detail::s_prevSecondsPerFrame = _secondsPerFrame;
    }
    director_detail::s_drawingScene = false;
}

// Sets _deltaTime for the frame in seconds. A request for a zero delta wins even over a delta
// passed by the caller, and is used up by one frame.
void Director::calculateDeltaTime()
{
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
        _lastUpdate = Clock::getInstance()->nowNanoseconds();
        return;
    }
    if (!_deltaTimePassedByCaller) {
        const int64_t now = Clock::getInstance()->nowNanoseconds();
        // Whole microseconds are taken before the change to float, which keeps the value small:
        // 16667000 ns become 16667, then 0.016667 s.
        const int64_t microseconds = (now - _lastUpdate) / 1000;
        _deltaTime = static_cast<float>(microseconds) / 1000000.0f;
        _lastUpdate = now;
    }
    // Time never runs backwards for the scheduler: a negative delta from the caller or the clock
    // becomes 0. With the arguments in this order a NaN also becomes 0, because the comparison
    // inside std::max is false.
    _deltaTime = std::max(0.0f, _deltaTime);
}

// Updates the three texts and then visits the labels. The texts are kept even without a view or
// labels, so getStatsText works in that case too.
void Director::showStats()
{
    // Textures need the view's GL context.
    if (_isStatusLabelUpdated && _openGLView) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }

    ++_frames;
    _accumDt += _deltaTime;

    char text[64];
    // The rate is an average over a little more than half a second: 31 frames in 0.517 s read as
    // 60.0. Both sums then start again.
    if (_accumDt > director_detail::kStatsRefreshInterval) {
        std::snprintf(text, sizeof(text), "%.1f / %.3f", _frames / _accumDt, _secondsPerFrame);
        _statsTexts[static_cast<int>(StatsLine::FPS)] = text;
        if (_FPSLabel)
            _FPSLabel->setString(text);
        _frames = 0;
        _accumDt = 0;
    }

    const ssize_t batches = _renderer->getDrawnBatches();
    if (batches != director_detail::s_prevDrawnBatches) {
        std::snprintf(text, sizeof(text), "GL calls:%6lu", static_cast<unsigned long>(batches));
        _statsTexts[static_cast<int>(StatsLine::DRAW_CALLS)] = text;
        if (_drawnBatchesLabel)
            _drawnBatchesLabel->setString(text);
        director_detail::s_prevDrawnBatches = batches;
    }

    const ssize_t vertices = _renderer->getDrawnVertices();
    if (vertices != director_detail::s_prevDrawnVertices) {
        std::snprintf(text, sizeof(text), "GL verts:%6lu", static_cast<unsigned long>(vertices));
        _statsTexts[static_cast<int>(StatsLine::VERTICES)] = text;
        if (_drawnVerticesLabel)
            _drawnVerticesLabel->setString(text);
        director_detail::s_prevDrawnVertices = vertices;
    }

    // Either all three lines are drawn or none, which covers the time before the labels are built
    // and a glyph image that failed to decode.
    if (_FPSLabel && _drawnBatchesLabel && _drawnVerticesLabel) {
        _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
        _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
        _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
    }
}

const unsigned char* Director::s_statsImageData = cc_fps_images_png;
ssize_t Director::s_statsImageLength = static_cast<ssize_t>(cc_fps_images_length());

// Either pointer may be null when the caller needs only the other value. The bytes are the
// engine's own constant data with const cast away, so the caller must neither write to them nor
// free them.
void Director::getFPSImageData(unsigned char** datapointer, ssize_t* length)
{
    if (datapointer)
        *datapointer = const_cast<unsigned char*>(s_statsImageData);
    if (length)
        *length = s_statsImageLength;
}

void Director::releaseStatsLabels()
{
    _FPSLabel.reset();
    _drawnBatchesLabel.reset();
    _drawnVerticesLabel.reset();
}

// Builds the labels, or builds them again after a new view or content scale. The order in texts
// and labels must match: frame rate, draw calls, vertices.
void Director::createStatsLabel()
{
    static const char* const kStatsTexture = "/cc_fps_images";
    std::string texts[3] = {"00.0", "000", "00000"};
    // On a rebuild the new labels take over the strings on show, since showStats sets a count
    // again only when it changes. The old texture is removed so that its key is free for the new
    // one.
    if (_FPSLabel) {
        texts[0] = _FPSLabel->getString();
        texts[1] = _drawnBatchesLabel ? _drawnBatchesLabel->getString() : texts[1];
        texts[2] = _drawnVerticesLabel ? _drawnVerticesLabel->getString() : texts[2];
        releaseStatsLabels();
        _textureCache->removeTextureForKey(kStatsTexture);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    // The default pixel format is shared by the whole process, so it is changed only for the glyph
    // texture and put back on both ways out.
    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    auto* image = new Image();
    // On failure the old labels are already gone. showStats clears its flag after this call, so
    // there is no new attempt until something sets the flag again.
    if (!image->initWithImageData(s_statsImageData, s_statsImageLength)) {
        log("Director: the statistics glyph strip does not decode");
        image->release();
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, kStatsTexture);
    image->release();

    Retained<LabelAtlas>* labels[3] = {&_FPSLabel, &_drawnBatchesLabel, &_drawnVerticesLabel};
    // The labels are measured in pixels, so they shrink by the content scale: at a factor of 2
    // they are drawn at half scale.
    const float scale = 1.0f / _contentScaleFactor;
    for (int i = 0; i < 3; ++i) {
        auto* label = LabelAtlas::create();
        if (texture && label->initWithString(texts[i], texture, 12, 32, '.')) {
            label->setMeasureInPixels(true);
            label->setString(texts[i]);
            label->setScale(scale);
        }
        // Stored even when initWithString fails, because the position calls below go through all
        // three labels.
        labels[i]->reset(label);
    }
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);

    // Far past any window for the tiny scales the setter accepts.
    const int spacing = checked::clamp<int>(22.0f / _contentScaleFactor, 0, INT_MAX / 2).value_or(0);
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(origin + Vec2(0, static_cast<float>(spacing * 2)));
    _drawnBatchesLabel->setPosition(origin + Vec2(0, static_cast<float>(spacing)));
    _FPSLabel->setPosition(origin);
}

const std::string& Director::getStatsText(StatsLine line) const
{
    return _statsTexts[static_cast<int>(line)];
}

// Only leaves a request. The running frame finishes, and the next mainLoop pass purges the
// director before it draws anything.
void Director::end()
{
    _purgeDirectorInNextLoop = true;
}

void Director::restart()
{
    _restartDirectorInNextLoop = true;
}

// The view outlasts reset, so that the GL resources released there still have their context. The
// last line gives up the director's own reference, so no member may be used after it.
void Director::purgeDirector()
{
    reset();

    if (_openGLView) {
        // The view gives up the director's reference itself.
        _openGLView.take()->end();
    }

    release();
}

void Director::restartDirector()
{
    reset();

    // Puts back what reset took away and the next frame needs: the render state, the texture cache
    // and the action manager's update. The scheduler, dispatcher, renderer and view were kept and
    // are used again.
    RenderState::initialize();
    _textureCache.adopt(new TextureCache());
    _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);

    // Objects the old run autoreleased go now, before the new run starts.
    director_detail::clearCurrentPool();

    startAnimation();

    // Sent last, so that the script starts its game on a director that is complete again.
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine()) {
        ScriptEvent event(kScriptRestartGame, nullptr);
        engine->sendScriptEvent(&event);
    }
}

// The teardown shared by purge and restart. Scenes and nodes leave first, while the services their
// handlers may call are still there; the caches and loaders follow.
void Director::reset()
{
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene.reset();
    // _nextScene does not keep its scene alive, so it is cleared before the stack below lets the
    // scenes go.
    _nextScene = nullptr;

    // Must come before removeAllEventListeners, or no listener would be left to hear of the reset.
    dispatch(_eventResetDirector.get());
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();

    if (_notificationNode) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
    }
    _notificationNode.reset();

    _scenesStack.clear();
    // With _invalid set, mainLoop draws nothing until startAnimation runs again.
    stopAnimation();

    releaseStatsLabels();
    // A restart builds them again with the new texture cache.
    _isStatusLabelUpdated = true;

    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();

    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // The pool's IO tasks and the texture loader thread use the file
    // utilities: they are joined first.
    AsyncTaskPool::destroyInstance();
    if (_textureCache)
        _textureCache->waitForQuit();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GLStateCache::invalidateStateCache();
    RenderState::finalize();

    destroyTextureCache();
}

void Director::destroyTextureCache()
{
    // Waiting for the loader first means that no load is still running when the cache is released.
    // A second call finds no cache and does nothing.
    if (_textureCache) {
        _textureCache->waitForQuit();
        _textureCache.reset();
    }
}

void Director::purgeCachedData()
{
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    if (_openGLView) {
        // Frames are dropped before textures, so a texture that loses its last user in the first
        // call can go in the second.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        _textureCache->removeUnusedTextures();
        log("%s\n", _textureCache->getCachedTextureInfo().c_str());
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

// ---- animation timing ----

void Director::startAnimation()
{
    // Also records the calling thread as the engine's thread, so this has to be called on the
    // thread that runs the loop.
    _lastUpdate = Clock::getInstance()->nowNanoseconds();
    _invalid = false;
    _vevedThreadId = std::this_thread::get_id();
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval);
    // Makes the first frame a step of 0 seconds, whatever time passed before it, such as the
    // loading of a scene.
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation()
{
    _invalid = true;
}

void Director::setAnimationInterval(float interval)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(interval >= 0.0f && interval <= Application::kLongestAnimationInterval)) {
        log("Director::setAnimationInterval: %g seconds is outside 0 to %g", static_cast<double>(interval),
            static_cast<double>(Application::kLongestAnimationInterval));
        return;
    }
    _animationInterval = interval;
    // Stopping and starting passes the new interval to the application, and also makes the next
    // delta zero. A stopped director only stores the interval, and startAnimation hands it over
    // later.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void Director::pause()
{
    // A second pause must not get further: it would save the paused interval as the old one, and
    // resume would then stay at four frames a second.
    if (_paused)
        return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(director_detail::kPausedAnimationInterval);
    _paused = true;
}

void Director::resume()
{
    if (!_paused)
        return;
    setAnimationInterval(_oldAnimationInterval);
    _deltaTime = 0;
    _paused = false;
    // startAnimation sets this too, but setAnimationInterval reaches it only while the animation
    // is not stopped. Asking here covers both cases, so time spent paused does not reach the
    // timers.
    setNextDeltaTimeZero(true);
}

// ---- scenes ----

// The old scene's handlers may pop, push or replace scenes: the next scene
// is kept from before they run (shared/design/ARCHITECTURE.md, "Handlers
// that change what called them"), and a switch they ask for is the next
// scene of a later frame (the last request wins), never a second switch
// inside this one.
void Director::setNextScene()
{
    // Handlers of this event may still change the request, so _nextScene is read only after it. If
    // they cleared it there is no switch, yet the closing event is sent all the same.
    dispatch(_beforeSetNextScene.get());
    Scene* next = _nextScene;
    if (!next) {
        dispatch(_afterSetNextScene.get());
        return;
    }
    KeepAlive keepNext(next);
    _nextScene = nullptr;
    // Known for the whole switch: a transition that ends keeps it (and the
    // scenes it holds) on stage.
    Scene* const outerSwitch = _switchingTo;
    _switchingTo = next;

    // The in scene of a running transition has entered through it; any
    // other scene enters here.
    const auto* runningTransition = dynamic_cast<TransitionScene*>(_runningScene.get());
    // Example: transition T runs with in scene B, and B is now requested. T exits below and B
    // becomes the running scene, but B is not entered a second time.
    const bool handOver = runningTransition && runningTransition->getInScene() == next;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;

    // When the new scene is a transition, the old one is not exited here, as it still has a part
    // to play in the transition.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        // False after pushScene, because the old scene stays on the stack and must keep its
        // actions and timers for its return.
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }

    _runningScene.reset(next);

    if (!handOver) {
        next->onEnter();
        // unless its enter handler took it off the stage again
        if (next->isRunning())
            next->onEnterTransitionDidFinish();
    }
    // Goes back to the earlier value and not to null, so a switch that encloses this one still
    // knows its scene.
    _switchingTo = outerSwitch;

    dispatch(_afterSetNextScene.get());
}

void Director::runWithScene(Scene* scene)
{
    // Checked here as well as in pushScene, so that a refused scene does not start the animation.
    if (!director_detail::canRun(scene, "runWithScene"))
        return;
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene)
{
    if (!director_detail::canRun(scene, "pushScene"))
        return;
    // The scene underneath will come back, so the switch exits it without cleaning it up.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene)
{
    if (!director_detail::canRun(scene, "replaceScene"))
        return;
    // With nothing running there is nothing to replace: the scene is pushed and the animation
    // started.
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    // Asking twice for the same scene must stop here. Otherwise it would count as the dropped one
    // below and be cleaned up before it was ever shown.
    if (scene == _nextScene)
        return;

    // The new next scene is known before the pending one goes, so that a
    // dropped transition leaves on stage what the new one holds. The
    // dropped one is held for its handlers: the stack may have kept it.
    const Retained<Scene> dropped(_nextScene);
    const KeepAlive keepScene(scene);
    // The running scene loses its place for good, so the switch cleans it up as well as exiting
    // it.
    _sendCleanupToScene = true;
    const ssize_t index = _scenesStack.size() - 1;
    if (index >= 0)
        _scenesStack.replace(index, scene);
    else
        _scenesStack.pushBack(scene);
    _nextScene = scene;
    if (dropped) {
        // A pending scene may already be running, for instance as the in scene of a transition,
        // and then has to exit before its cleanup.
        if (dropped->isRunning())
            dropped->onExit();
        dropped->cleanup();
    }
}

void Director::popScene()
{
    if (_scenesStack.empty()) {
        log("Director::popScene: the scene stack is empty");
        return;
    }
    _scenesStack.popBack();
    // Popping the last scene ends the director on the next pass. _nextScene must not outlive the
    // reference the stack just dropped.
    if (_scenesStack.empty()) {
        // the stack kept it
        _nextScene = nullptr;
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

void Director::popToRootScene()
{
    popToSceneStackLevel(1);
}

// Keeps the lowest level scenes and makes the topmost of them the next one. Level 0 ends the
// director; a negative level, or one not below the stack's size, changes nothing.
void Director::popToSceneStackLevel(int level)
{
    if (level == 0) {
        end();
        return;
    }
    if (level < 0 || level >= _scenesStack.size())
        return;

    // The running scene is only taken off the stack, since setNextScene will exit it and clean it
    // up. With A, B, C, D stacked, D running and level 1, D goes here, C and B are cleaned up
    // below, and A is next.
    if (_scenesStack.back() == _runningScene)
        _scenesStack.popBack();

    // The scenes above the level when it starts, top first and kept: their
    // handlers may pop or push scenes, so each is removed by identity, and
    // one a handler popped already is skipped.
    Vector<Scene*> above;
    for (ssize_t i = _scenesStack.size() - 1; i >= level; --i)
        above.pushBack(_scenesStack.at(i));
    for (Scene* current : above) {
        if (!_scenesStack.contains(current))
            continue;
        if (current->isRunning())
            current->onExit();
        current->cleanup();
        _scenesStack.eraseObject(current);
    }

    // Read again after the handlers, which may have emptied the stack or pushed other scenes.
    _nextScene = _scenesStack.empty() ? nullptr : _scenesStack.back();
    _sendCleanupToScene = true;
}

void Director::setNotificationNode(Node* node)
{
    // The old node leaves completely before the new one enters. Passing null only removes the old
    // one.
    if (_notificationNode) {
        _notificationNode->onExitTransitionDidStart();
        _notificationNode->onExit();
        _notificationNode->cleanup();
    }
    _notificationNode.reset(node);
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// ---- services ----

// The action manager's update goes with it: left on a scheduler no frame
// updates, no action would step again, and every node that runs one would
// be kept by it for good.
void Director::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    // The old scheduler has to drop the entry before the assignment, after which it can no longer
    // be reached from here.
    if (_scheduler && _actionManager)
        _scheduler->unscheduleUpdate(_actionManager.get());
    _scheduler = scheduler;
    if (_scheduler && _actionManager)
        _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);
}

void Director::setActionManager(ActionManager* actionManager)
{
    _actionManager = actionManager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher)
{
    _eventDispatcher = dispatcher;
}

// Null only drops the view, and the present view again changes nothing. A new view brings its
// design size, which has to be stored before setGLDefaultValues because the projection is computed
// from it.
void Director::setOpenGLView(GLView* openGLView)
{
    if (_openGLView == openGLView)
        return;

    if (!openGLView) {
        _openGLView.reset();
        return;
    }

    Configuration::getInstance()->gatherGPUInfo();

    _openGLView.reset(openGLView);

    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    // The labels' texture belongs to the former GL context, so showStats has to build them again.
    _isStatusLabelUpdated = true;

    setGLDefaultValues();
    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);
}

// ---- geometry ----

Size Director::getWinSizeInPixels() const
{
    // A window of 480 by 320 points at a factor of 2 has 960 by 640 pixels.
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Rect Director::getSafeAreaRect() const
{
    return _openGLView ? _openGLView->getSafeAreaRect() : Rect::ZERO;
}

void Director::setContentScaleFactor(float scaleFactor)
{
    // Screens have a few pixels a point; far larger factors make the sizes
    // in pixels (and the textures made at them) overflow.
    constexpr float kMostContentScale = 16.0f;
    // The negated test also refuses NaN. Zero has to stay out because the statistics labels divide
    // by the factor.
    if (!(scaleFactor > 0.0f && scaleFactor <= kMostContentScale)) {
        log("Director::setContentScaleFactor: %g is outside 0 to %g", static_cast<double>(scaleFactor),
            static_cast<double>(kMostContentScale));
        return;
    }
    if (scaleFactor != _contentScaleFactor) {
        _contentScaleFactor = scaleFactor;
        _isStatusLabelUpdated = true;
    }
}

float Director::getZEye() const
{
    // The divisor is twice the tangent of 30 degrees and belongs to the 60 degree view angle in
    // setProjection. At this distance the plane z = 0 fills the view exactly, so one unit there is
    // one point: a height of 640 gives about 554.26.
    return _winSizeInPoints.height / 1.1547005f;
}

void Director::setViewport()
{
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

void Director::setProjection(Projection projection)
{
    const Size size = _winSizeInPoints;
    // Without a size no matrix can be computed. The call then leaves _projection as it was and
    // sends no event.
    if (size.width == 0 || size.height == 0)
        return;

    setViewport();

    switch (projection) {
    case Projection::_2D: {
        Mat4 orthoMatrix;
        // One unit is one point, with the origin at the lower left and depth from -1024 to 1024.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 perspective;
        // The far plane lies half a window height behind z = 0: for a height of 640 that is 554.26
        // + 320 = 874.26 from the eye. Anything further back is clipped.
        Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &perspective);
        Mat4 lookAt;
        const Vec3 eye(size.width / 2, size.height / 2, zeye);
        const Vec3 center(size.width / 2, size.height / 2, 0.0f);
        const Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &lookAt);
        // The camera is multiplied into the projection, so the model-view matrix can start as the
        // identity, as it does in 2D.
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, perspective * lookAt);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    // A custom projection loads no matrix here. The event below is still sent, and a listener can
    // load its own.
    default:
        break;
    }

    _projection = projection;
    GLStateCache::markProjectionMatrixDirty();
    dispatch(_eventProjectionChanged.get());
}

void Director::setAlphaBlending(bool on)
{
    // The source factor GL_ONE expects colours already multiplied by their alpha. Switched off,
    // the source simply replaces what is there.
    if (on)
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setDepthTest(bool on)
{
    _renderer->setDepthTest(on);
}

void Director::setClearColor(const Color4F& clearColor)
{
    _renderer->setClearColor(clearColor);
}

const Color4F& Director::getClearColor() const
{
    return _renderer->getClearColor();
}

// Turns a point measured from the top left into world coordinates on the plane z = 0, by undoing
// the current projection and model-view. Without a size the point comes back unchanged.
Vec2 Director::convertToGL(const Vec2& uiPoint) const
{
    const Size& size = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    if (size.width == 0.0f || size.height == 0.0f)
        return uiPoint;

    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);
    const Mat4 inverse = transform.getInversed();

    // The clip depth of the world's origin, taken from the last column of the matrix. Under the
    // projections set here, with an identity model-view, the whole plane z = 0 shares it, so the
    // inverse lands on that plane.
    const float zClip = transform.m[14] / transform.m[15];
    // Maps the window to -1..1 and flips y. In a window of 480 by 320, (0, 0) becomes (-1, 1), the
    // top left, and (240, 160) becomes (0, 0), the centre.
    const Vec4 clipCoord(2.0f * uiPoint.x / size.width - 1.0f, 1.0f - 2.0f * uiPoint.y / size.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    // The inverse of a perspective matrix gives a w other than 1, so x and y must be divided by
    // it.
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const
{
    const Size& size = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    if (size.width == 0.0f || size.height == 0.0f)
        return glPoint;

    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);
    Vec4 clipCoord;
    transform.transformVector(Vec4(glPoint.x, glPoint.y, 0.0f, 1.0f), &clipCoord);
    const float factor = 1.0f / clipCoord.w;
    clipCoord.x *= factor;
    clipCoord.y *= factor;
    clipCoord.z *= factor;
    // The reverse mapping: clip (-1, 1) gives (0, 0) and clip (0, 0) gives the centre of the
    // window. y is subtracted because it grows downwards on the UI side.
    return Vec2(size.width * (clipCoord.x * 0.5f + 0.5f), size.height * (0.5f - clipCoord.y * 0.5f));
}

// ---- matrix stacks ----

void Director::initMatrixStack()
{
    _modelViewMatrixStack = std::stack<Mat4>();
    _projectionMatrixStackList.clear();
    _textureMatrixStack = std::stack<Mat4>();

    // Each stack starts with one identity because top() on an empty std::stack is undefined, and
    // the methods below call it without asking. popUnlessLast keeps this true later.
    _modelViewMatrixStack.push(Mat4::IDENTITY);
    _projectionMatrixStackList.emplace_back();
    _projectionMatrixStackList.front().push(Mat4::IDENTITY);
    _textureMatrixStack.push(Mat4::IDENTITY);
}

void Director::resetMatrixStack()
{
    initMatrixStack();
}

void Director::initProjectionMatrixStack(size_t stackCount)
{
    // One stack per view drawn at once: a handful in any real use.
    constexpr size_t kMostProjectionStacks = 64;
    if (stackCount > kMostProjectionStacks) {
        log("Director::initProjectionMatrixStack: %zu stacks is more than the %zu allowed", stackCount,
            kMostProjectionStacks);
        return;
    }
    // Discards the loaded projections; each new stack starts at the identity. A count of 0 leaves
    // no stack, so even index 0 is then refused and getProjectionMatrix returns the identity.
    _projectionMatrixStackList.clear();
    for (size_t i = 0; i < stackCount; ++i) {
        _projectionMatrixStackList.emplace_back();
        _projectionMatrixStackList.back().push(Mat4::IDENTITY);
    }
}

void Director::pushMatrix(MATRIX_STACK_TYPE type)
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        // The copy starts equal to the old top, so later loads and multiplications change only the
        // copy, and a pop brings the old matrix back.
        _modelViewMatrixStack.push(_modelViewMatrixStack.top());
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        // Calls without an index mean projection stack 0, here and in the other methods that take
        // a type.
        pushProjectionMatrix(0);
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        _textureMatrixStack.push(_textureMatrixStack.top());
        break;
    }
}

void Director::popMatrix(MATRIX_STACK_TYPE type)
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        director_detail::popUnlessLast(_modelViewMatrixStack, "popMatrix", "the model-view stack");
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        popProjectionMatrix(0);
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        director_detail::popUnlessLast(_textureMatrixStack, "popMatrix", "the texture stack");
        break;
    }
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        _modelViewMatrixStack.top() = mat;
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        loadProjectionMatrix(mat, 0);
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        _textureMatrixStack.top() = mat;
        break;
    }
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        // The new matrix goes on the right, so it applies to a point before the transforms already
        // on the stack.
        _modelViewMatrixStack.top() *= mat;
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        multiplyProjectionMatrix(mat, 0);
        break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        _textureMatrixStack.top() *= mat;
        break;
    }
}

// The reference points into the stack: a later load changes what it shows, and a pop can leave it
// dangling. Copy the matrix to keep it.
const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        return getProjectionMatrix(0);
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        return _textureMatrixStack.top();
    default:
        return _modelViewMatrixStack.top();
    }
}

std::stack<Mat4>* Director::projectionStackAt(size_t index, const char* caller)
{
    // Shares the lookup with the const version. Casting const away is allowed because this
    // overload is called on a director that is not const.
    return const_cast<std::stack<Mat4>*>(static_cast<const Director*>(this)->projectionStackAt(index, caller));
}

const std::stack<Mat4>* Director::projectionStackAt(size_t index, const char* caller) const
{
    // Valid indexes run from 0 to the number of stacks minus 1. For others the caller's name is
    // logged and null returned, and the methods below then change nothing.
    if (index < _projectionMatrixStackList.size())
        return &_projectionMatrixStackList[index];
    log("Director::%s: no projection stack %zu (there are %zu)", caller, index, _projectionMatrixStackList.size());
    return nullptr;
}

void Director::pushProjectionMatrix(size_t index)
{
    if (std::stack<Mat4>* stack = projectionStackAt(index, "pushProjectionMatrix"))
        stack->push(stack->top());
}

void Director::popProjectionMatrix(size_t index)
{
    if (std::stack<Mat4>* stack = projectionStackAt(index, "popProjectionMatrix"))
        director_detail::popUnlessLast(*stack, "popProjectionMatrix", "the projection stack");
}

void Director::loadProjectionIdentityMatrix(size_t index)
{
    if (std::stack<Mat4>* stack = projectionStackAt(index, "loadProjectionIdentityMatrix"))
        stack->top() = Mat4::IDENTITY;
}

void Director::loadProjectionMatrix(const Mat4& mat, size_t index)
{
    if (std::stack<Mat4>* stack = projectionStackAt(index, "loadProjectionMatrix"))
        stack->top() = mat;
}

void Director::multiplyProjectionMatrix(const Mat4& mat, size_t index)
{
    if (std::stack<Mat4>* stack = projectionStackAt(index, "multiplyProjectionMatrix"))
        stack->top() *= mat;
}

const Mat4& Director::getProjectionMatrix(size_t index) const
{
    const std::stack<Mat4>* stack = projectionStackAt(index, "getProjectionMatrix");
    // A bad index yields the identity, so the returned reference is valid in either case.
    return stack ? stack->top() : Mat4::IDENTITY;
}

} // namespace veved2d
