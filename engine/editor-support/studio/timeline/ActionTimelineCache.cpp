/*
 * Builds timeline actions from JSON or .csb content and keeps one finished action per file name.
 * The load calls return that kept action itself, while the create calls return a clone of it. JSON
 * timelines are read by a creator looked up by frame type; .csb bytes are verified first and then
 * read by property name. The simulator path leaves the cache aside. Entries are keyed by the name
 * as it was passed in, not by the resolved path, so two spellings of one path make two entries.
 */
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"

#include "engine/base/Log.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <algorithm>
#include <map>

namespace vevedstudio {
namespace timeline {

namespace {

ActionTimelineCache* sharedCache = nullptr;

// The generated frame tables have no common base that offers these accessors, so a template reads
// the two members they share.
template <class T>
void readCommon(Frame* frame, const T* table)
{
    frame->setFrameIndex(static_cast<unsigned int>(table->frameIndex()));
    frame->setTween(table->tween());
}

} // namespace

// Created on first use, and created again, empty, when called after destroyInstance.
ActionTimelineCache* ActionTimelineCache::getInstance()
{
    if (!sharedCache)
        sharedCache = new ActionTimelineCache();
    return sharedCache;
}

// Gives null while no cache exists, for callers such as clean-up that should not create one just
// to ask.
ActionTimelineCache* ActionTimelineCache::peekInstance()
{
    return sharedCache;
}

// Deleting null does nothing, so a second call, or one before the first use, is allowed. Pointers
// taken from getInstance earlier are dangling afterwards.
void ActionTimelineCache::destroyInstance()
{
    delete sharedCache;
    sharedCache = nullptr;
}

ActionTimelineCache::~ActionTimelineCache()
{
    _animationActions.clear();
}

// Clones already handed out have timelines of their own and play on; the next create call for a
// name builds its action again.
void ActionTimelineCache::purge()
{
    _animationActions.clear();
}

// The name must be spelled as it was when the action was loaded.
void ActionTimelineCache::removeAction(const std::string& fileName)
{
    _animationActions.erase(fileName);
}

// The text after the last dot decides, case included: "ui/menu.csb" goes to the binary reader,
// "ui/menu.CSB" gives null. A name without a dot is compared as a whole.
ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    const std::string suffix = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    if (suffix == "csb")
        return getInstance()->createActionWithFlatBuffersFile(fileName);
    if (suffix == "json" || suffix == "ExportJson")
        return getInstance()->createActionFromJson(fileName);
    return nullptr;
}

ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName)
{
    // A name that is not in the map yields null here, which the test below relies on.
    ActionTimeline* action = _animationActions.at(fileName);
    if (!action)
        action = loadAnimationActionWithFile(fileName);
    // The kept action serves as a template. Running an action binds its timelines to nodes and
    // moves its playhead, so two users of one instance would disturb each other.
    return action ? action->clone() : nullptr;
}

// The content counts only while the name is not cached yet. To take up changed content under the
// same name, call removeAction first.
ActionTimeline* ActionTimelineCache::createActionFromContent(const std::string& fileName, const std::string& content)
{
    ActionTimeline* action = _animationActions.at(fileName);
    if (!action)
        action = loadAnimationActionWithContent(fileName, content);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::string content = files->getStringFromFile(files->fullPathForFilename(fileName));
    return loadAnimationActionWithContent(fileName, content);
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content)
{
    if (ActionTimeline* cached = _animationActions.at(fileName))
        return cached;
    rapidjson::Document doc;
    parseStudioJson(doc, content);
    const JsonValueReader* json = JsonValueReader::getInstance();
    const rapidjson::Value& actionJson = json->getSubDictionary(doc, "action");
    ActionTimeline* action = ActionTimeline::create();
    // A missing duration falls back to 0, with which step moves nothing; a missing speed falls
    // back to 1, the normal pace.
    action->setDuration(json->getIntValue(actionJson, "duration", 0));
    action->setTimeSpeed(json->getFloatValue(actionJson, "speed", 1.0f));
    const int count = json->getArrayCount(actionJson, "timelines");
    // A timeline whose frameType is missing or has no creator comes back null and is left out,
    // while the others are still read.
    for (int i = 0; i < count; ++i)
        if (Timeline* timeline = readJsonTimeline(json->getDictionaryFromArray(actionJson, "timelines", i)))
            action->addTimeline(timeline);
    // An action without timelines is kept like any other, so its content is not parsed again until
    // the entry is removed.
    _animationActions.insert(fileName, action);
    return action;
}

