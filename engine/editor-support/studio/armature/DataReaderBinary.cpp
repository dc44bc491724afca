// The binary armature format (".csb"): the JSON armature tree in the older
// binary node encoding. Objects are walked by key in file order, a few read
// by position; every value arrives as text.

#include "engine/base/Utils.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstring>

namespace vevedstudio {

namespace {

// One decode: the tree and the context it fills.
class BinaryDecoder {
public:
    // Both pointers are borrowed, so the tree and the context must outlive the decoder.
    BinaryDecoder(const BinaryFileLoader* tree, LoadContext* context) : _tree(tree), _context(context) {}

    void decodeRoot(const BinaryNode* root);
    void addListedSheets(const BinaryNode* root);

private:
    // Children that exist: array elements have none of their own.
    int countOf(const BinaryNode* node) const { return node->getChildArray(_tree) ? node->getChildCount() : 0; }
    // Loops pass an index below countOf and use the result unchecked; reads of a fixed position
    // may run past the end and test the result for null first.
    const BinaryNode* childAt(const BinaryNode* node, int i) const { return node->getChild(_tree, i); }
    bool named(const BinaryNode* node, const char* key) const { return is(node->getName(_tree), key); }
    static bool is(const char* name, const char* key) { return std::strcmp(name, key) == 0; }
    const char* textOf(const BinaryNode* node) const { return node->getValue(_tree); }
    float floatOf(const BinaryNode* node) const;
    int intOf(const BinaryNode* node) const;
    // True for the exact text "1" alone: "true", "1.0" and an empty value read as false.
    bool flagOf(const BinaryNode* node) const { return std::strcmp(textOf(node), "1") == 0; }

    void readColor(const BinaryNode* color, BaseData* data) const;
    void decodeTransform(const BinaryNode* node, BaseData* data) const;
    DisplayData* decodeDisplay(const BinaryNode* node) const;
    BoneData* decodeBone(const BinaryNode* node) const;
    ArmatureData* decodeArmature(const BinaryNode* node) const;
    FrameData* decodeFrame(const BinaryNode* node) const;
    MovementBoneData* decodeMovementBone(const BinaryNode* node) const;
    MovementData* decodeMovement(const BinaryNode* node) const;
    AnimationData* decodeAnimation(const BinaryNode* node) const;
    ContourData* decodeContour(const BinaryNode* node) const;
    TextureData* decodeTexture(const BinaryNode* node) const;

    const BinaryFileLoader* _tree;
    // The decode methods are const yet write through this pointer. contentScale and studioVersion
    // carry over from one node to the next, which makes the order of decoding matter.
    LoadContext* _context;
};

// Beyond the float range the value saturates, as JSON values do.
float BinaryDecoder::floatOf(const BinaryNode* node) const
{
    // Parsed as a double first, because converting a double beyond the float range is undefined.
    // 1e39 is above FLT_MAX, about 3.4e38, and comes back as FLT_MAX.
    const double value = veved2d::utils::atof(textOf(node));
    if (value > static_cast<double>(FLT_MAX))
        return FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX))
        return -FLT_MAX;
    return static_cast<float>(value);
}

// The text's leading decimal integer, saturated at the int range.
int BinaryDecoder::intOf(const BinaryNode* node) const
{
    // Parsing stops at the first character that is not a digit, so "12.7" gives 12 and "-8x" gives
    // -8. Text without a leading number, including an empty one, gives 0.
    const char* p = textOf(node);
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    // The negative limit is one larger, 2147483648 against 2147483647, so that INT_MIN itself can
    // be reached. It is negated as a long long because -INT_MIN does not fit an int.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value is below the limit before the next multiplication and
        // the long long cannot overflow. "2147483650" passes 214748365, then reaches 2147483650,
        // which is cut to 2147483647.
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

// A four-part colour sets the channels; any colour marks the data coloured.
void BinaryDecoder::readColor(const BinaryNode* color, BaseData* data) const
{
    // The channels are taken by position, in the order a, r, g, b; the children's names are not
    // looked at. A colour with another number of children, or one that is not an object, leaves
    // the channels as they were.
    if (color->getType(_tree) == BinaryNode::kObject && countOf(color) == 4) {
        data->a = intOf(childAt(color, 0));
        data->r = intOf(childAt(color, 1));
        data->g = intOf(childAt(color, 2));
        data->b = intOf(childAt(color, 3));
    }
    data->hasColor = true;
}

// Fills the part that bones and frames share. decodeBone and decodeFrame call it first and then
// walk the same children again for their own keys. A missing key leaves its field as constructed.
void BinaryDecoder::decodeTransform(const BinaryNode* node, BaseData* data) const
{
    // From kVersionColorMember on, the colour is found by its key; below that the loop ignores the
    // key and the colour is looked for after it.
    const bool colorMember = _context->studioVersion >= DataReaderHelper::kVersionColorMember;
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        // x and y take the content scale, while the skew and scale factors are used as they stand:
        // with a content scale of 0.5, an x of 40 is stored as 20.
        if (is(key, "x"))
            data->x = floatOf(child) * _context->contentScale;
        else if (is(key, "y"))
            data->y = floatOf(child) * _context->contentScale;
        else if (is(key, "z"))
            data->zOrder = intOf(child);
        else if (is(key, "kX"))
            data->skewX = floatOf(child);
        else if (is(key, "kY"))
            data->skewY = floatOf(child);
        else if (is(key, "cX"))
            data->scaleX = floatOf(child);
        else if (is(key, "cY"))
            data->scaleY = floatOf(child);
        else if (colorMember && is(key, "color"))
            readColor(child, data);
    }
    if (colorMember || count == 0)
        return;
    // Old data keep the colour as the first child.
    const BinaryNode* first = childAt(node, 0);
    // A colour has parts of its own, while a plain value such as x has no children, so a count of
    // 0 means that no colour was stored.
    if (countOf(first) != 0)
        readColor(first, data);
}

