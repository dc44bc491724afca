// Archives downloaded as compressed assets, unpacked into a temporary root:
// nothing may appear outside it.

#include "FuzzSupport.h"

#include "engine/extensions/assets-manager/ZipExtract.h"

#include <dirent.h>
#include <ftw.h>
#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

std::set<std::string> entriesOf(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

int removeEntry(const char* p, const struct stat*, int, struct FTW*)
{
    ::remove(p);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string box = fuzzsupport::scratch().path() + "box/";
    const std::string root = box + "root/";
    ::mkdir(box.c_str(), 0755);
    ::mkdir(root.c_str(), 0755);
    const std::string archive = fuzzsupport::writeScratch("box/in.zip", data, size);
    const std::set<std::string> scratchBefore = entriesOf(fuzzsupport::scratch().path());

    std::string error;
    const bool ok = veved2d::extension::extractZipArchive(archive, root, &error);
    FUZZ_CHECK(ok || !error.empty());
    FUZZ_CHECK(entriesOf(box) == (std::set<std::string>{"in.zip", "root"}));
    FUZZ_CHECK(entriesOf(fuzzsupport::scratch().path()) == scratchBefore);
    ::nftw(box.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
