/*
 * Writes the XML of a 3D node into flatbuffer tables and puts such tables back onto live nodes.
 * Writing nests two tables: createNodePropsFromXML makes the common one, and createPropsFromXML
 * wraps it with the 3D position, rotation, scale and camera mask. Reading unwraps them:
 * setPropsFromTable applies the 3D values, then passes the inner table to NodeReader. The static
 * helpers keep no state of their own, and other 3D readers call them while building their tables.
 * A flatbuffer can't start one table inside another, so inner strings and tables are finished
 * before the table that refers to them.
 */
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/nodes/Node.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;
using readers::xmlBool;
using readers::xmlFloat;
using readers::xmlInt;

namespace {

// Built during static initialisation, which ties the name string to createInstance before any
// scene is read.
const veved2d::ObjectFactory::TInfo node3DReaderFactoryRecord("Node3DReader", &Node3DReader::createInstance);

// Exact, case-sensitive match. Neither pointer may be null, which holds here because the callers
// pass literals and the names of existing XML elements and attributes.
bool named(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

} // namespace

VEVED_READER_INSTANCE(Node3DReader)

CsbVector3 Node3DReader::xmlVector3(const tinyxml2::XMLElement* objectData, const char* elementName)
{
    CsbVector3 v(0, 0, 0);
    // Siblings with the same name write into one vector, so the last value of each axis wins:
    // X="1" Y="2" followed by X="5" gives (5, 2, 0).
    for (auto* child = objectData->FirstChildElement(elementName); child;
         child = child->NextSiblingElement(elementName)) {
        for (auto* a = child->FirstAttribute(); a; a = a->Next()) {
            if (named(a->Name(), "X"))
                v.mutate_x(xmlFloat(a->Value()));
            else if (named(a->Name(), "Y"))
                v.mutate_y(xmlFloat(a->Value()));
            else if (named(a->Name(), "Z"))
                v.mutate_z(xmlFloat(a->Value()));
        }
    }
    return v;
}

int Node3DReader::lightFlagOf(const char* text, int current)
{
    // A missing attribute arrives as null and must be caught here, since comparing a std::string
    // with a null pointer is undefined.
    if (!text)
        return current;
    // The whole text has to match: "LIGHT3" gives 1 << 3 = 8, while "LIGHT13" and "light3" fall
    // through to `current`.
    for (int i = 0; i <= 12; ++i)
        if (("LIGHT" + std::to_string(i)) == text)
            return 1 << i;
    return current;
}

flatbuffers::Offset<ResourceData> Node3DReader::xmlImage(const tinyxml2::XMLElement* objectData,
                                                         const char* elementName,
                                                         flatbuffers::FlatBufferBuilder* builder)
{
    const readers::XmlResource res = readers::xmlResource(objectData, elementName);
    int type = 0;
    // Without a type in the XML the resource keeps type 0 and the converter isn't consulted.
    if (res.hasType) {
        auto* converter = CsbConverter::getInstance();
        type = converter->getResourceType(res.type);
        if (type == 1)
            converter->addTexture(builder, res.plist);
    }
    // Both strings are written even when empty, so the table then refers to empty strings instead
    // of lacking the fields.
    auto plist = builder->CreateString(res.plist);
    auto path = builder->CreateString(res.path);
    return CreateResourceData(*builder, path, plist, type);
}

Node3DReader::XmlSkyBox Node3DReader::xmlSkyBox(const tinyxml2::XMLElement* objectData,
                                                 flatbuffers::FlatBufferBuilder* builder)
{
    // The position in this list is the index into XmlSkyBox::faces. UserCameraReader hands the
    // faces on by index, so changing the order here would swap images there.
    static const char* const kFaces[] = {"LeftImage", "RightImage", "UpImage", "DownImage", "ForwardImage",
                                         "BackImage"};
    XmlSkyBox sky;
    const char* valid = objectData->Attribute("SkyBoxValid");
    // Both switches must agree: enabled with SkyBoxValid="False" gives a disabled box, while
    // enabled without that attribute stays enabled.
    sky.enabled = xmlBool(objectData->Attribute("SkyBoxEnabled")) && (!valid || xmlBool(valid));
    // The faces are built even for a disabled box, so their sprite sheets still reach the
    // converter through xmlImage.
    for (int i = 0; i < 6; ++i)
        sky.faces[i] = xmlImage(objectData, kFaces[i], builder);
    return sky;
}

flatbuffers::Offset<ResourceData> Node3DReader::xmlFile3D(const tinyxml2::XMLElement* objectData,
                                                          flatbuffers::FlatBufferBuilder* builder)
{
    // The type comes from the text alone, without the converter, so a 3D file adds nothing to the
    // texture list. A missing or unknown type counts as 0.
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    int type = 0;
    if (res.type == "Normal")
        type = 1;
    else if (res.type == "Default")
        type = 0;
    auto plist = builder->CreateString("");
    auto path = builder->CreateString(res.path);
    return CreateResourceData(*builder, path, plist, type);
}

flatbuffers::Offset<flatbuffers::Table> Node3DReader::createNodePropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    // These defaults stand for whatever the XML leaves out: visible, opaque, white, unscaled, at
    // the origin.
    std::string name, userData, frameEvent;
    long actionTag = 0;
    bool visible = true;
    uint8_t alpha = 255;
    int tag = 0;
    CsbPosition position(0, 0);
    CsbScale scale(1, 1);
    int color[4] = {255, 255, 255, 255}; // a, r, g, b

