#pragma once

// The skeleton-animation data: a skeleton read from JSON and an atlas read
// from a small text.
//
// Skeleton (JSON object):
//   "bones":      [{"name": s, "parent": s?, "x": n?, "y": n?, "rotation": n?}]
//                 a parent is named before its children; names unique.
//   "skins":      [s]                                  (optional)
//   "animations": [{"name": s, "duration": n?,
//                   "bones": {bone: {"rotate":    [{"time": n, "angle": n}],
//                                    "translate": [{"time": n, "x": n, "y": n}]}},
//                   "events": [{"time": n, "name": s, "int": i?, "float": n?,
//                               "string": s?}]}]
//   Times are finite, not negative and in ascending order per list; a
//   missing duration is the last key or event time. A duration is 0 or at
//   least 0.001 s. Rotations in degrees.
//
// Atlas (UTF-8 text, one entry per line, blank lines ignored):
//   page <image file>          first entry, exactly once
//   region <name>              any number, names unique and not empty

#include "engine/base/Ref.h"

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace spine {

struct BoneData {
    std::string name;
    int parent = -1; // index of an earlier bone, -1 for a root
    float x = 0, y = 0, rotation = 0;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// A keyed event of an animation.
struct Event {
    float time = 0;
    EventData data;
};

struct RotateKey {
    float time, angle;
};
struct TranslateKey {
    float time, x, y;
};
struct BoneTimeline {
    int bone = 0;
    std::vector<RotateKey> rotate;
    std::vector<TranslateKey> translate;
};

class Animation {
public:
    const std::string& getName() const { return name; }
    float getDuration() const { return duration; }

    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> timelines;
    std::vector<Event> events; // in time order
};

// Immutable once read; shared by the nodes using it.
class SkeletonData : public veved2d::Ref {
public:
    // Null (one log line naming the file) when the text is no valid
    // skeleton; positions are multiplied by scale.
    static SkeletonData* createFromJson(const std::string& text, float scale, const std::string& fileName);
    // Reads the file through the file utilities.
    static SkeletonData* createFromJsonFile(const std::string& fileName, float scale);

    const std::vector<BoneData>& getBones() const { return _bones; }
    const std::vector<std::string>& getSkins() const { return _skins; }
    const std::vector<Animation>& getAnimations() const { return _animations; }
    int findBone(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
    bool hasSkin(const std::string& name) const;
    // The file it was read from, for log lines.
    const std::string& getFileName() const { return _fileName; }

private:
    std::string _fileName;
    std::vector<BoneData> _bones;
    std::vector<std::string> _skins;
    std::vector<Animation> _animations;
    // Names to positions in the lists above, filled as they are read.
    std::unordered_map<std::string, int> _boneIndex;
    std::unordered_map<std::string, size_t> _animationIndex;
};

class Atlas : public veved2d::Ref {
public:
    // Null (one log line naming the file) when the text is no valid atlas.
    static Atlas* createFromText(const std::string& text, const std::string& fileName);
    static Atlas* createFromFile(const std::string& fileName);

    const std::string& getPage() const { return _page; }
    // In the file's order.
    const std::vector<std::string>& getRegions() const { return _regions; }

private:
    std::string _page;
    std::vector<std::string> _regions;
};

} // namespace spine
