#pragma once

// Loads the timeline actions stored beside studio scenes and keeps one per
// file name (as given); every request for a playable action gets a clone.

#include "engine/base/Data.h"
#include "engine/base/Map.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace vevedstudio {
namespace csb {
struct CsbTimeline;
struct CsbPointFrame;
struct CsbScaleFrame;
struct CsbColorFrame;
struct CsbTextureFrame;
struct CsbEventFrame;
struct CsbIntFrame;
struct CsbBoolFrame;
struct CsbInnerActionFrame;
struct CsbBlendFrame;
struct CsbEasing;
} // namespace csb

namespace timeline {

class ActionTimelineCache {
public:
    // Makes a new frame from a JSON frame object (a rapidjson::Value).
    using FrameCreateFunc = std::function<Frame*(const void* json)>;

    static ActionTimelineCache* getInstance();
    // The shared cache when there is one, without making it.
    static ActionTimelineCache* peekInstance();
    static void destroyInstance();

    void init() {}
    void purge();
    void removeAction(const std::string& fileName);

    // By suffix: "csb", "json" or "ExportJson"; else null.
    static ActionTimeline* createAction(const std::string& fileName);

    // Clones of the cached action of a JSON scene file, loaded first when
    // none is cached.
    ActionTimeline* createActionFromJson(const std::string& fileName);
    ActionTimeline* createActionFromContent(const std::string& fileName, const std::string& content);
    // The cached action itself; a text that does not parse gives (and
    // caches) an empty action of speed 1.
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);
    // A new timeline, or null when its frame type has no creator.
    Timeline* readJsonTimeline(const rapidjson::Value& json);

    Frame* readJsonVisibleFrame(const rapidjson::Value& json);
    Frame* readJsonPositionFrame(const rapidjson::Value& json);
    Frame* readJsonScaleFrame(const rapidjson::Value& json);
    Frame* readJsonSkewFrame(const rapidjson::Value& json);
    Frame* readJsonRotationSkewFrame(const rapidjson::Value& json);
    Frame* readJsonRotationFrame(const rapidjson::Value& json);
    Frame* readJsonAnchorPointFrame(const rapidjson::Value& json);
    Frame* readJsonColorFrame(const rapidjson::Value& json);
    Frame* readJsonTextureFrame(const rapidjson::Value& json);
    Frame* readJsonEventFrame(const rapidjson::Value& json);
    Frame* readJsonZOrderFrame(const rapidjson::Value& json);
    Frame* readJsonInnerActionFrame(const rapidjson::Value& json);

    ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* createActionFromBuffer(const veved2d::Data& data, const std::string& fileName);
    ActionTimeline* loadActionFromBuffer(const veved2d::Data& data, const std::string& fileName);
    // Built from an editor file; never cached.
    ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

    // A new action from a buffer that passed the verifier; null otherwise,
    // with a log line naming the file.
    ActionTimeline* readCsbAction(const unsigned char* bytes, size_t size, const std::string& fileName = "a buffer");
    Timeline* readCsbTimeline(const csb::CsbTimeline* timeline);

protected:
    ActionTimelineCache() = default;
    ~ActionTimelineCache();

    // A new action from a verified buffer.
    ActionTimeline* buildAction(const unsigned char* bytes);

    Frame* readCsbVisibleFrame(const csb::CsbBoolFrame* frame);
    Frame* readCsbPositionFrame(const csb::CsbPointFrame* frame);
    Frame* readCsbScaleFrame(const csb::CsbScaleFrame* frame);
    Frame* readCsbRotationSkewFrame(const csb::CsbScaleFrame* frame);
    Frame* readCsbColorFrame(const csb::CsbColorFrame* frame);
    Frame* readCsbEventFrame(const csb::CsbEventFrame* frame);
    Frame* readCsbTextureFrame(const csb::CsbTextureFrame* frame);
    Frame* readCsbAlphaFrame(const csb::CsbIntFrame* frame);
    Frame* readCsbAnchorPointFrame(const csb::CsbScaleFrame* frame);
    Frame* readCsbZOrderFrame(const csb::CsbIntFrame* frame);
    Frame* readCsbInnerActionFrame(const csb::CsbInnerActionFrame* frame);
    Frame* readCsbBlendFrame(const csb::CsbBlendFrame* frame);
    void readCsbEasing(Frame* frame, const csb::CsbEasing* easing);

    std::unordered_map<std::string, FrameCreateFunc> _funcs;
    veved2d::Map<std::string, ActionTimeline*> _animationActions;
};

} // namespace timeline
} // namespace vevedstudio
