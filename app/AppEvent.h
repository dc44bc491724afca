#pragma once

#include <cstdint>
#include <string>

#include "engine/base/events/EventCustom.h"

// Menu clicks ("APP.EVENT", type 1) and dropped files ("APP.EVENT.DROP",
// type 2) as the simulator window hands them to its listeners.
class AppEvent : public veved2d::EventCustom {
public:
    enum : int32_t { kMenuClicked = 1, kDropFiles = 2 };

    AppEvent(const std::string& eventName, int32_t type);
    ~AppEvent() override = default;

    std::string getDataString() const { return _dataString; }
    void setDataString(const std::string& data) { _dataString = data; }
    int32_t getEventType() const { return _eventType; }
    void setEventType(int32_t type) { _eventType = type; }

private:
    std::string _eventName;
    std::string _dataString;
    int32_t _eventType;
};

// The user's interface language and a machine identifier.
class SimulatorDeviceInfo {
public:
    static SimulatorDeviceInfo* getInstance();

    std::string getLanguageCode() const { return _languageCode; }
    // The first network adapter's hardware address ("%02X-..."), or
    // "guid-fixed-1234567890" without one.
    std::string getMachineId();

private:
    SimulatorDeviceInfo() = default;
    void updateLanguage();

    std::string _languageCode = "en";
    std::string _machineId;
};

// The simulator's own menu texts in other languages: the "lang" file, a JSON
// object of language code → { English text → translation }.
class SimulatorLanguageTable {
public:
    static SimulatorLanguageTable* getInstance();

    std::string translate(const std::string& languageCode, const std::string& text) const;
    // English ("en", "en-...") is the texts' own language: no table.
    static bool needsTable(const std::string& languageCode);

    ~SimulatorLanguageTable();

private:
    SimulatorLanguageTable();
    void load();

    struct Document;
    bool _loaded = false;
    std::string _fileName = "lang";
    Document* _document;
};
