// The XML armature format (".xml"): angles in degrees, y pointing down, and
// a child bone's key frames given relative to its parent's key frames.

#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/editor-support/studio/armature/TransformHelper.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace vevedstudio {

namespace {

using tinyxml2::XMLElement;

// Decodes an XML armature document into armature, animation and texture data and converts it to
// radians and an upward y axis. parseXml stores the file's version, which selects the attribute
// names, and then decodes armatures, animations and textures in that order. Animations come after
// armatures because they look up each bone's parent by name, and a child's key frames are combined
// with the parent frame current at their start. Most values are read with tinyxml2's Query
// functions, which leave the target unchanged when an attribute is absent or malformed, so the
// constructors' defaults stand.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kVersionStudioNames = 2.0f;

// The attribute names that data version 2.0 renamed.
struct Names {
    const char* x;
    const char* y;
    const char* pivotX;
    const char* pivotY;
};

Names namesFor(float version)
{
    // Version 2.0 itself already uses the prefixed names; a file without a version counts as 0 and
    // uses the short ones.
    if (version >= kVersionStudioNames)
        return {"veved2d_x", "veved2d_y", "veved2d_pX", "veved2d_pY"};
    return {"x", "y", "pX", "pY"};
}

// An absent attribute leaves the field alone. The text is copied, as the attribute's memory
// belongs to the document and goes with it.
void readText(const XMLElement* e, const char* name, std::string* field)
{
    if (const char* text = e->Attribute(name))
        *field = text;
}

// "NaN" is no easing; an easing of 2 is read as 3.
void readEasing(const XMLElement* e, int* field)
{
    const char* text = e->Attribute("twE");
    if (!text)
        return;
    // Tested before the number is read: the text is no integer, so the query below would fail and
    // leave the old easing instead of 0.
    if (std::strcmp(text, "NaN") == 0) {
        *field = 0;
        return;
    }
    int value = 0;
    if (e->QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS)
        *field = value == 2 ? 3 : value;
}

veved2d::BlendFunc blendOf(int type)
{
    // Each pair is the source factor, then the destination factor, in OpenGL's numbering. A type
    // not listed, 0 among them, gets the default pair.
    switch (type) {
    case 3: // multiply
        return {774, 771};
    case 5: // screen
        return {1, 769};
    case 8: // add
        return {770, 1};
    default:
        return {1, 771};
    }
}

// Combines two attributes for each channel. The one ending in M is scaled by 2.55 and the plain
// one is added: aM 20 and a 10 give 20 * 2.55 + 10 = 61. With both absent the result is 0 * 2.55 +
// 100 = 100.
void readColorTransform(const XMLElement* e, BaseData* node)
{
    int a = 100, r = 100, g = 100, b = 100;
    int aM = 0, rM = 0, gM = 0, bM = 0;
    e->QueryIntAttribute("a", &a);
    e->QueryIntAttribute("r", &r);
    e->QueryIntAttribute("g", &g);
    e->QueryIntAttribute("b", &b);
    e->QueryIntAttribute("aM", &aM);
    e->QueryIntAttribute("rM", &rM);
    e->QueryIntAttribute("gM", &gM);
    e->QueryIntAttribute("bM", &bM);
    auto channel = [](int offset, int multiplier) {
        // The sum is made in double and narrowed by saturatedInt, because converting an
        // out-of-range double straight to int is undefined.
        return DataReaderHelper::saturatedInt(offset * 2.55 + multiplier);
    };
    node->a = channel(aM, a);
    node->r = channel(rM, r);
    node->g = channel(gM, g);
    node->b = channel(bM, b);
    node->hasColor = true;
}

// A parent key frame as the transform its children are relative to.
BaseData parentTransformOf(const XMLElement* e, const Names& names)
{
    BaseData parent;
    e->QueryFloatAttribute(names.x, &parent.x);
    e->QueryFloatAttribute(names.y, &parent.y);
    e->QueryFloatAttribute("kX", &parent.skewX);
    e->QueryFloatAttribute("kY", &parent.skewY);
    // The signs and units must match those decodeFrame gives the child, or the two could not be
    // combined: y 10 becomes -10, and a kY of 90 becomes about -1.5708. Scale is not read, so it
    // stays at its default.
    parent.y = -parent.y;
    parent.skewX *= kDegreesToRadians;
    parent.skewY = -parent.skewY * kDegreesToRadians;
    return parent;
}

// Skews a quarter turn apart leave the parent's matrix singular: its
// determinant is then rounding noise of float sines.
bool invertible(const BaseData& node)
{
    constexpr float kSingular = 1e-6f;
    veved2d::AffineTransform matrix;
    TransformHelper::nodeToMatrix(node, matrix);
    const float determinant = matrix.a * matrix.d - matrix.b * matrix.c;
    // The determinant does not depend on the position, so x and y are checked separately; a single
    // infinite or NaN coordinate would spread into the child's frame.
    return std::isfinite(determinant) && std::fabs(determinant) >= kSingular && std::isfinite(node.x) &&
           std::isfinite(node.y);
}

// Reads one key frame, then converts it with the parent's frame. parentFrame is null for a bone
// without a parent, or whose parent has no frames in this movement; the values then stay as read.
FrameData* decodeFrame(const XMLElement* e, const XMLElement* parentFrame, const LoadContext* context)
{
    const Names names = namesFor(context->flashVersion);
    const float positionScale = DataReaderHelper::getPositionScale();
    auto* frame = new FrameData();
    readText(e, "mov", &frame->movementName);
    readText(e, "evt", &frame->eventName);
    readText(e, "sd", &frame->soundName);
    readText(e, "sdE", &frame->soundEffectName);
    e->QueryBoolAttribute("tweenFrame", &frame->tweenFrame);
    // Attributes that need converting go through this temporary, so the scale, sign or degree
    // factor is applied only to a value really read and never to a default already in the frame.
    float value = 0.0f;
    if (e->QueryFloatAttribute(names.x, &value) == tinyxml2::XML_SUCCESS)
        frame->x = value * positionScale;
    if (e->QueryFloatAttribute(names.y, &value) == tinyxml2::XML_SUCCESS)
        frame->y = -value * positionScale;
    e->QueryFloatAttribute("cX", &frame->scaleX);
    e->QueryFloatAttribute("cY", &frame->scaleY);
    if (e->QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS)
        frame->skewX = value * kDegreesToRadians;
    if (e->QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS)
        frame->skewY = -value * kDegreesToRadians;
    e->QueryIntAttribute("dr", &frame->duration);
    e->QueryIntAttribute("dI", &frame->displayIndex);
    e->QueryIntAttribute("z", &frame->zOrder);
    e->QueryFloatAttribute("twR", &frame->tweenTurns);
    int blendType = 0;
    if (e->QueryIntAttribute("bd", &blendType) == tinyxml2::XML_SUCCESS)
        frame->blendFunc = blendOf(blendType);
    // Without this child element the frame's colour and hasColor keep their defaults.
    if (const XMLElement* color = e->FirstChildElement("colorTransform"))
        readColorTransform(color, frame);
    readEasing(e, &frame->easing);

    // Comes after the frame's own position and skews are converted, since transformFromParent
    // works on the finished values of both sides.
    if (parentFrame) {
        const BaseData parent = parentTransformOf(parentFrame, names);
        // A parent that cannot be inverted leaves the frame as read.
        if (invertible(parent))
            TransformHelper::transformFromParent(*frame, parent);
    }
    return frame;
}

// Reads one bone's track in a movement. While walking the frames it keeps a running total of their
// durations, which gives each start frame and finds the matching parent frame.
MovementBoneData* decodeMovementBone(const XMLElement* e, const XMLElement* parent, const LoadContext* context)
{
    auto* movementBone = new MovementBoneData();
    e->QueryFloatAttribute("sc", &movementBone->scale);
    float delay = 0.0f;
    // Positive delays are lowered by one, while zero and negative ones are kept: 1 becomes 0, 3
    // becomes 2 and -1 stays -1.
    if (e->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS)
        movementBone->delay = delay > 0.0f ? delay - 1.0f : delay;
    readText(e, "name", &movementBone->name);

    std::vector<const XMLElement*> parentFrames;
    if (parent) {
        for (const XMLElement* f = parent->FirstChildElement("f"); f; f = f->NextSiblingElement("f"))
            parentFrames.push_back(f);
    }
    // The parent frame current at each frame's start: the one whose span
    // [parentStart, parentStart + parentLength) holds the running total.
    double parentStart = 0.0;
    int parentLength = 0;
    size_t index = 0;
    const XMLElement* parentFrame = nullptr;
    double total = 0.0;
    for (const XMLElement* f = e->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
        // Moves on until the parent frame's span holds the total. With parent durations 5 and 5
        // and child durations 3, 4 and 3, the child frames start at 0, 3 and 7: the first two use
        // the parent's first frame [0, 5), the third its second [5, 10). A parent frame of length
        // 0 holds no total and is passed over. When the parent's frames run out, the last one
        // stays current.
        while (index < parentFrames.size() &&
               (!parentFrame || total < parentStart || total >= parentStart + parentLength)) {
            parentFrame = parentFrames[index++];
            parentStart = DataReaderHelper::saturatedInt(parentStart + parentLength);
            parentFrame->QueryIntAttribute("dr", &parentLength);
        }
        FrameData* frame = decodeFrame(f, parentFrame, context);
        movementBone->addFrameData(frame);
        // Takes the total before this frame's own duration is added, so durations 5 and 3 give
        // start frames 0 and 5 and a bone duration of 8. This is why sumStartFrames is not called
        // here.
        frame->frameIndex = DataReaderHelper::saturatedInt(total);
        total = DataReaderHelper::saturatedInt(total + frame->duration);
        movementBone->duration = static_cast<float>(total);
        // Released last, because the frame is still used after it has been added to the bone.
        frame->release();
    }
    // Both steps need the full list and run whatever the file's version. Unwrapping goes first so
    // that the closing copy takes the last frame's final rotations.
    DataReaderHelper::unwrapRotations(movementBone);
    DataReaderHelper::addClosingFrame(movementBone);
    return movementBone;
}

// Finds a bone's track within the same movement. Entries without a name never match, and null
// means the bone is not animated here, so its children are decoded as if they had no parent.
const XMLElement* childNamed(const XMLElement* movement, const std::string& name)
{
    for (const XMLElement* b = movement->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
        const char* text = b->Attribute("name");
        if (text && name == text)
            return b;
    }
    return nullptr;
}

MovementData* decodeMovement(const XMLElement* e, const std::unordered_map<std::string, std::string>& parents,
                             const LoadContext* context)
{
    auto* movement = new MovementData();
    readText(e, "name", &movement->name);
    e->QueryIntAttribute("dr", &movement->duration);
    e->QueryIntAttribute("to", &movement->transitionDuration);
    e->QueryIntAttribute("drTW", &movement->tweenDuration);
    int loop = 0;
    // Read as a number, where any value but 0 loops; an absent attribute keeps the default.
    if (e->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS)
        movement->loop = loop != 0;
    readEasing(e, &movement->easing);

    const XMLElement* b = e->FirstChildElement("b");
    while (b) {
        std::string name;
        readText(b, "name", &name);
        // The first track for a bone name is kept and a later one with the same name is not
        // decoded.
        if (movement->getMovementBoneData(name)) {
            b = b->NextSiblingElement();
            continue;
        }
        const XMLElement* parent = nullptr;
        const auto bone = parents.find(name);
        // A bone unknown to the armature, or a root bone with an empty parent name, is decoded
        // without a parent.
        if (bone != parents.end() && !bone->second.empty())
            parent = childNamed(e, bone->second);
        MovementBoneData* movementBone = decodeMovementBone(b, parent, context);
        movement->addMovementBoneData(movementBone);
        movementBone->release();
        b = b->NextSiblingElement("b");
    }
    return movement;
}

AnimationData* decodeAnimation(const XMLElement* e, const LoadContext* context)
{
    auto* animation = new AnimationData();
    readText(e, "name", &animation->name);
    // The bones of the animation's armature; none when it is not loaded.
    std::unordered_map<std::string, std::string> parents;
    // The animation's name doubles as the name of its armature. If that armature is found neither
    // in this file nor in the manager, the map is empty and all frames stay as read.
    if (!context->copyBoneParents(animation->name, &parents))
        parents.clear();
    for (const XMLElement* m = e->FirstChildElement("mov"); m; m = m->NextSiblingElement("mov")) {
        MovementData* movement = decodeMovement(m, parents, context);
        animation->addMovement(movement);
        movement->release();
    }
    return animation;
}

DisplayData* decodeDisplay(const XMLElement* e)
{
    int isArmature = 0;
    DisplayData* display = nullptr;
    // This format tells only two kinds apart; an absent, malformed or zero attribute means a
    // sprite.
    if (e->QueryIntAttribute("isArmature", &isArmature) == tinyxml2::XML_SUCCESS && isArmature != 0)
        display = new ArmatureDisplayData();
    else
        display = new SpriteDisplayData();
    readText(e, "name", &display->displayName);
    return display;
}

// Reads only the names, the z order and the displays. Unlike the JSON reader it takes no position,
// skew or scale for the bone itself.
BoneData* decodeBone(const XMLElement* e)
{
    auto* bone = new BoneData();
    readText(e, "name", &bone->name);
    readText(e, "parent", &bone->parentName);
    e->QueryIntAttribute("z", &bone->zOrder);
    for (const XMLElement* d = e->FirstChildElement("d"); d; d = d->NextSiblingElement("d")) {
        DisplayData* display = decodeDisplay(d);
        bone->addDisplayData(display);
        display->release();
    }
    return bone;
}

ArmatureData* decodeArmature(const XMLElement* e)
{
    auto* armature = new ArmatureData();
    readText(e, "name", &armature->name);
    for (const XMLElement* b = e->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
        BoneData* bone = decodeBone(b);
        armature->addBoneData(bone);
        bone->release();
    }
    return armature;
}

TextureData* decodeTexture(const XMLElement* e, const LoadContext* context)
{
    const Names names = namesFor(context->flashVersion);
    auto* texture = new TextureData();
    readText(e, "name", &texture->name);
    // The pivot is given in the texture's own units from the top left and stored as a fraction
    // with y pointing up: pivot 50 of width 200 gives 0.25, and pivot 30 of height 100 gives (100
    // - 30) / 100 = 0.7.
    float pivotX = 0.0f, pivotY = 0.0f, width = 0.0f, height = 0.0f;
    e->QueryFloatAttribute(names.pivotX, &pivotX);
    e->QueryFloatAttribute(names.pivotY, &pivotY);
    e->QueryFloatAttribute("width", &width);
    e->QueryFloatAttribute("height", &height);
    // A side of 0 keeps the middle on that axis.
    if (width != 0.0f)
        texture->pivotX = pivotX / width;
    if (height != 0.0f)
        texture->pivotY = (height - pivotY) / height;
    for (const XMLElement* con = e->FirstChildElement("con"); con; con = con->NextSiblingElement("con")) {
        auto* contour = new ContourData();
        for (const XMLElement* v = con->FirstChildElement("con_vt"); v; v = v->NextSiblingElement("con_vt")) {
            float x = 0.0f, y = 0.0f;
            v->QueryFloatAttribute("x", &x);
            v->QueryFloatAttribute("y", &y);
            // Negated to match the upward y axis used for the frames.
            contour->addVertex(veved2d::Vec2(x, -y));
        }
        texture->addContourData(contour);
        contour->release();
    }
    return texture;
}

} // namespace

// Decodes a whole file into the context. With a null context, a parse error or no root element
// nothing is entered. The element pointers passed around below are valid only while the local
// document lives, so the decoded objects keep none of them.
void DataReaderHelper::parseXml(const std::string& content, LoadContext* context)
{
    if (!context)
        return;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS)
        return;
    const XMLElement* root = document.RootElement();
    if (!root)
        return;
    float version = 0.0f;
    root->QueryFloatAttribute("version", &version);
    // Must be set before the sections are decoded, because frames and textures choose their
    // attribute names by it.
    context->flashVersion = version;

    // Decoded first so that copyBoneParents can find this file's own armatures when the animations
    // follow. The context takes over each object's reference, so nothing is released here.
    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* a = armatures->FirstChildElement("armature"); a;
             a = a->NextSiblingElement("armature"))
            context->addArmatureData(decodeArmature(a));
    }
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* a = animations->FirstChildElement("animation"); a;
             a = a->NextSiblingElement("animation"))
            context->addAnimationData(decodeAnimation(a, context));
    }
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* t = atlas->FirstChildElement("SubTexture"); t; t = t->NextSiblingElement("SubTexture"))
            context->addTextureData(decodeTexture(t, context));
    }
}

} // namespace vevedstudio
