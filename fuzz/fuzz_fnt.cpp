// Bitmap-font descriptions: the bytes go to a file that the configuration
// reader parses, text form or "BMF" binary form. Selector bit 0 set: the
// bytes are binary blocks, put behind the signature and a version byte.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/text/BMFontConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <string>

using veved2d::BMFontConfiguration;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    if (!fuzzsupport::takeSelector(data, size, mode))
        return 0;
    std::string bytes;
    if (mode & 1)
        bytes = "BMF\3";
    bytes.append(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::writeScratch("font.fnt", reinterpret_cast<const uint8_t*>(bytes.data()),
                                                       bytes.size());

    veved2d::AutoreleasePool pool;
    BMFontConfiguration* config = BMFontConfiguration::create(path);
    if (!config)
        return 0;
    FUZZ_CHECK(config->getCharacterSet() != nullptr);
    // Every id read has its glyph and nothing else does.
    FUZZ_CHECK(config->getCharacterSet()->size() == config->_glyphs.size());
    for (unsigned int id : *config->getCharacterSet())
        FUZZ_CHECK(config->_glyphs.count(static_cast<int>(id)) == 1);
    fuzzsupport::touch(config->getAtlasName().data(), config->getAtlasName().size());
    FUZZ_CHECK(!config->getDescription().empty());
    return 0;
}
