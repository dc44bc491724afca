/*
 * Logs text through fixed formats, so percent signs in a message print literally.
 */
#include "engine/platform/win32/MessageBox.h"

#include "engine/base/Log.h"

namespace veved2d {

void MessageBox(const char* msg, const char* title)
{
    log("%s: %s", title ? title : "", msg ? msg : "");
}

void LuaLog(const char* msg)
{
    log("%s", msg ? msg : "");
}

} // namespace veved2d
