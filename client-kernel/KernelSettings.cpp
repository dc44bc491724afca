/*
 * Reads the kernel's settings, preferring a deployment override to the built-in value. Each is
 * kept in a function-local static: it is looked up at the first call, later changes have no
 * effect, and the returned references stay valid.
 */
#include "client-kernel/KernelSettings.h"

#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"

#include "VevedBuildSettings.h"

namespace veved2d {
namespace kernelsettings {

namespace {

std::string textSetting(const char* key, const char* builtIn)
{
    std::string value;
    return settings::lookup(key, value) ? value : std::string(builtIn);
}

} // namespace

uint8_t packingSeed()
{
    static const uint8_t seed = [] {
        const uint32_t value = settings::lookupUInt32("VEVED_PACKING_SEED", VEVED_PACKING_SEED);
        // A plain cast would turn 256 into 0. The message names the setting but not its value.
        if (value > 255) {
            log("settings: ignoring the out-of-range value given for %s", "VEVED_PACKING_SEED");
            return static_cast<uint8_t>(VEVED_PACKING_SEED);
        }
        return static_cast<uint8_t>(value);
    }();
    return seed;
}

const std::string& defaultConnectionKey()
{
    static const std::string key = textSetting("VEVED_CONNECTION_KEY", VEVED_CONNECTION_KEY);
    return key;
}

const std::string& ipLookupHost()
{
    static const std::string host = textSetting("VEVED_IP_LOOKUP_HOST", VEVED_IP_LOOKUP_HOST);
    return host;
}

} // namespace kernelsettings
} // namespace veved2d
