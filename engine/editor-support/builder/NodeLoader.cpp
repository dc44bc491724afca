/*
 * Turns the property list of a builder document into calls on a live node. readProperties walks
 * the list, decodes a value with the readProp method for its kind and hands it to the matching
 * applyProp method, which class loaders override and which here handles the properties of a plain
 * node. A value is decoded even when it will not be applied, because the next property starts
 * right after it. Several read methods also file the value with the animation manager when the
 * property is animated. Nested documents recurse through readPropNestedFile, sharing one load
 * state, and buildNode must come before readProperties, since it clears the custom properties.
 */
#include "engine/editor-support/builder/NodeLoader.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__String.h"
#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include <algorithm>
#include <cmath>

using veved2d::Node;
using veved2d::Value;

namespace vevedbuilder {

namespace {

// The base value of an animated property.
void baseValue(CCBReader* reader, Node* node, const char* propertyName, const Value& value)
{
    // The set may be null, which counts as nothing being animated. Properties outside the set are
    // not filed, so the manager holds base values just for what a sequence can change.
    std::set<std::string>* animated = reader->getAnimatedProperties();
    if (animated && animated->count(propertyName))
        reader->getAnimationManager()->setBaseValue(value, node, propertyName);
}

// A size dimension of a percent: truncated toward zero; not finite gives 0.
veved2d::Size convertedSize(float w, float h, int type, const veved2d::Size& container)
{
    // Used by the ResolutionScaled kind alone; the other kinds ignore it.
    const float s = CCBReader::getResolutionScale();
    // The type is a raw number from the document. The switch has no default, so a number outside
    // the enum falls through to the log line below.
    switch (static_cast<CCBSizeKind>(type)) {
    case CCBSizeKind::Absolute:
        return veved2d::Size(w, h);
    case CCBSizeKind::Percent:
        // Width and height are taken as percents of their own side: 33 percent of a 480 wide
        // container is 158.4 and becomes 158.
        return veved2d::Size(truncatedPercent(container.width, w), truncatedPercent(container.height, h));
    case CCBSizeKind::ContainerInset:
        // The stored numbers are what to leave free: 20 and 40 in a 480 by 320 container give 460
        // by 280. An inset larger than the container gives a negative size; nothing clamps it.
        return veved2d::Size(container.width - w, container.height - h);
    case CCBSizeKind::WidthPercent:
        // Just the width is a percent here; the height is taken as stored.
        return veved2d::Size(truncatedPercent(container.width, w), h);
    case CCBSizeKind::HeightPercent:
        return veved2d::Size(w, truncatedPercent(container.height, h));
    case CCBSizeKind::ResolutionScaled:
        return veved2d::Size(w * s, h * s);
    }
    // An unknown kind is not fatal: the stored numbers are used as an absolute size and reading
    // goes on, because the type has already been consumed.
    veved2d::log("Unknown CCB type.");
    return veved2d::Size(w, h);
}

// The container of a node being read: its parent's size, or the root
// container size without a parent.
veved2d::Size containerOf(CCBReader* reader, Node* parent)
{
    return reader->getAnimationManager()->getContainerSize(parent);
}

} // namespace

// CCBFile

CCBFile* CCBFile::create()
{
    auto* file = new CCBFile();
    // A failed init is handled before autorelease, so the object can be deleted directly. Once it
    // is in the pool, a delete here would leave the pool releasing freed memory.
    if (!file->init()) {
        delete file;
        return nullptr;
    }
    file->autorelease();
    return file;
}

CCBFile::~CCBFile()
{
    _embeddedNode.reset();
}

// NodeLoader

NodeLoader* NodeLoader::create()
{
    // The pool holds the one reference, so the caller must retain the loader to keep it past the
    // next drain.
    auto* loader = new NodeLoader();
    loader->autorelease();
    return loader;
}

// Entry point for a new node. The class-specific part is left to the virtual newNode, and the
// reset of the custom properties stays here, where an override of newNode cannot forget it.
Node* NodeLoader::buildNode(Node* parent, CCBReader* ccbReader)
{
    Node* node = newNode(parent, ccbReader);
    // One loader can build many nodes in turn. Without this, a custom property of the previous
    // node would still be in the map for this one, so whoever needs the values must take them
    // before the next build.
    _customProperties.clear();
    return node;
}

// Default for loaders that name no node class of their own. Override this and not buildNode, which
// does the reset as well.
Node* NodeLoader::newNode(Node*, CCBReader*)
{
    return Node::create();
}

// Only logs. The value has already been taken from the stream, so the properties after it are
// still read correctly.
void NodeLoader::logUnexpected(const char* propertyName)
{
    veved2d::log("Unexpected property: '%s'!\n", propertyName);
}

// The list starts with two counts, regular and then extra, followed by the properties in that
// order. A property is stored as type, name, platform byte and value, and these must be read in
// exactly this sequence.
void NodeLoader::readProperties(Node* node, Node* parent, CCBReader* ccbReader)
{
    const int numRegularProps = ccbReader->readInt(false);
    const int numExturaProps = ccbReader->readInt(false);
    // The sum is checked as well, since two counts can pass alone and still be too large together.
    // Short-circuiting means it is formed only after both parts have passed.
    if (!ccbReader->checkCount(numRegularProps) || !ccbReader->checkCount(numExturaProps)
        || !ccbReader->checkCount(numRegularProps + numExturaProps))
        return;
    const int propertyCount = numRegularProps + numExturaProps;
    // Starts as the node itself. An extra property on a CCBFile can move it to the embedded node,
    // and it then stays there for the rest of the loop.
    Node* target = node;

    for (int i = 0; i < propertyCount; ++i) {
        // Extra properties follow the regular ones: with 3 regular and 2 extra, indexes 3 and 4
        // are extra.
        const bool isExtraProp = i >= numRegularProps;
        const int type = ccbReader->readInt(false);
        const std::string propertyName = ccbReader->readCachedString();
        const unsigned char platform = ccbReader->readByte();
        // Checked before type and name are used, so a stream that ends inside the header never
        // reaches the switch.
        if (ccbReader->isCorrupt())
            return;
        // A property with another platform number is decoded below but not handed to its applyProp
        // method.
        bool setProp = platform == 0 || platform == 1;

        auto* ccbNode = dynamic_cast<CCBFile*>(target);
        // Extra properties of a CCBFile are meant for the root of the document it embeds. Without
        // an embedded node, for example after a failed nested read, the target stays the CCBFile.
        if (ccbNode && ccbNode->getEmbeddedNode() && isExtraProp) {
            target = ccbNode->getEmbeddedNode();
            auto* names = dynamic_cast<veved2d::__Array*>(target->getUserObject());
            // Turned off until the name is found in the list on the embedded root, so a name that
            // root does not offer is read and dropped.
            setProp = false;
            if (names) {
                for (int n = 0; n < names->count(); ++n) {
                    auto* name = dynamic_cast<veved2d::__String*>(names->getObjectAtIndex(n));
                    // An entry that is not a string ends the search, and the property then counts
                    // as not found.
                    if (!name)
                        break;
                    if (propertyName == name->getCString()) {
                        // Being listed is not enough; the platform test still has to pass.
                        setProp = platform == 0 || platform == 1;
                        break;
                    }
                }
            }
        } else if (isExtraProp && !ccbNode && target == ccbReader->getAnimationManager()->getRootNode()) {
            // The root of a document collects the names of its extra properties in its user
            // object. That is the list the branch above searches when this root is later embedded
            // in a CCBFile.
            auto* names = dynamic_cast<veved2d::__Array*>(target->getUserObject());
            // Made on the first extra property. A user object of another type is replaced by the
            // array.
            if (!names) {
                names = veved2d::__Array::create();
                target->setUserObject(names);
            }
            names->addObject(veved2d::__String::create(propertyName));
        }

        // Points into propertyName, which lives for one pass of the loop, so an apply method must
        // copy the name if it keeps it.
        const char* name = propertyName.c_str();
        // In the cases below the read comes first and does not depend on setProp. Moving a read
        // inside the if would leave its bytes in the stream, and the next property would be
        // decoded from the wrong place.
        switch (static_cast<CCBPropertyKind>(type)) {
        case CCBPropertyKind::Position: {
            veved2d::Vec2 position = readPropPosition(target, parent, name, ccbReader);
            if (setProp)
                applyPropPosition(target, parent, name, position, ccbReader);
            break;
        }
        case CCBPropertyKind::Point: {
            veved2d::Vec2 point = readPropPoint(target, parent, ccbReader);
            if (setProp)
                applyPropPoint(target, parent, name, point, ccbReader);
            break;
        }
        case CCBPropertyKind::LockedPoint: {
            veved2d::Vec2 point = readPropLockedPoint(target, parent, ccbReader);
            if (setProp)
                applyPropLockedPoint(target, parent, name, point, ccbReader);
            break;
        }
        case CCBPropertyKind::Size: {
            veved2d::Size size = readPropSize(target, parent, ccbReader);
            if (setProp)
                applyPropSize(target, parent, name, size, ccbReader);
            break;
        }
        case CCBPropertyKind::Scale: {
            FloatPair scale = readPropScale(target, parent, name, ccbReader);
            if (setProp)
                applyPropScale(target, parent, name, scale, ccbReader);
            break;
        }
        case CCBPropertyKind::FloatPair: {
            FloatPair pair = readPropFloatPair(target, parent, ccbReader);
            if (setProp)
                applyPropFloatPair(target, parent, name, pair, ccbReader);
            break;
        }
        case CCBPropertyKind::Float: {
            const float f = readPropFloat(target, parent, ccbReader);
            if (setProp)
                applyPropFloat(target, parent, name, f, ccbReader);
            break;
        }
        case CCBPropertyKind::Degrees: {
            const float degrees = readPropDegrees(target, parent, name, ccbReader);
            if (setProp)
                applyPropDegrees(target, parent, name, degrees, ccbReader);
            break;
        }
        case CCBPropertyKind::ScaledFloat: {
            const float f = readPropScaledFloat(target, parent, ccbReader);
            if (setProp)
                applyPropScaledFloat(target, parent, name, f, ccbReader);
            break;
        }
        case CCBPropertyKind::Integer: {
            const int value = readPropInteger(target, parent, ccbReader);
            if (setProp)
                applyPropInteger(target, parent, name, value, ccbReader);
            break;
        }
        case CCBPropertyKind::FloatRange: {
            FloatPair range = readPropFloatRange(target, parent, ccbReader);
            if (setProp)
                applyPropFloatRange(target, parent, name, range, ccbReader);
            break;
        }
        case CCBPropertyKind::Bool: {
            const bool value = readPropBool(target, parent, name, ccbReader);
            if (setProp)
                applyPropBool(target, parent, name, value, ccbReader);
            break;
        }
        case CCBPropertyKind::SpriteFrame: {
            // May be null, and the null is still passed to the apply method.
            veved2d::SpriteFrame* frame = readPropSpriteFrame(target, parent, name, ccbReader);
            if (setProp)
                applyPropSpriteFrame(target, parent, name, frame, ccbReader);
            break;
        }
        case CCBPropertyKind::Animation: {
            veved2d::Animation* animation = readPropAnimation(target, parent, ccbReader);
            if (setProp)
                applyPropAnimation(target, parent, name, animation, ccbReader);
            break;
        }
        case CCBPropertyKind::Texture: {
            veved2d::Texture2D* texture = readPropTexture(target, parent, ccbReader);
            if (setProp)
                applyPropTexture(target, parent, name, texture, ccbReader);
            break;
        }
        case CCBPropertyKind::Byte: {
            const unsigned char value = readPropByte(target, parent, name, ccbReader);
            if (setProp)
                applyPropByte(target, parent, name, value, ccbReader);
            break;
        }
        case CCBPropertyKind::Color3: {
            const veved2d::Color3B color = readPropColor3(target, parent, name, ccbReader);
            if (setProp)
                applyPropColor3(target, parent, name, color, ccbReader);
            break;
        }
        case CCBPropertyKind::ColorRange: {
            const ColorRange colors = readPropColorRange(target, parent, ccbReader);
            if (setProp)
                applyPropColorRange(target, parent, name, colors, ccbReader);
            break;
        }
        case CCBPropertyKind::Flip: {
            const BoolPair flip = readPropFlip(target, parent, ccbReader);
            if (setProp)
                applyPropFlip(target, parent, name, flip, ccbReader);
            break;
        }
        case CCBPropertyKind::BlendFunc: {
            const veved2d::BlendFunc blendFunc = readPropBlendFunc(target, parent, ccbReader);
            if (setProp)
                applyPropBlendFunc(target, parent, name, blendFunc, ccbReader);
            break;
        }
        case CCBPropertyKind::FntFile: {
            // The root path is added here, while texture, animation and nested file names get it
            // inside their read methods. An empty name therefore arrives as the root path alone.
            const std::string fntFile = ccbReader->getCCBRootPath() + readPropFntFile(target, parent, ccbReader);
            if (setProp)
                applyPropFntFile(target, parent, name, fntFile, ccbReader);
            break;
        }
        case CCBPropertyKind::FontName: {
            const std::string fontName = readPropFontName(target, parent, ccbReader);
            if (setProp)
                applyPropFontName(target, parent, name, fontName, ccbReader);
            break;
        }
        case CCBPropertyKind::String: {
            const std::string string = readPropString(target, parent, ccbReader);
            if (setProp)
                applyPropString(target, parent, name, string, ccbReader);
            break;
        }
        case CCBPropertyKind::Text: {
            const std::string text = readPropText(target, parent, ccbReader);
            if (setProp)
                applyPropText(target, parent, name, text, ccbReader);
            break;
        }
        case CCBPropertyKind::Enumerated: {
            const int value = readPropEnumerated(target, parent, ccbReader);
            if (setProp)
                applyPropEnumerated(target, parent, name, value, ccbReader);
            break;
        }
        case CCBPropertyKind::MenuCallback: {
            // Owned by this case: the apply method borrows the pointer, and the data is freed at
            // the closing brace. It may be null and is passed on even so.
            std::unique_ptr<MenuCallbackData> callback = readPropMenuCallback(target, parent, ccbReader);
            if (setProp)
                applyPropMenuCallback(target, parent, name, callback.get(), ccbReader);
            break;
        }
        case CCBPropertyKind::ControlCallback: {
            std::unique_ptr<ControlCallbackData> callback = readPropControlCallback(target, parent, ccbReader);
            // Unlike the menu case, null is filtered out here, so the control apply methods can
            // rely on having data.
            if (setProp && callback)
                applyPropControlCallback(target, parent, name, callback.get(), ccbReader);
            break;
        }
        case CCBPropertyKind::NestedFile: {
            // Reads and builds the whole nested document before the apply method is called. Null
            // means it was not read.
            Node* nested = readPropNestedFile(target, parent, ccbReader);
            if (setProp)
                applyPropNestedFile(target, parent, name, nested, ccbReader);
            break;
        }
        default:
            veved2d::log("Unexpected property type: '%d'!\n", type);
            break;
        }
        // Stops before another property is decoded once the value just read has run past the data.
        if (ccbReader->isCorrupt())
            return;
    }
}

// Read operations

veved2d::Vec2 NodeLoader::readPropPosition(Node* node, Node* parent, const char* propertyName, CCBReader* ccbReader)
{
    const float x = ccbReader->readFloat();
    const float y = ccbReader->readFloat();
    const int type = ccbReader->readInt(false);
    // The stored pair depends on its type and the parent's size, so the parent must already have
    // its final size when the child is read.
    const veved2d::Vec2 pt = absolutePosition(veved2d::Vec2(x, y), type, containerOf(ccbReader, parent));
    // Set here as well as through applyPropPosition, so an override of that method finds the node
    // already moved.
    node->setPosition(pt);

    // The stored numbers and their type are filed, not the converted point. Filing pt together
    // with the type would apply the conversion twice when the value is interpreted again.
    veved2d::ValueVector vec;
    vec.push_back(Value(x));
    vec.push_back(Value(y));
    vec.push_back(Value(type));
    baseValue(ccbReader, node, propertyName, Value(std::move(vec)));
    return pt;
}

veved2d::Vec2 NodeLoader::readPropPoint(Node*, Node*, CCBReader* ccbReader)
{
    const float x = ccbReader->readFloat();
    const float y = ccbReader->readFloat();
    return veved2d::Vec2(x, y);
}

veved2d::Vec2 NodeLoader::readPropLockedPoint(Node* node, Node* parent, CCBReader* ccbReader)
{
    // Stored exactly like a plain point. It is a kind of its own so that its names go to
    // applyPropLockedPoint.
    return readPropPoint(node, parent, ccbReader);
}

veved2d::Size NodeLoader::readPropSize(Node*, Node* parent, CCBReader* ccbReader)
{
    const float w = ccbReader->readFloat();
    const float h = ccbReader->readFloat();
    const int type = ccbReader->readInt(false);
    // Unlike position and scale, a size is not filed as a base value; just the converted result
    // leaves this method.
    return convertedSize(w, h, type, containerOf(ccbReader, parent));
}

FloatPair NodeLoader::readPropScale(Node* node, Node*, const char* propertyName, CCBReader* ccbReader)
{
    float x = ccbReader->readFloat();
    float y = ccbReader->readFloat();
    const int type = ccbReader->readInt(false);
    // Gets the stored scale and its type, before the multiplication further down.
    applyRelativeScale(node, x, y, type);

    // Has to be filled before x and y are multiplied. With 0.5 stored and a resolution scale of 2,
    // the base value is 0.5 with its type, while the method returns 1.0. Filing 1.0 with a type
    // that still asks for scaling would count the factor twice.
    veved2d::ValueVector vec;
    vec.push_back(Value(x));
    vec.push_back(Value(y));
    vec.push_back(Value(type));
    baseValue(ccbReader, node, propertyName, Value(std::move(vec)));

    if (type == static_cast<int>(CCBScaleKind::ResolutionScaled)) {
        x *= CCBReader::getResolutionScale();
        y *= CCBReader::getResolutionScale();
    }
    return FloatPair{{x, y}};
}

float NodeLoader::readPropFloat(Node*, Node*, CCBReader* ccbReader)
{
    return ccbReader->readFloat();
}

float NodeLoader::readPropDegrees(Node* node, Node*, const char* propertyName, CCBReader* ccbReader)
{
    const float degrees = ccbReader->readFloat();
    // Filed as a plain number, since degrees have no type that could change their unit.
    baseValue(ccbReader, node, propertyName, Value(degrees));
    return degrees;
}

float NodeLoader::readPropScaledFloat(Node*, Node*, CCBReader* ccbReader)
{
    const float f = ccbReader->readFloat();
    // Read even though just one type changes the result, because it is part of the stored value. A
    // stored 12 gives 24 at a resolution scale of 2 and stays 12 for the other types.
    const int type = ccbReader->readInt(false);
    if (type == static_cast<int>(CCBScaleKind::ResolutionScaled))
        return f * CCBReader::getResolutionScale();
    return f;
}

int NodeLoader::readPropInteger(Node*, Node*, CCBReader* ccbReader)
{
    return ccbReader->readInt(true);
}

int NodeLoader::readPropEnumerated(Node*, Node*, CCBReader* ccbReader)
{
    return ccbReader->readInt(true);
}

FloatPair NodeLoader::readPropFloatRange(Node*, Node*, CCBReader* ccbReader)
{
    // The value is stored first and its variance second, and the pair keeps that order.
    const float value = ccbReader->readFloat();
    const float variance = ccbReader->readFloat();
    return FloatPair{{value, variance}};
}

bool NodeLoader::readPropBool(Node* node, Node*, const char* propertyName, CCBReader* ccbReader)
{
    const bool value = ccbReader->readBool();
    baseValue(ccbReader, node, propertyName, Value(value));
    return value;
}

// Returns null for an empty file name, and in that case files nothing with the animation manager.
// The sheet name may be empty; that is not tested here.
veved2d::SpriteFrame* NodeLoader::readPropSpriteFrame(Node* node, Node*, const char* propertyName,
                                                      CCBReader* ccbReader)
{
    // Both names are read before any test, so an early return leaves the stream at the next
    // property.
    const std::string spriteSheet = ccbReader->readCachedString();
    const std::string spriteFile = ccbReader->readCachedString();
    if (ccbReader->isCorrupt() || spriteFile.empty())
        return nullptr;
    veved2d::SpriteFrame* frame = ccbReader->loadSpriteFrame(spriteSheet, spriteFile);
    // The same test as in baseValue, but a frame is an object and not a Value, so it goes to
    // setObject.
    std::set<std::string>* animated = ccbReader->getAnimatedProperties();
    if (animated && animated->count(propertyName))
        ccbReader->getAnimationManager()->setObject(frame, node, propertyName);
    return frame;
}

veved2d::Animation* NodeLoader::readPropAnimation(Node*, Node*, CCBReader* ccbReader)
{
    std::string animationFile = ccbReader->getCCBRootPath() + ccbReader->readCachedString();
    std::string animation = ccbReader->readCachedString();
    // Both strings have been consumed by now, so the stream position is right whichever way the
    // method ends.
    if (ccbReader->isCorrupt())
        return nullptr;
    animation = CCBReader::lastPathComponent(animation);
    animationFile = CCBReader::lastPathComponent(animationFile);
    // Tested before the cache is touched, so a property without an animation name loads no
    // animation file.
    if (animation.empty())
        return nullptr;
    veved2d::AnimationCache* cache = veved2d::AnimationCache::getInstance();
    // Must come before getAnimation, which can only find animations that are already registered in
    // the cache.
    cache->addAnimationsWithFile(animationFile);
    return cache->getAnimation(animation);
}

veved2d::Texture2D* NodeLoader::readPropTexture(Node*, Node*, CCBReader* ccbReader)
{
    const std::string spriteFile = ccbReader->getCCBRootPath() + ccbReader->readCachedString();
    if (ccbReader->isCorrupt() || spriteFile.empty())
        return nullptr;
    // The texture cache is shared, so nodes that name the same image get the same texture. The
    // cache owns it; the caller must retain it to keep it.
    return veved2d::Director::getInstance()->getTextureCache()->addImage(spriteFile);
}

unsigned char NodeLoader::readPropByte(Node* node, Node*, const char* propertyName, CCBReader* ccbReader)
{
    const unsigned char value = ccbReader->readByte();
    baseValue(ccbReader, node, propertyName, Value(value));
    return value;
}

veved2d::Color3B NodeLoader::readPropColor3(Node* node, Node*, const char* propertyName, CCBReader* ccbReader)
{
    // Read in separate statements because C++ does not fix the order in which function arguments
    // are evaluated. Reading inside the Color3B constructor call could swap the channels.
    const unsigned char r = ccbReader->readByte();
    const unsigned char g = ccbReader->readByte();
    const unsigned char b = ccbReader->readByte();
    // Filed as a map with the keys r, g and b, so whoever reads the base value back must use these
    // names.
    veved2d::ValueMap color;
    color["r"] = Value(r);
    color["g"] = Value(g);
    color["b"] = Value(b);
    baseValue(ccbReader, node, propertyName, Value(std::move(color)));
    return veved2d::Color3B(r, g, b);
}

ColorRange NodeLoader::readPropColorRange(Node*, Node*, CCBReader* ccbReader)
{
    // Filled in stream order first, so the order of the reads does not depend on how the colours
    // are built. v[0] to v[3] make the first colour and v[4] to v[7] the second.
    float v[8];
    for (float& f : v)
        f = ccbReader->readFloat();
    return ColorRange{{veved2d::Color4F(v[0], v[1], v[2], v[3]), veved2d::Color4F(v[4], v[5], v[6], v[7])}};
}

BoolPair NodeLoader::readPropFlip(Node*, Node*, CCBReader* ccbReader)
{
    // Two separate flags, x first. The value is not filed as a base value.
    const bool x = ccbReader->readBool();
    const bool y = ccbReader->readBool();
    return BoolPair{{x, y}};
}

veved2d::BlendFunc NodeLoader::readPropBlendFunc(Node*, Node*, CCBReader* ccbReader)
{
    veved2d::BlendFunc blendFunc;
    // Source factor first, then destination. The numbers are taken as stored, with no check
    // against known constants.
    blendFunc.src = static_cast<uint32_t>(ccbReader->readInt(false));
    blendFunc.dst = static_cast<uint32_t>(ccbReader->readInt(false));
    return blendFunc;
}

std::string NodeLoader::readPropFntFile(Node*, Node*, CCBReader* ccbReader)
{
    // Returns the name as stored; readProperties puts the root path in front.
    return ccbReader->readCachedString();
}

std::string NodeLoader::readPropString(Node*, Node*, CCBReader* ccbReader)
{
    return ccbReader->readCachedString();
}

std::string NodeLoader::readPropText(Node*, Node*, CCBReader* ccbReader)
{
    return ccbReader->readCachedString();
}

std::string NodeLoader::readPropFontName(Node*, Node*, CCBReader* ccbReader)
{
    return ccbReader->readCachedString();
}

namespace {

// The root for 1, the owner for 2.
veved2d::Ref* callbackTarget(CCBReader* reader, int selectorTarget)
{
    // A target number that is neither kind gives null, which both callback readers treat as having
    // no callback. The owner may be null as well.
    if (selectorTarget == static_cast<int>(CCBTargetKind::DocumentRoot))
        return reader->getAnimationManager()->getRootNode();
    if (selectorTarget == static_cast<int>(CCBTargetKind::Owner))
        return reader->getOwner();
    return nullptr;
}

} // namespace

// Null covers several cases: no target, an empty name, a handler nobody resolves, and script
// control, where the callback is recorded in the reader and not returned.
std::unique_ptr<MenuCallbackData> NodeLoader::readPropMenuCallback(Node* node, Node*, CCBReader* ccbReader)
{
    // Name and target are both read before the first return, so a property without a callback
    // still leaves the stream in place.
    const std::string selectorName = ccbReader->readCachedString();
    const int selectorTarget = ccbReader->readInt(false);
    if (ccbReader->isCorrupt() || selectorTarget == static_cast<int>(CCBTargetKind::None))
        return nullptr;

    // With script control no native handler is looked up. Node, name and event are added to three
    // lists that belong together by position, so the three calls must stay together.
    if (ccbReader->isScriptControlled()) {
        if (selectorTarget == static_cast<int>(CCBTargetKind::DocumentRoot)) {
            ccbReader->addDocumentCallbackNode(node);
            ccbReader->addDocumentCallbackName(selectorName);
            // The document stores no event for a menu callback, so a fixed 1 keeps the event list
            // as long as the other two.
            ccbReader->addDocumentCallbackControlEvents(1);
        } else if (selectorTarget == static_cast<int>(CCBTargetKind::Owner)) {
            ccbReader->addOwnerCallbackNode(node);
            ccbReader->addOwnerCallbackName(selectorName);
            ccbReader->addOwnerCallbackControlEvents(1);
        }
        return nullptr;
    }

    veved2d::Ref* target = callbackTarget(ccbReader, selectorTarget);
    // Nothing to resolve without an object to call or a name to look up.
    if (!target || selectorName.empty())
        return nullptr;
    veved2d::SEL_MenuHandler selMenuHandler = nullptr;
    // The target is asked first, if it can resolve selectors itself, and so takes precedence over
    // the resolver set on the reader.
    if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
        selMenuHandler = resolver->resolveMenuItemSelector(target, selectorName.c_str());
    // Fallback, used only when the target is no resolver or does not know the name.
    if (!selMenuHandler && ccbReader->getSelectorResolver())
        selMenuHandler = ccbReader->getSelectorResolver()->resolveMenuItemSelector(target, selectorName.c_str());
    if (!selMenuHandler)
        return nullptr;
    auto data = std::make_unique<MenuCallbackData>();
    data->selMenuHandler = selMenuHandler;
    data->target = target;
    return data;
}

// Works like the menu version, with an event mask stored after the target number.
std::unique_ptr<ControlCallbackData> NodeLoader::readPropControlCallback(Node* node, Node*, CCBReader* ccbReader)
{
    const std::string selectorName = ccbReader->readCachedString();
    const int selectorTarget = ccbReader->readInt(false);
    // Has to be read before the early return below, or these bytes would be taken for the next
    // property.
    const int controlEvents = ccbReader->readInt(false);
    if (ccbReader->isCorrupt() || selectorTarget == static_cast<int>(CCBTargetKind::None))
        return nullptr;

    if (ccbReader->isScriptControlled()) {
        if (selectorTarget == static_cast<int>(CCBTargetKind::DocumentRoot)) {
            ccbReader->addDocumentCallbackNode(node);
            ccbReader->addDocumentCallbackName(selectorName);
            ccbReader->addDocumentCallbackControlEvents(static_cast<unsigned int>(controlEvents));
        } else {
            // None was ruled out above, so every target other than the root is recorded as an
            // owner callback.
            ccbReader->addOwnerCallbackNode(node);
            ccbReader->addOwnerCallbackName(selectorName);
            ccbReader->addOwnerCallbackControlEvents(static_cast<unsigned int>(controlEvents));
        }
        return nullptr;
    }

    veved2d::Ref* target = callbackTarget(ccbReader, selectorTarget);
    if (!target || selectorName.empty())
        return nullptr;
    veved2d::extension::Control::Handler selControlHandler = nullptr;
    // The same order as for menus: the target's own resolver first, then the one on the reader.
    if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
        selControlHandler = resolver->resolveControlSelector(target, selectorName.c_str());
    if (!selControlHandler && ccbReader->getSelectorResolver())
        selControlHandler = ccbReader->getSelectorResolver()->resolveControlSelector(target, selectorName.c_str());
    if (!selControlHandler)
        return nullptr;
    auto data = std::make_unique<ControlCallbackData>();
    data->selControlHandler = selControlHandler;
    data->target = target;
    // Carried along so that the apply method knows which events to register the handler for.
    data->controlEvents = static_cast<unsigned int>(controlEvents);
    return data;
}

// Reads another document in the middle of this one and returns its root, or null if it is refused
// or cannot be read. The depth, repeat and budget checks together keep a document from recursing
// or loading without bound.
Node* NodeLoader::readPropNestedFile(Node*, Node* parent, CCBReader* ccbReader)
{
    std::string ccbFileName = ccbReader->getCCBRootPath() + ccbReader->readCachedString();
    // The name has been consumed at this point, so each later return leaves the stream at the next
    // property.
    if (ccbReader->isCorrupt())
        return nullptr;
    // Tested before the file is looked up, so a document that is too deep costs no file access.
    if (ccbReader->getNestingDepth() >= CCBReader::kMaxNestingDepth) {
        veved2d::log("CCBReader: nested documents deeper than %d levels are not read", CCBReader::kMaxNestingDepth);
        return nullptr;
    }
    // The stored extension is replaced by the one of the binary form: "menu.ccb" becomes
    // "menu.ccbi".
    ccbFileName = CCBReader::removeExtension(ccbFileName) + ".ccbi";
    veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
    // The resolved path, and not the stored name, identifies the document in the loading list, so
    // two names that lead to the same path count as the same document.
    const std::string path = files->fullPathForFilename(ccbFileName);
    // One state for the whole tree of nested readers. Holding a shared_ptr keeps it alive while
    // the nested reader runs.
    const std::shared_ptr<CCBReader::ReadState> read = ccbReader->getReadState();
    CCBReader::ReadState& state = *read;
    // A document already being read would read itself again without end.
    if (!path.empty() && std::find(state.loading.begin(), state.loading.end(), path) != state.loading.end()) {
        veved2d::log("CCBReader: \"%s\" names itself through its nested documents; not read again", path.c_str());
        return nullptr;
    }
    auto data = std::make_shared<veved2d::Data>(files->getDataFromFile(path));
    // The size is clamped at 0 before the cast, since a negative ssize_t would turn into a huge
    // size_t. A file the budget does not admit is never parsed.
    if (!state.budget.admitFile(path, data->getBytes(), static_cast<size_t>(std::max<ssize_t>(data->getSize(), 0)),
                                "CCBReader"))
        return nullptr;

    auto* reader = new CCBReader(ccbReader);
    reader->autorelease();
    // Must be set before readDocument: the nested root has no parent, so its percent sizes and
    // positions are worked out from this container size.
    reader->getAnimationManager()->setRootContainerSize(containerOf(ccbReader, parent));
    reader->setDocument(data, ccbReader->getOwner());
    // The animation manager keeps an owner separately from the reader, so it has to be given one
    // too.
    reader->getAnimationManager()->setOwner(reader->getOwner());

    // The path is listed only while its document is being read. The push and the pop must stay
    // paired around readDocument: without the pop, a second use of the same document beside this
    // one would be refused as a loop.
    state.loading.push_back(path);
    Node* ccbFileNode = reader->readDocument(false, ccbReader->getAnimationManagerMap());
    state.loading.pop_back();
    // -1 means no sequence plays by itself. The sequence starts with a tween time of 0, so without
    // a blend, and only if the read gave a node.
    if (ccbFileNode && reader->getAnimationManager()->getAutoPlaySequenceId() != -1)
        reader->getAnimationManager()->runAnimationsForSequenceIdTweenDuration(
            reader->getAnimationManager()->getAutoPlaySequenceId(), 0);

    // When both readers are script controlled and the nested one has no owner, its owner callbacks
    // and outlets are handed up to the outer reader, which would otherwise not know of them.
    if (reader->isScriptControlled() && ccbReader->isScriptControlled() && !reader->getOwner()) {
        veved2d::ValueVector callbackNames = reader->getOwnerCallbackNames();
        veved2d::Vector<Node*>& callbackNodes = reader->getOwnerCallbackNodes();
        if (!callbackNames.empty() && !callbackNodes.empty()) {
            // Names and nodes are paired by index, and the loop stops at the shorter list: 3 names
            // and 5 nodes give 3 pairs.
            for (ssize_t i = 0; i < callbackNodes.size() && i < static_cast<ssize_t>(callbackNames.size()); ++i) {
                ccbReader->addOwnerCallbackName(callbackNames[static_cast<size_t>(i)].asString());
                ccbReader->addOwnerCallbackNode(callbackNodes.at(i));
            }
        }
        // Outlets are handed up in the same way, as pairs of name and node.
        veved2d::ValueVector outletNames = reader->getOwnerOutletNames();
        veved2d::Vector<Node*>& outletNodes = reader->getOwnerOutletNodes();
        if (!outletNames.empty() && !outletNodes.empty()) {
            for (ssize_t i = 0; i < outletNodes.size() && i < static_cast<ssize_t>(outletNames.size()); ++i) {
                ccbReader->addOwnerOutletName(outletNames[static_cast<size_t>(i)].asString());
                ccbReader->addOwnerOutletNode(outletNodes.at(i));
            }
        }
    }
    return ccbFileNode;
}

FloatPair NodeLoader::readPropFloatPair(Node*, Node*, CCBReader* ccbReader)
{
    const float x = ccbReader->readFloat();
    const float y = ccbReader->readFloat();
    return FloatPair{{x, y}};
}

// Apply operations of the base

void NodeLoader::applyPropPosition(Node* node, Node*, const char* propertyName, const veved2d::Vec2& position,
                                   CCBReader*)
{
    // The name is turned into a std::string because == on two char pointers would compare
    // addresses and not text.
    if (std::string(propertyName) == "position")
        node->setPosition(position);
    else
        logUnexpected(propertyName);
}

void NodeLoader::applyPropPoint(Node* node, Node*, const char* propertyName, const veved2d::Vec2& point, CCBReader*)
{
    if (std::string(propertyName) == "anchorPoint")
        node->setAnchorPoint(point);
    else
        logUnexpected(propertyName);
}

void NodeLoader::applyPropLockedPoint(Node*, Node*, const char* propertyName, const veved2d::Vec2&, CCBReader*)
{
    // A plain node has no locked point, so any name that gets this far is unclaimed.
    logUnexpected(propertyName);
}

void NodeLoader::applyPropSize(Node* node, Node*, const char* propertyName, const veved2d::Size& size, CCBReader*)
{
    // The size is already converted by readPropSize, so it can be set directly.
    if (std::string(propertyName) == "contentSize")
        node->setContentSize(size);
    else
        logUnexpected(propertyName);
}

void NodeLoader::applyPropScale(Node* node, Node*, const char* propertyName, const FloatPair& scale, CCBReader*)
{
    if (std::string(propertyName) == "scale") {
        // scale[0] is x and scale[1] is y, with the resolution scale already multiplied in where
        // the document asks for it.
        node->setScaleX(scale[0]);
        node->setScaleY(scale[1]);
    } else {
        logUnexpected(propertyName);
    }
}

void NodeLoader::applyPropFloat(Node*, Node*, const char* propertyName, float value, CCBReader*)
{
    // A plain node has no float property, so each name is kept and none is logged. A name that
    // occurs twice keeps its last value.
    _customProperties[propertyName] = Value(value);
}

void NodeLoader::applyPropDegrees(Node* node, Node*, const char* propertyName, float degrees, CCBReader*)
{
    const std::string name = propertyName;
    // "rotation" turns the node as a whole, while the X and Y names set one rotational skew each.
    if (name == "rotation")
        node->setRotation(degrees);
    else if (name == "rotationX")
        node->setRotationSkewX(degrees);
    else if (name == "rotationY")
        node->setRotationSkewY(degrees);
    else
        logUnexpected(propertyName);
}

void NodeLoader::applyPropScaledFloat(Node*, Node*, const char* propertyName, float, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropInteger(Node* node, Node*, const char* propertyName, int value, CCBReader*)
{
    // "tag" is the one integer a plain node has; other names are kept for whoever reads the custom
    // properties.
    if (std::string(propertyName) == "tag")
        node->setTag(value);
    else
        _customProperties[propertyName] = Value(value);
}

void NodeLoader::applyPropEnumerated(Node*, Node*, const char* propertyName, int, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropFloatRange(Node*, Node*, const char* propertyName, const FloatPair&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropFloatPair(Node* node, Node*, const char* propertyName, const FloatPair& pair, CCBReader*)
{
    // Both angles come from one property, x first.
    if (std::string(propertyName) == "skew") {
        node->setSkewX(pair[0]);
        node->setSkewY(pair[1]);
    } else {
        logUnexpected(propertyName);
    }
}

void NodeLoader::applyPropBool(Node* node, Node*, const char* propertyName, bool value, CCBReader*)
{
    const std::string name = propertyName;
    // The two bools of a plain node. Other names are stored, not logged, so a subclass that
    // forwards a name here gets no message.
    if (name == "visible")
        node->setVisible(value);
    else if (name == "ignoreAnchorPointForPosition")
        node->setIgnoreAnchorPointForPosition(value);
    else
        _customProperties[propertyName] = Value(value);
}

void NodeLoader::applyPropSpriteFrame(Node*, Node*, const char* propertyName, veved2d::SpriteFrame*, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropAnimation(Node*, Node*, const char* propertyName, veved2d::Animation*, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropTexture(Node*, Node*, const char* propertyName, veved2d::Texture2D*, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropByte(Node*, Node*, const char* propertyName, unsigned char, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropColor3(Node*, Node*, const char* propertyName, const veved2d::Color3B&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropColorRange(Node*, Node*, const char* propertyName, const ColorRange&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropFlip(Node*, Node*, const char* propertyName, const BoolPair&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropBlendFunc(Node*, Node*, const char* propertyName, const veved2d::BlendFunc&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropFntFile(Node*, Node*, const char* propertyName, const std::string&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropString(Node*, Node*, const char* propertyName, const std::string& value, CCBReader*)
{
    // Strings are kept under any name, as a plain node has no string property.
    _customProperties[propertyName] = Value(value);
}

void NodeLoader::applyPropText(Node*, Node*, const char* propertyName, const std::string&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropFontName(Node*, Node*, const char* propertyName, const std::string&, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropMenuCallback(Node*, Node*, const char* propertyName, MenuCallbackData*, CCBReader*)
{
    // The callback is not looked at, so the name is logged even when the data is null.
    logUnexpected(propertyName);
}

void NodeLoader::applyPropControlCallback(Node*, Node*, const char* propertyName, ControlCallbackData*, CCBReader*)
{
    logUnexpected(propertyName);
}

void NodeLoader::applyPropNestedFile(Node*, Node*, const char* propertyName, Node*, CCBReader*)
{
    // The nested node is not attached to anything here. Only a loader that overrides this method
    // can put it into the scene.
    logUnexpected(propertyName);
}

} // namespace vevedbuilder
