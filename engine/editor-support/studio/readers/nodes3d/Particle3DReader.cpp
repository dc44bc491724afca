/*
 * Stores a 3D particle element as the Node3DReader table plus a file reference, and builds a
 * running particle system from it. On reading, createNodeFromTable loads the script, applies the
 * properties through setPropsFromTable, which passes the inner table to Node3DReader, and then
 * starts the system.
 */
#include "engine/editor-support/studio/readers/nodes3d/Particle3DReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace vevedstudio {

using namespace csb;

namespace {
const veved2d::ObjectFactory::TInfo particle3DReaderFactoryRecord("Particle3DReader",
                                                                  &Particle3DReader::createInstance);
}

VEVED_READER_INSTANCE(Particle3DReader)

flatbuffers::Offset<flatbuffers::Table> Particle3DReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    // Both inner tables are finished before the particle table that holds their offsets is begun.
    auto node3DProps = Node3DReader::getInstance()->createPropsFromXML(objectData, builder);
    auto fileData = Node3DReader::xmlFile3D(objectData, builder);
    auto props = CreateCsbParticle3DProps(*builder, flatbuffers::Offset<CsbNode3DProps>(node3DProps.o), fileData);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void Particle3DReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbParticle3DProps>(options);
    Node3DReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->node3DProps()));
}

veved2d::Node* Particle3DReader::createNodeFromTable(const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbParticle3DProps>(options);
    veved2d::PUParticleSystem3D* particles = veved2d::PUParticleSystem3D::create();
    const std::string path = t->fileData() ? readers::text(t->fileData()->path()) : std::string();
    // Without a path, or when the file doesn't exist, the script is skipped; the system still gets
    // its node properties and the start call.
    if (!path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path))
        particles->initWithFilePath(path);
    setPropsFromTable(particles, options);
    // Started after the properties are set, so position, rotation and scale are in place when it
    // begins to run.
    particles->startParticleSystem();
    return particles;
}

} // namespace vevedstudio
