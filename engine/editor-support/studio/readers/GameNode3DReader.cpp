/*
 * Converts a 3D scene's root node from XML to a property table and from the table to a live node.
 * Besides the node, loading a table updates a sky box brush that is shared by the whole process
 * and read through getSceneSkyBoxBrush. The brush thus reflects the table loaded last, not a
 * particular node.
 */
#include "engine/editor-support/studio/readers/GameNode3DReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/ComExtensionData.h"
#include "engine/editor-support/studio/readers/Node3DReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene2d/Node.h"
#include "engine/scene3d/CameraBackgroundBrush.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;

namespace {

const veved2d::ObjectFactory::TInfo gameNode3DReaderFactoryRecord("GameNode3DReader",
                                                                  &GameNode3DReader::createInstance);

// Null when the last table had its sky box disabled or a face could not be used.
veved2d::CameraBackgroundSkyBoxBrush* sceneSkyBox = nullptr;

} // namespace

VEVED_READER_INSTANCE(GameNode3DReader)

veved2d::CameraBackgroundSkyBoxBrush* GameNode3DReader::getSceneSkyBoxBrush()
{
    return sceneSkyBox;
}

// All six faces must be named and exist as files; one failure gives null, so no partial sky box is
// made.
veved2d::CameraBackgroundSkyBoxBrush* GameNode3DReader::createSkyBox(const std::string (&faces)[6])
{
    auto* files = veved2d::FileUtils::getInstance();
    for (const std::string& face : faces)
        if (face.empty() || !files->isFileExist(face))
            return nullptr;
    return veved2d::CameraBackgroundBrush::createSkyboxBrush(faces[0], faces[1], faces[2], faces[3], faces[4],
                                                             faces[5]);
}

flatbuffers::Offset<flatbuffers::Table> GameNode3DReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    const char* valid = objectData->Attribute("SkyBoxValid");
    // A missing "SkyBoxValid" counts as true; when present, it must agree with "SkyBoxEnabled".
    const bool skyBox = readers::xmlBool(objectData->Attribute("SkyBoxEnabled")) && (!valid || readers::xmlBool(valid));
    const char* mask = objectData->Attribute("skyBoxMask");
    // Images and strings are all written before the props table is started, because FlatBuffers
    // does not allow nested objects to be built inside an open table.
    auto left = Node3DReader::xmlImage(objectData, "LeftImage", builder);
    auto right = Node3DReader::xmlImage(objectData, "RightImage", builder);
    auto up = Node3DReader::xmlImage(objectData, "UpImage", builder);
    auto down = Node3DReader::xmlImage(objectData, "DownImage", builder);
    auto forward = Node3DReader::xmlImage(objectData, "ForwardImage", builder);
    auto back = Node3DReader::xmlImage(objectData, "BackImage", builder);
    auto name = builder->CreateString(readers::orEmpty(objectData->Attribute("Name")));
    auto frameEvent = builder->CreateString(readers::orEmpty(objectData->Attribute("FrameEvent")));
    auto userData = builder->CreateString(readers::orEmpty(objectData->Attribute("UserData")));
    // The mask defaults to 1 when the attribute is missing.
    auto props = CreateCsbGameNode3DProps(*builder, name, mask ? readers::xmlInt(mask) : 1, skyBox, left, right, up,
                                          down, forward, back, frameEvent, userData,
                                          readers::xmlBool(objectData->Attribute("UseDefaultLight")));
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void GameNode3DReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    // Returns before the shared brush is touched, so a null node leaves the current sky box in
    // place.
    if (!node)
        return;
    const auto* t = readers::tableAs<CsbGameNode3DProps>(options);
    node->setName(readers::text(t->name()));

    // Cleared even if this table has no sky box; otherwise the previous scene's brush would live
    // on.
    veved2d::releaseAndClear(sceneSkyBox);
    if (t->skyBoxEnabled()) {
        auto path = [](const ResourceData* r) { return r ? readers::text(r->path()) : std::string(); };
        // The order left, right, up, down, forward, back must match what createSkyBox forwards. A
        // missing image gives an empty path, which createSkyBox rejects.
        const std::string faces[6] = {path(t->leftImage()),  path(t->rightImage()),   path(t->upImage()),
                                      path(t->downImage()),  path(t->forwardImage()), path(t->backImage())};
        veved2d::replaceRetained(sceneSkyBox, createSkyBox(faces));
    }

    auto* extension = ComExtensionData::create();
    extension->setCustomProperty(readers::text(t->userData()));
    // An earlier extension is removed first, so that applying a table again replaces the user
    // data.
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
