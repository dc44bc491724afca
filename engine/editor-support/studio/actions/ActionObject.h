#pragma once

// One named animation of an older interface file: its action nodes played
// together, watched every frame until all are done, then the completion
// callback and, when looping, a new play.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace veved2d {
class CallFunc;
class Scheduler;
} // namespace veved2d

namespace vevedstudio {

class ActionNode;
class BinaryFileLoader;
class BinaryNode;

class ActionObject : public veved2d::Ref {
public:
    ActionObject();
    ~ActionObject() override;

    // One element of "actionlist" against the interface's root widget.
    void initWithDictionary(const rapidjson::Value& dic, veved2d::Ref* root);
    // The same from an action object node of the older binary format.
    void initWithBinary(BinaryFileLoader* loader, BinaryNode* node, veved2d::Ref* root);

    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);
    const std::vector<ActionNode*>& getActionNodes() const { return _actionNodes; }

    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setName(const char* name) { _name = name ? name : ""; }
    const char* getName() const { return _name.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    void setCurrentTime(float time) { _currentTime = time; }
    float getCurrentTime() const { return _currentTime; }
    float getTotalTime() const { return _totalTime; }
    bool isPlaying() const { return _playing; }

    void play();
    // The callback stays and runs at every later completion too.
    void play(veved2d::CallFunc* callback);
    // Clears the playing flag only: the nodes go on moving.
    void pause();
    void stop();
    void updateToFrameByTime(float time);
    void simulationActionUpdate(float delta);

private:
    // Total time from the longest node span.
    void computeTotalTime();

    // Plain: addActionNode retains each node; removeActionNode and the
    // destructor release it.
    std::vector<ActionNode*> _actionNodes;
    std::string _name;
    bool _loop = false;
    bool _playing = false;
    float _unitTime = 0.1f;
    float _currentTime = 0;
    veved2d::Retained<veved2d::Scheduler> _scheduler;
    veved2d::Retained<veved2d::CallFunc> _callback;
    float _totalTime = 0;
    // Counts stop calls, so an update can tell its callback stopped it.
    unsigned _stops = 0;
};

} // namespace vevedstudio
