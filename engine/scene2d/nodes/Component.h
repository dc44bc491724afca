#pragma once

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"

#include <string>

namespace veved2d {

class Component;
class Node;

// Data of a component script event.
struct ComponentScriptData {
    // Plain: the data lives on the sender's stack for one call, and the
    // component sends it about itself.
    Component* component;
    int action;
};

// A named piece of behaviour owned by a node besides its children.
class Component : public Ref {
public:
    // Action codes of component script events.
    enum Action : int { kEnter = 0, kExit = 1, kAdd = 2, kRemove = 3, kUpdate = 4 };

    static Component* create();

    ~Component() override;

    virtual bool init();
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual void setName(const std::string& name) { _name = name; }
    // Any node, or null; the component does not keep it alive.
    virtual void setOwner(Node* owner);
    virtual void update(float delta);
    virtual bool serialize(void* data);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

    const std::string& getName() const { return _name; }
    Node* getOwner() const;
    bool isEnabled() const { return _enabled; }

    // Sends nothing and returns false when the current call comes from a
    // script (clearing that report); otherwise true when the engine handled it.
    static bool sendComponentEventToScriptObject(Component* component, int action);

protected:
    Component();

    // Weak: the container of the node that holds the component sets and
    // clears it, but a script may point a free component at any node.
    WeakRef<Node> _owner;
    std::string _name;
    bool _enabled = true;
    int _scriptType = 0;
};

} // namespace veved2d
