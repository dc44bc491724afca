#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace veved2d {

class Action;

// Runs the actions of every target node. The director schedules its update
// with the system priority, before every other per-frame update.
//
// Actions may add or remove actions, or release their own node, while they
// are stepped: the entry being stepped and the action being stepped are kept
// alive ("salvaged") until the step returns.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target. A target that already has actions
    // keeps its paused state; a new one takes the paused argument.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActions();
    virtual void removeAllActionsFromTarget(Node* target);
    // Removing never stops an action; only a finished one is stopped.
    virtual void removeAction(Action* action);
    // The first action with the tag whose original target is the target.
    virtual void removeActionByTag(int tag, Node* target);
    virtual void removeAllActionsByTag(int tag, Node* target);
    // Every action that shares a bit with the flags; nothing for 0.
    virtual void removeActionsByFlags(unsigned int flags, Node* target);
    virtual Action* getActionByTag(int tag, const Node* target) const;
    virtual ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Paused targets included.
    virtual ssize_t getNumberOfRunningActions() const;
    virtual ssize_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // The targets that were running, in the order they first got actions.
    virtual Vector<Node*> pauseAllRunningActions();
    virtual void resumeTargets(const Vector<Node*>& targets);
    // Steps every action of every running target once.
    virtual void update(float dt);

private:
    struct TargetEntry {
        // Plain: each retained by hand while it is in the list (the
        // per-frame step walks it without the cost of a holder type).
        std::vector<Action*> actions;
        // Plain: retained by hand while the entry exists.
        Node* target = nullptr;
        int actionIndex = 0;
        // Plain: one of the actions, or held by the extra reference its
        // removal during its own step took (currentActionSalvaged).
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        // Position in the order of entries.
        std::uint64_t order = 0;
    };

    TargetEntry* findEntry(const Node* target) const;
    // True when the entry was deleted.
    bool removeActionAtIndex(ssize_t index, TargetEntry* entry);
    void deleteEntry(TargetEntry* entry);
    // The first (or every) action of the target's entry that the target
    // started and that matches.
    void removeActionsOfTarget(Node* target, bool all, const std::function<bool(const Action*)>& match);

    std::unordered_map<const Node*, TargetEntry*> _targets;
    // The entries in the order they were created; the update pass finds its
    // next entry here, so entries deleted during the pass are never read.
    std::map<std::uint64_t, TargetEntry*> _entryOrder;
    std::uint64_t _nextEntryOrder = 0;
    // Counts deleted entries, so that the update pass knows when its next
    // entry must be looked up again.
    std::uint64_t _deletedEntries = 0;
    TargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    // Set while update runs: one asked for from an action's own callback
    // would take over the pass's current entry and action.
    bool _updating = false;
};

} // namespace veved2d
