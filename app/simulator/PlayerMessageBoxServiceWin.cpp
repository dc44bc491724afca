/*
 * Answers message box requests in code: each call is logged, then answered by an installed
 * provider or, without one, by the value that closing the box would give. The provider is held
 * once for the whole process, so all service instances share it.
 */
#include "app/simulator/PlayerMessageBoxServiceWin.h"

#include "engine/base/Log.h"

namespace player {

namespace {
PlayerMessageBoxServiceWin::AnswerProvider& messageBoxAnswers()
{
    // Built on first use, so a provider can be set before any service exists.
    static PlayerMessageBoxServiceWin::AnswerProvider provider;
    return provider;
}
} // namespace

int PlayerMessageBoxServiceWin::closeAnswer(int buttons)
{
    switch (buttons) {
    case BUTTONS_OK_CANCEL:
    case BUTTONS_YES_NO_CANCEL: return BUTTON_CANCEL;
    case BUTTONS_YES_NO: return BUTTON_NO;  // a yes/no box cannot be cancelled
    default: return BUTTON_OK;
    }
}

void PlayerMessageBoxServiceWin::setAnswerProvider(AnswerProvider provider)
{
    messageBoxAnswers() = std::move(provider);
}

int PlayerMessageBoxServiceWin::showMessageBox(const std::string& title, const std::string& message, int buttons)
{
    veved2d::log("PlayerMessageBoxServiceWin::showMessageBox() - title = %s, message = %s", title.c_str(),
                 message.c_str());
    int pressed = messageBoxAnswers() ? messageBoxAnswers()(title, message, buttons) : closeAnswer(buttons);
    int result = BUTTON_OK;
    // Other values from a provider, such as 7, are reported as BUTTON_OK.
    if (pressed == BUTTON_CANCEL || pressed == BUTTON_YES || pressed == BUTTON_NO)
        result = pressed;
    veved2d::log("PlayerMessageBoxServiceWin::showMessageBox() - result = %d", result);
    return result;
}

} // namespace player