// The frame type belongs to the timeline, so one creator makes all of its frames. The creator
// fills in the value alone; frame index and tween are set here, which is why the JSON frame
// readers below leave them out.
Timeline* ActionTimelineCache::readJsonTimeline(const rapidjson::Value& timelineJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    const char* frameType = json->getStringValue(timelineJson, "frameType");
    if (!frameType)
        return nullptr;
    auto creator = _funcs.find(frameType);
    if (creator == _funcs.end() || !creator->second)
        return nullptr;
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(json->getIntValue(timelineJson, "actionTag", 0));
    const int count = json->getArrayCount(timelineJson, "frames");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& frameJson = json->getDictionaryFromArray(timelineJson, "frames", i);
        Frame* frame = creator->second(&frameJson);
        // Skipping a frame does not shift the others, as each one carries its own index.
        if (!frame)
            continue;
        // Clamped before the cast: -5 becomes 0, where the cast alone would make it 4294967291.
        frame->setFrameIndex(static_cast<unsigned int>(std::max(0, json->getIntValue(frameJson, "frameIndex", 0))));
        frame->setTween(json->getBoolValue(frameJson, "tween", false));
        timeline->addFrame(frame);
    }
    return timeline;
}

Frame* ActionTimelineCache::readJsonVisibleFrame(const rapidjson::Value& frameJson)
{
    auto* frame = VisibleFrame::create();
    frame->setVisible(JsonValueReader::getInstance()->getBoolValue(frameJson, "value", false));
    return frame;
}

Frame* ActionTimelineCache::readJsonPositionFrame(const rapidjson::Value& frameJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    auto* frame = PositionFrame::create();
    frame->setPosition(veved2d::Vec2(json->getFloatValue(frameJson, "x", 0), json->getFloatValue(frameJson, "y", 0)));
    return frame;
}

// A missing x or y reads as 0, not 1, which shrinks the node to nothing on that axis.
Frame* ActionTimelineCache::readJsonScaleFrame(const rapidjson::Value& frameJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    auto* frame = ScaleFrame::create();
    frame->setScaleX(json->getFloatValue(frameJson, "x", 0));
    frame->setScaleY(json->getFloatValue(frameJson, "y", 0));
    return frame;
}

namespace {

// Skew and rotation-skew frames read the same two members.
template <typename SkewKind>
Frame* jsonSkewFrame(const rapidjson::Value& frameJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    auto* frame = SkewKind::create();
    frame->setSkewX(json->getFloatValue(frameJson, "x", 0));
    frame->setSkewY(json->getFloatValue(frameJson, "y", 0));
    return frame;
}

} // namespace

Frame* ActionTimelineCache::readJsonSkewFrame(const rapidjson::Value& frameJson)
{
    return jsonSkewFrame<SkewFrame>(frameJson);
}

Frame* ActionTimelineCache::readJsonRotationSkewFrame(const rapidjson::Value& frameJson)
{
    return jsonSkewFrame<RotationSkewFrame>(frameJson);
}

Frame* ActionTimelineCache::readJsonRotationFrame(const rapidjson::Value& frameJson)
{
    auto* frame = RotationFrame::create();
    frame->setRotation(JsonValueReader::getInstance()->getFloatValue(frameJson, "rotation", 0));
    return frame;
}

