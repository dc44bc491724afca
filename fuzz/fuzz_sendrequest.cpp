// "sendrequest" texts as the console bridge's main-thread dispatch takes
// them: each input is one request; the reply is empty or framed with the
// true length, and "remove" never deletes anything outside the upload root
// (the writable path is the scratch directory).

#include "FuzzSupport.h"

#include "app/simulator/ConsoleCommand.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

std::string g_sentinel;
std::string g_writable;

void setUp()
{
    veved2d::Director::getInstance();
    g_writable = fuzzsupport::scratch().path();
    veved2d::FileUtils::getInstance()->setWritablePath(g_writable);
    const std::string root = UploadServer::getInstance()->getRootDirectory();
    ::mkdir(root.c_str(), 0700);
    std::ofstream(root + "kept.lua") << "x";
    g_sentinel = g_writable + "outside.lua";
    std::ofstream(g_sentinel) << "x";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size > 8192)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string reply = ConsoleCommand::getInstance()->handleRequest(text);
    if (!reply.empty()) {
        FUZZ_CHECK(reply[0] == '\x01');
        const size_t colon = reply.find(':');
        FUZZ_CHECK(colon != std::string::npos && colon > 1);
        FUZZ_CHECK(std::stoul(reply.substr(1, colon - 1)) == reply.size() - colon - 1);
    }
    struct stat info;
    FUZZ_CHECK(::stat(g_sentinel.c_str(), &info) == 0);
    // "writablePath" and "workdir" may have moved them: back for the next input.
    veved2d::FileUtils::getInstance()->setWritablePath(g_writable);
    return 0;
}
