/*
 * Turns the stored properties of one scene node into calls on that node, through pairs of virtual
 * hooks: a readProp hook takes a value from the reader, and the applyProp hook of the same kind
 * gives it to the node. Loaders for single node classes change what is built and which names are
 * understood by overriding these hooks. The order matters: buildNode comes first, then
 * readProperties, and the custom properties are collected before the same loader builds another
 * node. Results pass from hook to hook as values, plain pointers or, for callbacks, owned structs.
 */
#pragma once

// The base of the per-class loaders: reads every property record of a node
// by its type code, converts positions, sizes and scales, records the base
// values of animated properties, applies what every node has and keeps what
// no class claims as custom properties.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/editor-support/builder/CCBValue.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/nodes/Node.h"

#include <array>
#include <memory>
#include <string>

namespace veved2d {
// These three appear below only as pointers, so declarations are enough. Types passed or returned
// by value, such as Color3B and BlendFunc, come from the includes instead.
class Animation;
class SpriteFrame;
class Texture2D;
} // namespace veved2d

namespace vevedbuilder {

// No loader or struct here stores the reader; it is handed to each hook as an argument, so one
// loader object is not tied to one reader.
class CCBReader;

// A resolved menu-item handler, made and used while a document is read.
struct MenuCallbackData {
    // Useful only together with target: a copy of one without the other cannot be called.
    veved2d::SEL_MenuHandler selMenuHandler = nullptr;
    // Plain: the document's root or owner, both held while it is read.
    veved2d::Ref* target = nullptr;
};

// A resolved control handler with the events it is for; the target as in
// MenuCallbackData.
struct ControlCallbackData {
    // Handler is nested in Control, so the definition of Control must be visible here; a forward
    // declaration would not do.
    veved2d::extension::Control::Handler selControlHandler = nullptr;
    // Plain: as in MenuCallbackData.
    veved2d::Ref* target = nullptr;
    // One integer carries the whole set of events. It stays 0 until a reader fills it in.
    unsigned int controlEvents = 0;
};

using FloatPair = std::array<float, 2>;
using BoolPair = std::array<bool, 2>;
using ColorRange = std::array<veved2d::Color4F, 2>;

// The root of a nested document takes this node's place once read.
class CCBFile : public veved2d::Node {
public:
    // The constructor is protected, so code outside the class and its subclasses gets an instance
    // here.
    static CCBFile* create();
    ~CCBFile() override;

    // The result is borrowed: the hold stays with this object, so a caller that needs the node for
    // longer must take its own.
    veved2d::Node* getEmbeddedNode() const { return _embeddedNode.get(); }
    // Only stores the node. It is not added as a child here, and a second call replaces the first
    // node.
    void setEmbeddedNode(veved2d::Node* embeddedNode) { _embeddedNode = embeddedNode; }

protected:
    CCBFile() = default;

private:
    // Retained because storing the node here does not make it a child, so no parent can be relied
    // on to keep it alive.
    veved2d::Retained<veved2d::Node> _embeddedNode;
};

// A subclass handles the property names it knows and passes the others on to the base hook.
// Without that last step the common node properties would not be applied and unclaimed ones would
// not reach the custom properties.
class NodeLoader : public veved2d::Ref {
public:
    static NodeLoader* create();