Frame* ActionTimelineCache::readJsonAnchorPointFrame(const rapidjson::Value& frameJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    auto* frame = AnchorPointFrame::create();
    frame->setAnchorPoint(
        veved2d::Vec2(json->getFloatValue(frameJson, "x", 0), json->getFloatValue(frameJson, "y", 0)));
    return frame;
}

Frame* ActionTimelineCache::readJsonColorFrame(const rapidjson::Value& frameJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    // Keeps the low eight bits instead of clamping: 300 gives 44 and -1 gives 255.
    auto byte = [&](const char* key) {
        return static_cast<std::uint8_t>(static_cast<unsigned int>(json->getIntValue(frameJson, key, 0)) & 0xFF);
    };
    auto* frame = ColorFrame::create();
    frame->setColor(veved2d::Color3B(byte("red"), byte("green"), byte("blue")));
    return frame;
}

Frame* ActionTimelineCache::readJsonTextureFrame(const rapidjson::Value& frameJson)
{
    auto* frame = TextureFrame::create();
    if (const char* value = JsonValueReader::getInstance()->getStringValue(frameJson, "value")) {
        // The choice is made once, while reading, and stays in the kept action. A sprite sheet
        // must therefore be loaded before the JSON that names its frames; otherwise the value is
        // taken as a file under the loader's JSON path.
        if (veved2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(value))
            frame->setTextureName(value);
        else
            frame->setTextureName(veved2d::CSLoader::getInstance()->getJsonPath() + value);
    }
    return frame;
}

Frame* ActionTimelineCache::readJsonEventFrame(const rapidjson::Value& frameJson)
{
    auto* frame = EventFrame::create();
    // Without a value the frame keeps the event it was created with.
    if (const char* value = JsonValueReader::getInstance()->getStringValue(frameJson, "value"))
        frame->setEvent(value);
    return frame;
}

Frame* ActionTimelineCache::readJsonZOrderFrame(const rapidjson::Value& frameJson)
{
    auto* frame = ZOrderFrame::create();
    frame->setZOrder(JsonValueReader::getInstance()->getIntValue(frameJson, "value", 0));
    return frame;
}

// Sets a start frame, where the .csb reader of the same frame kind sets a single frame index and
// an animation name.
Frame* ActionTimelineCache::readJsonInnerActionFrame(const rapidjson::Value& frameJson)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    auto* frame = InnerActionFrame::create();
    frame->setInnerActionType(json->getIntValue(frameJson, "innerActionType", 0));
    frame->setStartFrameIndex(json->getIntValue(frameJson, "startFrame", 0));
    return frame;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string& fileName)
{
    ActionTimeline* action = _animationActions.at(fileName);
    if (!action)
        action = loadAnimationActionWithFlatBuffersFile(fileName);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName)
{
    if (ActionTimeline* cached = _animationActions.at(fileName))
        return cached;
    auto* files = veved2d::FileUtils::getInstance();
    const veved2d::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    // A missing or empty file gives null and leaves no entry, so a later call tries the file
    // again.
    if (data.isNull() || data.getSize() <= 0)
        return nullptr;
    ActionTimeline* action = readCsbAction(data.getBytes(), static_cast<size_t>(data.getSize()), fileName);
    if (action)
        _animationActions.insert(fileName, action);
    return action;
}

// As with JSON content, the buffer is ignored when the name is already cached, even if its bytes
// differ.
ActionTimeline* ActionTimelineCache::createActionFromBuffer(const veved2d::Data& data, const std::string& fileName)
{
    ActionTimeline* action = _animationActions.at(fileName);
    if (!action)
        action = loadActionFromBuffer(data, fileName);
    return action ? action->clone() : nullptr;
}