// Builds the display object for the type in the second child and hands the caller a reference to
// release. Null means that the second child is missing or is not named displayType; decodeBone
// then skips the entry.
DisplayData* BinaryDecoder::decodeDisplay(const BinaryNode* node) const
{
    const BinaryNode* typeNode = childAt(node, 1);
    if (!typeNode || !named(typeNode, "displayType"))
        return nullptr;
    const int type = intOf(typeNode);
    const BinaryNode* nameNode = childAt(node, 0);
    DisplayData* display = nullptr;
    switch (type) {
    case DisplaySprite: {
        auto* sprite = new SpriteDisplayData();
        if (nameNode)
            sprite->displayName = textOf(nameNode);
        const BinaryNode* skins = childAt(node, 2);
        const BinaryNode* skin = skins ? childAt(skins, 0) : nullptr;
        if (skin) {
            const float positionScale = DataReaderHelper::getPositionScale();
            BaseData& data = sprite->skinData;
            const int count = countOf(skin);
            for (int i = 0; i < count; ++i) {
                const BinaryNode* child = childAt(skin, i);
                const char* key = child->getName(_tree);
                if (is(key, "x"))
                    data.x = floatOf(child) * positionScale;
                else if (is(key, "y"))
                    data.y = floatOf(child) * positionScale;
                else if (is(key, "cX"))
                    data.scaleX = floatOf(child);
                else if (is(key, "cY"))
                    data.scaleY = floatOf(child);
                else if (is(key, "kX"))
                    data.skewX = floatOf(child);
                else if (is(key, "kY"))
                    data.skewY = floatOf(child);
            }
            // The content scale comes on top of the position scale. With a position scale of 2 and
            // a content scale of 0.5, an x of 30 becomes 60 and then 30 again.
            data.x *= _context->contentScale;
            data.y *= _context->contentScale;
        }
        display = sprite;
        break;
    }
    case DisplayArmature:
        display = new ArmatureDisplayData();
        if (nameNode)
            display->displayName = textOf(nameNode);
        break;
    case DisplayParticle: {
        display = new ParticleDisplayData();
        const int count = countOf(node);
        for (int i = 0; i < count; ++i) {
            const BinaryNode* child = childAt(node, i);
            const char* key = child->getName(_tree);
            // A particle file is named relative to the armature file: with a base path of "fx/",
            // "fire.plist" becomes "fx/fire.plist".
            if (is(key, "plist"))
                display->displayName = _context->baseFilePath + textOf(child);
        }
        break;
    }
    default:
        display = new SpriteDisplayData();
        break;
    }
    display->displayType = static_cast<DisplayType>(type);
    return display;
}

BoneData* BinaryDecoder::decodeBone(const BinaryNode* node) const
{
    auto* bone = new BoneData();
    decodeTransform(node, bone);
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        if (is(key, "name")) {
            bone->name = textOf(child);
        } else if (is(key, "parent")) {
            bone->parentName = textOf(child);
        } else if (is(key, "display_data")) {
            const int displays = countOf(child);
            for (int d = 0; d < displays; ++d) {
                // decodeDisplay returns a new object, so its reference is given up once the bone
                // has been handed the display; without the release it would leak. Bones, frames,
                // movements and contours are passed on in the same way.
                if (DisplayData* display = decodeDisplay(childAt(child, d))) {
                    bone->addDisplayData(display);
                    display->release();
                }
            }
        }
    }
    return bone;
}

