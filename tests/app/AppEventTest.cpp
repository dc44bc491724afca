/*
 * Checks the values an AppEvent carries, the lookup of menu texts by language code, and the
 * device's language and machine id.
 */
#include <gtest/gtest.h>

#include "app/AppEvent.h"

TEST(AppEvent, CarriesNameTypeAndData)
{
    AppEvent event("APP.EVENT", AppEvent::kMenuClicked);
    event.setDataString("{\"data\":\"VIEW_SCALE_MENU_50\",\"name\":\"menuClicked\"}");
    EXPECT_EQ(event.getEventName(), "APP.EVENT");
    // The literal pins the number behind kMenuClicked, so renumbering the constants fails here.
    EXPECT_EQ(event.getEventType(), 1);
    EXPECT_EQ(event.getDataString(), "{\"data\":\"VIEW_SCALE_MENU_50\",\"name\":\"menuClicked\"}");
}

#include "support/TempResourceRoot.h"

// The table is loaded once per process; each test runs in its own process.
TEST(SimulatorLanguageTable, WithoutALangFileTextsStayEnglish)
{
    testsupport::TempResourceRoot root;
    EXPECT_EQ(SimulatorLanguageTable::getInstance()->translate("zh-CN", "File"), "File");
}

TEST(SimulatorLanguageTable, TranslatesByLanguageCode)
{
    testsupport::TempResourceRoot root;
    // The file has to exist before the first getInstance call, which may load the table.
    root.tmp.write("lang", R"({"zh-CN": {"File": "X", "Num": 5}, "fr": "oops"})");
    auto* table = SimulatorLanguageTable::getInstance();
    EXPECT_EQ(table->translate("zh-CN", "File"), "X");
    // Three kinds of miss give back the text itself: a language that is not in the file, a value
    // that is no string, and a language whose entry is no object.
    EXPECT_EQ(table->translate("zh-TW", "File"), "File");
    EXPECT_EQ(table->translate("zh-CN", "Num"), "Num");
    EXPECT_EQ(table->translate("fr", "File"), "File");
}

TEST(SimulatorDeviceInfo, LanguageAndMachineId)
{
    auto* info = SimulatorDeviceInfo::getInstance();
    EXPECT_FALSE(info->getLanguageCode().empty());
    std::string id = info->getMachineId();
    // Either a hardware address or the fixed fallback.
    EXPECT_TRUE(id == "guid-fixed-1234567890" || (id.size() == 17 && id[2] == '-' && id[14] == '-')) << id;
    EXPECT_EQ(info->getMachineId(), id);
}

TEST(SimulatorLanguageTable, EnglishNeedsNoTable)
{
    for (const char* code : {"en", "en-US", "en-GB"})
        EXPECT_FALSE(SimulatorLanguageTable::needsTable(code)) << code;
    // The codes eng and english show that starting with en is not enough to count as English.
    for (const char* code : {"zh-CN", "zh-TW", "de-DE", "eng", "english", ""})
        EXPECT_TRUE(SimulatorLanguageTable::needsTable(code)) << code;
}