// The bytes have to live for this call alone: strings and numbers are copied into the frames, and
// the finished action keeps no pointer into the buffer.
ActionTimeline* ActionTimelineCache::loadActionFromBuffer(const veved2d::Data& data, const std::string& fileName)
{
    if (ActionTimeline* cached = _animationActions.at(fileName))
        return cached;
    if (data.isNull() || data.getSize() <= 0)
        return nullptr;
    ActionTimeline* action = readCsbAction(data.getBytes(), static_cast<size_t>(data.getSize()), fileName);
    if (action)
        _animationActions.insert(fileName, action);
    return action;
}

// Converts the named file anew on each call and returns the action itself instead of a clone, as
// the cache does not hold it. The converter's isSimulator flag is set before the build and is not
// reset here.
ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string& fileName)
{
    auto* converter = CsbConverter::getInstance();
    converter->isSimulator = true;
    flatbuffers::FlatBufferBuilder* builder = converter->buildFromCsdForSimulator(fileName);
    if (!builder)
        return nullptr;
    ActionTimeline* action = readCsbAction(builder->GetBufferPointer(), builder->GetSize(), fileName);
    // The bytes belong to the builder, so it can be released only after the action has been read
    // from them.
    converter->releaseBuilder();
    return action;
}

ActionTimeline* ActionTimelineCache::readCsbAction(const unsigned char* bytes, size_t size,
                                                  const std::string& fileName)
{
    // FlatBuffers accessors follow offsets in the bytes without bounds checks, so the verification
    // has to come before buildAction. The file name serves the log message alone.
    if (!bytes || !csb::verifyCsbFile(bytes, size)) {
        veved2d::log("ActionTimelineCache: %s is not a valid .csb file", fileName.c_str());
        return nullptr;
    }
    return buildAction(bytes);
}

ActionTimeline* ActionTimelineCache::buildAction(const unsigned char* bytes)
{
    const csb::CsbFile* file = csb::GetCsbFile(bytes);
    auto* action = ActionTimeline::create();
    if (!action)
        return nullptr;
    const csb::CsbNodeAction* nodeAction = file->action();
    // Without an action table duration and speed are both 0, so step returns at once, yet the
    // clips below are still registered.
    action->setDuration(nodeAction ? nodeAction->duration() : 0);
    action->setTimeSpeed(nodeAction ? nodeAction->speed() : 0.0f);

    if (const auto* clips = file->animationList()) {
        for (const auto* clip : *clips) {
            if (!clip)
                continue;
            // A clip without a name is stored under the empty string. Of two clips with the same
            // name addAnimationInfo keeps the first.
            action->addAnimationInfo(AnimationInfo(clip->name() ? clip->name()->str() : std::string(),
                                                   clip->startIndex(), clip->endIndex()));
        }
    }

    // Sorts the timelines by property name, because the order of adding is the order in which they
    // are moved on each frame: "Alpha" comes before "Position" whatever the file says. Timelines
    // of the same property keep their file order. A clone regroups them by action tag but keeps
    // this order within a tag.
    std::multimap<std::string, Timeline*> byProperty;
    if (nodeAction && nodeAction->timelines()) {
        for (const auto* table : *nodeAction->timelines()) {
            if (!table)
                continue;
            // A null result also covers a table without a property, so the property read on the
            // next line is present.
            if (Timeline* timeline = readCsbTimeline(table))
                byProperty.emplace(table->property()->str(), timeline);
        }
    }
    for (const auto& entry : byProperty)
        action->addTimeline(entry.second);
    return action;
}

