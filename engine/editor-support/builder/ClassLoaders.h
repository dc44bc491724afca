/*
 * Declares a loader for each node class, which makes the node and takes in its property values.
 * NodeLoader drives them: buildNode calls newNode, and readProperties decodes one value at a time
 * and passes it to the applyProp method for that kind of value, so a loader overrides just the
 * kinds its class has names for. Values arrive decoded, with sizes and scaled floats already
 * converted. A name nobody claims ends in NodeLoader, which keeps floats, integers, bools and
 * strings as custom properties and logs the other kinds. The loaders add no fields of their own.
 */
#pragma once

// The loaders of the node classes a builder document names. Each claims the
// property names of its class; every other name goes on to its base.

#include "engine/editor-support/builder/NodeLoader.h"

namespace vevedbuilder {

// Repeated in each concrete class because a static create is not virtual: without it,
// LayerLoader::create() would find the one inherited from NodeLoader and return a plain
// NodeLoader. It expands inside the class, so it can reach the protected constructor. The loader
// is autoreleased, so a caller that wants to keep it must retain it before the pool drains.
#define VEVED_BUILDER_LOADER_CREATE(Class)                                                         \
    static Class* create()                                                                         \
    {                                                                                              \
        auto* loader = new Class();                                                                \
        loader->autorelease();                                                                     \
        return loader;                                                                             \
    }

// Shared base of the colour, gradient and menu loaders, so a bool name claimed here is claimed for
// those three as well.
class LayerLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(LayerLoader)

protected:
    LayerLoader() = default;
    // Reached through buildNode, which also clears the custom properties left by the previous
    // node. Call buildNode, not this, to start a node.
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    // Names not claimed here have to be passed on to NodeLoader, which handles "visible" and
    // "ignoreAnchorPointForPosition" and keeps the rest as custom properties. Dropping that call
    // would lose all of these without a message.
    void applyPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, bool value,
                       CCBReader* ccbReader) override;
};

// Bool properties still go through LayerLoader, since this class does not override applyPropBool.
// The three kinds it does override have no names at all in NodeLoader.
class LayerColorLoader : public LayerLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(LayerColorLoader)

protected:
    LayerColorLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
    // The value is a single byte, 0 to 255, so it needs no range check. NodeLoader has no byte
    // property, so a name passed on from here ends in the log.
    void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, unsigned char value,
                       CCBReader* ccbReader) override;
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
};

// Derives from LayerLoader and not from LayerColorLoader, so nothing claimed by the colour loader
// is inherited. A name both classes should accept must be handled in both.
class LayerGradientLoader : public LayerLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(LayerGradientLoader)

protected:
    LayerGradientLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
    void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, unsigned char value,
                       CCBReader* ccbReader) override;
    // NodeLoader claims "anchorPoint" under this same kind, so other names must still be forwarded
    // or layers of this class would lose their anchor point.
    void applyPropPoint(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                        const veved2d::Vec2& point, CCBReader* ccbReader) override;
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
};

// Differs from LayerLoader just in the node it makes; properties take the LayerLoader path
// unchanged.
class MenuLoader : public LayerLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(MenuLoader)

protected:
    MenuLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
};

class SpriteLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(SpriteLoader)

protected:
    SpriteLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    // The frame can be null: an empty sprite file name in the document is read as null, and
    // readProperties still makes this call.
    void applyPropSpriteFrame(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                              veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader) override;
    // flip[0] is the x flag and flip[1] the y flag, in the order they are stored in the document.
    void applyPropFlip(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, const BoolPair& flip,
                       CCBReader* ccbReader) override;
    void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, unsigned char value,
                       CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
    // Both factors are raw integers from the document, cast without a check that they are known
    // blend constants.
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
};

class LabelBMFontLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(LabelBMFontLoader)

protected:
    LabelBMFontLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
    void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, unsigned char value,
                       CCBReader* ccbReader) override;
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
    // The path arrives with the reader's root path already in front, added by readProperties.
    // Adding it again here would double the folder.
    void applyPropFntFile(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                          const std::string& fntFile, CCBReader* ccbReader) override;
    // Text and String are separate kinds of value: an unclaimed Text name is logged by NodeLoader,
    // while an unclaimed String name is stored as a custom property.
    void applyPropText(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, const std::string& text,
                       CCBReader* ccbReader) override;
};

class LabelTTFLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(LabelTTFLoader)

protected:
    LabelTTFLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
    void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, unsigned char value,
                       CCBReader* ccbReader) override;
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
    // Unlike the path given to applyPropFntFile, the font name comes exactly as stored, with no
    // root path in front.
    void applyPropFontName(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                           const std::string& fontName, CCBReader* ccbReader) override;
    void applyPropText(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, const std::string& text,
                       CCBReader* ccbReader) override;
    // The resolution scale is already multiplied in when the document asks for it: a stored 12 at
    // a scale of 2 arrives as 24. Scaling again here would give 48.
    void applyPropScaledFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, float value,
                              CCBReader* ccbReader) override;
    // The number comes straight from the document and may lie outside the enum it is meant for, as
    // readProperties does no range check.
    void applyPropEnumerated(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, int value,
                             CCBReader* ccbReader) override;
    // Percent and inset sizes have been resolved against the parent container by now, so the value
    // is in plain units. NodeLoader claims "contentSize" under this kind.
    void applyPropSize(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                       const veved2d::Size& size, CCBReader* ccbReader) override;
};

class Scale9SpriteLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(Scale9SpriteLoader)

