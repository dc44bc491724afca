// The upload server's chunk stream as its receive thread reads it: each
// input is written into one end of a socket pair, read to its end by the
// server's connection loop, and the chunks it queued are written below the
// root in the scratch directory. Selector bit 0 plants two links in the
// root that lead out of it (a directory and a dangling file). Nothing may
// appear outside the root.

#include "FuzzSupport.h"

#include "app/simulator/UploadServer.h"
#include "engine/platform/files/FileUtils.h"

#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string g_outside;
int g_outsideEntries = 0;

int removeUploadEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

int countOutsideEntry(const char* path, const struct stat*, int, struct FTW*)
{
    const std::string entry(path);
    if (entry != g_outside && entry + "/" != g_outside)
        ++g_outsideEntries;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        const std::string writable = fuzzsupport::scratch().path() + "writable/";
        ::mkdir(writable.c_str(), 0755);
        g_outside = fuzzsupport::scratch().path() + "outside/";
        ::mkdir(g_outside.c_str(), 0755);
        veved2d::FileUtils::getInstance()->setWritablePath(writable);
        return true;
    }();
    (void)prepared;
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector) || size > 65536)
        return 0;

    UploadServer* server = UploadServer::getInstance();
    const std::string root = server->getRootDirectory();
    if (selector & 1) {
        ::mkdir(root.c_str(), 0755);
        ::symlink(g_outside.c_str(), (root + "link").c_str());
        ::symlink((g_outside + "leaf").c_str(), (root + "leaf").c_str());
    }

    int pair[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0);
    int buffer = static_cast<int>(size) + 4096;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(pair[0], data + sent, size - sent, MSG_NOSIGNAL);
        FUZZ_CHECK(n > 0);
        sent += static_cast<size_t>(n);
    }
    ::close(pair[0]);
    server->serveConnection(pair[1]);  // reads to the end, closes its side
    server->writePending();
    UploadServer::destroyInstance();

    g_outsideEntries = 0;
    ::nftw(g_outside.c_str(), &countOutsideEntry, 16, FTW_PHYS);
    FUZZ_CHECK(g_outsideEntries == 0);
    ::nftw(root.c_str(), &removeUploadEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
