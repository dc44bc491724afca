#include "engine/base/Director.h"

#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/math/Vec4.h"
#include "engine/scene2d/Scene.h"
#include "engine/scene2d/effects/ActionManager.h"

namespace veved2d {

namespace director_detail {

Director* s_sharedDirector = nullptr;

constexpr ssize_t kScenesStackReserve = 15;

EventCustom* newDirectorEvent(const char* name, Director* director)
{
    auto* event = new EventCustom(name);
    event->setUserData(director);
    return event;
}

template <class T>
void releaseAndClear(T*& object)
{
    if (object) {
        object->release();
        object = nullptr;
    }
}

// Retains the new object and releases the old one.
template <class T>
void replaceRetained(T*& slot, T* object)
{
    if (slot == object)
        return;
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

} // namespace director_detail

Director* Director::getInstance()
{
    if (!director_detail::s_sharedDirector) {
        director_detail::s_sharedDirector = new Director();
        director_detail::s_sharedDirector->init();
    }
    return director_detail::s_sharedDirector;
}

Director::Director() = default;

bool Director::init()
{
    _scenesStack.reserve(director_detail::kScenesStackReserve);

    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new EventDispatcher();

    _beforeSetNextScene = director_detail::newDirectorEvent(EVENT_BEFORE_SET_NEXT_SCENE, this);
    _afterSetNextScene = director_detail::newDirectorEvent(EVENT_AFTER_SET_NEXT_SCENE, this);
    _eventAfterDraw = director_detail::newDirectorEvent(EVENT_AFTER_DRAW, this);
    _eventBeforeDraw = director_detail::newDirectorEvent(EVENT_BEFORE_DRAW, this);
    _eventAfterVisit = director_detail::newDirectorEvent(EVENT_AFTER_VISIT, this);
    _eventBeforeUpdate = director_detail::newDirectorEvent(EVENT_BEFORE_UPDATE, this);
    _eventAfterUpdate = director_detail::newDirectorEvent(EVENT_AFTER_UPDATE, this);
    _eventProjectionChanged = director_detail::newDirectorEvent(EVENT_PROJECTION_CHANGED, this);
    _eventResetDirector = director_detail::newDirectorEvent(EVENT_RESET, this);

    initMatrixStack();
    return true;
}

Director::~Director()
{
    director_detail::releaseAndClear(_runningScene);
    director_detail::releaseAndClear(_scheduler);
    director_detail::releaseAndClear(_actionManager);

    director_detail::releaseAndClear(_beforeSetNextScene);
    director_detail::releaseAndClear(_afterSetNextScene);
    director_detail::releaseAndClear(_eventBeforeUpdate);
    director_detail::releaseAndClear(_eventAfterUpdate);
    director_detail::releaseAndClear(_eventAfterDraw);
    director_detail::releaseAndClear(_eventBeforeDraw);
    director_detail::releaseAndClear(_eventAfterVisit);
    director_detail::releaseAndClear(_eventProjectionChanged);
    director_detail::releaseAndClear(_eventResetDirector);

    director_detail::releaseAndClear(_eventDispatcher);

    if (director_detail::s_sharedDirector == this)
        director_detail::s_sharedDirector = nullptr;

    ScriptEngineRegistry::destroyInstance();

    _scenesStack.clear();
}

void Director::pushScene(Scene* scene)
{
    if (!scene) {
        log("Director::pushScene: the scene should not be null");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::setNextScene()
{
    _eventDispatcher->dispatchEvent(_beforeSetNextScene);

    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }

    if (_runningScene)
        _runningScene->release();
    _runningScene = _nextScene;
    if (_nextScene)
        _nextScene->retain();
    _nextScene = nullptr;

    if (_runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }

    _eventDispatcher->dispatchEvent(_afterSetNextScene);
}

void Director::setScheduler(Scheduler* scheduler)
{
    director_detail::replaceRetained(_scheduler, scheduler);
}

void Director::setActionManager(ActionManager* actionManager)
{
    director_detail::replaceRetained(_actionManager, actionManager);
}

void Director::setEventDispatcher(EventDispatcher* dispatcher)
{
    director_detail::replaceRetained(_eventDispatcher, dispatcher);
}

float Director::getZEye() const
{
    return _winSizeInPoints.height / 1.1547005f;
}

void Director::initMatrixStack()
{
    _modelViewMatrixStack = std::stack<Mat4>();
    _projectionMatrixStackList.clear();
    _textureMatrixStack = std::stack<Mat4>();

    _modelViewMatrixStack.push(Mat4::IDENTITY);
    _projectionMatrixStackList.emplace_back();
    _projectionMatrixStackList.front().push(Mat4::IDENTITY);
    _textureMatrixStack.push(Mat4::IDENTITY);
}

void Director::resetMatrixStack()
{
    initMatrixStack();
}

const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const
{
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        return _projectionMatrixStackList.front().top();
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        return _textureMatrixStack.top();
    default:
        return _modelViewMatrixStack.top();
    }
}

Vec2 Director::convertToGL(const Vec2& uiPoint) const
{
    const float width = _winSizeInPoints.width;
    const float height = _winSizeInPoints.height;
    if (width == 0.0f || height == 0.0f)
        return uiPoint;

    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);
    const Mat4 inverse = transform.getInversed();

    const float zClip = transform.m[14] / transform.m[15];
    const Vec4 clipCoord(2.0f * uiPoint.x / width - 1.0f, 1.0f - 2.0f * uiPoint.y / height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

} // namespace veved2d
