/*
 * Drives the trigger manager from JSON and from binary trees and checks what it builds, runs and
 * removes. Conditions and actions made for the tests are registered with the object factory under
 * the class names the data uses, and they write to a shared journal, so that order and omissions
 * can be compared as lists. Events go in through the manager under a number turned into text. With
 * a script engine registered, the manager hands the trigger list over as text and builds nothing
 * itself. A last group of checks covers the spreading of an armature's movement events to several
 * targets.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"
#include "engine/editor-support/studio/triggers/TriggerObj.h"
#include "support/BinaryTreeWriter.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vevedstudio;

namespace {

// What the test conditions and actions did, in order.
std::vector<std::string> journal;

std::string nameOf(const rapidjson::Value& v)
{
    return JsonValueReader::getInstance()->getStringValue(v, "name", "");
}

// Answers its "answer" member.
class TestCondition : public BaseTriggerCondition {
public:
    bool init() override
    {
        journal.push_back("init " + name);
        return true;
    }
    bool check() override
    {
        journal.push_back("check " + name);
        return answer;
    }
    // Writes down what it was given but reads neither a name nor an answer, so a condition built
    // from binary data keeps its empty name and answers false.
    void loadBinary(BinaryFileLoader* tree, BinaryNode* node) override
    {
        journal.push_back(std::string("binary ") + node->getName(tree) + " " +
                          std::to_string(node->getChildCount()));
    }
    void loadJson(const rapidjson::Value& v) override
    {
        name = nameOf(v);
        answer = JsonValueReader::getInstance()->getBoolValue(v, "answer", false);
        journal.push_back("load " + name);
    }
    std::string name;
    bool answer = false;
};

// Records its runs; "remove" names a trigger id it removes when it runs.
class TestAction : public BaseTriggerAction {
public:
    void run() override
    {
        journal.push_back("run " + name);
        // Removes a trigger while the manager may be in the middle of running it, the case in
        // which a loop over the live list of actions would break.
        if (removes >= 0)
            TriggerMng::getInstance()->removeTrigger(static_cast<unsigned int>(removes));
    }
    void loadJson(const rapidjson::Value& v) override
    {
        name = nameOf(v);
        // The default of -1 means that nothing is removed, which leaves 0 usable as a trigger id.
        removes = JsonValueReader::getInstance()->getIntValue(v, "remove", -1);
    }
    void removeAll() override { journal.push_back("empty " + name); }
    std::string name;
    int removes = -1;
};

// Creator for the factory. The new object's only reference belongs to the autorelease pool, so
// whoever builds a trigger has to retain what it keeps. No init is called here; the loading code
// does that after reading the data.
template <class T>
veved2d::Ref* make()
{
    auto* object = new T();
    object->autorelease();
    return object;
}

// These objects register the two types during static initialisation, before any test runs, and
// their names must match the "classname" values in the data.
const veved2d::ObjectFactory::TInfo testConditionRecord("TestCondition", &make<TestCondition>);
const veved2d::ObjectFactory::TInfo testActionRecord("TestAction", &make<TestAction>);

rapidjson::Document parseJson(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // A function that returns a value cannot use ASSERT, so a text with an error is reported here
    // and the document is still returned.
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        events()->setEnabled(true);
    }
    void TearDown() override
    {
        // The manager goes first, with its triggers and their listeners, and the pool is emptied
        // last to free what was merely autoreleased. Journal entries written meanwhile are dropped
        // by the next SetUp.
        TriggerMng::destroyInstance();
        events()->setEnabled(false);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    static veved2d::EventDispatcher* events() { return veved2d::Director::getInstance()->getEventDispatcher(); }
    // The event's name is the decimal text of the id, the same form in which a trigger names its
    // listeners, so fire(5) reaches the listener "5".
    static void fire(int id)
    {
        veved2d::EventCustom event(std::to_string(id));
        TriggerMng::getInstance()->dispatchEvent(&event);
    }
    static TriggerMng* mng() { return TriggerMng::getInstance(); }
};

TEST_F(TriggerTest, JsonTriggersAreBuiltAndKeptByIdWithoutAScriptEngine)
{
    rapidjson::Document doc = parseJson(R"({"Triggers":[
        {"id":1,"events":[{"id":5},{},{"id":-1}],
         "conditions":[{"classname":"TestCondition","name":"c","answer":true},{"classname":"Nope"},
                       {"classname":"TestAction","name":"wrong kind"},{"name":"no class"}],
         "actions":[{"classname":"TestAction","name":"a"},{"classname":"TestCondition","name":"wrong"}]},
        {"id":1,"events":[{"id":5}],"actions":[{"classname":"TestAction","name":"duplicate"}]},
        {"id":2,"events":[{"id":6}],"actions":[{"classname":"TestAction","name":"b"}]}]})");
    mng()->parse(doc);
    ASSERT_NE(nullptr, mng()->findTriggerObj(1));
    TriggerObj* first = mng()->findTriggerObj(1);
    // One of four conditions survives: an unknown class, an action in the wrong list and an
    // element without a class are skipped. The condition put among the actions is refused before
    // it is loaded, as the journal has no "load wrong".
    EXPECT_EQ(1, first->getConditions().size());
    EXPECT_EQ(1, first->getActions().size());
    // Event 5, and "0" for the event without an id; none for -1.
    ASSERT_EQ(2, first->getListeners().size());
    EXPECT_EQ("5", first->getListeners().at(0)->getListenerID());
    EXPECT_EQ("0", first->getListeners().at(1)->getListenerID());
    for (veved2d::EventListenerCustom* listener : first->getListeners())
        EXPECT_EQ(1, listener->getFixedPriority());
    // A condition reads its element before its init; the dropped duplicate
    // is emptied.
    EXPECT_EQ((std::vector<std::string>{"load c", "init c", "empty duplicate"}), journal);

    journal.clear();
    fire(5);
    fire(0);
    fire(6);
    // Events 5 and 0 both belong to trigger 1 and run it in full. Trigger 2 has no conditions, so
    // event 6 runs its action straight away.
    EXPECT_EQ((std::vector<std::string>{"check c", "run a", "check c", "run a", "run b"}), journal);

    EXPECT_FALSE(mng()->removeTrigger(99u));
    // The cast selects the overload that takes a trigger; a null one is refused just like an
    // unknown id.
    EXPECT_FALSE(mng()->removeTrigger(static_cast<TriggerObj*>(nullptr)));
    journal.clear();
    EXPECT_TRUE(mng()->removeTrigger(1u));
    EXPECT_EQ(nullptr, mng()->findTriggerObj(1));
    fire(5);
    // Removal empties the action once, and the event fired afterwards adds nothing to the journal.
    EXPECT_EQ((std::vector<std::string>{"empty a"}), journal);
    mng()->removeAllTriggers();
    EXPECT_TRUE(mng()->isEmpty());
    journal.clear();
    fire(6);
    EXPECT_TRUE(journal.empty());
    EXPECT_STREQ("1.0.0.0", TriggerMng::getVersion());
}

// Conditions are joined by "or": they are asked in order until one says yes, and the rest are not
// asked. An empty list counts as yes, and a disabled trigger does not even ask.
TEST_F(TriggerTest, CheckAndRun)
{
    struct Case {
        const char* what;
        const char* conditions;
        bool enabled;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"no conditions", "[]", true, {"run a"}},
        {"A false, B true", R"([{"classname":"TestCondition","name":"A"},
                                {"classname":"TestCondition","name":"B","answer":true}])",
         true, {"check A", "check B", "run a"}},
        {"A true: B not asked", R"([{"classname":"TestCondition","name":"A","answer":true},
                                    {"classname":"TestCondition","name":"B"}])",
         true, {"check A", "run a"}},
        {"none holds", R"([{"classname":"TestCondition","name":"A"}])", true, {"check A"}},
        {"disabled", R"([{"classname":"TestCondition","name":"A"}])", false, {}},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = parseJson(std::string(R"({"id":3,"events":[{"id":1}],"conditions":)") + c.conditions +
                                        R"(,"actions":[{"classname":"TestAction","name":"a"}]})");
        // This trigger is not handed to the manager, but its listeners still hear events fired
        // through it.
        TriggerObj* trigger = TriggerObj::create();
        trigger->retain();
        trigger->loadJson(doc);
        trigger->setEnabled(c.enabled);
        journal.clear();
        fire(1);
        EXPECT_EQ(c.calls, journal) << c.what;
        // Emptying detaches the listener at once. Without it a trigger could linger in the pool
        // until TearDown and answer event 1 in the following cases too.
        trigger->removeAll();
        trigger->release();
    }
}

TEST_F(TriggerTest, TriggersRemovedWhileRunningOrDestroyedAreNeverCalledAgain)
{
    // The action removes its own trigger, then the next action still runs.
    rapidjson::Document doc = parseJson(R"({"Triggers":[{"id":4,"events":[{"id":2}],
        "actions":[{"classname":"TestAction","name":"x","remove":4},{"classname":"TestAction","name":"y"}]}]})");
    mng()->parse(doc);
    fire(2);
    // Action y is emptied before it runs, so the run must keep its actions alive and in order even
    // after the trigger has been removed from the manager.
    EXPECT_EQ((std::vector<std::string>{"run x", "empty x", "empty y", "run y"}), journal);
    EXPECT_TRUE(mng()->isEmpty());
    journal.clear();
    fire(2);
    EXPECT_TRUE(journal.empty());

    // Released without being emptied: its listeners go with it.
    rapidjson::Document loose = parseJson(R"({"id":8,"events":[{"id":3}],"actions":[{"classname":"TestAction","name":"z"}]})");
    // Made with new and not put in the pool, so the release below drops the last reference and
    // destroys the trigger.
    TriggerObj* trigger = new TriggerObj();
    trigger->loadJson(loose);
    veved2d::EventListenerCustom* listener = trigger->getListeners().at(0);
    // Keeps the listener alive past its trigger, so that its registration can still be asked
    // about.
    listener->retain();
    trigger->release();
    EXPECT_FALSE(listener->isRegistered());
    listener->release();
    fire(3);
    // The destructor unregisters the listener but does not empty the action, or "empty z" would be
    // in the journal.
    EXPECT_TRUE(journal.empty());
}

// A binary scene whose root's fourteenth child is the trigger array.
struct BinaryScene {
    explicit BinaryScene(const std::string& triggers)
    {
        std::string json = "{";
        // Thirteen dummy members, f0 to f12, push the triggers to index 13, because the manager
        // finds them by position and not by name.
        for (int i = 0; i < 13; ++i)
            json += "\"f" + std::to_string(i) + "\":0,";
        file = binarytree::writeJson(json + "\"Triggers\":" + triggers + "}");
        EXPECT_TRUE(tree.loadBuffer(file.data(), file.size()));
    }
    BinaryNode* children() { return tree.rootNode()->getChildArray(&tree); }
    // Declared before the tree, so the buffer is destroyed after the tree that was loaded from it.
    std::string file;
    BinaryFileLoader tree;
};

// Holds the cases in which building and converting differ: an event whose only member is not "id",
// a condition without parameters and an unknown member at the end. The values cover a whole
// number, a fraction, a text that looks like a number and a number too large for 32 signed bits.
const char* const kBinaryTriggers = R"([{"id":5,"events":[{"id":1},{"id":2},{"id":3},{"other":4}],
    "conditions":[{"classname":"TestCondition","dataitems":[{"key":"speed","value":2},{"key":"rate","value":2.5},
                  {"key":"name","value":"2"},{"key":"big","value":3000000000}]},{"classname":"TestCondition"}],
    "actions":[],"extra":1}])";

TEST_F(TriggerTest, BinaryTriggersAreBuiltWithoutAScriptEngine)
{
    BinaryScene scene(kBinaryTriggers);
    mng()->parse(&scene.tree, scene.children());
    TriggerObj* trigger = mng()->findTriggerObj(5);
    ASSERT_NE(nullptr, trigger);
    // The condition without parameters is skipped.
    EXPECT_EQ(1, trigger->getConditions().size());
    // The name after "init" is empty because the binary loader of the test condition sets none.
    EXPECT_EQ((std::vector<std::string>{"binary dataitems 4", "init "}), journal);
    // Built, an event's first child counts whatever its name; converted, only "id".
    ASSERT_EQ(4, trigger->getListeners().size());
    EXPECT_EQ("3", trigger->getListeners().at(2)->getListenerID());
    EXPECT_EQ("4", trigger->getListeners().at(3)->getListenerID());

    // A root with fewer than fourteen children, or another child list, holds no triggers.
    mng()->removeAllTriggers();
    const std::string small = binarytree::writeJson(R"({"a":0,"Triggers":[{"id":1}]})");
    BinaryFileLoader tree;
    ASSERT_TRUE(tree.loadBuffer(small.data(), small.size()));
    mng()->parse(&tree, tree.rootNode()->getChildArray(&tree));
    // This is the trigger array itself and not the root's list of children, so counting to the
    // fourteenth child from here must not be attempted.
    mng()->parse(&scene.tree, scene.children() + 13);
    mng()->parse(nullptr, nullptr);
    EXPECT_TRUE(mng()->isEmpty());
}

TEST_F(TriggerTest, BinaryTriggersConvertToJson)
{
    BinaryScene scene(kBinaryTriggers);
    rapidjson::Document out;
    // Conversion takes the trigger array, here at index 13, while parse takes the root's whole
    // child list.
    TriggerMng::convertBinaryTriggers(&scene.tree, scene.children() + 13, out);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    out.Accept(writer);
    // The event with "other" and the member "extra" are dropped, but the condition without
    // parameters stays. The text "2" remains a text, and 3000000000 comes out as a floating-point
    // number because it does not fit 32 signed bits.
    EXPECT_STREQ(R"([{"id":5,"events":[{"id":1},{"id":2},{"id":3}],"conditions":[{"classname":"TestCondition",)"
                 R"("dataitems":[{"key":"speed","value":2},{"key":"rate","value":2.5},{"key":"name","value":"2"},)"
                 R"({"key":"big","value":3000000000.0}]},{"classname":"TestCondition"}],"actions":[]}])",
                 text.GetString());
}

class Listener : public veved2d::Ref {
public:
    void onMovement(Armature*, MovementEventType type, const std::string& id)
    {
        calls.push_back(tag + ":" + std::to_string(type) + ":" + id);
    }
    void other(Armature*, MovementEventType, const std::string&) { calls.push_back(tag + ":other"); }
    std::string tag;
    // Shared by the two listeners, so that one list shows who was called; the tag tells them
    // apart. "a:1:walk" is target a, COMPLETE as the number 1, and the movement's id.
    static std::vector<std::string> calls;
};
std::vector<std::string> Listener::calls;

TEST_F(TriggerTest, ArmatureMovementFanOut)
{
    Listener::calls.clear();
    // An armature without display data, around its own animation.
    struct BareArmature : Armature {
        ArmatureAnimation* getAnimation() const override { return animation; }
        ArmatureAnimation* animation = nullptr;
    };
    auto* armature = new BareArmature();
    armature->animation = ArmatureAnimation::create(armature);
    armature->animation->retain();
    Listener a, b;
    a.tag = "a";
    b.tag = "b";
    // Raises the event and then updates by zero time, so that what the animation has pending is
    // delivered without moving it on.
    auto event = [&](const char* id) {
        armature->getAnimation()->movementEvent(armature, COMPLETE, id);
        armature->getAnimation()->update(0);
    };
    mng()->addArmatureMovementCallback(armature, &a, reinterpret_cast<SEL_MovementEventCallFunc>(&Listener::onMovement));
    mng()->addArmatureMovementCallback(armature, &b, reinterpret_cast<SEL_MovementEventCallFunc>(&Listener::onMovement));
    // The same target again keeps its first callback.
    mng()->addArmatureMovementCallback(armature, &a, reinterpret_cast<SEL_MovementEventCallFunc>(&Listener::other));
    mng()->addArmatureMovementCallback(nullptr, &a, reinterpret_cast<SEL_MovementEventCallFunc>(&Listener::other));
    event("walk");
    // The order in which the targets are called is not part of the check, so the calls are sorted
    // before comparing.
    std::sort(Listener::calls.begin(), Listener::calls.end());
    EXPECT_EQ((std::vector<std::string>{"a:1:walk", "b:1:walk"}), Listener::calls);

    Listener::calls.clear();
    // The function passed is not the one registered for b, yet b is removed: the match goes by
    // armature and target.
    mng()->removeArmatureMovementCallback(armature, &b, reinterpret_cast<SEL_MovementEventCallFunc>(&Listener::other));
    event("run");
    EXPECT_EQ((std::vector<std::string>{"a:1:run"}), Listener::calls);

    // Removed callbacks: the armature's callback calls nothing any more.
    Listener::calls.clear();
    mng()->removeArmatureCallbacks(armature);
    event("jump");
    EXPECT_TRUE(Listener::calls.empty());

    mng()->addArmatureMovementCallback(armature, &b, reinterpret_cast<SEL_MovementEventCallFunc>(&Listener::onMovement));
    // Destroyed while b is still registered: the callback that the armature holds must not reach
    // the manager that is gone.
    TriggerMng::destroyInstance();
    event("fall");
    EXPECT_TRUE(Listener::calls.empty());
    armature->animation->release();
    armature->release();
}

class TriggerHandOffTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        engine = veved2d::LuaEngine::getInstance();
        // Having an engine registered is what switches parse from building triggers to handing
        // them over, so TearDown takes it out again for the tests that build.
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        // Stands in for the script's handler and stores each call as its kind, a space and the
        // text. The engine is shared, so the list is reset here for every test.
        engine->runString("parsed = {} function __onParseConfig(kind, text) parsed[#parsed + 1] = kind .. ' ' .. text end");
    }
    void TearDown() override
    {
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
        TriggerTest::TearDown();
    }
    std::string parsed()
    {
        // Joins the calls with "|", so n calls leave n - 1 separators and a single call leaves
        // none.
        engine->runString("result = table.concat(parsed, '|')");
        lua_State* L = engine->getLuaStack()->getLuaState();
        lua_getglobal(L, "result");
        // Copied before the pop, because the pointer Lua returns is only good while the string is
        // on the stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    veved2d::LuaEngine* engine = nullptr;
};

TEST_F(TriggerHandOffTest, TheTriggerListGoesToTheScriptEngineAsCompactText)
{
    rapidjson::Document two = parseJson(R"({"Triggers": [ {"id": 1, "events": [ {"id": 2} ]},
        {"id": 2, "conditions": [], "actions": [ {"classname": "TestAction", "dataitems": [ {"key": "k", "value": 1.5} ]} ]} ]})");
    mng()->parse(two);
    // The leading 1 is the kind. The text has lost its spaces but keeps the order of members and
    // the value 1.5.
    EXPECT_EQ(R"(1 [{"id":1,"events":[{"id":2}]},{"id":2,"conditions":[],"actions":[{"classname":"TestAction","dataitems":[{"key":"k","value":1.5}]}]}])",
              parsed());
    EXPECT_TRUE(mng()->isEmpty());
    // The list names TestAction, but with a script engine nothing is built here, so the journal
    // stays empty.
    EXPECT_TRUE(journal.empty());

    rapidjson::Document empty = parseJson(R"({"Triggers":[]})");
    mng()->parse(empty);
    rapidjson::Document none = parseJson(R"({"other":1})");
    mng()->parse(none);
    // Three hundred arrays inside one another: a list nested this deeply is dropped whole and not
    // handed over.
    std::string deep = R"({"Triggers":[)";
    for (int i = 0; i < 300; ++i)
        deep += "[";
    for (int i = 0; i < 300; ++i)
        deep += "]";
    rapidjson::Document tooDeep = parseJson(deep + "]}");
    mng()->parse(tooDeep);
    const std::string calls = parsed();
    // No separator means the first call is still the only one: the empty, the missing and the too
    // deep list made none.
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), '|')) << calls;
}

TEST_F(TriggerHandOffTest, BinaryTriggersGoToTheScriptEngineConverted)
{
    BinaryScene scene(R"([{"id":2,"events":[{"id":7}],"actions":[{"classname":"TestAction","dataitems":[{"key":"k","value":1}]}]}])");
    mng()->parse(&scene.tree, scene.children());
    EXPECT_EQ(R"(1 [{"id":2,"events":[{"id":7}],"actions":[{"classname":"TestAction","dataitems":[{"key":"k","value":1}]}]}])",
              parsed());
    EXPECT_TRUE(mng()->isEmpty());
    // An empty array in the right place makes no call either, just as in JSON.
    BinaryScene empty("[]");
    mng()->parse(&empty.tree, empty.children());
    const std::string calls = parsed();
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), '|')) << calls;
}

} // namespace