    // Attributes not listed here are passed over. Alpha keeps its low byte, so 255 stays 255 but
    // 300 becomes 300 - 256 = 44. An ActionTag that doesn't start with a number becomes 0, as
    // strtol reports it.
    for (auto* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* n = a->Name();
        const char* v = a->Value();
        if (named(n, "Name"))
            name = v;
        else if (named(n, "ActionTag"))
            actionTag = std::strtol(v, nullptr, 10);
        else if (named(n, "VisibleForFrame"))
            visible = xmlBool(v);
        else if (named(n, "Alpha"))
            alpha = static_cast<uint8_t>(xmlInt(v) & 0xFF);
        else if (named(n, "Tag"))
            tag = xmlInt(v);
        else if (named(n, "UserData"))
            userData = v;
        else if (named(n, "FrameEvent"))
            frameEvent = v;
    }
    // Children are matched by element name first, then by attribute. The common table has room for
    // x and y only, so Z is skipped here and is picked up by xmlVector3 for the outer table.
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* e = child->Name();
        for (auto* a = child->FirstAttribute(); a; a = a->Next()) {
            const char* n = a->Name();
            const char* v = a->Value();
            if (named(e, "Position3D")) {
                if (named(n, "X"))
                    position.mutate_x(xmlFloat(v));
                else if (named(n, "Y"))
                    position.mutate_y(xmlFloat(v));
            } else if (named(e, "Scale3D")) {
                if (named(n, "X"))
                    scale.mutate_scaleX(xmlFloat(v));
                else if (named(n, "Y"))
                    scale.mutate_scaleY(xmlFloat(v));
            } else if (named(e, "CColor")) {
                if (named(n, "A"))
                    color[0] = xmlInt(v) & 0xFF;
                else if (named(n, "R"))
                    color[1] = xmlInt(v) & 0xFF;
                else if (named(n, "G"))
                    color[2] = xmlInt(v) & 0xFF;
                else if (named(n, "B"))
                    color[3] = xmlInt(v) & 0xFF;
            }
        }
    }

    // The layout part is constant: no flag set, every number 0 and both edge strings empty. A 3D
    // element therefore brings no layout of its own.
    auto vEdge = builder->CreateString("");
    auto hEdge = builder->CreateString("");
    auto layout = CreateCsbLayoutComponent(*builder, false, false, 0, 0, false, false, 0, 0, false, false, hEdge,
                                           vEdge, 0, 0, 0, 0);
    auto userDataOff = builder->CreateString(userData);
    auto frameEventOff = builder->CreateString(frameEvent);
    auto nameOff = builder->CreateString(name);
    // Skew, anchor and size are fixed at zero and not read from the XML; the rotation of a 3D node
    // travels in the outer table as Rotation3D.
    const CsbRotationSkew skew(0, 0);
    const CsbAnchorPoint anchor(0, 0);
    const CsbFlatSize size(0, 0);
    // CsbColor takes alpha first, the same order in which `color` was filled.
    const CsbColor cColor(static_cast<uint8_t>(color[0]), static_cast<uint8_t>(color[1]),
                          static_cast<uint8_t>(color[2]), static_cast<uint8_t>(color[3]));
    // The structs are passed by address and copied into the buffer during the call, so pointers to
    // locals are enough.
    auto props = CreateCsbNodeProps(*builder, nameOff, static_cast<int32_t>(actionTag), &skew, 0, visible, alpha, tag,
                                    &position, &scale, &anchor, &cColor, &size, false, false, false, false,
                                    frameEventOff, userDataOff, 0, 0, layout);
    // Only the static type of the offset changes, its value stays. Callers wrap `o` in
    // Offset<CsbNodeProps> again before nesting it.
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

flatbuffers::Offset<flatbuffers::Table> Node3DReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    // Has to be complete before CreateCsbNode3DProps opens the outer table. Position and scale end
    // up in both: x and y in the common table, all three axes in this one.
    auto nodeProps = createNodePropsFromXML(objectData, builder);
    const CsbVector3 position = xmlVector3(objectData, "Position3D");
    const CsbVector3 rotation = xmlVector3(objectData, "Rotation3D");
    const CsbVector3 scale = xmlVector3(objectData, "Scale3D");
    auto props = CreateCsbNode3DProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), &position, &rotation,
                                      &scale, xmlInt(objectData->Attribute("CameraFlagMode")));
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void Node3DReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* node3DOptions)
{
    if (!node)
        return;
    const auto* t = readers::tableAs<CsbNode3DProps>(node3DOptions);
    // An absent struct field reads as null, and the node then keeps the value it already has. The
    // same goes for rotation and scale.
    if (const CsbVector3* p = t->position3D())
        node->setPosition3D(veved2d::Vec3(p->x(), p->y(), p->z()));
    if (const CsbVector3* r = t->rotation3D())
        node->setRotation3D(veved2d::Vec3(r->x(), r->y(), r->z()));
    if (const CsbVector3* s = t->scale3D()) {
        node->setScaleX(s->x());
        node->setScaleY(s->y());
        node->setScaleZ(s->z());
    }
    // The cast keeps the low 16 bits of the stored mask.
    node->setCameraMask(static_cast<unsigned short>(t->cameraFlagMode()), true);
    // Comes last, so anything NodeReader sets lands on top of the 3D values applied above.
    NodeReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
}

veved2d::Node* Node3DReader::createNodeFromTable(const flatbuffers::Table* node3DOptions)
{
    veved2d::Node* node = veved2d::Node::create();
    setPropsFromTable(node, node3DOptions);
    return node;
}

} // namespace vevedstudio
