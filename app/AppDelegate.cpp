/*
 * Brings the client up and down and ties its frame loop to the kernel. createAppDelegate() builds
 * the one delegate, whose constructor publishes itself for getInstance() and takes ownership of a
 * CClientKernel. didFinishLaunching() then prepares the Lua engine, initialises the kernel, runs
 * the main script and, only if all of that worked, schedules the per-frame message pump. The
 * background and foreground handlers mirror each other.
 */
#include "app/AppDelegate.h"

#include <clocale>

#include "app/SimulatorWin.h"
#include "client-kernel/ClientKernel.h"
#include "client-kernel/KernelModules.h"
#include "client-kernel/QVKernel.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

namespace {
AppDelegate* s_appDelegate = nullptr;
}

veved2d::Application* createAppDelegate()
{
    return new AppDelegate();
}

AppDelegate* AppDelegate::getInstance()
{
    return s_appDelegate;
}

AppDelegate::AppDelegate()
{
    // Published first, so getInstance() already answers while the CClientKernel constructor runs.
    s_appDelegate = this;
    _clientKernel.adopt(new CClientKernel());
}

AppDelegate::~AppDelegate()
{
    // Both audio engines are ended while the kernel still exists; the kernel is released only
    // afterwards.
    VevedAudio::SimpleAudioEngine::end();
    // No stream thread may outlive the audio device at exit.
    veved2d::experimental::AudioEngine::end();
    _clientKernel.reset();
    // A delegate created later would have overwritten the pointer, so it is cleared only if it
    // still refers to this one.
    if (s_appDelegate == this)
        s_appDelegate = nullptr;
}

void AppDelegate::initGLContextAttributes()
{
    veved2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8, 0};
    veved2d::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::didFinishLaunching()
{
    // setlocale returns null when the named locale is not installed; the empty name then takes the
    // environment's locale. LC_ALL sets LC_NUMERIC too, so the numeric reset has to stay after
    // both calls.
    if (!std::setlocale(LC_ALL, "zh-CN"))
        std::setlocale(LC_ALL, "");
    // Scripts and the engine's parsers read numbers with a ".".
    std::setlocale(LC_NUMERIC, "C");

    veved2d::Texture2D::setDefaultAlphaPixelFormat(veved2d::Texture2D::PixelFormat::RGBA8888);
    veved2d::Image::setPVRImagesHavePremultipliedAlpha(true);

    auto* director = veved2d::Director::getInstance();
    director->setAnimationInterval(1.0f / 60.0f);

    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    veved2d::lua_register_all_modules(L);

    // Bindings must be registered before the main script runs, since the script can use only what
    // is already in this Lua state.
    veved2d::lua_register_client_kernel(L);

    // The kernel is initialised ahead of the main script, so the script never runs against a
    // kernel whose Init() failed.
    if (!_clientKernel || !_clientKernel->Init())
        return false;

    engine->getLuaStack()->setScriptKeyAndSignFromSettings();

    auto* fu = veved2d::FileUtils::getInstance();
    fu->addSearchPath("src");
    fu->addSearchPath("res");

    // Without its main script the launch fails: the client ends with status 1.
    if (engine->getLuaStack()->findScriptFile("src/main.lua").empty())
        return false;
    // A nonzero result aborts the launch before the kernel log is set and the pump is scheduled.
    if (engine->runScriptFile("src/main.lua") != 0)
        return false;

    IQVKernel* kernel = GetQVKernel();
    if (!kernel)
        return false;
    kernel->SetLog(_clientKernel ? static_cast<ILog*>(_clientKernel.get()) : nullptr);

    // A callback, not a member-function selector: the delegate's Ref is not its
    // first base, so a selector cast to Ref's member type is called through a
    // mis-typed object.
    director->getScheduler()->schedule([this](float dt) { pumpKernelMessages(dt); },
                                       static_cast<veved2d::Node*>(this), 0.0f,
                                       veved2d::Scheduler::REPEAT_FOREVER, 0.0f, false, "pumpKernelMessages");
    return true;
}

void AppDelegate::didEnterBackground()
{
    auto* director = veved2d::Director::getInstance();
    director->stopAnimation();
    VevedAudio::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    VevedAudio::SimpleAudioEngine::getInstance()->pauseAllEffects();
    // Sent last, so listeners run when animation is already stopped and sound paused.
    director->getEventDispatcher()->dispatchCustomEvent("APP_ENTER_BACKGROUND_EVENT", nullptr);
}

void AppDelegate::willEnterForeground()
{
    auto* director = veved2d::Director::getInstance();
    director->startAnimation();
    VevedAudio::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    VevedAudio::SimpleAudioEngine::getInstance()->resumeAllEffects();
    director->getEventDispatcher()->dispatchCustomEvent("APP_ENTER_FOREGROUND_EVENT", nullptr);
}

void AppDelegate::pumpKernelMessages(float)
{
    // The frame time is ignored: how much is handled per call depends on the kernel's queue, not
    // on dt.
    if (_clientKernel)
        _clientKernel->PumpMessages();
}