// The property name decides which member of a frame holder is read, and some members serve several
// properties: "Scale", "RotationSkew" and "AnchorPoint" all use scaleFrame, "Alpha" and "ZOrder"
// both use intFrame. A missing or empty property gives null, but an unknown one, or a missing
// frame list, gives a timeline without frames.
Timeline* ActionTimelineCache::readCsbTimeline(const csb::CsbTimeline* table)
{
    if (!table || !table->property() || table->property()->size() == 0)
        return nullptr;
    const std::string property = table->property()->str();
    auto* timeline = Timeline::create();
    timeline->setActionTag(table->actionTag());
    const auto* frames = table->frames();
    if (!frames)
        return timeline;
    for (const auto* holder : *frames) {
        if (!holder)
            continue;
        Frame* frame = nullptr;
        if (property == "VisibleForFrame") {
            if (holder->boolFrame())
                frame = readCsbVisibleFrame(holder->boolFrame());
        } else if (property == "Position") {
            if (holder->pointFrame())
                frame = readCsbPositionFrame(holder->pointFrame());
        } else if (property == "Scale") {
            if (holder->scaleFrame())
                frame = readCsbScaleFrame(holder->scaleFrame());
        } else if (property == "RotationSkew") {
            if (holder->scaleFrame())
                frame = readCsbRotationSkewFrame(holder->scaleFrame());
        } else if (property == "CColor") {
            if (holder->colorFrame())
                frame = readCsbColorFrame(holder->colorFrame());
        } else if (property == "FrameEvent") {
            if (holder->eventFrame())
                frame = readCsbEventFrame(holder->eventFrame());
        } else if (property == "FileData") {
            if (holder->textureFrame())
                frame = readCsbTextureFrame(holder->textureFrame());
        } else if (property == "Alpha") {
            if (holder->intFrame())
                frame = readCsbAlphaFrame(holder->intFrame());
        } else if (property == "AnchorPoint") {
            if (holder->scaleFrame())
                frame = readCsbAnchorPointFrame(holder->scaleFrame());
        } else if (property == "ZOrder") {
            if (holder->intFrame())
                frame = readCsbZOrderFrame(holder->intFrame());
        } else if (property == "ActionValue") {
            if (holder->innerActionFrame())
                frame = readCsbInnerActionFrame(holder->innerActionFrame());
        } else if (property == "BlendFunc") {
            if (holder->blendFrame())
                frame = readCsbBlendFrame(holder->blendFrame());
        }
        // Still null when the holder lacks the member that the property calls for, or when the
        // property is unknown; such a holder adds nothing.
        if (frame)
            timeline->addFrame(frame);
    }
    return timeline;
}

// Lays the control points out flat, x before y: (0.1, 0.2) and (0.8, 0.9) become 0.1, 0.2, 0.8,
// 0.9. Without an easing table the frame keeps the tween type and parameters it was created with.
void ActionTimelineCache::readCsbEasing(Frame* frame, const csb::CsbEasing* easing)
{
    if (!easing)
        return;
    frame->setTweenType(easing->type());
    if (const auto* points = easing->points()) {
        std::vector<float> params;
        params.reserve(points->size() * 2);
        for (const auto* point : *points) {
            params.push_back(point->x());
            params.push_back(point->y());
        }
        frame->setEasingParams(params);
    }
}

