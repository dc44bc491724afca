// csd-to-csb SOURCE.csd TARGET.csb: converts a studio editor scene to the
// binary scene format; exit 1 with the reason when it cannot. Relative
// paths are taken from the working directory.

#include "engine/editor-support/studio/format/CsbConverter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string fromWorkingDirectory(const char* path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: csd-to-csb SOURCE.csd TARGET.csb\n");
        return 2;
    }
    const std::string reason = vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(
        fromWorkingDirectory(argv[1]), fromWorkingDirectory(argv[2]));
    vevedstudio::CsbConverter::destroyInstance();
    if (!reason.empty()) {
        std::fprintf(stderr, "csd-to-csb: %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    return 0;
}