    ~NodeLoader() override = default;
    // newNode, then the custom properties are emptied.
    virtual veved2d::Node* buildNode(veved2d::Node* parent, CCBReader* ccbReader);
    // The type code of a record selects the hook pair, and the property name then selects the
    // setting inside the applyProp hook. An override that skips the base call leaves the records
    // unread.
    virtual void readProperties(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    // Gives the live map, not a copy. The next buildNode on this loader empties it, so a caller
    // that needs the entries later must copy them first.
    virtual veved2d::ValueMap& getCustomProperties() { return _customProperties; }

protected:
    NodeLoader() = default;

    // The place to choose the node's class. Overriding this instead of buildNode keeps the
    // emptying of the custom properties in place.
    virtual veved2d::Node* newNode(veved2d::Node* parent, CCBReader* ccbReader);

    // Seven read hooks, this one among them, also take the property name: recording the base value
    // of an animated property needs to know which property it belongs to. An override that drops
    // the base call must record that value itself.
    virtual veved2d::Vec2 readPropPosition(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                           CCBReader* ccbReader);
    virtual veved2d::Vec2 readPropPoint(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual veved2d::Vec2 readPropLockedPoint(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual veved2d::Size readPropSize(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual FloatPair readPropScale(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                    CCBReader* ccbReader);
    virtual float readPropFloat(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual float readPropDegrees(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                  CCBReader* ccbReader);
    // Same signature as readPropFloat but a separate type code, so the value goes on to
    // applyPropScaledFloat and not to applyPropFloat.
    virtual float readPropScaledFloat(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual int readPropInteger(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual int readPropEnumerated(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    // FloatPair is an alias, so a range, a scale and a plain pair are one type to the compiler.
    // Passing one to the wrong applyProp hook still compiles.
    virtual FloatPair readPropFloatRange(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual bool readPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                              CCBReader* ccbReader);
    virtual veved2d::SpriteFrame* readPropSpriteFrame(veved2d::Node* node, veved2d::Node* parent,
                                                      const char* propertyName, CCBReader* ccbReader);
    virtual veved2d::Animation* readPropAnimation(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual veved2d::Texture2D* readPropTexture(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual unsigned char readPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                       CCBReader* ccbReader);
    virtual veved2d::Color3B readPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                            CCBReader* ccbReader);
    virtual ColorRange readPropColorRange(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual BoolPair readPropFlip(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual veved2d::BlendFunc readPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual std::string readPropFntFile(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual std::string readPropString(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual std::string readPropText(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual std::string readPropFontName(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    // The caller owns the struct, which lives only as long as the returned unique_ptr. An empty
    // pointer can stand for a missing handler, which the hooks returning plain values cannot
    // express.
    virtual std::unique_ptr<MenuCallbackData> readPropMenuCallback(veved2d::Node* node, veved2d::Node* parent,
                                                                   CCBReader* ccbReader);
    virtual std::unique_ptr<ControlCallbackData> readPropControlCallback(veved2d::Node* node, veved2d::Node* parent,
                                                                         CCBReader* ccbReader);
    // Returns a node rather than a file name, so the nested document is built while this node's
    // own properties are still being read.
    virtual veved2d::Node* readPropNestedFile(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);
    virtual FloatPair readPropFloatPair(veved2d::Node* node, veved2d::Node* parent, CCBReader* ccbReader);

    // In this and the other applyProp hooks propertyName is a C string: compare its characters,
    // since == would compare addresses.
    virtual void applyPropPosition(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                   const veved2d::Vec2& position, CCBReader* ccbReader);
    virtual void applyPropPoint(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                const veved2d::Vec2& point, CCBReader* ccbReader);
    virtual void applyPropLockedPoint(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                      const veved2d::Vec2& point, CCBReader* ccbReader);
    virtual void applyPropSize(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                               const veved2d::Size& size, CCBReader* ccbReader);
    virtual void applyPropScale(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                const FloatPair& scale, CCBReader* ccbReader);
    virtual void applyPropFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, float value,
                                CCBReader* ccbReader);
    virtual void applyPropDegrees(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                  float degrees, CCBReader* ccbReader);
    // An override of applyPropFloat does not see these values. A class that accepts a property in
    // both forms has to override both hooks.
    virtual void applyPropScaledFloat(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                      float value, CCBReader* ccbReader);
    virtual void applyPropInteger(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, int value,
                                  CCBReader* ccbReader);
    // Receives a plain int like applyPropInteger, so a value has to be turned into the node's own
    // enum type here.
    virtual void applyPropEnumerated(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                     int value, CCBReader* ccbReader);
    virtual void applyPropFloatRange(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                     const FloatPair& range, CCBReader* ccbReader);
    virtual void applyPropFloatPair(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                    const FloatPair& pair, CCBReader* ccbReader);
    virtual void applyPropBool(veved2d::Node* node, veved2d::Node* parent, const char* propertyName, bool value,
                               CCBReader* ccbReader);
    virtual void applyPropSpriteFrame(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                      veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader);
    virtual void applyPropAnimation(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                    veved2d::Animation* animation, CCBReader* ccbReader);
    virtual void applyPropTexture(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                  veved2d::Texture2D* texture, CCBReader* ccbReader);
    virtual void applyPropByte(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                               unsigned char value, CCBReader* ccbReader);
    virtual void applyPropColor3(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                 const veved2d::Color3B& color, CCBReader* ccbReader);
    virtual void applyPropColorRange(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                     const ColorRange& colors, CCBReader* ccbReader);
    virtual void applyPropFlip(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                               const BoolPair& flip, CCBReader* ccbReader);
    virtual void applyPropBlendFunc(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                    const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader);
    virtual void applyPropFntFile(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                  const std::string& fntFile, CCBReader* ccbReader);
    // The reference is good only for the call, so text that is needed later must be copied.
    // applyPropText has the same parameter types but serves another type code.
    virtual void applyPropString(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                 const std::string& value, CCBReader* ccbReader);
    virtual void applyPropText(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                               const std::string& text, CCBReader* ccbReader);
    virtual void applyPropFontName(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                   const std::string& fontName, CCBReader* ccbReader);
    // The struct is borrowed from the result of readPropMenuCallback. Copy the handler and the
    // target out of it and do not keep the pointer.
    virtual void applyPropMenuCallback(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                       MenuCallbackData* callback, CCBReader* ccbReader);
    // Borrowed in the same way, with controlEvents as a third field to copy, since the handler is
    // meant for those events only.
    virtual void applyPropControlCallback(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                          ControlCallbackData* callback, CCBReader* ccbReader);
    // The property belongs to node, while nestedNode is the root read for it. CCBFile can hold
    // such a root through setEmbeddedNode.
    virtual void applyPropNestedFile(veved2d::Node* node, veved2d::Node* parent, const char* propertyName,
                                     veved2d::Node* nestedNode, CCBReader* ccbReader);

    // "Unexpected property: '%s'!\n".
    static void logUnexpected(const char* propertyName);

    // One map per loader, not per node. If one node leaves two entries and the next leaves one,
    // the map ends with one, not three, because buildNode empties it in between. Building another
    // node with this loader before the map is collected loses the entries.
    veved2d::ValueMap _customProperties;
};

} // namespace vevedbuilder
