// The JSON armature format (".json", ".exportjson").

#include "engine/base/Value.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/platform/files/FileUtils.h"

#include <rapidjson/document.h>

namespace vevedstudio {

namespace {

// Decodes a JSON armature document into reference-counted armature, animation and texture data and
// hands the finished objects to the load context. parseJson drives it: the root gives the content
// scale, nested decode functions then build armatures, animations and textures, and the listed
// sprite sheets come last. The order matters, because decodeArmature leaves its version in the
// context and the key frames of the animations are read by that version. A decoded object comes
// back holding one reference, which the caller releases after adding it to a parent or passes on
// to the context.
const JsonValueReader& reader()
{
    return *JsonValueReader::getInstance();
}

// A missing key makes the reader return the null default, and the field then keeps the value it
// was constructed with.
void readText(const rapidjson::Value& v, const char* key, std::string* field)
{
    if (const char* text = reader().getStringValue(v, key, nullptr))
        *field = text;
}

// A channel missing from the object counts as 255. hasColor is set in any case, so callers must
// first check that there is a colour to read.
void readColor(const rapidjson::Value& color, BaseData* node)
{
    node->a = reader().getIntValue(color, "a", 255);
    node->r = reader().getIntValue(color, "r", 255);
    node->g = reader().getIntValue(color, "g", 255);
    node->b = reader().getIntValue(color, "b", 255);
    node->hasColor = true;
}

// Fills the transform that bones and key frames share. Positions take both the global position
// scale and the file's content scale: x 10 with scales 2 and 0.25 is stored as 5. The context's
// contentScale must be set beforehand, since it starts at 0 and would put every position at the
// origin. Skews are stored as read, without the degree conversion the XML reader makes.
void decodeTransform(const rapidjson::Value& v, BaseData* node, const LoadContext* context)
{
    const float positionScale = DataReaderHelper::getPositionScale();
    node->x = reader().getFloatValue(v, "x", 0.0f) * positionScale * context->contentScale;
    node->y = reader().getFloatValue(v, "y", 0.0f) * positionScale * context->contentScale;
    node->zOrder = reader().getIntValue(v, "z", 0);
    node->skewX = reader().getFloatValue(v, "kX", 0.0f);
    node->skewY = reader().getFloatValue(v, "kY", 0.0f);
    node->scaleX = reader().getFloatValue(v, "cX", 1.0f);
    node->scaleY = reader().getFloatValue(v, "cY", 1.0f);

    // The data version decides where the colour is: 1.1 and later use the "color" member, so
    // version 1.0 goes to the branch below. When neither place holds a colour, hasColor is left
    // untouched.
    if (context->studioVersion >= DataReaderHelper::kVersionColorMember) {
        const rapidjson::Value& color = reader().getSubDictionary(v, "color");
        if (reader().hasValue(color))
            readColor(color, node);
    } else if (reader().hasIndex(v, 0)) {
        // Old data keep the colour as element 0 of the value itself.
        readColor(reader().getSubDictionary(v, 0), node);
    }
}

// Builds the display class that the type number selects and returns it with one reference for the
// caller to release. A missing type reads as 0.
DisplayData* decodeDisplay(const rapidjson::Value& v, const LoadContext* context)
{
    const int type = reader().getIntValue(v, "displayType", 0);
    DisplayData* display = nullptr;
    switch (type) {
    case DisplaySprite: {
        auto* sprite = new SpriteDisplayData();
        readText(v, "name", &sprite->displayName);
        // Only the first "skin_data" element is used; without it skinData keeps its defaults.
        const rapidjson::Value& skin = reader().getSubDictionary(v, "skin_data", 0);
        if (reader().hasValue(skin)) {
            const float positionScale = DataReaderHelper::getPositionScale();
            BaseData& data = sprite->skinData;
            data.x = reader().getFloatValue(skin, "x", 0.0f) * positionScale;
            data.x *= context->contentScale;
            data.y = reader().getFloatValue(skin, "y", 0.0f) * positionScale;
            data.y *= context->contentScale;
            data.scaleX = reader().getFloatValue(skin, "cX", 1.0f);
            data.scaleY = reader().getFloatValue(skin, "cY", 1.0f);
            data.skewX = reader().getFloatValue(skin, "kX", 1.0f);
            data.skewY = reader().getFloatValue(skin, "kY", 1.0f);
        }
        display = sprite;
        break;
    }
    case DisplayArmature:
        display = new ArmatureDisplayData();
        readText(v, "name", &display->displayName);
        break;
    case DisplayParticle:
        display = new ParticleDisplayData();
        // A particle display keeps a full path, unlike the bare names of the other kinds: base
        // path "res/" and plist "fire.plist" give "res/fire.plist".
        if (const char* plist = reader().getStringValue(v, "plist", nullptr))
            display->displayName = context->baseFilePath + plist;
        break;
    default:
        display = new SpriteDisplayData();
        break;
    }
    display->displayType = static_cast<DisplayType>(type);
    return display;
}

BoneData* decodeBone(const rapidjson::Value& v, const LoadContext* context)
{
    auto* bone = new BoneData();
    decodeTransform(v, bone, context);
    readText(v, "name", &bone->name);
    readText(v, "parent", &bone->parentName);
    const int count = reader().getArrayCount(v, "display_data", 0);
    for (int i = 0; i < count; ++i) {
        DisplayData* display = decodeDisplay(reader().getSubDictionary(v, "display_data", i), context);
        bone->addDisplayData(display);
        // Drops the reference that came from new, so the bone alone keeps the display alive from
        // here on.
        display->release();
    }
    return bone;
}

ArmatureData* decodeArmature(const rapidjson::Value& v, LoadContext* context)
{
    auto* armature = new ArmatureData();
    readText(v, "name", &armature->name);
    armature->version = reader().getFloatValue(v, "version", 0.1f);
    // Must be set before the bones are decoded, because decodeTransform picks the colour's place
    // by it. It also stays in the context afterwards, so the animations are read under the version
    // of the last armature decoded.
    context->studioVersion = armature->version;
    const int count = reader().getArrayCount(v, "bone_data", 0);
    for (int i = 0; i < count; ++i) {
        BoneData* bone = decodeBone(reader().getSubDictionary(v, "bone_data", i), context);
        armature->addBoneData(bone);
        bone->release();
    }
    return armature;
}

// Reads one key frame: the shared transform first, then the values only frames have. Absent
// members fall back to the defaults given here, so a frame without "tweenFrame" is tweened.
FrameData* decodeFrame(const rapidjson::Value& v, const LoadContext* context)
{
    auto* frame = new FrameData();
    decodeTransform(v, frame, context);
    frame->easing = reader().getIntValue(v, "twE", 0);
    frame->displayIndex = reader().getIntValue(v, "dI", 0);
    // The defaults 1 and 771 are the same pair the XML reader's blendOf gives for an unlisted
    // blend type.
    frame->blendFunc.src = static_cast<uint32_t>(reader().getIntValue(v, "bd_src", 1));
    frame->blendFunc.dst = static_cast<uint32_t>(reader().getIntValue(v, "bd_dst", 771));
    frame->tweenFrame = reader().getBoolValue(v, "tweenFrame", true);
    readText(v, "evt", &frame->eventName);
    // Data below version 0.3 give each frame's length, later data its start frame. Only one of the
    // two is read; for the older data finishKeyFrames works out the start frames from the lengths,
    // so durations 5 and 3 start at 0 and 5.
    if (context->studioVersion < DataReaderHelper::kVersionStartFrames)
        frame->duration = reader().getIntValue(v, "dr", 1);
    else
        frame->frameIndex = reader().getIntValue(v, "fi", 0);
    const int count = reader().getArrayCount(v, "twEP", 0);
    // The array is allocated only for a non-empty list, and easingParamCount must match its length
    // for whoever reads it. An element the reader cannot supply becomes 0.
    if (count != 0) {
        frame->easingParamCount = count;
        frame->easingParams = new float[count];
        for (int i = 0; i < count; ++i)
            frame->easingParams[i] = reader().getFloatValueFromArray(v, "twEP", i, 0.0f);
    }
    return frame;
}

MovementBoneData* decodeMovementBone(const rapidjson::Value& v, const LoadContext* context)
{
    auto* movementBone = new MovementBoneData();
    movementBone->delay = reader().getFloatValue(v, "dl", 0.0f);
    readText(v, "name", &movementBone->name);
    const int count = reader().getArrayCount(v, "frame_data", 0);
    for (int i = 0; i < count; ++i) {
        FrameData* frame = decodeFrame(reader().getSubDictionary(v, "frame_data", i), context);
        movementBone->addFrameData(frame);
        frame->release();
    }
    // Has to follow the loop, since summing start frames, unwrapping rotations and adding the
    // closing frame work on the complete list. The version selects the steps: 0.2 gets all three,
    // 0.5 only the unwrapping, 1.0 none.
    DataReaderHelper::finishKeyFrames(movementBone, context->studioVersion);
    return movementBone;
}

MovementData* decodeMovement(const rapidjson::Value& v, const LoadContext* context)
{
    auto* movement = new MovementData();
    // A movement loops unless "lp" says otherwise; the other timing values default to 0.
    movement->loop = reader().getBoolValue(v, "lp", true);
    movement->tweenDuration = reader().getIntValue(v, "drTW", 0);
    movement->transitionDuration = reader().getIntValue(v, "to", 0);
    movement->duration = reader().getIntValue(v, "dr", 0);
    movement->scale = reader().hasMember(v, "dr") ? reader().getFloatValue(v, "sc", 1.0f) : 1.0f;
    movement->easing = reader().getIntValue(v, "twE", 0);
    readText(v, "name", &movement->name);
    const int count = reader().getArrayCount(v, "mov_bone_data", 0);
    for (int i = 0; i < count; ++i) {
        MovementBoneData* movementBone =
            decodeMovementBone(reader().getSubDictionary(v, "mov_bone_data", i), context);
        movement->addMovementBoneData(movementBone);
        movementBone->release();
    }
    return movement;
}

// The context is passed down unchanged to the frames, which need its content scale and version.
AnimationData* decodeAnimation(const rapidjson::Value& v, const LoadContext* context)
{
    auto* animation = new AnimationData();
    readText(v, "name", &animation->name);
    const int count = reader().getArrayCount(v, "mov_data", 0);
    for (int i = 0; i < count; ++i) {
        MovementData* movement = decodeMovement(reader().getSubDictionary(v, "mov_data", i), context);
        animation->addMovement(movement);
        movement->release();
    }
    return animation;
}

ContourData* decodeContour(const rapidjson::Value& v)
{
    auto* contour = new ContourData();
    const int count = reader().getArrayCount(v, "vertex", 0);
    // The points are added last to first, so A, B, C becomes C, B, A and the winding is reversed.
    // The XML reader keeps the file order but negates y, which reverses the winding too.
    for (int i = count - 1; i >= 0; --i) {
        const rapidjson::Value& point = reader().getSubDictionary(v, "vertex", i);
        contour->addVertex(
            veved2d::Vec2(reader().getFloatValue(point, "x", 0.0f), reader().getFloatValue(point, "y", 0.0f)));
    }
    return contour;
}

// Sizes, pivot and contour points are stored as read: neither the position scale nor the content
// scale applies to them, and the pivot is not divided by the size as in the XML reader.
TextureData* decodeTexture(const rapidjson::Value& v)
{
    auto* texture = new TextureData();
    readText(v, "name", &texture->name);
    texture->width = reader().getFloatValue(v, "width", 0.0f);
    texture->height = reader().getFloatValue(v, "height", 0.0f);
    texture->pivotX = reader().getFloatValue(v, "pX", 0.0f);
    texture->pivotY = reader().getFloatValue(v, "pY", 0.0f);
    const int count = reader().getArrayCount(v, "contour_data", 0);
    for (int i = 0; i < count; ++i) {
        ContourData* contour = decodeContour(reader().getSubDictionary(v, "contour_data", i));
        texture->addContourData(contour);
        contour->release();
    }
    return texture;
}

// Adds the sprite sheets the file lists, or only queues their names when the load is asynchronous.
void addListedSheets(const rapidjson::Value& root, LoadContext* context)
{
    const int count = reader().getArrayCount(root, "config_file_path", 0);
    for (int i = 0; i < count; ++i) {
        const char* listed = reader().getStringValueFromArray(root, "config_file_path", i, nullptr);
        // The first entry that gives no string ends the whole list, not just its own turn.
        if (!listed)
            break;
        std::string path = listed;
        // The extension is cut so that one entry names both files of a sheet: "hero0.plist"
        // becomes "hero0", which leads to "hero0.plist" and "hero0.png". A name without a dot is
        // used whole.
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos)
            path.erase(dot);
        // This may be the loader thread, so the manager is not touched here. The queued name has
        // no base path and no extension; delivery on the main thread has to add them.
        if (context->isAsync()) {
            context->spriteSheetQueue.push_back(path);
            continue;
        }
        const std::string plistPath = context->baseFilePath + path + ".plist";
        const std::string imagePath = context->baseFilePath + path + ".png";
        veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
        // A sheet needs both its plist and its image; if either is absent the entry is skipped and
        // the next one is tried.
        if (!files->isFileExist(plistPath) || !files->isFileExist(imagePath))
            continue;
        const veved2d::ValueMap dict = files->getValueMapFromFile(plistPath);
        // A plist with this key describes a particle effect and has no sprite frames to add.
        if (dict.count("particleLifespan"))
            continue;
        ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plistPath, imagePath, context->filename);
    }
}

} // namespace

