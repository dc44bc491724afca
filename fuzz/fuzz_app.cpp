// The shell's readers of outside input: the project's "config.json" and
// the command line. The first byte picks the reader; a command line is the
// rest of the input split at zero bytes.

#include "FuzzSupport.h"

#include "app/ProjectSettings.h"
#include "app/SimulatorSettingsReader.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives the shell's own classes with a configuration file or a command line. An even selector
// writes the input to a file and queries the settings reader, an odd one cuts it into arguments
// for the project settings. The reader is a singleton, so it is dropped before and after use and
// no settings pass between inputs.
void readConfig(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeScratch("config.json", data, size);
    SimulatorSettingsReader::destroyInstance();
    SimulatorSettingsReader* reader = SimulatorSettingsReader::getInstance();
    reader->readConfig(path);
    reader->getFrameSize();
    reader->getViewName();
    reader->getEntry();
    for (int i = 0; i < reader->count(); ++i)
        reader->at(i);
    try {
        // One past the last index must throw, or the check below fails. With no entries this is
        // at(0).
        reader->at(reader->count());
        FUZZ_CHECK(false);
    } catch (const std::out_of_range&) {
    }
    SimulatorSettingsReader::destroyInstance();
}

void parseCommandLine(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"game-client"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    // The last piece has no zero byte after it: "a", 0, 0, "b" gives a, an empty argument and b.
    // Empty input still adds one empty argument.
    args.push_back(current);
    ProjectSettings settings;
    settings.parseArguments(args);
    settings.normalize();
    settings.validate();
    settings.buildArguments();
    settings.buildCommandLine();
    settings.getDebugLogFullPath();
    settings.toFullPath(args.back());
    settings.toStoredPath(args.back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    if (selector & 1)
        parseCommandLine(data, size);
    else
        readConfig(data, size);
    return 0;
}
