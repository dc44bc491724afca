// Command lines sent to the debug console: the director's console with its
// built-in commands and a few more (sub-commands, help texts) listens on a
// local socket in the scratch directory; each input is sent by a new client
// that then closes its side and reads the replies to the end.

#include "ConsoleFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

using veved2d::Console;

namespace {

void checkArgs(int fd, const std::string& args)
{
    // Command lines are split at the separator before the words are.
    FUZZ_CHECK(args.find('|') == std::string::npos);
    Console::Utility::isFloat(args);
    Console::Utility::split(args, ',');
    Console::Utility::sendText(fd, Console::Utility::trim(args) + "\n");
}

void startConsole()
{
    Console* console = consolefuzz::startConsole(); // serves until the process ends
    Console::Command echo("echo", "Sends the arguments back.", checkArgs);
    echo.addSubCommand(Console::Command("on", "Sends them back too.", checkArgs));
    console->addCommand(echo);
    console->addCommand(Console::Command("nohelp", "", checkArgs));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (startConsole(), true);
    (void)started;
    if (size > 4096)
        return 0;
    consolefuzz::sendAndDrain(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
