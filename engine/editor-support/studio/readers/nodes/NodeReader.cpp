/*
 * Handles the properties common to scene nodes, in both directions: XML to a CsbNodeProps table,
 * and table to live node. The armature, bone and map readers embed this table in their own and
 * call back here to apply it. Writing starts from default values, overlays attributes and child
 * elements, and then builds the table from the inside out. Applying sets the plain properties
 * first, then replaces the extension data and finally configures the layout component. The reader
 * keeps no state from one node to the next.
 */
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/layout/LayoutComponent.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;
using readers::xmlBool;
using readers::xmlFloat;
using readers::xmlInt;

namespace {

const veved2d::ObjectFactory::TInfo nodeReaderFactoryRecord("NodeReader", &NodeReader::createInstance);

// Compares the whole text with case, so an attribute spelled "name" does not match "Name".
bool is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// "BothEdge" maps to CENTER. Empty or unknown text gives NONE, which is also the result when the
// XML has no such attribute.
veved2d::ui::LayoutComponent::HorizontalEdge horizontalEdge(const std::string& s)
{
    using E = veved2d::ui::LayoutComponent::HorizontalEdge;
    if (s == "LeftEdge")
        return E::LEFT;
    if (s == "RightEdge")
        return E::RIGHT;
    if (s == "BothEdge")
        return E::CENTER;
    return E::NONE;
}

// Follows the same rule as horizontalEdge, with "TopEdge" and "BottomEdge" as the one-sided
// values.
veved2d::ui::LayoutComponent::VerticalEdge verticalEdge(const std::string& s)
{
    using E = veved2d::ui::LayoutComponent::VerticalEdge;
    if (s == "TopEdge")
        return E::TOP;
    if (s == "BottomEdge")
        return E::BOTTOM;
    if (s == "BothEdge")
        return E::CENTER;
    return E::NONE;
}

} // namespace

VEVED_READER_INSTANCE(NodeReader)

NodeTableValues::NodeTableValues(const CsbNodeProps* t)
    : skew(t->rotationSkew() ? *t->rotationSkew() : CsbRotationSkew(0, 0))
    , position(t->position() ? *t->position() : CsbPosition(0, 0))
    , scale(t->scale() ? *t->scale() : CsbScale(1, 1))
    , anchor(t->anchorPoint() ? *t->anchorPoint() : CsbAnchorPoint(0, 0))
    , color(t->cColor() ? *t->cColor() : CsbColor(255, 255, 255, 255))
    , size(t->size() ? *t->size() : CsbFlatSize(0, 0))
{
}

// Leaves the two callback fields out of the table, even if the XML names them.
flatbuffers::Offset<flatbuffers::Table> NodeReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder)
{
    return buildNodeProps(objectData, builder, false);
}

