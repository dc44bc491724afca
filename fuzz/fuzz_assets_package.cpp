// Packages of the simple assets manager, unpacked through its staging folder
// into a storage folder that already holds a file: nothing may appear
// outside the storage folder, a refused package leaves the old file as it
// was and the staging folder is always gone.

#include "FuzzSupport.h"

#include "engine/extensions/assets-manager/AssetsManager.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string box = fuzzsupport::scratch().path() + "pkg/";
    const std::string storage = box + "store/";
    const std::string staging = storage + "staging/";
    ::mkdir(box.c_str(), 0755);
    ::mkdir(storage.c_str(), 0755);
    fuzzsupport::writeScratch("pkg/store/old.txt", reinterpret_cast<const uint8_t*>("old"), 3);
    const std::string package = fuzzsupport::writeScratch("pkg/in.zip", data, size);
    const std::set<std::string> scratchBefore = fuzzsupport::entriesOf(fuzzsupport::scratch().path());

    std::string error;
    const bool ok = veved2d::extension::AssetsManager::uncompress(package, storage, staging, &error);
    FUZZ_CHECK(ok || !error.empty());
    FUZZ_CHECK(fuzzsupport::entriesOf(box) == (std::set<std::string>{"in.zip", "store"}));
    FUZZ_CHECK(fuzzsupport::entriesOf(fuzzsupport::scratch().path()) == scratchBefore);
    FUZZ_CHECK(fuzzsupport::entriesOf(storage).count("staging") == 0);
    if (!ok)
        FUZZ_CHECK(fuzzsupport::entriesOf(storage) == (std::set<std::string>{"old.txt"}) && contents(storage + "old.txt") == "old");
    fuzzsupport::removeTree(box);
    return 0;
}
