// An update of 200 files of 1 KiB (each verified by its digest) through
// AssetsManagerEx, against the downloader alone fetching the same files 32
// at a time, both from the same loopback server.

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/Data.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Utils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/extensions/assets-manager/AssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "engine/network/Downloader.h"
#include "engine/platform/files/FileUtils.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using veved2d::extension::AssetsManagerEx;
using veved2d::extension::EventAssetsManagerEx;
using veved2d::extension::EventListenerAssetsManagerEx;

namespace {

// Fetches the same small files from one in-process server in two ways. On first use server()
// builds the bodies and a manifest with their digests; the update benchmark points a local
// manifest at it, while the downloader benchmark requests the file URLs itself. Both then call
// frame() until their callbacks have reported the end, and both keep per-iteration setup outside
// the timing.
constexpr int kFiles = 200;

// Pads to three digits, so 7 gives f007.bin. The same name serves as route, manifest key and local
// file name, so these must agree.
std::string fileName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.bin", i);
    return name;
}

testsupport::HttpTestServer& server()
{
    static testsupport::HttpTestServer* instance = [] {
        auto* s = new testsupport::HttpTestServer();
        std::string assets;
        for (int i = 0; i < kFiles; ++i) {
            testsupport::HttpTestServer::Route route;
            route.body = std::string(1024, static_cast<char>('a' + i % 26)) + std::to_string(i);
            route.body.resize(1024);
            s->setRoute("/files/" + fileName(i), route);
            veved2d::Data data;
            data.copy(reinterpret_cast<const unsigned char*>(route.body.data()), 1024);
            // The comma goes before each entry but the first, which keeps the JSON list valid.
            assets += std::string(i ? "," : "") + "\"" + fileName(i) + "\":{\"md5\":\"" +
                      veved2d::utils::getDataMD5Hash(data) + "\",\"size\":1024}";
        }
        // Built after the loop because it needs the digest of each file.
        testsupport::HttpTestServer::Route manifest;
        manifest.body = "{\"version\":\"1.1\",\"packageUrl\":\"" + s->url("/files/") + "\",\"assets\":{" + assets + "}}";
        s->setRoute("/project.manifest", manifest);
        return s;
    }();
    return *instance;
}

void frame()
{
    // The step passed is a nominal 1/60 s, while the real wait is about 50 microseconds; the loop
    // polls quickly and the sleep leaves the processor to the transfers.
    veved2d::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void BM_HotUpdate200Files(benchmark::State& state)
{
    auto* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    for (auto _ : state) {
        state.PauseTiming();
        // A new directory for each iteration, so files fetched by an earlier one cannot be found
        // and reused.
        testsupport::TempDir dir;
        // Version 1.0 is older than the server's 1.1 and this manifest lists no assets, so there
        // is an update to make.
        const std::string shipped = dir.write("project.manifest", "{\"version\":\"1.0\",\"remoteManifestUrl\":\"" +
                                                                      server().url("/project.manifest") + "\"}");
        auto* manager = new AssetsManagerEx(shipped, dir.path() + "upd");
        // Stays at -1 while the update runs. The listener stores event code 8 or 9, either of
        // which ends the wait; 8 alone is accepted as success below.
        int finished = -1;
        auto* listener = EventListenerAssetsManagerEx::create(manager, [&finished](EventAssetsManagerEx* event) {
            const int code = static_cast<int>(event->getEventCode());
            if (code == 8 || code == 9)
                finished = code;
        });
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        state.ResumeTiming();
        manager->update();
        while (finished < 0)
            frame();
        state.PauseTiming();
        if (finished != 8)
            state.SkipWithError("the update did not finish");
        // The listener goes before the manager it was created for, and before finished, which its
        // callback holds by reference, goes out of scope.
        dispatcher->removeEventListener(listener);
        manager->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Wall time is reported because the main thread sleeps while it waits, which its CPU time would
// not show.
BENCHMARK(BM_HotUpdate200Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Downloader200Files(benchmark::State& state)
{
    // Makes the server now, so that hashing 200 files is not part of the first timed iteration.
    server();
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TempDir dir;
        veved2d::network::DownloaderHints hints;
        hints.countOfMaxProcessingTasks = 32;
        veved2d::network::Downloader downloader(hints);
        // Failures are counted as well as successes, so the wait for 200 results still ends when a
        // transfer fails.
        int done = 0, failed = 0;
        downloader.onFileTaskSuccess = [&done](const veved2d::network::DownloadTask&) { ++done; };
        downloader.onTaskError = [&failed](const veved2d::network::DownloadTask&, int, int, const std::string&) {
            ++failed;
        };
        state.ResumeTiming();
        // All 200 tasks are created up front; the hint above limits how many are processed at
        // once.
        for (int i = 0; i < kFiles; ++i)
            downloader.createDownloadFileTask(server().url("/files/" + fileName(i)), dir.path() + fileName(i),
                                              fileName(i));
        while (done + failed < kFiles)
            frame();
        state.PauseTiming();
        if (failed)
            state.SkipWithError("a transfer failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Downloader200Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Both singletons are made here on the main thread, which keeps their creation out of the
    // benchmarks' times.
    veved2d::FileUtils::getInstance();
    veved2d::Director::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The pool is destroyed explicitly after the last run, before main returns and static objects
    // are torn down.
    veved2d::AsyncTaskPool::destroyInstance();
    return 0;
}
