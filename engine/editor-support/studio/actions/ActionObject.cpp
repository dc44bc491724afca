/*
 * Plays a group of action nodes as one animation and notices when all of them have finished. The
 * loaders read the name, loop flag and unit time, add the nodes and work out the total time. play
 * resets the targets to time 0, starts the nodes and schedules simulationActionUpdate, which polls
 * them on each tick. Once all are done it runs the callback, then starts another round or
 * unschedules itself. The stop counter tells it whether the callback stopped or restarted the
 * animation.
 */
#include "engine/editor-support/studio/actions/ActionObject.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Utils.h"
#include "engine/editor-support/studio/actions/ActionNode.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/actions/InstantActions.h"

#include <algorithm>
#include <cstring>

namespace vevedstudio {

namespace {

// Used for both scheduling and unscheduling, which have to name the same selector to match.
veved2d::SEL_SCHEDULE updateSelector()
{
    return static_cast<veved2d::SEL_SCHEDULE>(&ActionObject::simulationActionUpdate);
}

} // namespace

ActionObject::ActionObject()
{
    _scheduler = veved2d::Director::getInstance()->getScheduler();
}

ActionObject::~ActionObject()
{
    // The scheduler must not call an object that is gone.
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    for (ActionNode* node : _actionNodes)
        node->release();
    _actionNodes.clear();
    _scheduler.reset();
    _callback.reset();
}

void ActionObject::initWithDictionary(const rapidjson::Value& dic, veved2d::Ref* root)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    setName(json->getStringValue(dic, "name", ""));
    setLoop(json->getBoolValue(dic, "loop", false));
    // Read before the nodes, because addActionNode passes the unit time on to each.
    setUnitTime(json->getFloatValue(dic, "unittime", 0));
    const int count = json->getArrayCount(dic, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        auto* node = new ActionNode();
        node->initFromJson(json->getDictionaryFromArray(dic, "actionnodelist", i), root);
        // Takes its own reference, so the one from new is released right after. It also sets the
        // unit time, which builds the node's spawn; the target has to be bound by then, and
        // initFromJson has done that.
        addActionNode(node);
        node->release();
    }
    computeTotalTime();
}

void ActionObject::initWithBinary(BinaryFileLoader* loader, BinaryNode* node, veved2d::Ref* root)
{
    if (!loader || !node)
        return;
    // The list is only noted here and read after the loop, so the name, loop and unit time may
    // stand on either side of it.
    BinaryNode* nodeList = nullptr;
    for (int i = 0; i < node->getChildCount(); ++i) {
        BinaryNode* child = node->getChild(loader, i);
        if (!child)
            break;
        const char* key = child->getName(loader);
        if (std::strcmp(key, "name") == 0)
            setName(child->getValue(loader));
        else if (std::strcmp(key, "loop") == 0)
            setLoop(readers::xmlInt(child->getValue(loader)) == 1);
        else if (std::strcmp(key, "unittime") == 0)
            setUnitTime(veved2d::checked::toFloat(veved2d::utils::atof(child->getValue(loader))));
        else if (std::strcmp(key, "actionnodelist") == 0)
            nodeList = child;
    }
    if (!nodeList)
        return;
    for (int i = 0; i < nodeList->getChildCount(); ++i) {
        BinaryNode* entry = nodeList->getChild(loader, i);
        if (!entry)
            break;
        auto* actionNode = new ActionNode();
        actionNode->initFromBinaryTree(loader, entry, root);
        addActionNode(actionNode);
        actionNode->release();
    }
    computeTotalTime();
}

void ActionObject::computeTotalTime()
{
    int span = 0;
    // Each node is measured from its own first frame, and the longest span counts. Nodes with
    // frames 5 to 25 and 0 to 10 give 20, which is 2 seconds at a unit time of 0.1.
    for (ActionNode* node : _actionNodes)
        span = std::max(span, node->getLastFrameIndex() - node->getFirstFrameIndex());
    _totalTime = static_cast<float>(span) * _unitTime;
}

void ActionObject::addActionNode(ActionNode* node)
{
    if (!node)
        return;
    node->retain();
    _actionNodes.push_back(node);
    node->setUnitTime(_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node)
{
    if (!node)
        return;
    auto found = std::find(_actionNodes.begin(), _actionNodes.end(), node);
    if (found == _actionNodes.end())
        return;
    _actionNodes.erase(found);
    node->release();
}

void ActionObject::setUnitTime(float unitTime)
{
    _unitTime = unitTime;
    for (ActionNode* node : _actionNodes)
        node->setUnitTime(unitTime);
}

void ActionObject::play()
{
    // Takes the actions of an earlier round off their targets before the nodes replace them.
    stop();
    // Puts each target on its first frames, which the sequences of longer lists leave out.
    updateToFrameByTime(0);
    for (ActionNode* node : _actionNodes)
        node->play();
    _playing = true;
    if (_scheduler)
        _scheduler->schedule(updateSelector(), this, 0, false);
}

void ActionObject::play(veved2d::CallFunc* callback)
{
    play();
    // Stays set after the round, so it runs at the end of each loop and also after a later play
    // without a callback.
    _callback = callback;
}

void ActionObject::pause()
{
    _playing = false;
}

void ActionObject::stop()
{
    for (ActionNode* node : _actionNodes)
        node->stop();
    // Lets simulationActionUpdate see a stop made during its callback. As play stops first, a
    // restart counts too.
    ++_stops;
    _playing = false;
    if (_scheduler)
        _scheduler->unschedule(updateSelector(), this);
}

void ActionObject::updateToFrameByTime(float time)
{
    _currentTime = time;
    for (ActionNode* node : _actionNodes)
        node->updateToTime(time);
}

void ActionObject::simulationActionUpdate(float)
{
    // One node still running is enough to wait for the next tick.
    for (ActionNode* node : _actionNodes)
        if (!node->isDone())
            return;
    // The callback may release this object (releasing the manager's
    // actions, say): keep it until the update is over.
    retain();
    const unsigned stops = _stops;
    if (_callback) {
        veved2d::CallFunc* callback = _callback.get();
        // Held during the call, because the callback may start a new play that replaces the stored
        // one.
        callback->retain();
        callback->execute();
        callback->release();
    }
    // Also true when the callback called play itself; the round it began is left alone.
    if (_stops != stops) {
        // Stopped by the callback: no new round.
    } else if (_loop) {
        play();
    } else {
        _playing = false;
        if (_scheduler)
            _scheduler->unschedule(updateSelector(), this);
    }
    // Has to be the last step, as it may delete this object.
    release();
}

} // namespace vevedstudio
