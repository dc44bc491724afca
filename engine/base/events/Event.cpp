/*
 * Sets up a fresh event: not stopped and without a current target.
 */
#include "engine/base/events/Event.h"

namespace veved2d {

Event::Event(Type type)
    : _type(type)
    , _isStopped(false)
    , _currentTarget(nullptr)
{
}

Event::~Event() = default;

} // namespace veved2d
