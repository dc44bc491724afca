/*
 * Keeps one entry per target node, found by node in _targets and by creation order in _entryOrder,
 * and steps the entries' actions on each update. An entry holds a reference to its node and to its
 * listed actions, taken in addAction and given back on removal. Removal may come from inside a
 * step, so the entry being updated is only emptied and marked, and update deletes it afterwards;
 * other emptied entries go at once through deleteEntry. A release may run a destructor that calls
 * back here, so the lists and maps are brought up to date first.
 */
#include "engine/scene2d/actions/ActionManager.h"

#include "engine/base/Log.h"
#include "engine/scene2d/actions/Action.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace veved2d {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const
{
    auto found = _targets.find(target);
    return found == _targets.end() ? nullptr : found->second;
}

void ActionManager::deleteEntry(TargetEntry* entry)
{
    // Unlinked first: releasing the node may destroy it, and its destructor
    // asks for its actions to be removed again.
    _targets.erase(entry->target);
    _entryOrder.erase(entry->order);
    ++_deletedEntries;
    if (_currentTarget == entry)
        _currentTarget = nullptr;
    std::vector<Action*> actions;
    actions.swap(entry->actions);
    for (Action* action : actions)
        action->release();
    releaseAndClear(entry->target);
    delete entry;
}

bool ActionManager::removeActionAtIndex(ssize_t index, TargetEntry* entry)
{
    Action* action = entry->actions[static_cast<std::size_t>(index)];
    // update still uses the action after its step returns, so a removal during that step takes one
    // more reference. The flag tells update to drop it.
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        action->retain();
        entry->currentActionSalvaged = true;
    }
    entry->actions.erase(entry->actions.begin() + index);
    // Removing at or before the current index shifts the later actions down. With actionIndex 2
    // and index 1, the action at 3 moves to 2; actionIndex becomes 1 and the loop's increment
    // brings it back to 2, so none is skipped.
    if (entry->actionIndex >= index)
        --entry->actionIndex;

    bool deleted = false;
    if (entry->actions.empty()) {
        // update's loop still reads this entry, so it is marked for deletion there instead.
        if (_currentTarget == entry) {
            _currentTargetSalvaged = true;
        } else {
            deleteEntry(entry);
            deleted = true;
        }
    }
    action->release();
    return deleted;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target)
        return;

    TargetEntry* entry = findEntry(target);
    if (!entry) {
        entry = new TargetEntry();
        entry->paused = paused;
        replaceRetained(entry->target, target);
        entry->order = _nextEntryOrder++;
        _targets.emplace(target, entry);
        _entryOrder.emplace(entry->order, entry);
    }
    if (entry->actions.capacity() == 0)
        entry->actions.reserve(4);

    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions()
{
    auto it = _entryOrder.begin();
    while (it != _entryOrder.end()) {
        const std::uint64_t order = it->first;
        removeAllActionsFromTarget(it->second->target);
        // Releases can delete further entries, and an entry being updated stays in the map, so the
        // walk seeks the next higher order. After order 3 with 4 gone, it goes on at 5.
        it = _entryOrder.upper_bound(order);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    TargetEntry* entry = target ? findEntry(target) : nullptr;
    if (!entry)
        return;

    std::vector<Action*>& actions = entry->actions;
    if (entry->currentAction && !entry->currentActionSalvaged
        && std::find(actions.begin(), actions.end(), entry->currentAction) != actions.end()) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }

    // Swapped out, so that the entry is already empty when a release runs a destructor.
    std::vector<Action*> removed;
    removed.swap(actions);
    if (entry == _currentTarget)
        _currentTargetSalvaged = true;
    else
        deleteEntry(entry);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        (*it)->release();
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (!entry)
        return;
    auto found = std::find(entry->actions.begin(), entry->actions.end(), action);
    if (found != entry->actions.end())
        removeActionAtIndex(found - entry->actions.begin(), entry);
}

