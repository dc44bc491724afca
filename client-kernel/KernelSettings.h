#pragma once

// The kernel's build settings, with their deployment overrides
// (engine/base/settings/SettingsFile.h). Key material: never log these values.

#include <cstdint>
#include <string>

namespace veved2d {
namespace kernelsettings {

// Seed of the protocol-description text packing (VEVED_PACKING_SEED).
uint8_t packingSeed();

// Default connection key text (VEVED_CONNECTION_KEY).
const std::string& defaultConnectionKey();

// Host that devinfo.getIp looks up; empty for none (VEVED_IP_LOOKUP_HOST).
const std::string& ipLookupHost();

} // namespace kernelsettings
} // namespace veved2d