// Gathers all values into locals before touching the builder, so attributes and children may come
// in any order. With withCallbacks false, the CallBackType and CallBackName attributes are passed
// over like unknown ones. Other readers store the returned offset in their own table, so they must
// call this before they start building it.
flatbuffers::Offset<flatbuffers::Table> NodeReader::buildNodeProps(const tinyxml2::XMLElement* objectData,
                                                                   flatbuffers::FlatBufferBuilder* builder,
                                                                   bool withCallbacks)
{
    std::string name, userData, frameEvent, callBackType, callBackName;
    long actionTag = 0;
    CsbRotationSkew rotationSkew(0, 0);
    int zOrder = 0;
    // These starting values are what an absent attribute or element means: a visible, opaque,
    // white node at scale 1 with its anchor at 0, 0.
    bool visible = true;
    // Alpha and the colour channels keep the low 8 bits of the number read: 256 becomes 0 and -1
    // becomes 255.
    uint8_t alpha = 255;
    int tag = 0;
    CsbPosition position(0, 0);
    CsbScale scale(1, 1);
    CsbAnchorPoint anchor(0, 0);
    int color[4] = {255, 255, 255, 255}; // a, r, g, b
    CsbFlatSize size(0, 0);
    bool flipX = false, flipY = false, touch = false;

    // The values from here to the margins go into the nested layout table, not into the node's own
    // fields.
    bool posXEnabled = false, posYEnabled = false, widthEnabled = false, heightEnabled = false;
    float prePosX = 0, prePosY = 0, preSizeX = 0, preSizeY = 0;
    bool stretchWidth = false, stretchHeight = false;
    std::string hEdge, vEdge;
    float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;

    for (auto* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* n = a->Name();
        const char* v = a->Value();
        if (is(n, "Name"))
            name = v;
        else if (is(n, "ActionTag"))
            actionTag = std::strtol(v, nullptr, 10);
        else if (is(n, "RotationSkewX"))
            rotationSkew.mutate_rotationSkewX(xmlFloat(v));
        else if (is(n, "RotationSkewY"))
            rotationSkew.mutate_rotationSkewY(xmlFloat(v));
        else if (is(n, "FlipX"))
            flipX = xmlBool(v);
        else if (is(n, "FlipY"))
            flipY = xmlBool(v);
        else if (is(n, "ZOrder"))
            zOrder = xmlInt(v);
        else if (is(n, "VisibleForFrame"))
            visible = xmlBool(v);
        else if (is(n, "Alpha"))
            alpha = static_cast<uint8_t>(xmlInt(v) & 0xFF);
        else if (is(n, "Tag"))
            tag = xmlInt(v);
        else if (is(n, "TouchEnable"))
            touch = xmlBool(v);
        else if (is(n, "UserData"))
            userData = v;
        else if (is(n, "FrameEvent"))
            frameEvent = v;
        else if (is(n, "PositionPercentXEnabled"))
            posXEnabled = xmlBool(v);
        else if (is(n, "PositionPercentYEnabled"))
            posYEnabled = xmlBool(v);
        else if (is(n, "PercentWidthEnabled"))
            widthEnabled = xmlBool(v);
        else if (is(n, "PercentHeightEnabled"))
            heightEnabled = xmlBool(v);
        else if (is(n, "StretchWidthEnable"))
            stretchWidth = xmlBool(v);
        else if (is(n, "StretchHeightEnable"))
            stretchHeight = xmlBool(v);
        else if (is(n, "HorizontalEdge"))
            hEdge = v;
        else if (is(n, "VerticalEdge"))
            vEdge = v;
        else if (is(n, "LeftMargin"))
            leftMargin = xmlFloat(v);
        else if (is(n, "RightMargin"))
            rightMargin = xmlFloat(v);
        else if (is(n, "TopMargin"))
            topMargin = xmlFloat(v);
        else if (is(n, "BottomMargin"))
            bottomMargin = xmlFloat(v);
        else if (withCallbacks && is(n, "CallBackType"))
            callBackType = v;
        else if (withCallbacks && is(n, "CallBackName"))
            callBackName = v;
        // "Rotation", "Visible" and anything else store nothing.
    }

    // Looks at direct children only. Elements with other names, such as a FileData child, are
    // skipped here and left to the reader that needs them.
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* e = child->Name();
        for (auto* a = child->FirstAttribute(); a; a = a->Next()) {
            const char* n = a->Name();
            const char* v = a->Value();
            // X and Y are handled separately, so an element that gives one of them leaves the
            // other at its default.
            if (is(e, "Position")) {
                if (is(n, "X"))
                    position.mutate_x(xmlFloat(v));
                else if (is(n, "Y"))
                    position.mutate_y(xmlFloat(v));
            } else if (is(e, "Scale")) {
                if (is(n, "ScaleX"))
                    scale.mutate_scaleX(xmlFloat(v));
                else if (is(n, "ScaleY"))
                    scale.mutate_scaleY(xmlFloat(v));
            } else if (is(e, "AnchorPoint")) {
                // The anchor's attributes are named ScaleX and ScaleY, as in the Scale element, so
                // the element name has to be tested first to tell them apart.
                if (is(n, "ScaleX"))
                    anchor.mutate_scaleX(xmlFloat(v));
                else if (is(n, "ScaleY"))
                    anchor.mutate_scaleY(xmlFloat(v));
            } else if (is(e, "CColor")) {
                if (is(n, "A"))
                    color[0] = xmlInt(v) & 0xFF;
                else if (is(n, "R"))
                    color[1] = xmlInt(v) & 0xFF;
                else if (is(n, "G"))
                    color[2] = xmlInt(v) & 0xFF;
                else if (is(n, "B"))
                    color[3] = xmlInt(v) & 0xFF;
            } else if (is(e, "Size")) {
                // X and Y stand for width and height in this element.
                if (is(n, "X"))
                    size.mutate_width(xmlFloat(v));
                else if (is(n, "Y"))
                    size.mutate_height(xmlFloat(v));
            } else if (is(e, "PrePosition")) {
                if (is(n, "X"))
                    prePosX = xmlFloat(v);
                else if (is(n, "Y"))
                    prePosY = xmlFloat(v);
            } else if (is(e, "PreSize")) {
                if (is(n, "X"))
                    preSizeX = xmlFloat(v);
                else if (is(n, "Y"))
                    preSizeY = xmlFloat(v);
            }
        }
    }

    // Strings and the layout table are written before the node table starts, since FlatBuffers
    // does not allow them to be created while it is open.
    auto vEdgeOff = builder->CreateString(vEdge);
    auto hEdgeOff = builder->CreateString(hEdge);
    auto layout = CreateCsbLayoutComponent(*builder, posXEnabled, posYEnabled, prePosX, prePosY, widthEnabled,
                                           heightEnabled, preSizeX, preSizeY, stretchWidth, stretchHeight, hEdgeOff,
                                           vEdgeOff, leftMargin, rightMargin, topMargin, bottomMargin);
    // A default offset is null, and the builder leaves a null offset out, so without callbacks
    // both fields are absent and not empty strings.
    flatbuffers::Offset<flatbuffers::String> callBackNameOff, callBackTypeOff;
    if (withCallbacks) {
        callBackNameOff = builder->CreateString(callBackName);
        callBackTypeOff = builder->CreateString(callBackType);
    }
    auto userDataOff = builder->CreateString(userData);
    auto frameEventOff = builder->CreateString(frameEvent);
    auto nameOff = builder->CreateString(name);
    const CsbColor cColor(static_cast<uint8_t>(color[0]), static_cast<uint8_t>(color[1]),
                          static_cast<uint8_t>(color[2]), static_cast<uint8_t>(color[3]));
    // The structs are passed by address and copied inline, so locals will do and no offsets are
    // needed. The action tag is narrowed to 32 bits here: where long has 64 bits, 4294967295 is
    // stored as -1.
    auto props = CreateCsbNodeProps(*builder, nameOff, static_cast<int32_t>(actionTag), &rotationSkew, zOrder,
                                    visible, alpha, tag, &position, &scale, &anchor, &cColor, &size, flipX, flipY,
                                    false, touch, frameEventOff, userDataOff, callBackTypeOff, callBackNameOff, layout);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Applies the common properties to a node of whatever type the calling reader made. A null node is
