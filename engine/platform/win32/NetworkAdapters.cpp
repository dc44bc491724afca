/*
 * Collects hardware addresses by walking the getifaddrs list and keeping its link-layer entries.
 */
#include "engine/platform/win32/NetworkAdapters.h"

#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace veved2d {

std::vector<HardwareAddress> listAdapterAddresses()
{
    std::vector<HardwareAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry may have no address at all. An interface also appears once per IP address, and
        // only its AF_PACKET entry carries the hardware address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Guarantees that the copy below fills all six bytes.
        if (link->sll_halen != 6)
            continue;
        HardwareAddress address;
        std::memcpy(address.data(), link->sll_addr, address.size());
        bool allZero = true;
        for (uint8_t byte : address)
            allZero = allZero && byte == 0;
        if (!allZero)
            addresses.push_back(address);
    }
    freeifaddrs(list);
    return addresses;
}

} // namespace veved2d
