// A package of 1,000 small files in ten folders unpacked through the simple
// assets manager's unpack (entry checks, staging folder, move into place),
// against a plain minizip loop writing the same files straight into place.

#include "engine/extensions/assets-manager/AssetsManager.h"
#include "engine/platform/files/FileUtils.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The archive is built once by package() and unpacked by both benchmarks, each into its own folder
// under one shared temporary directory. The file count set here also gives the items processed per
// iteration. Either benchmark stops at the first unpack that reports failure.
constexpr int kFiles = 1000;

std::string entryName(int i)
{
    char name[32];
    // File 123 becomes d3/f0123.txt: the last digit picks the folder, so each of the ten folders
    // gets 100 files.
    std::snprintf(name, sizeof name, "d%d/f%04d.txt", i % 10, i);
    return name;
}

const testsupport::TempDir& dir()
{
    // Static, so the directory outlives every benchmark call that uses the archive in it.
    static testsupport::TempDir d;
    return d;
}

const std::string& package()
{
    static const std::string path = [] {
        const std::string p = dir().path() + "package.zip";
        zipFile zf = zipOpen(p.c_str(), APPEND_STATUS_CREATE);
        for (int i = 0; i < kFiles; ++i) {
            // 200 equal letters and then the index, so no two files are alike: file 27 holds 200
            // times b and then 27, 202 bytes.
            const std::string body = std::string(200, static_cast<char>('a' + i % 26)) + std::to_string(i);
            zip_fileinfo info{};
            zipOpenNewFileInZip(zf, entryName(i).c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zf, body.data(), static_cast<unsigned>(body.size()));
            zipCloseFileInZip(zf);
        }
        zipClose(zf, nullptr);
        return p;
    }();
    return path;
}

bool plainUnpack(const std::string& archive, const std::string& root)
{
    unzFile zf = unzOpen(archive.c_str());
    if (!zf)
        return false;
    unz_global_info info;
    unzGetGlobalInfo(zf, &info);
    std::vector<char> buffer(8192);
    bool ok = true;
    // A failed open or write clears ok, which ends the loop but still reaches the closing calls.
    for (uLong i = 0; ok && i < info.number_entry; ++i) {
        char name[512];
        unz_file_info entry;
        unzGetCurrentFileInfo(zf, &entry, name, sizeof name, nullptr, 0, nullptr, 0);
        // The root must exist and end in a slash, as the name is simply appended. The folder is
        // made again for every entry and an existing one is no obstacle; one level is enough for
        // these names.
        const std::string full = root + name;
        ::mkdir(full.substr(0, full.rfind('/')).c_str(), 0755);
        unzOpenCurrentFile(zf);
        FILE* out = std::fopen(full.c_str(), "wb");
        ok = out != nullptr;
        int read = 0;
        // Reads until minizip returns zero at the end of the entry; a short write also stops it.
        while (ok && (read = unzReadCurrentFile(zf, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out) == static_cast<size_t>(read);
        if (out)
            std::fclose(out);
        unzCloseCurrentFile(zf);
        // The last entry has no successor to move to.
        if (i + 1 < info.number_entry)
            unzGoToNextFile(zf);
    }
    unzClose(zf);
    return ok;
}

void BM_ManagerUnpack(benchmark::State& state)
{
    // Called ahead of the loop, so any set-up on first use is not timed.
    veved2d::FileUtils::getInstance();
    const std::string storage = dir().path() + "managed/";
    ::mkdir(storage.c_str(), 0755);
    for (auto _ : state) {
        // Later iterations unpack over the files left by earlier ones, as the plain loop does too.
        if (!veved2d::extension::AssetsManager::uncompress(package(), storage, storage + "staging/")) {
            state.SkipWithError("unpack failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ManagerUnpack)->Unit(benchmark::kMillisecond);

void BM_PlainMinizipLoop(benchmark::State& state)
{
    const std::string storage = dir().path() + "plain/";
    ::mkdir(storage.c_str(), 0755);
    for (auto _ : state) {
        if (!plainUnpack(package(), storage)) {
            state.SkipWithError("unpack failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PlainMinizipLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
