/*
 * Supplies the engine version as a string literal, which nobody frees.
 */
#include "engine/base/Version.h"

namespace veved2d {

const char* veved2dVersion()
{
    return "veved2er-3.17.2";
}

} // namespace veved2d
