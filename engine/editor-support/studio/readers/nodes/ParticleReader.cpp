/*
 * Converts a particle element from XML to a binary property table, and from that table to a live
 * node. On export the common node properties are nested in the particle table beside the file
 * reference and the blend function. On loading, createNodeFromTable picks the kind of node from
 * the file reference, then setPropsFromTable applies the blend function and passes the nested
 * table on to NodeReader.
 */
#include "engine/editor-support/studio/readers/nodes/ParticleReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"

namespace vevedstudio {

using namespace csb;

namespace {
const veved2d::ObjectFactory::TInfo particleReaderFactoryRecord("ParticleReader", &ParticleReader::createInstance);
}

VEVED_READER_INSTANCE(ParticleReader)

flatbuffers::Offset<flatbuffers::Table> ParticleReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    const CsbBlendFunc blend = readers::xmlBlendFunc(objectData);
    // FlatBuffers does not allow one table to be built inside another, so the strings and nested
    // tables are finished before the table that refers to them. The resource type is written as 0,
    // the one value for which createNodeFromTable loads a file.
    auto plist = builder->CreateString(res.plist);
    auto path = builder->CreateString(res.path);
    auto fileData = CreateResourceData(*builder, path, plist, 0);
    auto props = CreateCsbParticleProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), fileData, &blend);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void ParticleReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* particleOptions)
{
    const auto* t = readers::tableAs<CsbParticleProps>(particleOptions);
    auto* particles = dynamic_cast<veved2d::ParticleSystemQuad*>(node);
    // The cast gives null for the plain node that createNodeFromTable falls back to; the blend
    // function is then skipped, while the common properties below still apply.
    if (particles && t->blendFunc())
        particles->setBlendFunc(veved2d::BlendFunc{static_cast<uint32_t>(t->blendFunc()->src()),
                                                   static_cast<uint32_t>(t->blendFunc()->dst())});
    NodeReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
}

veved2d::Node* ParticleReader::createNodeFromTable(const flatbuffers::Table* particleOptions)
{
    const auto* t = readers::tableAs<CsbParticleProps>(particleOptions);
    const ResourceData* res = t->fileData();
    const std::string path = res ? readers::text(res->path()) : std::string();
    // A missing reference, another resource type, an empty path or an absent file leads to the
    // plain node below, so the element keeps its place and its common properties. If the file
    // exists but creation fails, the result is null instead.
    if (res && res->resourceType() == 0 && !path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path)) {
        veved2d::ParticleSystemQuad* particles = veved2d::ParticleSystemQuad::create(path);
        if (!particles)
            return nullptr;
        setPropsFromTable(particles, particleOptions);
        particles->setPositionType(veved2d::ParticleSystem::PositionType::GROUPED);
        return particles;
    }
    veved2d::Node* node = veved2d::Node::create();
    setPropsFromTable(node, particleOptions);
    return node;
}

} // namespace vevedstudio
