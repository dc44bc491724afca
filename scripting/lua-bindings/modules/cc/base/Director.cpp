// cc.Director: the director singleton's rows, in their registration order.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/console/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace luacc_director {
// The frame loop needs a scheduler, an action manager and a dispatcher:
// nil for one of them is refused with a log line.
template <class T, void (Director::*Set)(T*)>
void setRequired(Director* director, T* value)
{
    // The check comes before the setter runs, so after a refused nil the director still holds the
    // object it had. Because the setter is a template argument, each use below becomes a separate
    // plain function taking the director and the value, which is the shape Func binds. Three rows
    // go through it: setEventDispatcher, setActionManager and setScheduler.
    if (!value) {
        // The name is read from the binder's record for T, so one format text serves all three
        // types and the log shows the class as scripts know it. The call then returns normally:
        // the script gets no error and carries on.
        log("Director: a null %s is refused", binder::LuaClass<T>::name);
        return;
    }
    (director->*Set)(value);
}

using namespace binder;
using D = Director;
using StackType = EnumArg<D::MATRIX_STACK_TYPE>;

// There is no constructor row, so scripts reach the director through getInstance, the one function
// row here. The engine's end is offered as endToLua because end is a reserved word in Lua and
// director:end() would not parse. mainLoop has two C++ overloads, so each address must be picked
// with overload<>; both forms share one row and one Lua name. The model-view style calls such as
// pushMatrix select their stack by an enum value, while the projection calls take an unsigned
// index: loadMatrix(type, matrix) has the selector first, loadProjectionMatrix(matrix, index) has
// it last.
const Row kDirectorRows[] = {
    method<D, Member<&D::pause>>("pause"),
    method<D, Member<&D::pushProjectionMatrix, UInt>>("pushProjectionMatrix"),
    method<D, Member<&D::popProjectionMatrix, UInt>>("popProjectionMatrix"),
    method<D, Func<&setRequired<EventDispatcher, &D::setEventDispatcher>, Obj<EventDispatcher>>>("setEventDispatcher"),
    method<D, Member<&D::loadProjectionIdentityMatrix, UInt>>("loadProjectionIdentityMatrix"),
    method<D, Member<&D::setContentScaleFactor, Float>>("setContentScaleFactor"),
    method<D, Member<&D::getDeltaTime>>("getDeltaTime"),
    method<D, Member<&D::getContentScaleFactor>>("getContentScaleFactor"),
    method<D, Member<&D::getWinSizeInPixels>>("getWinSizeInPixels"),
    method<D, Member<&D::getSafeAreaRect>>("getSafeAreaRect"),
    method<D, Member<&D::setGLDefaultValues>>("setGLDefaultValues"),
    method<D, Func<&setRequired<ActionManager, &D::setActionManager>, Obj<ActionManager>>>("setActionManager"),
    method<D, Member<&D::setAlphaBlending, Bool>>("setAlphaBlending"),
    method<D, Member<&D::popToRootScene>>("popToRootScene"),
    method<D, Member<&D::loadMatrix, StackType, Mat4T>>("loadMatrix"),
    method<D, Member<&D::getNotificationNode>>("getNotificationNode"),
    method<D, Member<&D::getWinSize>>("getWinSize"),
    method<D, Member<&D::getTextureCache>>("getTextureCache"),
    method<D, Member<&D::isSendCleanupToScene>>("isSendCleanupToScene"),
    method<D, Member<&D::getVisibleOrigin>>("getVisibleOrigin"),
    method<D, Member<overload<void(float)>(&D::mainLoop), Float>, Member<overload<void()>(&D::mainLoop)>>(
        "mainLoop"),
    method<D, Member<&D::setDepthTest, Bool>>("setDepthTest"),
    method<D, Member<&D::getFrameRate>>("getFrameRate"),
    method<D, Member<&D::getSecondsPerFrame>>("getSecondsPerFrame"),
    method<D, Member<&D::resetMatrixStack>>("resetMatrixStack"),
    method<D, Member<&D::convertToUI, Vec2T>>("convertToUI"),
    method<D, Member<&D::pushMatrix, StackType>>("pushMatrix"),
    method<D, Member<&D::setDefaultValues>>("setDefaultValues"),
    method<D, Member<&D::init>>("init"),
    method<D, Func<&setRequired<Scheduler, &D::setScheduler>, Obj<Scheduler>>>("setScheduler"),
    method<D, Member<&D::multiplyProjectionMatrix, Mat4T, UInt>>("multiplyProjectionMatrix"),
    method<D, Member<&D::getMatrix, StackType>>("getMatrix"),
    method<D, Member<&D::isValid>>("isValid"),
    method<D, Member<&D::startAnimation>>("startAnimation"),
    method<D, Member<&D::getOpenGLView>>("getOpenGLView"),
    method<D, Member<&D::getRunningScene>>("getRunningScene"),
    method<D, Member<&D::setViewport>>("setViewport"),
    method<D, Member<&D::stopAnimation>>("stopAnimation"),
    method<D, Member<&D::popToSceneStackLevel, Int>>("popToSceneStackLevel"),
    method<D, Member<&D::resume>>("resume"),
    method<D, Member<&D::isNextDeltaTimeZero>>("isNextDeltaTimeZero"),
    method<D, Member<&D::setClearColor, Color4FT>>("setClearColor"),
    method<D, Member<&D::end>>("endToLua", "end"),
    method<D, Member<&D::setOpenGLView, Obj<GLView>>>("setOpenGLView"),
    method<D, Member<&D::convertToGL, Vec2T>>("convertToGL"),
    method<D, Member<&D::purgeCachedData>>("purgeCachedData"),
    method<D, Member<&D::getTotalFrames>>("getTotalFrames"),
    method<D, Member<&D::runWithScene, Obj<Scene>>>("runWithScene"),
    method<D, Member<&D::setNotificationNode, Obj<Node>>>("setNotificationNode"),
    method<D, Member<&D::drawScene>>("drawScene"),
    method<D, Member<&D::restart>>("restart"),
    method<D, Member<&D::popScene>>("popScene"),
    method<D, Member<&D::loadIdentityMatrix, StackType>>("loadIdentityMatrix"),
    method<D, Member<&D::isDisplayStats>>("isDisplayStats"),
    method<D, Member<&D::setProjection, EnumArg<D::Projection>>>("setProjection"),
    method<D, Member<&D::getConsole>>("getConsole"),
    method<D, Member<&D::multiplyMatrix, StackType, Mat4T>>("multiplyMatrix"),
    method<D, Member<&D::getZEye>>("getZEye"),
    method<D, Member<&D::setNextDeltaTimeZero, Bool>>("setNextDeltaTimeZero"),
    method<D, Member<&D::popMatrix, StackType>>("popMatrix"),
    method<D, Member<&D::getVisibleSize>>("getVisibleSize"),
    method<D, Member<&D::loadProjectionMatrix, Mat4T, UInt>>("loadProjectionMatrix"),
    method<D, Member<&D::initProjectionMatrixStack, UInt>>("initProjectionMatrixStack"),
    method<D, Member<&D::getScheduler>>("getScheduler"),
    method<D, Member<&D::pushScene, Obj<Scene>>>("pushScene"),
    method<D, Member<&D::getAnimationInterval>>("getAnimationInterval"),
    method<D, Member<&D::getClearColor>>("getClearColor"),
    method<D, Member<&D::isPaused>>("isPaused"),
    method<D, Member<&D::setDisplayStats, Bool>>("setDisplayStats"),
    method<D, Member<&D::getEventDispatcher>>("getEventDispatcher"),
    method<D, Member<&D::replaceScene, Obj<Scene>>>("replaceScene"),
    method<D, Member<&D::setAnimationInterval, Float>>("setAnimationInterval"),
    method<D, Member<&D::getActionManager>>("getActionManager"),
    function<D, Static<&D::getInstance>>("getInstance"),
};
} // namespace luacc_director

// The row array is passed without a count, so a new method needs just a new row above, and its
// place there sets its place in the registration order. The Lua class name is not written here; it
// comes from the type.
const binder::ClassTable kCc_Director = binder::classTable<Director>("", luacc_director::kDirectorRows);

} // namespace veved2d
