/*
 * Builds a key event, tagged KEYBOARD, with its key and direction fixed at construction.
 */
#include "engine/base/events/EventKeyboard.h"

namespace veved2d {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD)
    , _keyCode(keyCode)
    , _isPressed(isPressed)
{
}

EventKeyboard::~EventKeyboard() = default;

} // namespace veved2d