// ignored, and a null table is read as one with no fields.
void NodeReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions)
{
    if (!node)
        return;
    const auto* t = readers::tableAs<CsbNodeProps>(nodeOptions);
    // Fills in absent structs with the same defaults the XML side starts from, so a missing scale
    // reads as 1, 1 and not 0, 0.
    const NodeTableValues v(t);
    const CsbRotationSkew& skew = v.skew;
    const CsbPosition& position = v.position;
    const CsbScale& scale = v.scale;
    const CsbAnchorPoint& anchor = v.anchor;
    const CsbColor& color = v.color;
    const CsbFlatSize& size = v.size;

    node->setName(readers::text(t->name()));
    node->setPosition(position.x(), position.y());
    // Several setters are skipped when the value equals what a plain new node has. A node already
    // at scale 2 therefore keeps it when the table says 1, which matters for callers that change
    // the node beforehand.
    if (scale.scaleX() != 1)
        node->setScaleX(scale.scaleX());
    if (scale.scaleY() != 1)
        node->setScaleY(scale.scaleY());
    if (skew.rotationSkewX() != 0)
        node->setRotationSkewX(skew.rotationSkewX());
    if (skew.rotationSkewY() != 0)
        node->setRotationSkewY(skew.rotationSkewY());
    // Both axes are set if either differs from 0.5. A table without an anchor reads as 0, 0 and so
    // moves the anchor to the corner.
    if (anchor.scaleX() != 0.5f || anchor.scaleY() != 0.5f)
        node->setAnchorPoint(veved2d::Vec2(anchor.scaleX(), anchor.scaleY()));
    if (t->zOrder() != 0)
        node->setLocalZOrder(t->zOrder());
    // Visibility is only ever switched off here; a node hidden earlier is not shown again.
    if (!t->visibleForFrame())
        node->setVisible(false);
    // Set without a condition, so a missing size gives 0 by 0. GameMapReader restores its map's
    // own size after this for that reason.
    node->setContentSize(veved2d::Size(size.width(), size.height()));
    if (t->alpha() != 255)
        node->setOpacity(t->alpha());
    // The colour's own alpha channel is not used; opacity comes from the separate alpha field
    // above.
    node->setColor(veved2d::Color3B(color.r(), color.g(), color.b()));
    node->setTag(t->tag());

    replaceExtensionData(node, readers::text(t->userData()), t->actionTag());

    // Lets the node's colour and opacity carry over to its children.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);

    // Comes last, so that position, anchor and content size are already on the node when the
    // layout component is bound and given its settings.
    applyLayoutComponent(node, t->layoutComponent());
}