// Reads the version, name and bones by position, as children 1, 2 and 3 counted from 0. An absent
// child leaves its field as constructed.
ArmatureData* BinaryDecoder::decodeArmature(const BinaryNode* node) const
{
    auto* armature = new ArmatureData();
    if (const BinaryNode* name = childAt(node, 2))
        armature->name = textOf(name);
    if (const BinaryNode* version = childAt(node, 1)) {
        armature->version = floatOf(version);
        // The version must be on the context before the bones are decoded, since decodeTransform
        // picks the colour layout by it. It stays there afterwards, so animations are read with
        // the version of the last armature before them.
        _context->studioVersion = armature->version;
    }
    if (const BinaryNode* bones = childAt(node, 3)) {
        const int count = countOf(bones);
        for (int i = 0; i < count; ++i) {
            BoneData* bone = decodeBone(childAt(bones, i));
            armature->addBoneData(bone);
            bone->release();
        }
    }
    return armature;
}

FrameData* BinaryDecoder::decodeFrame(const BinaryNode* node) const
{
    auto* frame = new FrameData();
    decodeTransform(node, frame);
    // The version decides which timing key counts. Older data give each frame a length in dr,
    // which sumStartFrames turns into start positions; newer data give the start itself in fi. The
    // other key is ignored.
    const bool startFrames = _context->studioVersion >= DataReaderHelper::kVersionStartFrames;
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        if (is(key, "twE")) {
            frame->easing = intOf(child);
        } else if (is(key, "dI")) {
            frame->displayIndex = intOf(child);
        } else if (is(key, "bd_src")) {
            frame->blendFunc.src = static_cast<uint32_t>(intOf(child));
        } else if (is(key, "bd_dst")) {
            frame->blendFunc.dst = static_cast<uint32_t>(intOf(child));
        } else if (is(key, "tweenFrame")) {
            frame->tweenFrame = flagOf(child);
        } else if (is(key, "evt")) {
            frame->eventName = textOf(child);
        } else if (is(key, "dr")) {
            if (!startFrames)
                frame->duration = intOf(child);
        } else if (is(key, "fi")) {
            if (startFrames)
                frame->frameIndex = intOf(child);
        } else if (is(key, "twEP")) {
            const int params = countOf(child);
            if (params == 0)
                continue;
            // If the key comes twice, the earlier array is freed and the later list wins. An empty
            // list has already been skipped and leaves the parameters alone.
            delete[] frame->easingParams;
            frame->easingParamCount = params;
            frame->easingParams = new float[params];
            for (int p = 0; p < params; ++p)
                frame->easingParams[p] = floatOf(childAt(child, p));
        }
    }
    return frame;
}

MovementBoneData* BinaryDecoder::decodeMovementBone(const BinaryNode* node) const
{
    auto* movementBone = new MovementBoneData();
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        if (is(key, "name")) {
            movementBone->name = textOf(child);
        } else if (is(key, "dl")) {
            movementBone->delay = floatOf(child);
        } else if (is(key, "frame_data")) {
            const int frames = countOf(child);
            for (int f = 0; f < frames; ++f) {
                FrameData* frame = decodeFrame(childAt(child, f));
                movementBone->addFrameData(frame);
                frame->release();
            }
        }
    }
    // This must wait until the walk is over, because start positions and unwrapping need the full
    // list of frames. For older data it also sets the duration and appends a closing frame.
    DataReaderHelper::finishKeyFrames(movementBone, _context->studioVersion);
    return movementBone;
}

MovementData* BinaryDecoder::decodeMovement(const BinaryNode* node) const
{
    auto* movement = new MovementData();
    // Set before the walk, so a movement without an sc key keeps a scale of 1.
    movement->scale = 1.0f;
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        if (is(key, "name")) {
            movement->name = textOf(child);
        } else if (is(key, "lp")) {
            movement->loop = flagOf(child);
        } else if (is(key, "drTW")) {
            movement->tweenDuration = intOf(child);
        } else if (is(key, "to")) {
            movement->transitionDuration = intOf(child);
        } else if (is(key, "dr")) {
            movement->duration = intOf(child);
        } else if (is(key, "sc")) {
            movement->scale = floatOf(child);
        } else if (is(key, "twE")) {
            movement->easing = intOf(child);
        } else if (is(key, "mov_bone_data")) {
            const int bones = countOf(child);
            for (int b = 0; b < bones; ++b) {
                MovementBoneData* movementBone = decodeMovementBone(childAt(child, b));
                movement->addMovementBoneData(movementBone);
                movementBone->release();
            }
        }
    }
    return movement;
}

AnimationData* BinaryDecoder::decodeAnimation(const BinaryNode* node) const
{
    auto* animation = new AnimationData();
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        if (is(key, "name")) {
            animation->name = textOf(child);
        } else if (is(key, "mov_data")) {
            const int movements = countOf(child);
            for (int m = 0; m < movements; ++m) {
                MovementData* movement = decodeMovement(childAt(child, m));
                animation->addMovement(movement);
                movement->release();
            }
        }
    }
    return animation;
}

