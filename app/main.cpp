#include <string>
#include <vector>

#include "app/SimulatorWin.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    return SimulatorWin::getInstance()->run(args);
}
