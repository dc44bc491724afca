#include "engine/base/Log.h"
#include "engine/base/Version.h"

int main(int /*argc*/, char** /*argv*/)
{
    veved2d::log("%s", veved2d::veved2dVersion());
    return 0;
}
