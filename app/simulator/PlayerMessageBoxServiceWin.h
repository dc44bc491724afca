#pragma once

#include <functional>
#include <string>

#include "app/simulator/PlayerProtocol.h"

namespace player {

class PlayerMessageBoxServiceProtocol : public PlayerServiceProtocol {
public:
    // Button sets and results.
    enum { BUTTONS_OK = 0, BUTTONS_OK_CANCEL = 1, BUTTONS_YES_NO = 2, BUTTONS_YES_NO_CANCEL = 3 };
    enum { BUTTON_OK = 0, BUTTON_CANCEL = 1, BUTTON_YES = 2, BUTTON_NO = 3 };

    virtual int showMessageBox(const std::string& title, const std::string& message,
                               int buttons = BUTTONS_OK) = 0;
};

// No native message box here: the call is logged and answered with what
// closing the box would give, unless an answer provider is installed.
class PlayerMessageBoxServiceWin : public PlayerMessageBoxServiceProtocol {
public:
    using AnswerProvider = std::function<int(const std::string& title, const std::string& message, int buttons)>;

    explicit PlayerMessageBoxServiceWin(WindowHandle hwnd) : _hwnd(hwnd) {}

    int showMessageBox(const std::string& title, const std::string& message, int buttons = BUTTONS_OK) override;

    // The answer closing a box of that button set gives.
    static int closeAnswer(int buttons);
    // Tests answer in place of the user; an empty provider restores the default.
    static void setAnswerProvider(AnswerProvider provider);

private:
    [[maybe_unused]] WindowHandle _hwnd;
};

} // namespace player
