/*
 * Stores a key's new status after copying its current one to the previous map, for comparison.
 */
#include "engine/base/Controller.h"

namespace veved2d {

void Controller::updateKeyStatus(int keyCode, bool isPressed, float value, bool isAnalog)
{
    KeyStatus& status = _allKeyStatus[keyCode];
    _allKeyPrevStatus[keyCode] = status;
    status.isPressed = isPressed;
    status.value = value;
    status.isAnalog = isAnalog;
}

} // namespace veved2d
