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

    std::unordered_map<std::string, Component*, NameHash> _componentMap;
    Node* _owner;
};

} // namespace veved2d
