/*
 * Keeps the process-wide pointer to the one live player, set by the base constructor and cleared
 * by the destructor, and routes failed preconditions to the script engine or the log.
 */
#include "app/simulator/PlayerProtocol.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"

namespace player {

namespace {
PlayerProtocol* s_player = nullptr;
}

PlayerProtocol::PlayerProtocol()
{
    if (s_player) {
        // Two players would share one window's services.
        veved2d::log("CAN NOT CREATE MORE PLAYER INSTANCE");
        std::abort();
    }
    s_player = this;
}

PlayerProtocol::~PlayerProtocol()
{
    if (s_player == this)
        s_player = nullptr;
}

PlayerProtocol* PlayerProtocol::getInstance()
{
    return s_player;
}

void PlayerProtocol::destroyInstance()
{
    // The destructor clears the pointer, so a second call deletes null and does nothing.
    delete s_player;
}

void reportAssert(const char* message)
{
    auto* registry = veved2d::ScriptEngineRegistry::getInstance();
    if (registry && registry->sendAssertToScript(message))
        return;
    veved2d::log("Assert failed: %s", message);
}

} // namespace player
