// Studio scene triggers: after a selector byte, JSON text with a "Triggers"
// array (selector bit 0 clear) or an older binary scene tree (set) goes into
// the trigger manager, without a script engine (bit 1 clear: the triggers
// are built, their conditions and actions from the object factory) or with
// the Lua engine (set: the list is handed on as text). Custom events 0 to 3
// are dispatched, the binary list is also converted on its own, and the
// manager is destroyed, which must leave no listener behind.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"
#include "engine/editor-support/studio/triggers/TriggerObj.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vevedstudio;

namespace {

unsigned g_sum = 0;

// Holds while its "dataitems" are an array of an even count; removes the
// trigger it belongs to when asked by "remove".
class FuzzCondition : public BaseTriggerCondition {
public:
    bool check() override { return answer; }
    void loadJson(const rapidjson::Value& v) override
    {
        answer = JsonValueReader::getInstance()->getArrayCount(v, "dataitems") % 2 == 0;
    }
    void loadBinary(BinaryFileLoader* tree, BinaryNode* node) override
    {
        answer = node && node->getChildCount() % 2 == 0;
        if (node)
            g_sum += fuzzsupport::touch(node->getName(tree), 1) + static_cast<unsigned>(node->getType(tree));
    }
    bool answer = true;
};

class FuzzAction : public BaseTriggerAction {
public:
    void run() override
    {
        ++g_sum;
        if (remove >= 0)
            TriggerMng::getInstance()->removeTrigger(static_cast<unsigned int>(remove));
    }
    void loadJson(const rapidjson::Value& v) override
    {
        remove = JsonValueReader::getInstance()->getIntValue(v, "remove", -1);
    }
    void loadBinary(BinaryFileLoader* tree, BinaryNode* node) override
    {
        if (node && node->getChildCount() > 0)
            remove = std::atoi(node->getChild(tree, 0)->getValue(tree));
    }
    int remove = -1;
};

template <class T>
veved2d::Ref* make()
{
    auto* object = new T();
    object->autorelease();
    return object;
}

const veved2d::ObjectFactory::TInfo fuzzConditionRecord("FuzzCondition", &make<FuzzCondition>);
const veved2d::ObjectFactory::TInfo fuzzActionRecord("FuzzAction", &make<FuzzAction>);

void dispatchEvents(veved2d::EventDispatcher* events)
{
    for (int id = 0; id < 4; ++id) {
        veved2d::EventCustom event(std::to_string(id));
        events->dispatchEvent(&event);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    veved2d::EventDispatcher* events = veved2d::Director::getInstance()->getEventDispatcher();
    events->setEnabled(true);
    if (selector & 2) {
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        engine->runString("function __onParseConfig(kind, text) seen = #text end");
    }

    if (selector & 1) {
        BinaryFileLoader tree;
        if (tree.loadBuffer(data, size)) {
            BinaryNode* root = tree.rootNode();
            TriggerMng::getInstance()->parse(&tree, root->getChildArray(&tree));
            if (root->getChildCount() > 13) {
                rapidjson::Document converted;
                TriggerMng::convertBinaryTriggers(&tree, root->getChild(&tree, 13), converted);
                FUZZ_CHECK(converted.IsArray());
            }
        }
    } else {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(
            reinterpret_cast<const char*>(data), size);
        if (!doc.HasParseError())
            TriggerMng::getInstance()->parse(doc);
    }
    dispatchEvents(events);
    TriggerMng::destroyInstance();
    // Every trigger listener went with the manager: no action runs now.
    const unsigned before = g_sum;
    dispatchEvents(events);
    FUZZ_CHECK(g_sum == before);
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
