/*
 * Writes and applies the property table of a 3D scene's root node, and holds the sky box brush
 * that belongs to the root configured last. Unlike a reader that nests a common table, this one
 * stores and applies the name and user data itself. setPropsFromTable replaces the shared brush
 * each time it gets a node, so building a root through createNodeFromTable also changes what
 * getSceneSkyBoxBrush returns.
 */
#include "engine/editor-support/studio/readers/nodes3d/GameNode3DReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;

namespace {

const veved2d::ObjectFactory::TInfo gameNode3DReaderFactoryRecord("GameNode3DReader",
                                                                  &GameNode3DReader::createInstance);

// One brush for the whole process, not one per scene: configuring a second root drops the
// reference to the first one's brush.
veved2d::CameraBackgroundSkyBoxBrush* sceneSkyBox = nullptr;

} // namespace

VEVED_READER_INSTANCE(GameNode3DReader)

veved2d::CameraBackgroundSkyBoxBrush* GameNode3DReader::getSceneSkyBoxBrush()
{
    return sceneSkyBox;
}

veved2d::CameraBackgroundSkyBoxBrush* GameNode3DReader::createSkyBox(const std::array<const csb::ResourceData*, 6>& faces)
{
    auto* files = veved2d::FileUtils::getInstance();
    std::string paths[6];
    // The first face that is null, has an empty path or names an absent file ends the search with
    // null, before a brush is created, so there is no sky box with fewer than six faces.
    for (size_t i = 0; i < 6; ++i) {
        paths[i] = faces[i] ? readers::text(faces[i]->path()) : std::string();
        if (paths[i].empty() || !files->isFileExist(paths[i]))
            return nullptr;
    }
    return veved2d::CameraBackgroundBrush::createSkyboxBrush(paths[0], paths[1], paths[2], paths[3], paths[4],
                                                             paths[5]);
}

flatbuffers::Offset<flatbuffers::Table> GameNode3DReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    // An absent mask is written as 1 below. The faces and strings are put into the buffer before
    // the root table, which can refer only to finished objects.
    const char* mask = objectData->Attribute("skyBoxMask");
    const Node3DReader::XmlSkyBox sky = Node3DReader::xmlSkyBox(objectData, builder);
    auto name = builder->CreateString(readers::orEmpty(objectData->Attribute("Name")));
    auto frameEvent = builder->CreateString(readers::orEmpty(objectData->Attribute("FrameEvent")));
    auto userData = builder->CreateString(readers::orEmpty(objectData->Attribute("UserData")));
    auto props = CreateCsbGameNode3DProps(*builder, name, mask ? readers::xmlInt(mask) : 1, sky.enabled, sky.faces[0],
                                          sky.faces[1], sky.faces[2], sky.faces[3], sky.faces[4], sky.faces[5],
                                          frameEvent, userData,
                                          readers::xmlBool(objectData->Attribute("UseDefaultLight")));
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void GameNode3DReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    if (!node)
        return;
    const auto* t = readers::tableAs<CsbGameNode3DProps>(options);
    node->setName(readers::text(t->name()));

    // The old brush is let go before the new table is examined. A root whose sky box is disabled,
    // or lacks a face file, therefore ends with no brush and does not inherit the previous root's.
    veved2d::releaseAndClear(sceneSkyBox);
    if (t->skyBoxEnabled())
        veved2d::replaceRetained(sceneSkyBox, createSkyBox({t->leftImage(), t->rightImage(), t->upImage(),
                                                            t->downImage(), t->forwardImage(), t->backImage()}));

    // Any component already held under this name is removed before the new one is added, so
    // configuring the same node again leaves it with one extension component, carrying the latest
    // user data.
    auto* extension = ComExtensionData::create();
    extension->setCustomProperty(readers::text(t->userData()));
    if (node->getComponent(ComExtensionData::COMPONENT_NAME))
        node->removeComponent(ComExtensionData::COMPONENT_NAME);
    node->addComponent(extension);
}

veved2d::Node* GameNode3DReader::createNodeFromTable(const flatbuffers::Table* options)
{
    veved2d::Node* node = veved2d::Node::create();
    setPropsFromTable(node, options);
    return node;
}

} // namespace vevedstudio
