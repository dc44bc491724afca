/*
 * Turns skeleton JSON and atlas text into the objects the nodes share, or refuses the whole text:
 * one wrong field fails the file, the half-built object is deleted and a line naming the file is
 * logged. Skeleton text goes through a nesting scan, then the parser, then the readers for bones,
 * skins and animations. Bones must be read before animations, because timelines find their bones
 * through the index readBones fills. The scale is applied last, once everything has been accepted.
 */
#include "engine/editor-support/spine/SkeletonData.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"

#include <rapidjson/document.h>

#include <cmath>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace spine {

namespace {

using Json = rapidjson::Value;

// Deeper skeleton files are refused.
constexpr int kMaxDepth = 256;
// A shorter looping animation would complete millions of loops a second.
constexpr float kShortestDuration = 0.001f;

// Whether the text's arrays and objects nest at most kMaxDepth deep
// (brackets inside strings do not count).
bool shallowEnough(const std::string& text)
{
    // Counts the brackets now open: the 256th nested one passes, the 257th refuses the text. A
    // stray closer can take the count below zero; that text is left for the parser to reject.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escape hides the character after it, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// An absent key succeeds and leaves out as it was, so the caller's initial value is the default. A
// present one must be a number within plus or minus 1e9; null or a string fails the file.
bool optNumber(const Json& object, const char* key, float& out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return true;
    if (!it->value.IsNumber())
        return false;
    const double d = it->value.GetDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        return false;
    out = veved2d::checked::toFloat(d);
    return true;
}

bool optString(const Json& object, const char* key, std::string& out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return true;
    if (!it->value.IsString())
        return false;
    // Copied by length, so a string with an embedded NUL keeps its full text.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Checks for the key itself because optNumber would let a missing time pass. Equal times are
// accepted: after a key at 0.5, another at 0.5 passes and one at 0.4 fails.
bool keyTime(const Json& key, float last, float& time)
{
    if (!key.IsObject() || !key.HasMember("time") || !optNumber(key, "time", time))
        return false;
    return time >= 0 && time >= last;
}

bool readBones(const Json& doc, std::vector<BoneData>& bones, std::unordered_map<std::string, int>& index)
{
    auto it = doc.FindMember("bones");
    if (it == doc.MemberEnd() || !it->value.IsArray())
        return false;
    for (const Json& b : it->value.GetArray()) {
        BoneData bone;
        // A missing name leaves bone.name empty and is refused like an empty or repeated one.
        if (!b.IsObject() || !optString(b, "name", bone.name) || bone.name.empty() || index.count(bone.name))
            return false;
        std::string parent;
        if (!optString(b, "parent", parent))
            return false;
        if (!parent.empty()) {
            // Only bones already read are in the index, so a parent's position is below its
            // child's and no bone can be its own ancestor. Skeleton::updateWorldTransform relies
            // on this to work in one pass.
            auto found = index.find(parent);
            if (found == index.end())
                return false;
            bone.parent = found->second;
        }
        if (!optNumber(b, "x", bone.x) || !optNumber(b, "y", bone.y) || !optNumber(b, "rotation", bone.rotation))
            return false;
        // Indexed under the position the push_back gives it, and before the move takes bone.name
        // away.
        index.emplace(bone.name, static_cast<int>(bones.size()));
        bones.push_back(std::move(bone));
    }
    return true;
}

// Gathers the latest key or event time of all lists in end, as the default duration. On false,
// anim may be half filled and the caller drops it.
bool readAnimation(const Json& a, const std::unordered_map<std::string, int>& bones, Animation& anim)
{
    if (!a.IsObject() || !optString(a, "name", anim.name) || anim.name.empty())
        return false;
    float end = 0;
    auto tl = a.FindMember("bones");
    if (tl != a.MemberEnd()) {
        if (!tl->value.IsObject())
            return false;
        for (auto& m : tl->value.GetObject()) {
            BoneTimeline line;
            const std::string name(m.name.GetString(), m.name.GetStringLength());
            auto bone = bones.find(name);
            if (bone == bones.end() || !m.value.IsObject())
                return false;
            line.bone = bone->second;
            auto rot = m.value.FindMember("rotate");
            if (rot != m.value.MemberEnd()) {
                if (!rot->value.IsArray())
                    return false;
                // The order is checked per list: last starts again at 0 for rotate, translate and
                // events.
                float last = 0;
                for (const Json& k : rot->value.GetArray()) {
                    RotateKey key{0, 0};
                    if (!keyTime(k, last, key.time) || !optNumber(k, "angle", key.angle))
                        return false;
                    last = key.time;
                    line.rotate.push_back(key);
                }
                end = std::max(end, last);
            }
            auto tr = m.value.FindMember("translate");
            if (tr != m.value.MemberEnd()) {
                if (!tr->value.IsArray())
                    return false;
                float last = 0;
                for (const Json& k : tr->value.GetArray()) {
                    TranslateKey key{0, 0, 0};
                    if (!keyTime(k, last, key.time) || !optNumber(k, "x", key.x) || !optNumber(k, "y", key.y))
                        return false;
                    last = key.time;
                    line.translate.push_back(key);
                }
                end = std::max(end, last);
            }
            anim.timelines.push_back(std::move(line));
        }
    }
    auto ev = a.FindMember("events");
    if (ev != a.MemberEnd()) {
        if (!ev->value.IsArray())
            return false;
        float last = 0;
        for (const Json& e : ev->value.GetArray()) {
            Event event;
            if (!keyTime(e, last, event.time) || !optString(e, "name", event.data.name) ||
                !optNumber(e, "float", event.data.floatValue) || !optString(e, "string", event.data.stringValue))
                return false;
            auto i = e.FindMember("int");
            if (i != e.MemberEnd()) {
                // IsInt holds only for integers in int's range, so 1.5 or 3000000000 fails the
                // file instead of being cut.
                if (!i->value.IsInt())
                    return false;
                event.data.intValue = i->value.GetInt();
            }
            last = event.time;
            anim.events.push_back(std::move(event));
        }
        end = std::max(end, last);
    }
    // A duration in the file replaces the default even when it is shorter: keys up to 1.5 and
    // events up to 2 give 2, but a given duration of 1 gives 1, with the later keys and events
    // kept.
    anim.duration = end;
    if (!optNumber(a, "duration", anim.duration) || anim.duration < 0)
        return false;
    // Exactly 0 is let through, while 0.0005 is refused.
    if (anim.duration > 0 && anim.duration < kShortestDuration)
        return false;
    return true;
}

} // namespace

int SkeletonData::findBone(const std::string& name) const
{
    auto it = _boneIndex.find(name);
    return it == _boneIndex.end() ? -1 : it->second;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const
{
    auto it = _animationIndex.find(name);
    // Points into _animations, which does not change after reading, so the pointer holds only as
    // long as the data does.
    return it == _animationIndex.end() ? nullptr : &_animations[it->second];
}

bool SkeletonData::hasSkin(const std::string& name) const
{
    for (const std::string& s : _skins)
        if (s == name)
            return true;
    return false;
}

SkeletonData* SkeletonData::createFromJson(const std::string& text, float scale, const std::string& fileName)
{
    rapidjson::Document doc;
    const bool shallow = shallowEnough(text);
    // With this flag the parser does not recurse, so nesting does not use up the call stack. Text
    // that is too deep is not parsed at all, and ok is then false before doc is looked at.
    if (shallow)
        doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    auto* data = new SkeletonData();
    data->_fileName = fileName;
    bool ok = shallow && !doc.HasParseError() && doc.IsObject() && readBones(doc, data->_bones, data->_boneIndex);
    if (ok && doc.HasMember("skins")) {
        const Json& skins = doc["skins"];
        ok = skins.IsArray();
        for (rapidjson::SizeType i = 0; ok && i < skins.Size(); ++i) {
            ok = skins[i].IsString();
            if (ok)
                data->_skins.emplace_back(skins[i].GetString(), skins[i].GetStringLength());
        }
    }
    if (ok && doc.HasMember("animations")) {
        const Json& anims = doc["animations"];
        ok = anims.IsArray();
        for (rapidjson::SizeType i = 0; ok && i < anims.Size(); ++i) {
            Animation anim;
            // readAnimation goes first because it fills anim.name. The emplace stores the position
            // the push_back will give, and a repeated name makes it fail, which refuses the file.
            ok = readAnimation(anims[i], data->_boneIndex, anim) &&
                 data->_animationIndex.emplace(anim.name, data->_animations.size()).second;
            if (ok)
                data->_animations.push_back(std::move(anim));
        }
    }
    if (!ok) {
        delete data;
        veved2d::log("Spine: Error reading skeleton file: %s", fileName.c_str());
        return nullptr;
    }
    // A NaN or infinite scale counts as 1; zero and negative ones are applied as given.
    if (!std::isfinite(scale))
        scale = 1;
    for (BoneData& b : data->_bones) {
        b.x *= scale;
        b.y *= scale;
    }
    // Translate keys scale with the bone positions: at 0.5, a bone at x 40 moves to 20 and a key
    // with x 10 becomes 5. Angles and times stay.
    for (Animation& a : data->_animations)
        for (BoneTimeline& t : a.timelines)
            for (TranslateKey& k : t.translate) {
                k.x *= scale;
                k.y *= scale;
            }
    data->autorelease();
    return data;
}

SkeletonData* SkeletonData::createFromJsonFile(const std::string& fileName, float scale)
{
    // An empty text needs no check here: it does not parse, so createFromJson logs and returns
    // null.
    const std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(fileName);
    return createFromJson(text, scale, fileName);
}

Atlas* Atlas::createFromText(const std::string& text, const std::string& fileName)
{
    auto* atlas = new Atlas();
    std::istringstream lines(text);
    std::string line;
    bool ok = true, page = false;
    std::unordered_set<std::string> names;
    while (ok && std::getline(lines, line)) {
        // Lets in files with CRLF line ends. It also cuts a region line without a name down to the
        // bare word, which matches neither prefix below and is refused.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty())
            continue;
        // A second page line, or a region before the page, falls through to the last branch and
        // fails.
        if (line.compare(0, 5, "page ") == 0 && !page) {
            atlas->_page = line.substr(5);
            page = !atlas->_page.empty();
            ok = page;
        } else if (line.compare(0, 7, "region ") == 0 && page) {
            std::string name = line.substr(7);
            ok = !name.empty() && names.insert(name).second;
            atlas->_regions.push_back(std::move(name));
        } else {
            ok = false;
        }
    }
    // Text without a page, empty text included, fails here even though no single line was wrong.
    if (!ok || !page) {
        delete atlas;
        veved2d::log("Spine: Error reading atlas file: %s", fileName.c_str());
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

Atlas* Atlas::createFromFile(const std::string& fileName)
{
    return createFromText(veved2d::FileUtils::getInstance()->getStringFromFile(fileName), fileName);
}

} // namespace spine
