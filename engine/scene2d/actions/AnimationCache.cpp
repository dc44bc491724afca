/*
 * Maps names to animations and fills that map from property lists. A file is read into a
 * dictionary, the sprite sheets it lists are loaded into the sprite-frame cache, and then the
 * parser for its format builds the animations. That order matters because both parsers find sprite
 * frames by name in that cache. Entries of the wrong kind are mostly logged and skipped, so one
 * bad entry does not stop the rest from loading.
 */
#include "engine/scene2d/actions/AnimationCache.h"

#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/Animation.h"

namespace veved2d {

namespace animationcache_detail {

// Holds the reference obtained from new until destroyInstance gives it up.
AnimationCache* s_sharedAnimationCache = nullptr;

// The value under the key, or null when absent.
const Value* findValue(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    // The result points into the map itself, so it is usable only while the map and that entry
    // exist. The helpers below pass on such pointers too.
    return it == map.end() ? nullptr : &it->second;
}

// The value under the key when it is of the kind; null when absent, and
// when of another kind (logged, naming what holds it).
const Value* findOfKind(const ValueMap& map, const char* key, Value::Type kind, const std::string& where)
{
    const Value* value = findValue(map, key);
    // An absent key comes back as null without a log line, since the keys looked up this way may
    // be left out; only a wrong kind is reported.
    if (!value || value->getType() == kind)
        return value;
    log("AnimationCache: \"%s\" of %s is not %s, skipped", key, where.c_str(),
        kind == Value::Type::MAP ? "a dictionary" : "an array");
    return nullptr;
}

const ValueMap* findMap(const ValueMap& map, const char* key, const std::string& where)
{
    const Value* value = findOfKind(map, key, Value::Type::MAP, where);
    return value ? &value->asValueMap() : nullptr;
}

const ValueVector* findArray(const ValueMap& map, const char* key, const std::string& where)
{
    const Value* value = findOfKind(map, key, Value::Type::VECTOR, where);
    return value ? &value->asValueVector() : nullptr;
}

// Calls fn(name, animation, frames) for every entry of an "animations"
// dictionary that is a dictionary with a non-empty "frames" array; entries
// of other kinds are logged and skipped.
template <class Fn>
void forEachAnimation(const ValueMap& animations, Fn fn)
{
    for (const auto& entry : animations) {
        if (entry.second.getType() != Value::Type::MAP) {
            log("AnimationCache: animation \"%s\" is not a dictionary, skipped", entry.first.c_str());
            continue;
        }
        const ValueMap& animation = entry.second.asValueMap();
        // A missing or empty frame list drops the entry silently, while one of another kind is
        // logged by findArray.
        const ValueVector* frames = findArray(animation, "frames", "animation \"" + entry.first + "\"");
        if (frames && !frames->empty())
            fn(entry.first, animation, *frames);
    }
}

// A missing number counts as 0. A definition without its delay therefore gives an animation of no
// duration, and a frame without delay units takes up no time.
float floatOf(const ValueMap& map, const char* key)
{
    const Value* value = findValue(map, key);
    return value ? value->asFloat() : 0.0f;
}

} // namespace animationcache_detail

AnimationCache::AnimationCache() = default;

AnimationCache::~AnimationCache() = default;

AnimationCache* AnimationCache::getInstance()
{
    // The check takes no lock, so the first call must not be made from two threads at once.
    if (!animationcache_detail::s_sharedAnimationCache) {
        animationcache_detail::s_sharedAnimationCache = new AnimationCache();
        animationcache_detail::s_sharedAnimationCache->init();
    }
    return animationcache_detail::s_sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    releaseAndClear(animationcache_detail::s_sharedAnimationCache);
}

bool AnimationCache::init()
{
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name)
{
    if (name.empty())
        return;
    _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name)
{
    // The cache keeps its own reference and hands out a plain pointer; a caller that needs the
    // animation after its removal or replacement must retain it.
    return _animations.at(name);
}

void AnimationCache::addAnimationsWithFile(const std::string& plist)
{
    if (plist.empty()) {
        log("%s error:file name is empty!", "veved2d::AnimationCache::addAnimationsWithFile");
        return;
    }
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    // There is no return here, but an empty dictionary has no animations entry, so the call below
    // ends at once.
    if (dictionary.empty())
        log("AnimationCache::addAnimationsWithFile error:%s not exist!", plist.c_str());
    addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist)
{
    using namespace animationcache_detail;
    // Without this key nothing happens at all, and the listed sprite sheets are not loaded either.
    // If the key is there but holds another kind, the sheets are still loaded before the function
    // returns.
    if (!findValue(dictionary, "animations"))
        return;
    const ValueMap* animations = findMap(dictionary, "animations", plist);
    // A file without properties is read as format 1. Properties without a format number give 0,
    // which neither parser takes, so only the sprite sheets are loaded.
    int format = 1;
    if (const ValueMap* properties = findMap(dictionary, "properties", plist)) {
        const Value* formatValue = findValue(*properties, "format");
        format = formatValue ? formatValue->asInt() : 0;
        if (const ValueVector* sheets = findArray(*properties, "spritesheets", plist)) {
            SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
            for (const Value& sheet : *sheets) {
                if (sheet.getType() != Value::Type::STRING) {
                    log("AnimationCache: a sprite sheet of %s is not a text, skipped", plist.c_str());
                    continue;
                }
                // The sheet's name is resolved against the path of the definition file, so plist
                // must be that path even when the dictionary was parsed elsewhere.
                frameCache->addSpriteFramesWithFile(
                    FileUtils::getInstance()->fullPathFromRelativeFile(sheet.asString(), plist));
            }
        }
    }
    if (!animations)
        return;
    // Any other format number adds no animations and is not logged.
    if (format == 1)
        parseVersion1(*animations);
    else if (format == 2)
        parseVersion2(*animations);
}

// In this format an animation is a plain list of frame names, each shown for one unit, played
// once. Four names with a delay of 0.1 last 0.4 s; if one name is unknown it is left out and the
// rest last 0.3 s.
void AnimationCache::parseVersion1(const ValueMap& animations)
{
    using namespace animationcache_detail;
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    forEachAnimation(animations, [&](const std::string& name, const ValueMap& animation, const ValueVector& names) {
        Vector<AnimationFrame*> frames(static_cast<ssize_t>(names.size()));
        for (const Value& frameName : names) {
            if (SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(frameName.asString()))
                frames.pushBack(AnimationFrame::create(spriteFrame, 1.0f, ValueMap()));
        }
        // When no name could be found nothing is stored, so an animation already under this name
        // stays.
        if (!frames.empty())
            getInstance()->addAnimation(Animation::create(frames, floatOf(animation, "delay"), 1), name);
    });
}

// Here each frame is a dictionary with its own delay units and optional user information, and the
// animation may set its loops and whether the original frame is restored.
void AnimationCache::parseVersion2(const ValueMap& animations)
{
    using namespace animationcache_detail;
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    forEachAnimation(animations, [&](const std::string& name, const ValueMap& animation, const ValueVector& list) {
        Vector<AnimationFrame*> frames(static_cast<ssize_t>(list.size()));
        for (const Value& item : list) {
            if (item.getType() != Value::Type::MAP) {
                log("AnimationCache: a frame of animation \"%s\" is not a dictionary, skipped", name.c_str());
                continue;
            }
            const ValueMap& frame = item.asValueMap();
            const Value* frameName = findValue(frame, "spriteframe");
            SpriteFrame* spriteFrame =
                frameCache->getSpriteFrameByName(frameName ? frameName->asString() : std::string());
            // A skipped frame takes its delay units with it, so the animation becomes shorter
            // instead of showing a gap.
            if (!spriteFrame)
                continue;
            const Value* notification = findValue(frame, "notification");
            // A notification that is not a dictionary is treated as absent. The frame then has
            // empty user information, and Animate shows it without announcing it.
            const bool hasInfo = notification && notification->getType() == Value::Type::MAP;
            frames.pushBack(AnimationFrame::create(spriteFrame, floatOf(frame, "delayUnits"),
                                                   hasInfo ? notification->asValueMap() : ValueMap()));
        }
        // Without an entry the animation plays once. The number is read as an int and then made
        // unsigned, so -1 turns into the largest unsigned value, a practically endless count.
        const Value* loops = findValue(animation, "loops");
        const Value* restore = findValue(animation, "restoreOriginalFrame");
        Animation* built = Animation::create(frames, floatOf(animation, "delayPerUnit"),
                                             loops ? static_cast<unsigned int>(loops->asInt()) : 1u);
        built->setRestoreOriginalFrame(restore && restore->asBool());
        // Unlike format 1, the animation is stored even when none of its frames was found; it then
        // has no units and a duration of 0.
        getInstance()->addAnimation(built, name);
    });
}

} // namespace veved2d