Frame* ActionTimelineCache::readCsbVisibleFrame(const csb::CsbBoolFrame* table)
{
    auto* frame = VisibleFrame::create();
    frame->setVisible(table->value());
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbPositionFrame(const csb::CsbPointFrame* table)
{
    auto* frame = PositionFrame::create();
    // A missing position leaves the value the frame was created with; the scale reader below
    // writes zeros in that case.
    if (const auto* p = table->position())
        frame->setPosition(veved2d::Vec2(p->x(), p->y()));
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbScaleFrame(const csb::CsbScaleFrame* table)
{
    auto* frame = ScaleFrame::create();
    const auto* s = table->scale();
    frame->setScaleX(s ? s->scaleX() : 0.0f);
    frame->setScaleY(s ? s->scaleY() : 0.0f);
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

// Borrows the scale table: its scaleX holds the skew on x and its scaleY the skew on y, and
// neither is a factor here.
Frame* ActionTimelineCache::readCsbRotationSkewFrame(const csb::CsbScaleFrame* table)
{
    auto* frame = RotationSkewFrame::create();
    if (const auto* s = table->scale()) {
        frame->setSkewX(s->scaleX());
        frame->setSkewY(s->scaleY());
    }
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbColorFrame(const csb::CsbColorFrame* table)
{
    auto* frame = ColorFrame::create();
    const auto* c = table->color();
    // A missing color becomes black. Only red, green and blue are read, as opacity has a timeline
    // of its own under "Alpha".
    frame->setColor(c ? veved2d::Color3B(c->r(), c->g(), c->b()) : veved2d::Color3B(0, 0, 0));
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbEventFrame(const csb::CsbEventFrame* table)
{
    auto* frame = EventFrame::create();
    // An empty string is treated like a missing one, so setEvent is not called for it.
    if (table->value() && table->value()->size() > 0)
        frame->setEvent(table->value()->str());
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

// Type 0 names a file of its own and stores its full path. Type 1 names an image in a sprite
// sheet: the plist must exist, and the path is stored unchanged as the name. In other cases the
// name stays empty. Existence is tested while reading, so a file that appears later is not picked
// up as long as the action is cached.
Frame* ActionTimelineCache::readCsbTextureFrame(const csb::CsbTextureFrame* table)
{
    auto* frame = TextureFrame::create();
    std::string name;
    if (const auto* res = table->textureFile()) {
        auto* files = veved2d::FileUtils::getInstance();
        const std::string path = res->path() ? res->path()->str() : std::string();
        const std::string plist = res->plistFile() ? res->plistFile()->str() : std::string();
        if (res->resourceType() == 0) {
            if (!path.empty() && files->isFileExist(path))
                name = files->fullPathForFilename(path);
        } else if (res->resourceType() == 1) {
            if (!plist.empty() && files->isFileExist(plist))
                name = path;
        }
    }
    frame->setTextureName(name);
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbAlphaFrame(const csb::CsbIntFrame* table)
{
    auto* frame = AlphaFrame::create();
    // Keeps the low eight bits: 255 stays 255, but 256 becomes 0.
    frame->setAlpha(static_cast<std::uint8_t>(static_cast<unsigned int>(table->value()) & 0xFF));
    readCommon(frame, table);
    return frame;
}

Frame* ActionTimelineCache::readCsbAnchorPointFrame(const csb::CsbScaleFrame* table)
{
    auto* frame = AnchorPointFrame::create();
    const auto* s = table->scale();
    // The scale table carries the anchor here, scaleX as x and scaleY as y; without it the anchor
    // is (0, 0).
    frame->setAnchorPoint(s ? veved2d::Vec2(s->scaleX(), s->scaleY()) : veved2d::Vec2(0, 0));
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbZOrderFrame(const csb::CsbIntFrame* table)
{
    auto* frame = ZOrderFrame::create();
    frame->setZOrder(table->value());
    readCommon(frame, table);
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbInnerActionFrame(const csb::CsbInnerActionFrame* table)
{
    auto* frame = InnerActionFrame::create();
    readCommon(frame, table);
    frame->setInnerActionType(table->innerActionType());
    frame->setSingleFrameIndex(table->singleFrameIndex());
    // Set for each frame read here, even when the table has no animation name and an empty one is
    // stored below.
    frame->setEnterWithName(true);
    frame->setAnimationName(table->currentAniamtionName() ? table->currentAniamtionName()->str() : std::string());
    readCsbEasing(frame, table->easingData());
    return frame;
}

Frame* ActionTimelineCache::readCsbBlendFrame(const csb::CsbBlendFrame* table)
{
    auto* frame = BlendFuncFrame::create();
    // This pair stays in force when the table has no blendFunc; otherwise both factors are
    // replaced together, so a default source is never mixed with a destination from the file.
    veved2d::BlendFunc blend{1, 771};
    if (const auto* b = table->blendFunc())
        blend = veved2d::BlendFunc{static_cast<uint32_t>(b->src()), static_cast<uint32_t>(b->dst())};
    frame->setBlendFunc(blend);
    readCommon(frame, table);
    return frame;
}

} // namespace timeline
} // namespace vevedstudio
