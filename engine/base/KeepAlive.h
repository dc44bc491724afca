#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

namespace veved2d {

// Holds a reference for one scope: code that calls out (to a handler, a
// script, a callback) and uses the object after the call keeps it alive
// whatever the call releases. A null object holds nothing.
class KeepAlive {
public:
    explicit KeepAlive(Ref* object)
        : _object(object)
    {
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Retained<Ref> _object;
};

} // namespace veved2d
