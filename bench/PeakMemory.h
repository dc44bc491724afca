#pragma once

#include <fstream>
#include <string>

namespace benchsupport {

// The process's peak resident size so far (VmHWM), in MB; 0 where the
// system does not report it.
inline double peakResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

} // namespace benchsupport
