#include <string>
#include <vector>

#include "app/SimulatorWin.h"
#include "engine/base/process/ProcessEnd.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    const int status = SimulatorWin::getInstance()->run(args);
    // Every end of the run (the window's close, the director's end, a
    // refused launch) leaves through the same end as os.exit.
    veved2d::ProcessEnd::exit(status);
}
