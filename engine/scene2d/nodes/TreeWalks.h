#pragma once

// The walks of the node tree that can run script handlers, and the guard of
// the links that make a node visit another node that is not its child (a
// stencil, a grid's target, a render texture's sprite). See
// shared/design/ARCHITECTURE.md, "Handlers that change what called them".

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/RetainedSnapshot.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/nodes/Node.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace veved2d {
namespace tree_walk {

// Nodes marked for the length of a call that can run a handler (a removal
// running its hooks, an exit, a link being walked); main thread only.
class Marks {
public:
    bool has(const Node* node) const { return std::find(_nodes.begin(), _nodes.end(), node) != _nodes.end(); }

    // Marks the node for one scope.
    class Scope {
    public:
        Scope(Marks& marks, const Node* node)
            : _marks(marks)
        {
            _marks._nodes.push_back(node);
        }
        ~Scope() { _marks._nodes.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Marks& _marks;
    };

private:
    std::vector<const Node*> _nodes;
};

using Walk = RetainedSnapshot<Node>;

// Calls the hook on each entry of the walk that is still a child of the
// parent when its turn comes; entries a handler removed are skipped.
template <class Hook>
void eachStill(const Node* parent, const Walk& walk, Hook hook)
{
    for (Node* child : walk)
        if (child->getParent() == parent)
            hook(child);
}

// The same over a retained copy of the list: what a handler adds meanwhile
// is not walked (it follows the rule of addChild).
template <class Hook>
void each(const Node* parent, const Vector<Node*>& list, Hook hook)
{
    if (list.empty())
        return;
    const Walk walk(list);
    eachStill(parent, walk, hook);
}

// onEnter on every child; then, when the parent is not marked running yet
// (so addChild entered nothing), once on each child that a handler added
// meanwhile and that has not entered.
inline void enter(const Node* parent, const Vector<Node*>& list, bool enterAdded)
{
    if (list.empty())
        return;
    Walk walk(list);
    eachStill(parent, walk, [](Node* child) { child->onEnter(); });
    if (!enterAdded)
        return;
    for (;;) {
        Node* added = nullptr;
        for (Node* child : list) {
            if (!child->isRunning() && !walk.contains(child)) {
                added = child;
                break;
            }
        }
        if (!added)
            return;
        walk.push(added);
        added->onEnter();
    }
}

} // namespace tree_walk

namespace node_links {

// True (with a log line) when the target is the holder itself or leads to
// it through children and links (an ancestor of the holder does): the
// holder would visit itself without end and keep itself.
inline bool refuses(const Node* holder, const Node* target, const char* caller)
{
    if (!target)
        return false;
    std::unordered_set<const Node*> seen;
    std::vector<const Node*> next{target};
    while (!next.empty()) {
        const Node* node = next.back();
        next.pop_back();
        if (node == holder) {
            log("%s: a node cannot take itself or a node that leads back to it", caller);
            return true;
        }
        if (!seen.insert(node).second)
            continue;
        for (const Node* child : node->getChildren())
            next.push_back(child);
        if (const Node* link = node->linkedNode())
            next.push_back(link);
    }
    return false;
}

// The holders whose link is being walked. A link can still lead back to its
// holder when the holder was put under the target after the link was set:
// a holder reached again through its own link is not walked again.
inline tree_walk::Marks& walkingHolders()
{
    static tree_walk::Marks holders;
    return holders;
}

inline bool isWalking(const Node* holder)
{
    return walkingHolders().has(holder);
}

// Marks the holder for one scope.
class HolderWalk {
public:
    explicit HolderWalk(const Node* holder)
        : _scope(walkingHolders(), holder)
    {
    }

private:
    tree_walk::Marks::Scope _scope;
};

// Runs the hook on the link, kept alive, with its holder marked as walking.
template <class Hook>
void walkLink(const Node* holder, Node* link, Hook hook)
{
    if (!link)
        return;
    const KeepAlive keepLink(link);
    const HolderWalk walk(holder);
    hook(link);
}

// isWalking, with one log line per call site the first time it is true.
inline bool reachedAgain(const Node* holder, bool& reported, const char* caller)
{
    if (!isWalking(holder))
        return false;
    if (!reported) {
        reported = true;
        log("%s: the node is inside its own linked node; not walked again", caller);
    }
    return true;
}

} // namespace node_links
} // namespace veved2d
