#pragma once

#include <unordered_map>

namespace veved2d {

// A game controller as far as its events need it: the current and the
// previous status of every key seen so far.
class Controller {
public:
    struct KeyStatus {
        bool isPressed = false;
        float value = 0.0f;
        bool isAnalog = false;
    };

    // The status of a key not seen before is added, not pressed.
    const KeyStatus& getKeyStatus(int keyCode) { return _allKeyStatus[keyCode]; }
    const KeyStatus& getPreviousKeyStatus(int keyCode) { return _allKeyPrevStatus[keyCode]; }

    // The current status becomes the previous one.
    void updateKeyStatus(int keyCode, bool isPressed, float value, bool isAnalog);

private:
    std::unordered_map<int, KeyStatus> _allKeyStatus;
    std::unordered_map<int, KeyStatus> _allKeyPrevStatus;
};

} // namespace veved2d
