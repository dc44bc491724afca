// The studio language tables: the input (after a selector byte) is written
// as a table file and read by the binary reader (selector bit 0 clear, a
// ".csb" language set) or the JSON reader (set). A few keys are then looked
// up; a key the table lacks must answer with itself.

#include "FuzzSupport.h"

#include "engine/editor-support/studio/localization/LocalizationManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vevedstudio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const bool json = selector & 1;
    ILocalizationManager* table = json ? static_cast<ILocalizationManager*>(JsonLocalizationManager::getInstance())
                                       : BinLocalizationManager::getInstance();
    const std::string file = fuzzsupport::writeScratch(json ? "texts.json" : "texts.csb", data, size);
    table->initLanguageData(file);
    unsigned sum = 0;
    for (const char* key : {"", "a", "hello", "title", "\xE4\xB8\xAD"}) {
        const std::string text = table->getLocalizationString(key);
        sum += fuzzsupport::touch(text.data(), text.size());
    }
    FUZZ_CHECK(table->getLocalizationString("\x01no such key\x02") == "\x01no such key\x02");
    (void)sum;
    if (selector & 2) {
        JsonLocalizationManager::destroyInstance();
        BinLocalizationManager::destroyInstance();
    }
    return 0;
}
