#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"

#include <stack>
#include <vector>

namespace veved2d {

class ActionManager;
class EventCustom;
class EventDispatcher;
class Scene;
class Scheduler;

// The process-wide owner of the frame's services (scheduler, action
// manager, event dispatcher), the matrix stacks and the scene stack with
// the running scene.
class Director : public Ref {
public:
    enum class Projection {
        _2D,
        _3D,
        CUSTOM,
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

    // Created and initialised on first use; the last release deletes it
    // and the next call creates a new one.
    static Director* getInstance();

    ~Director() override;

    bool init();

    Scene* getRunningScene() const { return _runningScene; }
    // The scene goes on top of the stack and becomes the next scene.
    void pushScene(Scene* scene);
    // Switches the running scene to the next scene.
    void setNextScene();
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }

    // The setters retain the new object and release the old one.
    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);

    // The window size in points; zero until a view is set.
    const Size& getWinSize() const { return _winSizeInPoints; }
    Projection getProjection() const { return _projection; }
    float getZEye() const;

    // A point in view coordinates (origin at the top left) to GL
    // coordinates (origin at the bottom left). Without a window size the
    // point is returned unchanged.
    Vec2 convertToGL(const Vec2& uiPoint) const;

    // The top of a matrix stack; the projection kind reads the first
    // projection stack and any other kind the model-view stack.
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();

protected:
    Director();

    void initMatrixStack();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventBeforeDraw = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;
    EventCustom* _beforeSetNextScene = nullptr;
    EventCustom* _afterSetNextScene = nullptr;

    std::stack<Mat4> _modelViewMatrixStack;
    std::vector<std::stack<Mat4>> _projectionMatrixStackList;
    std::stack<Mat4> _textureMatrixStack;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
};

} // namespace veved2d
