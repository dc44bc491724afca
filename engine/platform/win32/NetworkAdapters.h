#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace veved2d {

using HardwareAddress = std::array<uint8_t, 6>;

// The 6-byte hardware addresses of the network interfaces, in the order
// the system lists them; loopback interfaces and all-zero addresses are
// left out.
std::vector<HardwareAddress> listAdapterAddresses();

} // namespace veved2d
