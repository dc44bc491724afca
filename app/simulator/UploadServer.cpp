#include "app/simulator/UploadServer.h"

#include <algorithm>

#include "engine/platform/FileUtils.h"
#include "engine/platform/FileUtilsWin32.h"

namespace {
UploadServer* s_uploadServer = nullptr;
}

UploadServer* UploadServer::getInstance()
{
    if (!s_uploadServer)
        s_uploadServer = new UploadServer();
    return s_uploadServer;
}

void UploadServer::destroyInstance()
{
    delete s_uploadServer;
    s_uploadServer = nullptr;
}

UploadServer::UploadServer()
{
    _rootDirectory = veved2d::toUnixPath(veved2d::FileUtils::getInstance()->getWritablePath() + "debugruntime/");
}
