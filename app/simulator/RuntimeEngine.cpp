#include "app/simulator/RuntimeEngine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "app/simulator/UploadServer.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileUtilsWin32.h"

namespace {

std::string executableDirectory()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

RuntimeEngine* RuntimeEngine::getInstance()
{
    static RuntimeEngine* engine = new RuntimeEngine();
    return engine;
}

void RuntimeEngine::setProjectConfig(const ProjectSettings& project)
{
    _project = project;
    setProjectPath(_project.getProjectDir());
}

void RuntimeEngine::setProjectPath(const std::string& path)
{
    auto* fu = veved2d::FileUtils::getInstance();
    std::vector<std::string> searchPaths = fu->getSearchPaths();

    const std::string projectPath = veved2d::toUnixPath(path.empty() ? executableDirectory() : path);
    searchPaths.insert(searchPaths.begin(), projectPath);

    const std::vector<std::string> first = _project.getFirstSearchPaths();
    searchPaths.insert(searchPaths.begin(), first.begin(), first.end());

    searchPaths.insert(searchPaths.begin(), UploadServer::getInstance()->getRootDirectory());
    fu->setSearchPaths(searchPaths);
}