// Stores the user data and action tag in a component attached to the node.
void NodeReader::replaceExtensionData(veved2d::Node* node, const std::string& userData, int actionTag)
{
    auto* extension = ComExtensionData::create();
    extension->setCustomProperty(userData);
    extension->setActionTag(actionTag);
    // An earlier component under this name is removed before the new one is added, so applying a
    // table twice leaves one component holding the latest values.
    if (node->getComponent(ComExtensionData::COMPONENT_NAME))
        node->removeComponent(ComExtensionData::COMPONENT_NAME);
    node->addComponent(extension);
}

// Without a layout table nothing is bound, and the node keeps the position and size set before.
// Tables written by buildNodeProps do carry one, with default values if the XML set none.
void NodeReader::applyLayoutComponent(veved2d::Node* node, const CsbLayoutComponent* lc)
{
    if (!lc)
        return;
    auto* layout = veved2d::ui::LayoutComponent::bindLayoutComponent(node);
    if (!layout)
        return;
    layout->setPositionPercentXEnabled(lc->positionPercentXEnabled());
    layout->setPositionPercentYEnabled(lc->positionPercentYEnabled());
    // The PrePosition and PreSize numbers are handed over as the percent values without scaling:
    // 0.5 in the XML arrives here as 0.5.
    layout->setPositionPercentX(lc->prePositionX());
    layout->setPositionPercentY(lc->prePositionY());
    layout->setPercentWidthEnabled(lc->percentWidthEnabled());
    layout->setPercentHeightEnabled(lc->percentHeightEnabled());
    layout->setPercentWidth(lc->preSizeX());
    layout->setPercentHeight(lc->preSizeY());
    layout->setStretchWidthEnabled(lc->stretchWidthEnable());
    layout->setStretchHeightEnabled(lc->stretchHeightEnable());
    // The edges are stored as text in the table and become enumerators here, so an unknown word
    // turns into NONE when the node is built, not when the XML is converted.
    layout->setHorizontalEdge(horizontalEdge(readers::text(lc->horizontalEdge())));
    layout->setVerticalEdge(verticalEdge(readers::text(lc->verticalEdge())));
    layout->setTopMargin(lc->topMargin());
    layout->setBottomMargin(lc->bottomMargin());
    layout->setLeftMargin(lc->leftMargin());
    layout->setRightMargin(lc->rightMargin());
}

// Makes a plain Node. Readers of other types create their own node and share just the property
// step.
veved2d::Node* NodeReader::createNodeFromTable(const flatbuffers::Table* nodeOptions)
{
    veved2d::Node* node = veved2d::Node::create();
    setPropsFromTable(node, nodeOptions);
    return node;
}

} // namespace vevedstudio
