// Editor XML: the first byte selects what the rest is. 0: a .csd converted
// into a .csb file; 1: a .csd converted in memory; 2: a language XML file
// converted for the language "zh"; bit 2 sets the converter's simulator
// mode. Every buffer produced must pass the verifier; scenes are then walked
// and their tables applied by the readers.

#include "CsbFuzzSupport.h"

#include "engine/editor-support/studio/format/CsbConverter.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readBack(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool verifiesAsScene(const std::string& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4 + 1);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return vevedstudio::csb::verifyCsbFile(reinterpret_cast<const uint8_t*>(words.data()), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = csbfuzz::openWindow("fuzz-csd");
    uint8_t selector = 0;
    if (!ready || !fuzzsupport::takeSelector(data, size, selector))
        return 0;
    auto* converter = vevedstudio::CsbConverter::getInstance();
    converter->isSimulator = (selector & 4) != 0;
    const std::string& dir = fuzzsupport::scratch().path();
    switch (selector % 3) {
    case 0: {
        const std::string csd = fuzzsupport::writeScratch("in.csd", data, size);
        std::remove((dir + "out.csb").c_str());
        const std::string message = converter->convertCsdToCsbFile(csd, dir + "out.json");
        const std::string bytes = readBack(dir + "out.csb");
        FUZZ_CHECK(message.empty() == !bytes.empty());
        if (!bytes.empty()) {
            FUZZ_CHECK(verifiesAsScene(bytes));
            csbfuzz::runScene(bytes);
        }
        break;
    }
    case 1: {
        // Nested editor files of the simulator walk name these.
        fuzzsupport::writeNestedCopies(".csd", data, size);
        const std::string csd = fuzzsupport::writeScratch("in.csd", data, size);
        if (flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(csd)) {
            const std::string bytes(reinterpret_cast<const char*>(b->GetBufferPointer()), b->GetSize());
            converter->releaseBuilder();
            FUZZ_CHECK(verifiesAsScene(bytes));
            csbfuzz::runScene(bytes);
        }
        break;
    }
    default: {
        const std::string xml = fuzzsupport::writeScratch("lang.xml", data, size);
        const std::string message = converter->convertLanguageXmlToCsb(xml, dir + "lang.csb", "zh");
        FUZZ_CHECK(message.empty());
        const std::string bytes = readBack(dir + "lang.csb");
        std::vector<uint32_t> words(bytes.size() / 4 + 1);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        FUZZ_CHECK(vevedstudio::csb::verifyCsbLanguageSet(reinterpret_cast<const uint8_t*>(words.data()), bytes.size()));
        break;
    }
    }
    FUZZ_CHECK(converter->getBuilder() == nullptr);
    return 0;
}
