#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace veved2d {

class Component;
class Node;

// The components of one node, keyed by name; each is retained.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False when a component of that name is present.
    bool add(Component* component);
    // False when no component has that name.
    bool remove(const std::string& name);
    bool remove(Component* component);
    // Removes every component and stops the owner's per-frame update.
    void removeAll();
    // Updates every component.
    void visit(float delta);
    void onEnter();
    void onExit();
    bool isEmpty() const { return _componentMap.empty(); }

private:
    struct NameHash {
        std::size_t operator()(const std::string& name) const;
    };

    // Calls the hook on each component that is still the owner's.
    template <class Hook>
    void eachComponent(Hook hook);

    // Plain: add retains each component; remove and the destructor release it.
    std::unordered_map<std::string, Component*, NameHash> _componentMap;
    // Plain: the owner holds this container and deletes it in its destructor.
    Node* _owner;
};

} // namespace veved2d
