/*
 * Keeps a node's components in a map by name and passes the node's enter, exit and update calls on
 * to them. Adding retains a component and sets its owner; removal undoes both around the onRemove
 * hook. The owner pointer doubles as the membership mark: add refuses a component that has one,
 * and the walks skip a component whose owner is no longer this node.
 */
#include "engine/scene2d/nodes/ComponentContainer.h"

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/RetainedSnapshot.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

// Folds in one byte at a time with 32-bit wrap-around. The unsigned char matters: a signed one
// would sign-extend bytes above 127 and change the hash. An empty name yields the start value.
std::size_t ComponentContainer::NameHash::operator()(const std::string& name) const
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

ComponentContainer::ComponentContainer(Node* owner)
    : _owner(owner)
{
}

ComponentContainer::~ComponentContainer()
{
    // The node removes everything first; whatever is left is only released.
    for (auto& entry : _componentMap) {
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
}

Component* ComponentContainer::get(const std::string& name) const
{
    auto it = _componentMap.find(name);
    return it == _componentMap.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component)
{
    if (!component)
        return false;
    if (component->getOwner()) {
        log("ComponentContainer::add: the component \"%s\" already has an owner", component->getName().c_str());
        return false;
    }
    if (_componentMap.count(component->getName()))
        return false;
    _componentMap.emplace(component->getName(), component);
    component->retain();
    // The owner is set before the hook, so onAdd can already reach the node through getOwner.
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    auto it = _componentMap.find(name);
    if (it == _componentMap.end())
        return false;
    Component* component = it->second;
    // Erased before the hook, so a lookup from onRemove no longer finds the component. The map's
    // reference is still held and the owner still set at that point; both go only after the hook
    // returns.
    _componentMap.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component)
{
    return component && remove(component->getName());
}

void ComponentContainer::removeAll()
{
    if (_componentMap.empty())
        return;
    // Taken out first so that hooks see a consistent container.
    auto components = std::move(_componentMap);
    _componentMap.clear();
    for (auto& entry : components) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    _owner->unscheduleUpdate();
}

// A component's script may add, remove or release components, or its owner:
// the walks go over a retained snapshot and skip a component that has left
// (its owner changed), see shared/design/ARCHITECTURE.md, "Handlers that
// change what called them".
template <class Hook>
void ComponentContainer::eachComponent(Hook hook)
{
    if (_componentMap.empty())
        return;
    // From here on the loop uses only locals and reads no member of the container.
    Node* owner = _owner;
    const KeepAlive keepOwner(owner);
    RetainedSnapshot<Component> walk;
    walk.reserve(_componentMap.size());
    for (auto& entry : _componentMap)
        walk.push(entry.second);
    // If the first component's hook removes the second, remove clears the second's owner and it is
    // skipped here. One added during the walk is not in the snapshot and waits for the next walk.
    for (Component* component : walk)
        if (component->getOwner() == owner)
            hook(component);
}

void ComponentContainer::visit(float delta)
{
    eachComponent([delta](Component* component) { component->update(delta); });
}

void ComponentContainer::onEnter()
{
    eachComponent([](Component* component) { component->onEnter(); });
}

void ComponentContainer::onExit()
{
    eachComponent([](Component* component) { component->onExit(); });
}

} // namespace veved2d