void ActionManager::removeActionsOfTarget(Node* target, bool all, const std::function<bool(const Action*)>& match)
{
    TargetEntry* entry = target ? findEntry(target) : nullptr;
    if (!entry)
        return;
    std::size_t i = 0;
    // After a removal the next action slides into slot i, so i moves only past an action that
    // stays. With A and B matching in A, B, C, both are removed at 0. A true result from
    // removeActionAtIndex means the entry is gone and must not be read again.
    while (i < entry->actions.size()) {
        Action* action = entry->actions[i];
        if (action->getOriginalTarget() == target && match(action)) {
            if (removeActionAtIndex(static_cast<ssize_t>(i), entry) || !all)
                return;
        } else {
            ++i;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    removeActionsOfTarget(target, false, [tag](const Action* action) { return action->getTag() == tag; });
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    removeActionsOfTarget(target, true, [tag](const Action* action) { return action->getTag() == tag; });
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target)
{
    if (flags == 0)
        return;
    removeActionsOfTarget(
        target, true, [flags](const Action* action) { return (action->getFlags() & flags) != 0; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    // A null target has no entry, since addAction refuses one. The action found is returned
    // without an extra reference for the caller.
    const TargetEntry* entry = findEntry(target);
    if (!entry)
        return nullptr;
    for (Action* action : entry->actions) {
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry ? static_cast<ssize_t>(entry->actions.size()) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const
{
    ssize_t count = 0;
    for (const auto& item : _entryOrder)
        count += static_cast<ssize_t>(item.second->actions.size());
    return count;
}

ssize_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const
{
    const TargetEntry* entry = findEntry(target);
    if (!entry)
        return 0;
    return std::count_if(entry->actions.begin(), entry->actions.end(),
        [tag](const Action* action) { return action->getTag() == tag; });
}

void ActionManager::pauseTarget(Node* target)
{
    // Nothing is remembered for a node without an entry. A pause from within the node's own step
    // takes effect on the next pass, because update tests the flag once, before its loop.
    if (TargetEntry* entry = findEntry(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target))
        entry->paused = false;
}

Vector<Node*> ActionManager::pauseAllRunningActions()
{
    // Targets already paused are left out, so passing the list to resumeTargets does not wake
    // them.
    Vector<Node*> paused;
    for (auto& item : _entryOrder) {
        TargetEntry* entry = item.second;
        if (!entry->paused) {
            entry->paused = true;
            paused.pushBack(entry->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets)
{
    for (Node* target : targets)
        resumeTarget(target);
}

void ActionManager::update(float dt)
{
    if (_updating) {
        log("ActionManager::update: an update asked for during the update (from an action's callback) is dropped");
        return;
    }
    // Clears the flag however the pass ends, even by an exception; left set, it would make each
    // later update return at once.
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    } updating(_updating);
    auto it = _entryOrder.begin();
    while (it != _entryOrder.end()) {
        const std::uint64_t order = it->first;
        const std::uint64_t deletedBefore = _deletedEntries;
        TargetEntry* entry = it->second;
        _currentTarget = entry;
        _currentTargetSalvaged = false;

        if (!entry->paused) {
            // The count is read again on every step: actions may add or
            // remove actions of this node.
            for (entry->actionIndex = 0; entry->actionIndex < static_cast<int>(entry->actions.size());
                 ++entry->actionIndex) {
                entry->currentAction = entry->actions[static_cast<std::size_t>(entry->actionIndex)];
                if (!entry->currentAction)
                    continue;
                entry->currentActionSalvaged = false;
                entry->currentAction->step(dt);
                if (entry->currentActionSalvaged) {
                    // Removed during its own step.
                    entry->currentAction->release();
                } else if (entry->currentAction->isDone()) {
                    Action* done = entry->currentAction;
                    done->stop();
                    // Cleared so that removeActionAtIndex takes no extra reference: the branch
                    // that would drop it has been passed.
                    entry->currentAction = nullptr;
                    removeAction(done);
                }
                entry->currentAction = nullptr;
            }
        }

        // Emptied during the pass, or only the entry still holds the node.
        const bool deleteThis
            = (_currentTargetSalvaged && entry->actions.empty()) || entry->target->getReferenceCount() == 1;
        // The next entry is the plain successor unless other entries were
        // deleted meanwhile; then it is looked up again by order.
        auto next = std::next(it);
        if (deleteThis)
            deleteEntry(entry);
        // From a count of 5, deleting only this entry gives 6 and next still holds; 7 means a
        // release removed another entry, perhaps the one next points at, so the map is searched
        // again. Entries created by the steps above get higher orders and are reached in this same
        // pass.
        it = _deletedEntries == deletedBefore + (deleteThis ? 1 : 0) ? next : _entryOrder.upper_bound(order);
    }
    _currentTarget = nullptr;
}

} // namespace veved2d
