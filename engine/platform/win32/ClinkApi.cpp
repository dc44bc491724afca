#include "engine/platform/win32/ClinkApi.h"

// The SDK is not available here: every start reports 0.
extern "C" int clinkStart(const char*)
{
    return 0;
}