// Decodes a whole file into the context. A null context or malformed JSON enters nothing.
void DataReaderHelper::parseJson(const std::string& content, LoadContext* context)
{
    if (!context)
        return;
    size_t start = 0;
    // RapidJSON does not skip a UTF-8 byte order mark when parsing from memory, and would report
    // an error at the first byte. The casts matter where char is signed, as 0xEF would then
    // compare as -17.
    if (content.size() >= 3 && static_cast<unsigned char>(content[0]) == 0xEF &&
        static_cast<unsigned char>(content[1]) == 0xBB && static_cast<unsigned char>(content[2]) == 0xBF)
        start = 3;

    rapidjson::Document document(nullptr, 1024);
    // The iterative parser keeps its nesting state on the heap, so deeply nested input cannot
    // exhaust the call stack of the thread that decodes.
    document.Parse<rapidjson::kParseIterativeFlag>(content.data() + start, content.size() - start);
    if (document.HasParseError()) {
        // Replaces the context's initial 0, so that a failed file does not leave a zero factor
        // behind.
        context->contentScale = 1.0f;
        return;
    }
    // Read before anything is decoded, because bone, frame and skin positions are multiplied by
    // it.
    context->contentScale = reader().getFloatValue(document, "content_scale", 1.0f);

    int count = reader().getArrayCount(document, "armature_data", 0);
    // The context takes over the reference of each decoded object, which is why no release follows
    // here or in the loops below.
    for (int i = 0; i < count; ++i)
        context->addArmatureData(decodeArmature(reader().getSubDictionary(document, "armature_data", i), context));
    count = reader().getArrayCount(document, "animation_data", 0);
    for (int i = 0; i < count; ++i)
        context->addAnimationData(
            decodeAnimation(reader().getSubDictionary(document, "animation_data", i), context));
    count = reader().getArrayCount(document, "texture_data", 0);
    for (int i = 0; i < count; ++i)
        context->addTextureData(decodeTexture(reader().getSubDictionary(document, "texture_data", i)));

    if (context->autoLoadSpriteFile())
        addListedSheets(document, context);
}

} // namespace vevedstudio