protected:
    Scale9SpriteLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
    void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, unsigned char value,
                       CCBReader* ccbReader) override;
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
    // Can be called with a null frame, when the document leaves the sprite file name empty.
    void applyPropSpriteFrame(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                              veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader) override;
    void applyPropSize(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                       const veved2d::Size& size, CCBReader* ccbReader) override;
    // NodeLoader stores an unclaimed float as a custom property and logs nothing, so a misspelt
    // name in an override shows up as a missing effect and not as a message.
    void applyPropFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, float value,
                        CCBReader* ccbReader) override;
};

class ScrollViewLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(ScrollViewLoader)

protected:
    ScrollViewLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropSize(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                       const veved2d::Size& size, CCBReader* ccbReader) override;
    // nestedNode is null when the nested document could not be read, was nested too deep or would
    // read itself again; readProperties passes that null on.
    void applyPropNestedFile(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                             veved2d::Node* nestedNode, CCBReader* ccbReader) override;
    void applyPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, bool value,
                       CCBReader* ccbReader) override;
    void applyPropFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, float value,
                        CCBReader* ccbReader) override;
    // Receives the stored integer as it is. Unclaimed names are logged by NodeLoader, which has no
    // enumerated property.
    void applyPropEnumerated(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, int value,
                             CCBReader* ccbReader) override;
};

class CCBFileLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(CCBFileLoader)

protected:
    CCBFileLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    // Regular properties come before extra ones, and readProperties sends extra ones to the
    // embedded node of a CCBFile. An embedded node must therefore be in place before the first
    // extra property for that redirect to happen. nestedNode can be null here too.
    void applyPropNestedFile(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                             veved2d::Node* nestedNode, CCBReader* ccbReader) override;
};

// Abstract: makes no node.
class MenuItemLoader : public NodeLoader {
protected:
    MenuItemLoader() = default;
    // Pure again although NodeLoader has a working version, so a subclass cannot fall back on a
    // plain Node by accident. That is also why this class has no create.
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override = 0;
    // callback is null when the document names no target or no handler was found, and it is still
    // passed in. The data belongs to readProperties and is freed right after the call, so copy its
    // fields and do not keep the pointer.
    void applyPropMenuCallback(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                               MenuCallbackData* callback, CCBReader* ccbReader) override;
    void applyPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, bool value,
                       CCBReader* ccbReader) override;
};

class MenuItemImageLoader : public MenuItemLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(MenuItemImageLoader)

protected:
    MenuItemImageLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    // An empty sprite file name in the document gives a null frame here.
    void applyPropSpriteFrame(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                              veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader) override;
};

// Abstract: makes no node.
class ControlLoader : public NodeLoader {
protected:
    ControlLoader() = default;
    // Pure for the same reason as in MenuItemLoader: each concrete control has to make its own
    // node.
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override = 0;
    void applyPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, bool value,
                       CCBReader* ccbReader) override;
    // readProperties skips this call when there is no callback data, unlike the menu version. The
    // data is freed once the call returns, so its handler, target and event mask have to be copied
    // out.
    void applyPropControlCallback(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                  ControlCallbackData* callback, CCBReader* ccbReader) override;
};

class ControlButtonLoader : public ControlLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(ControlButtonLoader)

protected:
    ControlButtonLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    // An unclaimed name goes to ControlLoader and from there to NodeLoader, so skipping a step
    // would lose the names ControlLoader claims.
    void applyPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, bool value,
                       CCBReader* ccbReader) override;
    // NodeLoader keeps unclaimed strings as custom properties, so forwarding the rest is what
    // makes them available later.
    void applyPropString(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const std::string& value, CCBReader* ccbReader) override;
    void applyPropFontName(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                           const std::string& fontName, CCBReader* ccbReader) override;
    void applyPropScaledFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, float value,
                              CCBReader* ccbReader) override;
    void applyPropPoint(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                        const veved2d::Vec2& point, CCBReader* ccbReader) override;
    void applyPropSize(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                       const veved2d::Size& size, CCBReader* ccbReader) override;
    void applyPropSpriteFrame(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                              veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader) override;
    void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                         const veved2d::Color3B& color, CCBReader* ccbReader) override;
};

class ParticleSystemQuadLoader : public NodeLoader {
public:
    VEVED_BUILDER_LOADER_CREATE(ParticleSystemQuadLoader)

protected:
    ParticleSystemQuadLoader() = default;
    veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader) override;
    void applyPropEnumerated(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, int value,
                             CCBReader* ccbReader) override;
    void applyPropPoint(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                        const veved2d::Vec2& point, CCBReader* ccbReader) override;
    void applyPropFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, float value,
                        CCBReader* ccbReader) override;
    // NodeLoader claims "tag" under this kind and stores other integers as custom properties.
    void applyPropInteger(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, int value,
                          CCBReader* ccbReader) override;
    // range[0] is the value and range[1] its variance, in stored order.
    void applyPropFloatRange(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                             const FloatPair& range, CCBReader* ccbReader) override;
    // Two colours built from eight consecutive floats: the first four make colors[0] and the last
    // four colors[1].
    void applyPropColorRange(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                             const ColorRange& colors, CCBReader* ccbReader) override;
    void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader) override;
    // texture can be null, for instance when the document data ran out while its name was being
    // read.
    void applyPropTexture(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                          veved2d::Texture2D* texture, CCBReader* ccbReader) override;
};

} // namespace vevedbuilder
