/*
 * Drives a Layer with events sent straight to the director's dispatcher and compares what its
 * handlers log, then does the same for layers bound to Lua, for LayerMultiplex and for
 * __LayerRGBA. RecordingLayer turns handler calls into short strings, while the Lua tests collect
 * theirs in a global Lua table that the fixture reads back as one string. A layer counts as a
 * script layer only if it is created after startLua, so the order of creation and startLua matters
 * in those tests. The fixture has a running scene before a test body starts, and layers must be
 * added to it to receive events.
 */
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veved2d::EventTouch;
using veved2d::Layer;
using veved2d::Touch;

// Records which handler the listeners called.
class RecordingLayer : public Layer {
public:
    // The layer comes back autoreleased, so a test that runs further frames has to hand it to the
    // scene, which add() does.
    static RecordingLayer* create()
    {
        auto* layer = new RecordingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }

    // The base class still gives the answer, because it decides whether the touch is claimed. A
    // one by one listener reports the end of a touch only if its beginning was claimed, so "ended"
    // in the log depends on this result.
    bool handleTouchBegan(Touch* touch, veved2d::Event* event) override
    {
        calls.push_back("began");
        return Layer::handleTouchBegan(touch, event);
    }
    void handleTouchEnded(Touch*, veved2d::Event*) override { calls.push_back("ended"); }
    void handleTouchesBegan(const std::vector<Touch*>& touches, veved2d::Event*) override
    {
        // The number of touches is part of the entry: one touch gives "touches began 1".
        calls.push_back("touches began " + std::to_string(touches.size()));
    }
    void handleKeyPressed(veved2d::EventKeyboard::KeyCode key, veved2d::Event*) override
    {
        // The key is logged as its enum value, so KEY_ESCAPE shows up as "pressed 6".
        calls.push_back("pressed " + std::to_string(static_cast<int>(key)));
    }
    void handleAcceleration(veved2d::Acceleration* acc, veved2d::Event*) override
    {
        // Just x is logged, cut to an integer, which turns 3.0 into "acc 3".
        calls.push_back("acc " + std::to_string(static_cast<int>(acc->x)));
    }

    // Entries stay in order of arrival and are never dropped here; a test clears the list itself
    // between two phases.
    std::vector<std::string> calls;
};

class LayerTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        // One frame passes before the test body, so layers are added to a scene that is already in
        // place.
        frame();
    }

    void TearDown() override
    {
        // The base teardown goes first, so whatever it destroys still finds the script engine
        // installed. The engine is then removed only if startLua ran, for which a non-null lua is
        // the sign.
        GLTestFixture::TearDown();
        if (lua)
            veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    }

    // Layers created after this belong to Lua.
    void startLua()
    {
        lua = veved2d::LuaEngine::getInstance();
        // The engine has to be registered before the layers are created, since a layer made
        // earlier stays a native one.
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(lua);
        L = lua->getLuaStack()->getLuaState();
        // The handlers append to this global table, so it must exist before the first of them
        // runs. Tests assign a new table to start a fresh log.
        lua->runString("calls = {}");
    }

    // A Lua handler of the kind on the object that records its arguments
    // and answers the result.
    void luaHandler(veved2d::Ref* object, veved2d::ScriptHandlerMgr::HandlerType type, int result)
    {
        // The pushed value is thrown away by the next line; the call is made for what the push
        // does to the object on the Lua side.
        lua->getLuaStack()->pushRefObject(object, "cc.Node");
        lua_settop(L, 0);
        // The chunk returns a closure that writes one entry per call, its arguments joined with
        // commas. Numbers get one decimal, so the arguments "began", 20 and 90 become
        // "began,20.0,90.0". Other values go through tostring, which gives a table an address that
        // changes from run to run.
        const std::string code = "return function(...) local t = {} for i = 1, select('#', ...) do "
                                 "local v = select(i, ...) "
                                 "t[i] = type(v) == 'number' and string.format('%.1f', v) or tostring(v) end calls[#calls + 1] = table.concat(t, ',') "
                                 "return " + std::to_string(result) + " end";
        luaL_loadstring(L, code.c_str());
        // Loading only compiles the chunk. Running it with no arguments and one result leaves the
        // closure on top of the stack, where the registration below picks it up.
        lua_pcall(L, 0, 1, 0);
        const int id = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
        veved2d::ScriptHandlerMgr::getInstance()->registerScriptHandler(object, id, type);
    }

    // Runs table.concat(calls, ";") inside Lua, so entries are separated by semicolons and an
    // empty table gives an empty string.
    std::string luaCalls()
    {
        lua_getglobal(L, "table");
        lua_getfield(L, -1, "concat");
        lua_getglobal(L, "calls");
        lua_pushstring(L, ";");
        lua_pcall(L, 2, 1, 0);
        // The text is copied before the stack is cleared, because Lua keeps the characters alive
        // only while the value can be reached.
        std::string text = lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }

    // Returns the layer with its own type, so creating and adding it fit in one expression. The
    // scene holds the reference from here on.
    template <class T>
    T* add(T* layer)
    {
        scene->addChild(layer);
        return layer;
    }

    // Dispatching finishes before the event goes out of scope, so it can live on the stack. Claims
    // are kept per touch, so the BEGAN and ENDED of one finger must pass the same Touch object.
    void sendTouch(EventTouch::EventCode code, Touch* touch)
    {
        EventTouch event;
        event.setEventCode(code);
        event.getTouches().push_back(touch);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    void sendKey(veved2d::EventKeyboard::KeyCode key, bool pressed)
    {
        veved2d::EventKeyboard event(key, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    veved2d::Scene* scene = nullptr;
    veved2d::LuaEngine* lua = nullptr;
    // Belongs to the engine's Lua stack; null until startLua has run.
    lua_State* L = nullptr;
};

TEST_F(LayerTest, ConstructionAndDescription)
{
    Layer* layer = Layer::create();
    layer->setTag(7);
    EXPECT_EQ("<Layer | Tag = 7>", layer->getDescription());
    // The anchor point is in the middle, yet positioning ignores it, so a layer's position refers
    // to its lower left corner.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(veved2d::Vec2(0.5f, 0.5f), layer->getAnchorPoint());
    EXPECT_EQ(director->getWinSize(), layer->getContentSize());
    EXPECT_EQ(Layer::TouchMode::ALL_AT_ONCE, layer->getTouchMode());
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_FALSE(layer->legacyTouchBegan(nullptr, nullptr));
}

TEST_F(LayerTest, TouchListenerIsRegisteredOnceAndRebuiltOnChanges)
{
    RecordingLayer* layer = add(RecordingLayer::create());
    layer->setTouchEnabled(true);
    veved2d::EventListener* first = layer->getTouchListener();
    // Enabling twice must keep the listener. A second one would also show in the log below as a
    // second "touches began 1".
    layer->setTouchEnabled(true);
    EXPECT_EQ(first, layer->getTouchListener());

    Touch touch;
    touch.setTouchInfo(1, 10, 10);
    sendTouch(EventTouch::EventCode::BEGAN, &touch);
    EXPECT_EQ(std::vector<std::string>{"touches began 1"}, layer->calls);

    // One by one with the current swallow flag.
    layer->calls.clear();
    layer->setSwallowsTouches(false);
    // A change of mode replaces the listener with one of another class, so the pointer in first
    // must not be used after this.
    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    auto* oneByOne = dynamic_cast<veved2d::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(nullptr, oneByOne);
    EXPECT_FALSE(oneByOne->isSwallowTouches());
    // The first touch never ended, so the new mode gets a touch of its own with another id.
    Touch second;
    second.setTouchInfo(2, 10, 10);
    sendTouch(EventTouch::EventCode::BEGAN, &second);
    sendTouch(EventTouch::EventCode::ENDED, &second);
    EXPECT_EQ((std::vector<std::string>{"began", "ended"}), layer->calls);

    layer->setSwallowsTouches(true);
    // The listener is fetched again, since changing the swallow flag may have replaced the object
    // the old pointer refers to.
    oneByOne = dynamic_cast<veved2d::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(nullptr, oneByOne);
    EXPECT_TRUE(oneByOne->isSwallowTouches());

    layer->setTouchEnabled(false);
    EXPECT_EQ(nullptr, layer->getTouchListener());
    layer->calls.clear();
    sendTouch(EventTouch::EventCode::BEGAN, &second);
    EXPECT_TRUE(layer->calls.empty());

    // A change while off takes effect at the next enabling.
    layer->setTouchMode(Layer::TouchMode::ALL_AT_ONCE);
    EXPECT_EQ(nullptr, layer->getTouchListener());
    layer->setTouchEnabled(true);
    EXPECT_NE(nullptr, dynamic_cast<veved2d::EventListenerTouchAllAtOnce*>(layer->getTouchListener()));
}

TEST_F(LayerTest, KeyboardAndAccelerometerListeners)
{
    RecordingLayer* layer = add(RecordingLayer::create());
    layer->setKeyboardEnabled(true);
    layer->setKeyboardEnabled(true);
    sendKey(veved2d::EventKeyboard::KeyCode::KEY_ESCAPE, true);
    // A single entry after two enabling calls shows that the second call registered nothing more.
    EXPECT_EQ(std::vector<std::string>{"pressed 6"}, layer->calls);
    // The legacy setter works on the same state as setKeyboardEnabled: switching off here removes
    // the listener enabled above.
    layer->legacySetKeypadEnabled(false);
    EXPECT_FALSE(layer->legacyIsKeypadEnabled());
    EXPECT_EQ(nullptr, layer->getKeyboardListener());
    sendKey(veved2d::EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EXPECT_EQ(1u, layer->calls.size());

    layer->calls.clear();
    layer->setAccelerometerInterval(0.5); // off: no effect
    layer->setAccelerometerEnabled(true);
    layer->setAccelerometerInterval(0.5);
    veved2d::Acceleration acc;
    acc.x = 3;
    veved2d::EventAcceleration event(acc);
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(std::vector<std::string>{"acc 3"}, layer->calls);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(nullptr, layer->getAccelerationListener());
}

// The dispatcher holds the layer's listeners; told by a script to drop
// them, it leaves the layer without any, which it can enable again.
TEST_F(LayerTest, ListenersDroppedByTheDispatcherAreGoneFromTheLayer)
{
    RecordingLayer* layer = add(RecordingLayer::create());
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->setAccelerometerEnabled(true);
    director->getEventDispatcher()->removeEventListenersForTarget(layer);
    // The frame lets the dispatcher finish its removals before the layer is asked for its
    // listeners.
    frame();
    const std::vector<veved2d::EventListener*> gone = {layer->getTouchListener(), layer->getKeyboardListener(),
                                                       layer->getAccelerationListener()};
    for (veved2d::EventListener* listener : gone) {
        // Reached only if the layer still returns a pointer; the extra check then tells a listener
        // that is still registered from one that is not.
        if (listener) {
            EXPECT_FALSE(listener->isRegistered());
        }
        EXPECT_EQ(nullptr, listener);
    }
    // Enabling something already enabled does nothing, so each kind is switched off first to make
    // the second call a real change.
    layer->setTouchEnabled(false);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(false);
    layer->setKeyboardEnabled(true);
    Touch touch;
    touch.setTouchInfo(1, 10, 10);
    sendTouch(EventTouch::EventCode::BEGAN, &touch);
    sendKey(veved2d::EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EXPECT_EQ((std::vector<std::string>{"touches began 1", "pressed 6"}), layer->calls);
    layer->setAccelerometerEnabled(false);
}

TEST_F(LayerTest, NonScriptLayerClaimsEveryTouchAndForwardsNothing)
{
    Layer* native = add(Layer::create()); // made before the script engine
    startLua();
    // The handler would answer 1 and leave an entry in calls, so the empty log further down shows
    // that it was not run.
    luaHandler(native, veved2d::ScriptHandlerMgr::HandlerType::LAYER_TOUCHES, 1);
    native->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    native->setTouchEnabled(true);
    Touch touch;
    touch.setTouchInfo(1, 5, 5);
    sendTouch(EventTouch::EventCode::BEGAN, &touch);
    auto* listener = static_cast<veved2d::EventListenerTouchOneByOne*>(native->getTouchListener());
    EXPECT_EQ(1u, listener->getClaimedTouches().size());
    EXPECT_EQ("", luaCalls());
    // Even a direct call yields 0 instead of the handler's 1, because the layer is not a script
    // layer.
    EXPECT_EQ(0, native->sendTouchToScript(0, &touch, nullptr));
}

TEST_F(LayerTest, LuaLayerForwardsTouchesAndKeyReleases)
{
    startLua();
    // Answers 0: the touch is not claimed.
    Layer* refusing = add(Layer::create());
    luaHandler(refusing, veved2d::ScriptHandlerMgr::HandlerType::LAYER_TOUCHES, 0);
    refusing->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    refusing->setTouchEnabled(true);
    Touch touch;
    touch.setTouchInfo(1, 20, 30);
    sendTouch(EventTouch::EventCode::BEGAN, &touch);
    auto* listener = static_cast<veved2d::EventListenerTouchOneByOne*>(refusing->getTouchListener());
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    // The point in GL coordinates.
    EXPECT_EQ("began,20.0,90.0", luaCalls());

    // All at once: kind 5 with the phase and the flat point list.
    lua->runString("calls = {}");
    Layer* all = add(Layer::create());
    luaHandler(all, veved2d::ScriptHandlerMgr::HandlerType::LAYER_TOUCHES, 1);
    // Switched off so that the log holds entries of the second layer alone.
    refusing->setTouchEnabled(false);
    all->setTouchEnabled(true);
    Touch other;
    other.setTouchInfo(2, 1, 1);
    sendTouch(EventTouch::EventCode::MOVED, &other);
    // Position 0 means the text starts this way. The rest holds the table's address and can't be
    // compared.
    EXPECT_EQ(0u, luaCalls().find("moved,table"));

    // Key releases reach the keypad handler; presses do not.
    lua->runString("calls = {}");
    luaHandler(all, veved2d::ScriptHandlerMgr::HandlerType::LAYER_KEYPAD, 1);
    all->setKeyboardEnabled(true);
    sendKey(veved2d::EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EXPECT_EQ("", luaCalls());
    sendKey(veved2d::EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ("backClicked", luaCalls());

    lua->runString("calls = {}");
    luaHandler(all, veved2d::ScriptHandlerMgr::HandlerType::LAYER_ACCELEROMETER, 1);
    all->setAccelerometerEnabled(true);
    veved2d::Acceleration acc;
    // Four different values, so that two swapped arguments would show in the logged order.
    acc.x = 1;
    acc.y = 2;
    acc.z = 3;
    acc.timestamp = 4;
    veved2d::EventAcceleration event(acc);
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ("1.0,2.0,3.0,4.0", luaCalls());
}

TEST_F(LayerTest, MultiplexSwitchesAndRefusesBadTargets)
{
    Layer* a = Layer::create();
    Layer* b = Layer::create();
    Layer* c = Layer::create();
    // The null pointer ends the argument list. The first layer becomes the child at once, the
    // others are only kept in the list.
    auto* multiplex = veved2d::LayerMultiplex::createWithLayerList(a, b, nullptr);
    ASSERT_NE(nullptr, multiplex);
    scene->addChild(multiplex);
    multiplex->addLayer(c);
    multiplex->setTag(3);
    // The number is 1 although three layers are held, in line with the single one that is a child.
    EXPECT_EQ("<LayerMultiplex | Tag = 3, Layers = 1", multiplex->getDescription());
    EXPECT_EQ(a->getParent(), multiplex);
    EXPECT_EQ(nullptr, c->getParent());

    multiplex->switchTo(2);
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(multiplex, c->getParent());
    EXPECT_EQ(2, multiplex->getEnabledLayer());

    // Released as a child and as an entry.
    const auto before = c->getReferenceCount();
    multiplex->switchToAndReleaseMe(1);
    // The slot is emptied but not removed, so the indices of the other layers stay valid.
    EXPECT_EQ(nullptr, multiplex->getLayers()[2]);
    // One reference goes with the child list and one with the layer list. The count can still be
    // read because no frame has drained the autorelease pool yet.
    EXPECT_EQ(before - 2, c->getReferenceCount());
    EXPECT_EQ(multiplex, b->getParent());

    // In turn: the slot emptied above, an index past the end, a negative index, and the layer now
    // shown, which can't be released in favour of itself. Each attempt logs one line and leaves
    // layer 1 in place.
    for (int bad : {2, 3, -1, 1}) {
        const std::string log = testsupport::logOf([&] {
            if (bad == 1)
                multiplex->switchToAndReleaseMe(bad);
            else
                multiplex->switchTo(bad);
        });
        EXPECT_EQ(1, testsupport::lineCount(log)) << bad;
        EXPECT_EQ(1, multiplex->getEnabledLayer()) << bad;
        EXPECT_EQ(multiplex, b->getParent()) << bad;
    }

    EXPECT_EQ(1, testsupport::lineCount(testsupport::logOf([] {
        EXPECT_EQ(nullptr, veved2d::LayerMultiplex::createWithArray(veved2d::Vector<Layer*>()));
    })));
    EXPECT_EQ(nullptr, veved2d::LayerMultiplex::createWithLayerList(nullptr));
    veved2d::Vector<Layer*> one;
    one.pushBack(Layer::create());
    const auto held = one.at(0)->getReferenceCount();
    auto* fromArray = veved2d::LayerMultiplex::createWithArray(one);
    ASSERT_NE(nullptr, fromArray);
    EXPECT_EQ(fromArray, one.at(0)->getParent());
    // The new multiplex holds the layer twice, as an entry and as its child, on top of the
    // references counted before.
    EXPECT_EQ(held + 2, one.at(0)->getReferenceCount());
}

TEST_F(LayerTest, LayerRGBAForwardsToTheNode)
{
    veved2d::__LayerRGBA* layer = veved2d::__LayerRGBA::create();
    // Values are set through the protocol and read from the node, so they match only if the calls
    // are forwarded.
    veved2d::__RGBAProtocol* protocol = layer;
    protocol->setColor(veved2d::Color3B(1, 2, 3));
    protocol->setOpacity(9);
    protocol->setOpacityModifyRGB(true);
    EXPECT_EQ(veved2d::Color3B(1, 2, 3), layer->getDisplayedColor());
    EXPECT_EQ(9, layer->getDisplayedOpacity());
    // A plain layer doesn't take up this setting, so it reads false right after being set to true.
    EXPECT_FALSE(protocol->isOpacityModifyRGB());
}

} // namespace
