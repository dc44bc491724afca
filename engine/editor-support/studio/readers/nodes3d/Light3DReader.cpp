/*
 * Converts a light element from XML to a binary property table, and builds the light from that
 * table. The result is a holder node with the actual light as its child: the holder takes the 3D
 * node properties through Node3DReader, while type, intensity, range, flag and enabled state go to
 * the child. Those light settings are applied in createNodeFromTable alone; setPropsFromTable
 * touches just the node it is given.
 */
#include "engine/editor-support/studio/readers/nodes3d/Light3DReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/nodes/Light.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;

namespace {

const veved2d::ObjectFactory::TInfo light3DReaderFactoryRecord("Light3DReader", &Light3DReader::createInstance);

constexpr float kRadiansPerDegree = 0.017453292f;

// Returns the position of the text in the list, so "SPOT" gives 2. These numbers are stored in the
// table and must match the cases in createNodeFromTable, so the order of the list is part of the
// format. A null or unknown text gives back the current value.
int lightType(const char* text, int current)
{
    static const char* const kTypes[] = {"DIRECTIONAL", "POINT", "SPOT", "AMBIENT"};
    for (int i = 0; text && i < 4; ++i)
        if (std::strcmp(text, kTypes[i]) == 0)
            return i;
    return current;
}

} // namespace

VEVED_READER_INSTANCE(Light3DReader)

flatbuffers::Offset<flatbuffers::Table> Light3DReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    auto node3DProps = Node3DReader::getInstance()->createPropsFromXML(objectData, builder);
    // The fallback stands in for an absent attribute only; one that is present is parsed whatever
    // its text. A light with none of the three gets intensity 1, range 5 and an outer angle of 30
    // degrees.
    auto real = [objectData](const char* name, float fallback) {
        const char* v = objectData->Attribute(name);
        return v ? readers::xmlFloat(v) : fallback;
    };
    const char* enable = objectData->Attribute("Enable");
    auto props = CreateCsbLight3DProps(*builder, flatbuffers::Offset<CsbNode3DProps>(node3DProps.o),
                                       enable ? readers::xmlBool(enable) : true,
                                       lightType(objectData->Attribute("Type"), 0),
                                       Node3DReader::lightFlagOf(objectData->Attribute("Flag"), 0),
                                       real("Intensity", 1), real("Range", 5), real("OuterAngle", 30));
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void Light3DReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbLight3DProps>(options);
    Node3DReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->node3DProps()));
}

veved2d::Node* Light3DReader::createNodeFromTable(const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbLight3DProps>(options);
    // The light is created at the origin facing (0, 0, 1), and its placement comes from the
    // holder's transform, which a child node inherits.
    veved2d::Node* holder = veved2d::Node::create();
    const veved2d::Color3B white(255, 255, 255);
    const veved2d::Vec3 forward(0, 0, 1);
    veved2d::BaseLight* light = nullptr;
    switch (t->type()) {
    case 0:
        light = veved2d::DirectionLight::create(forward, white);
        break;
    case 1:
        light = veved2d::PointLight::create(veved2d::Vec3(0, 0, 0), white, t->range());
        break;
    case 2:
        // The table holds the full cone angle in degrees, but the light is given half of it in
        // radians: 30 becomes 15 degrees, about 0.262.
        light = veved2d::SpotLight::create(forward, veved2d::Vec3(0, 0, 0), white, 0,
                                           t->outerAngle() * 0.5f * kRadiansPerDegree, t->range());
        break;
    case 3:
        light = veved2d::AmbientLight::create(white);
        break;
    default:
        break;
    }
    // A type outside 0 to 3 creates no light. The holder is still configured and returned, so the
    // caller gets a node in either case.
    if (light) {
        light->setIntensity(t->intensity());
        light->setEnabled(t->enable());
        light->setLightFlag(static_cast<uint32_t>(t->flag()));
        holder->addChild(light);
    }
    setPropsFromTable(holder, options);
    return holder;
}

} // namespace vevedstudio
