/*
 * Lets a test play a whole update in one process, with an in-process HTTP server on one side and
 * frames run by hand on the other. publish() and ship() write the two sides' manifests through
 * manifestJson() and url(), make() attaches a recording listener to a new manager, and
 * runUntilCode() waits on what that listener puts in seen. The usual order is publish, ship, make,
 * a command, then a wait. releaseAll() ends a round but keeps seen, so a test clears it before the
 * next wait.
 */
#pragma once

// A storage folder, a shipped manifest and a loopback server that publishes
// version files, manifests and assets, with a manager whose events are
// recorded as they arrive.

#include "engine/base/Director.h"
#include "engine/base/Data.h"
#include "engine/base/Utils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/extensions/assets-manager/AssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"

#include "support/HttpTestServer.h"
#include "support/MainThreadLoop.h"
#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hotupdatetest {

using veved2d::extension::AssetsManagerEx;
using veved2d::extension::EventAssetsManagerEx;
using veved2d::extension::EventListenerAssetsManagerEx;

// The constructor is not explicit and has defaults throughout, so a table can say {"a.txt",
// {"alpha"}}. Giving md5 or size by hand can make the manifest disagree with the content the
// server sends.
struct Asset {
    Asset(std::string content = "", std::string path = "", bool compressed = false, std::string md5 = "",
          int size = -1)
        : content(std::move(content)), path(std::move(path)), compressed(compressed), md5(std::move(md5)), size(size)
    {
    }
    std::string content;
    std::string path; // empty: the key
    bool compressed;
    std::string md5;  // empty: the content's digest
    int size;         // -1: the content's length; 0 leaves it out
};

inline testsupport::HttpTestServer::Route status(int code)
{
    testsupport::HttpTestServer::Route route;
    route.status = code;
    return route;
}

using Assets = std::map<std::string, Asset>;

// Copies of an event's values, kept for comparison after the dispatch is over. make() fills it by
// position, so the field order has to match the list there.
struct Seen {
    int code;
    std::string assetId;
    std::string message;
    float percent;
    float percentByFile;
    int errorCode;
};

inline std::string md5Of(const std::string& bytes)
{
    veved2d::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    return veved2d::utils::getDataMD5Hash(data);
}

struct ZipEntry {
    std::string name;
    std::string content;
    // A stored entry closed with this CRC instead of the right one.
    bool wrongCrc = false;
};

// An archive written with minizip's writer.
inline std::string zipOf(const testsupport::TempDir& dir, const std::vector<ZipEntry>& entries)
{
    // A fixed name, removed before and after, so one directory can serve several calls in turn.
    const std::string path = dir.path() + "made.zip";
    ::remove(path.c_str());
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zf, nullptr);
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        if (e.wrongCrc) {
            // Method 0 stores the bytes, and the last argument, raw = 1, makes minizip take size
            // and checksum from the close call instead of working them out. Stored data is as long
            // packed as unpacked, so the CRC is the one thing wrong.
            zipOpenNewFileInZip2(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1);
            zipWriteInFileInZip(zf, e.content.data(), static_cast<unsigned>(e.content.size()));
            zipCloseFileInZipRaw(zf, e.content.size(), 0x12345678u);
            continue;
        }
        zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zf, e.content.data(), static_cast<unsigned>(e.content.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    // Has to come after zipClose, which writes the central directory; read earlier, the archive
    // would be incomplete.
    const std::string bytes = testsupport::readAll(path);
    ::remove(path.c_str());
    return bytes;
}

