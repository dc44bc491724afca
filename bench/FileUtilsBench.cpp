// Full-path resolution (cache hit, and a miss over 5 search paths x 3
// resolution orders) and parsing a 1 MiB sprite-sheet plist.

#include "engine/platform/files/FileUtils.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times path lookup and plist parsing through the FileUtils singleton, with one temporary
// directory, made on first use, holding the files. The lookup benchmarks share a setup function
// that makes this directory the resource root, so both search the same paths. The plist benchmarks
// use the same generated XML, one from memory and one from a file, so the gap between them is the
// cost of going through the file.
testsupport::TempDir& benchDir()
{
    static testsupport::TempDir dir;
    return dir;
}

// Puts the one real file under the fourth path and the second resolution, so hit.png is found only
// by combining p4 with sd. The settings stay on the singleton after the call.
veved2d::FileUtils* resolverWithFivePathsAndThreeOrders()
{
    veved2d::FileUtils* fs = veved2d::FileUtils::getInstance();
    fs->setDefaultResourceRootPath(benchDir().path());
    fs->setSearchPaths({"p1", "p2", "p3", "p4"}); // the root comes fifth
    fs->setSearchResolutionsOrder({"hd", "sd"});  // and "" third
    benchDir().write("p4/sd/hit.png", "x");
    return fs;
}

void BM_FullPathCacheHit(benchmark::State& state)
{
    veved2d::FileUtils* fs = resolverWithFivePathsAndThreeOrders();
    const std::string name = "hit.png";
    // This first lookup both proves that the file can be found and fills the cache, so the loop
    // measures hits alone.
    if (fs->fullPathForFilename(name).empty())
        state.SkipWithError("the file was not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(fs->fullPathForFilename(name));
}
BENCHMARK(BM_FullPathCacheHit);

void BM_FullPathMiss5x3(benchmark::State& state)
{
    veved2d::FileUtils* fs = resolverWithFivePathsAndThreeOrders();
    // Never written by this benchmark, so a search runs through all 5 x 3 = 15 combinations.
    const std::string name = "ui/missing.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(fs->fullPathForFilename(name));
}
BENCHMARK(BM_FullPathMiss5x3);

// A texture-packer style plist of about 1 MiB.
std::string spriteSheetPlist()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    // Bounded by size, not by count: entries are added until the text reaches 1,048,576 bytes, and
    // the closing part then takes it slightly over.
    for (int i = 0; xml.size() < (1u << 20); ++i) {
        const std::string n = std::to_string(i);
        // The number makes each key unique, so no frame replaces another in the parsed map.
        xml += "<key>sprite_" + n + ".png</key>\n<dict>\n"
               "<key>frame</key><string>{{" + n + ",2},{64,32}}</string>\n"
               "<key>offset</key><string>{0,-1}</string>\n"
               "<key>rotated</key><false/>\n"
               "<key>sourceColorRect</key><string>{{0,1},{64,32}}</string>\n"
               "<key>sourceSize</key><string>{64,34}</string>\n"
               "<key>index</key><integer>" + n + "</integer>\n</dict>\n";
    }
    xml += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
           "<key>textureFileName</key><string>sheet.png</string>\n</dict>\n</dict>\n</plist>\n";
    return xml;
}

void BM_PlistParse1MiB(benchmark::State& state)
{
    veved2d::FileUtils* fs = veved2d::FileUtils::getInstance();
    const std::string xml = spriteSheetPlist();
    for (auto _ : state) {
        veved2d::ValueMap map = fs->getValueMapFromData(xml.data(), static_cast<int>(xml.size()));
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_PlistParse1MiB)->Unit(benchmark::kMillisecond);

void BM_PlistFile1MiB(benchmark::State& state)
{
    veved2d::FileUtils* fs = veved2d::FileUtils::getInstance();
    // Written before the loop, so only reading and parsing are timed.
    const std::string path = benchDir().write("sheet.plist", spriteSheetPlist());
    for (auto _ : state) {
        veved2d::ValueMap map = fs->getValueMapFromFile(path);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_PlistFile1MiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
