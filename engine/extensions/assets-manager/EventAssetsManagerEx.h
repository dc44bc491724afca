/*
 * Carries one report of an asset update from the manager to its listeners, as a custom event. The
 * constructor fills all the fields and none has a setter, so a listener reads a fixed snapshot;
 * only the manager, held weakly, can disappear in the meantime.
 */
#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/events/EventCustom.h"

#include <string>

namespace veved2d {
namespace extension {

class AssetsManagerEx;

// What a manifest-driven update reports to its listeners.
class EventAssetsManagerEx : public EventCustom {
public:
    enum class EventCode {
        NO_LOCAL_MANIFEST = 0,
        MANIFEST_DOWNLOAD_FAILED = 1,
        MANIFEST_PARSE_FAILED = 2,
        NEW_VERSION_AVAILABLE = 3,
        ALREADY_CURRENT = 4,
        PROGRESS = 5,
        ASSET_DONE = 6,
        ASSET_FAILED = 7,
        UPDATE_DONE = 8,
        UPDATE_INCOMPLETE = 9,
        UNZIP_FAILED = 10,
    };

    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                         float percentByFile = 0, const std::string& assetId = "", const std::string& message = "",
                         int curleCode = 0, int curlmCode = 0);
    ~EventAssetsManagerEx() override;

    EventCode getEventCode() const { return _code; }
    // Null once the manager is gone.
    AssetsManagerEx* getAssetsManagerEx() const;
    // Refers to the event's own string; copy it to keep the text after the event is gone.
    const std::string& getMessage() const { return _message; }
    const std::string& getAssetId() const { return _assetId; }
    int getCURLECode() const { return _curleCode; }
    int getCURLMCode() const { return _curlmCode; }
    float getPercent() const { return _percent; }
    float getPercentByFile() const { return _percentByFile; }

private:
    EventCode _code;
    WeakRef<AssetsManagerEx> _manager;
    std::string _message;
    std::string _assetId;
    // Plain int, so that this header needs no curl header; both codes default to 0.
    int _curleCode;
    int _curlmCode;
    float _percent;
    float _percentByFile;
};

} // namespace extension
} // namespace veved2d