ContourData* BinaryDecoder::decodeContour(const BinaryNode* node) const
{
    auto* contour = new ContourData();
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* vertices = childAt(node, i);
        if (!named(vertices, "vertex"))
            continue;
        // The points are added from last to first: A, B, C in the file are added as C, B, A.
        for (int v = countOf(vertices) - 1; v >= 0; --v) {
            const BinaryNode* point = childAt(vertices, v);
            const BinaryNode* x = childAt(point, 0);
            const BinaryNode* y = childAt(point, 1);
            // A missing coordinate counts as 0. Neither the content scale nor the position scale
            // is applied to contour points.
            contour->addVertex(veved2d::Vec2(x ? floatOf(x) : 0.0f, y ? floatOf(y) : 0.0f));
        }
        break;
    }
    return contour;
}

TextureData* BinaryDecoder::decodeTexture(const BinaryNode* node) const
{
    auto* texture = new TextureData();
    const int count = countOf(node);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(node, i);
        const char* key = child->getName(_tree);
        if (is(key, "name")) {
            texture->name = textOf(child);
        } else if (is(key, "width")) {
            texture->width = floatOf(child);
        } else if (is(key, "height")) {
            texture->height = floatOf(child);
        } else if (is(key, "pX")) {
            texture->pivotX = floatOf(child);
        } else if (is(key, "pY")) {
            texture->pivotY = floatOf(child);
        } else if (is(key, "contour_data")) {
            const int contours = countOf(child);
            for (int c = 0; c < contours; ++c) {
                ContourData* contour = decodeContour(childAt(child, c));
                texture->addContourData(contour);
                contour->release();
            }
        }
    }
    return texture;
}

void BinaryDecoder::decodeRoot(const BinaryNode* root)
{
    _context->contentScale = 1.0f;
    const int count = countOf(root);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(root, i);
        const char* key = child->getName(_tree);
        if (is(key, "content_scale")) {
            // The new scale holds from here on; children that stand earlier in the file have
            // already been decoded with the scale of 1 set above.
            _context->contentScale = floatOf(child);
            continue;
        }
        const int elements = countOf(child);
        if (is(key, "armature_data")) {
            // No release follows here, unlike for bones or frames: the context takes over the new
            // object's reference and gives it up after entering the data in the manager, or holds
            // it until delivery.
            for (int e = 0; e < elements; ++e)
                _context->addArmatureData(decodeArmature(childAt(child, e)));
        } else if (is(key, "animation_data")) {
            for (int e = 0; e < elements; ++e)
                _context->addAnimationData(decodeAnimation(childAt(child, e)));
        } else if (is(key, "texture_data")) {
            for (int e = 0; e < elements; ++e)
                _context->addTextureData(decodeTexture(childAt(child, e)));
        }
    }
}

void BinaryDecoder::addListedSheets(const BinaryNode* root)
{
    const int count = countOf(root);
    for (int i = 0; i < count; ++i) {
        const BinaryNode* child = childAt(root, i);
        const char* key = child->getName(_tree);
        if (!is(key, "config_file_path"))
            continue;
        const int paths = countOf(child);
        for (int p = 0; p < paths; ++p) {
            std::string path = textOf(childAt(child, p));
            const size_t dot = path.rfind('.');
            // The extension is cut off because each sheet needs two files: "hero.plist" becomes
            // "hero", from which "hero.plist" and "hero.png" are built.
            if (dot != std::string::npos)
                path.erase(dot);
            // An asynchronous load is decoded on the loader thread, so the paths are only queued
            // here, without the base path; deliverLoaded adds it and loads the sheets.
            if (_context->isAsync()) {
                _context->spriteSheetQueue.push_back(path);
                continue;
            }
            ArmatureDataManager::getInstance()->addSpriteFrameFromFile(
                _context->baseFilePath + path + ".plist", _context->baseFilePath + path + ".png", _context->filename);
        }
    }
}

} // namespace

void DataReaderHelper::parseBinary(const std::string& content, LoadContext* context)
{
    if (!context)
        return;
    BinaryFileLoader tree;
    // A buffer that does not load, a missing root or a root that is not an object ends the call
    // with nothing added to the context. The caller is given no sign of it.
    if (!tree.loadBuffer(content.data(), content.size()))
        return;
    const BinaryNode* root = tree.rootNode();
    if (!root || root->getType(&tree) != BinaryNode::kObject)
        return;
    BinaryDecoder decoder(&tree, context);
    decoder.decodeRoot(root);
    if (context->autoLoadSpriteFile())
        decoder.addListedSheets(root);
}

} // namespace vevedstudio