// gtest builds a new object for each test, so the temporary root, loop, server and seen list start
// fresh every time.
class HotUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.tmp.path().empty());
        root.fs->setWritablePath(root.tmp.path() + "writable/");
        // Names are joined straight onto these two, so both end in a slash. They lie beside
        // writable/, not inside it.
        storage = root.tmp.path() + "upd/";
        temp = root.tmp.path() + "upd_temp/";
        // Headless: no view switches the dispatcher on.
        dispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        releaseAll();
        loop.finish();
    }

    // Listeners go before the managers they were created with, so letting a manager go adds
    // nothing to seen. Clearing both vectors lets TearDown call this again after a test has,
    // without releasing anything twice.
    void releaseAll()
    {
        for (auto* listener : listeners)
            dispatcher()->removeEventListener(listener);
        listeners.clear();
        for (auto* manager : managers)
            manager->release();
        managers.clear();
    }

    static veved2d::EventDispatcher* dispatcher()
    {
        return veved2d::Director::getInstance()->getEventDispatcher();
    }

    // Strings are pasted in unescaped, so they must not hold quotes or backslashes, and extra has
    // to bring its own leading comma, as in ,"groupVersions":{"g":"2"}. An empty manifest or
    // version URL leaves its key out.
    static std::string manifestJson(const std::string& version, const std::string& packageUrl, const Assets& assets,
                                    const std::string& manifestUrl = "", const std::string& versionUrl = "",
                                    const std::string& extra = "")
    {
        std::string json = "{\"version\":\"" + version + "\",\"packageUrl\":\"" + packageUrl + "\"";
        if (!manifestUrl.empty())
            json += ",\"remoteManifestUrl\":\"" + manifestUrl + "\"";
        if (!versionUrl.empty())
            json += ",\"remoteVersionUrl\":\"" + versionUrl + "\"";
        json += extra + ",\"assets\":{";
        bool first = true;
        for (const auto& [key, asset] : assets) {
            json += first ? "" : ",";
            first = false;
            json += "\"" + key + "\":{\"md5\":\"" + (asset.md5.empty() ? md5Of(asset.content) : asset.md5) + "\"";
            if (!asset.path.empty())
                json += ",\"path\":\"" + asset.path + "\"";
            if (asset.compressed)
                json += ",\"compressed\":true";
            // Content "alpha" gives 5. Empty content gives 0 and so drops the size key, as an
            // explicit 0 does; a positive size is written as it stands, right or wrong.
            const int size = asset.size < 0 ? static_cast<int>(asset.content.size()) : asset.size;
            if (size > 0)
                json += ",\"size\":" + std::to_string(size);
            json += "}";
        }
        return json + "}}";
    }

    // Version 1.1 of the assets on the server, at its own URLs (manifest,
    // version file, files); the text of the shipped 1.0 without any.
    static std::string publishOn(testsupport::HttpTestServer& server, const Assets& assets)
    {
        // Addresses come from the server passed in, not from origin and web, so a test can publish
        // on a server other than the fixture's.
        testsupport::HttpTestServer::Route route;
        route.body = manifestJson("1.1", server.url("/files/"), assets, server.url("/project.manifest"),
                                  server.url("/version.manifest"));
        server.setRoute("/project.manifest", route);
        route.body = "{\"version\":\"1.1\",\"remoteManifestUrl\":\"" + server.url("/project.manifest") + "\"}";
        server.setRoute("/version.manifest", route);
        for (const auto& [key, asset] : assets) {
            testsupport::HttpTestServer::Route file;
            file.body = asset.content;
            server.setRoute("/files/" + key, file);
        }
        return manifestJson("1.0", server.url("/files/"), {}, server.url("/project.manifest"),
                            server.url("/version.manifest"));
    }

    // The shipped manifest (version 1.0 unless given) naming the server's
    // manifest, and its version file when withVersionFile.
    std::string ship(const Assets& assets, bool withVersionFile = true, const std::string& version = "1.0")
    {
        // The file is the same each time, so a later call replaces the manifest an earlier one
        // wrote. The returned path is what make() takes.
        return root.tmp.write("shipped/project.manifest",
                              manifestJson(version, url("/files/"), assets, url("/project.manifest"),
                                           withVersionFile ? url("/version.manifest") : ""));
    }

    // The server's version: its manifest, version file and asset files.
    void publish(const std::string& version, const Assets& assets, const std::string& extra = "")
    {
        testsupport::HttpTestServer::Route route;
        route.body = manifestJson(version, url("/files/"), assets, url("/project.manifest"), url("/version.manifest"),
                                  extra);
        web->setRoute("/project.manifest", route);
        // The version file carries extra too but no assets, so versions can be compared without
        // fetching the full list.
        route.body = "{\"version\":\"" + version + "\",\"remoteManifestUrl\":\"" + url("/project.manifest") + "\"" +
                     extra + "}";
        web->setRoute("/version.manifest", route);
        for (const auto& [key, asset] : assets) {
            testsupport::HttpTestServer::Route file;
            file.body = asset.content;
            web->setRoute("/files/" + (asset.path.empty() ? key : asset.path), file);
        }
    }

    AssetsManagerEx* make(const std::string& shipped, const std::string& storagePath)
    {
        // The reference from new is held in managers until releaseAll(). The listener is added
        // after construction, so events sent from the constructor would not be recorded.
        auto* manager = new AssetsManagerEx(shipped, storagePath);
        managers.push_back(manager);
        auto* listener = EventListenerAssetsManagerEx::create(manager, [this](EventAssetsManagerEx* event) {
            seen.push_back({static_cast<int>(event->getEventCode()), event->getAssetId(), event->getMessage(),
                            event->getPercent(), event->getPercentByFile(), event->getCURLECode()});
        });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
        listeners.push_back(listener);
        return manager;
    }
    AssetsManagerEx* make(const std::string& shipped) { return make(shipped, storage); }

    // The codes seen, PROGRESS (5) left out unless asked for.
    std::vector<int> codes(bool withProgress = false) const
    {
        std::vector<int> out;
        for (const Seen& s : seen)
            if (withProgress || s.code != 5)
                out.push_back(s.code);
        return out;
    }

    bool sawCode(int code) const
    {
        for (const Seen& s : seen)
            if (s.code == code)
                return true;
        return false;
    }

    // Frames until one of the codes was seen.
    bool runUntilCode(std::vector<int> any, int maxFrames = 8000)
    {
        // Looks at everything since seen was last cleared, so an old event with a wanted code ends
        // the wait at once.
        return loop.runUntil(
            [&] {
                for (int code : any)
                    if (sawCode(code))
                        return true;
                return false;
            },
            maxFrames);
    }

    // Updates from the shipped manifest with the asset's transfer held, and
    // releases the manager once `done` others are done (an update cut short).
    bool cutWhileHeld(const std::string& shipped, const std::string& heldKey, const std::string& body, int done)
    {
        testsupport::HttpTestServer::Route held;
        held.body = body;
        held.hold = true;
        server.setRoute("/files/" + heldKey, held);
        make(shipped)->update();
        const bool cut = loop.runUntil([&] {
            int seenDone = 0;
            // Adds 1 for each event 6. With done = 2 the wait ends on exactly two of them and one
            // request parked at the server. Events from an earlier round count too unless seen was
            // cleared.
            for (const Seen& s : seen)
                seenDone += s.code == 6;
            return seenDone == done && server.heldCount() == 1;
        });
        // The manager goes first and the held reply after it. The other way round, the last asset
        // could still arrive and the update would not be cut short.
        releaseAll();
        server.releaseHeld();
        return cut;
    }

    // Where ship and publish point: the loopback server unless a test
    // names another (an https front end and the server behind it).
    std::string url(const std::string& path) const { return origin.empty() ? server.url(path) : origin + path; }

    std::string at(const std::string& path) const { return testsupport::readAll(path); }
    bool has(const std::string& path) const { return testsupport::exists(path); }

    // Declared before the loop and the server and so destroyed after them, which keeps the folder
    // in place until both are gone.
    testsupport::TempResourceRoot root;
    testsupport::MainThreadLoop loop;
    testsupport::HttpTestServer server;
    // Where publish() sets its routes. A test that sets origin to a front end points this at the
    // server behind it, so that the manifests' addresses lead to these routes.
    testsupport::HttpTestServer* web = &server;
    std::string origin;
    std::string storage, temp;
    std::vector<AssetsManagerEx*> managers;
    std::vector<EventListenerAssetsManagerEx*> listeners;
    std::vector<Seen> seen;
};

} // namespace hotupdatetest
