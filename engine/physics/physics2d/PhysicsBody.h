#pragma once

#include "engine/scene2d/Component.h"

namespace veved2d {

// The physics body of a node: a component under the fixed name
// COMPONENT_NAME, so a node holds at most one. So far it carries no
// simulation state.
class PhysicsBody : public Component {
public:
    static constexpr const char* COMPONENT_NAME = "PhysicsBody";

    static PhysicsBody* create()
    {
        auto* body = new PhysicsBody();
        body->autorelease();
        return body;
    }

protected:
    PhysicsBody() { _name = COMPONENT_NAME; }
};

} // namespace veved2d
