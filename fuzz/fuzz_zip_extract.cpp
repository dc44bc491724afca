// Archives downloaded as compressed assets, unpacked into a temporary root:
// nothing may appear outside it.

#include "FuzzSupport.h"

#include "engine/extensions/assets-manager/ZipExtract.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// Unpacks the input as an archive into box/root/ and compares directory listings to catch entries
// that land elsewhere. One listing covers box, the other the scratch directory above it.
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
    // Taken once box and the archive exist, so any later difference comes from the extraction.
    const std::set<std::string> scratchBefore = fuzzsupport::entriesOf(fuzzsupport::scratch().path());

    std::string error;
    const bool ok = veved2d::extension::extractZipArchive(archive, root, &error);
    // Refusing an archive is fine, but only with an error text.
    FUZZ_CHECK(ok || !error.empty());
    FUZZ_CHECK(fuzzsupport::entriesOf(box) == (std::set<std::string>{"in.zip", "root"}));
    FUZZ_CHECK(fuzzsupport::entriesOf(fuzzsupport::scratch().path()) == scratchBefore);
    // Lets the next input start with an empty root.
    fuzzsupport::removeTree(box);
    return 0;
}
