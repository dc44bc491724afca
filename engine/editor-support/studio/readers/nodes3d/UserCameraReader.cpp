/*
 * Stores a camera element as the Node3DReader table plus field of view, clip planes, camera flag
 * and six sky box faces, and makes a perspective camera from it. The lens values go in at
 * creation, since createPerspective takes them; setPropsFromTable then adds the flag, the
 * placement through Node3DReader and the background. The background comes from the camera's own
 * sky box or, failing that, from the brush that GameNode3DReader holds for the scene.
 */
#include "engine/editor-support/studio/readers/nodes3d/UserCameraReader.h"

#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/nodes3d/GameNode3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;

namespace {

const veved2d::ObjectFactory::TInfo userCameraReaderFactoryRecord("UserCameraReader",
                                                                  &UserCameraReader::createInstance);

// The list position is the bit number: "DEFAULT" gives 1, "USER2" gives 1 << 2 = 4. Null or an
// unknown mode gives 0.
int userCameraFlag(const char* mode)
{
    static const char* const kModes[] = {"DEFAULT", "USER1", "USER2", "USER3", "USER4"};
    for (int i = 0; mode && i < 5; ++i)
        if (std::strcmp(mode, kModes[i]) == 0)
            return 1 << i;
    return 0;
}

} // namespace

VEVED_READER_INSTANCE(UserCameraReader)

flatbuffers::Offset<flatbuffers::Table> UserCameraReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    auto node3DProps = Node3DReader::getInstance()->createPropsFromXML(objectData, builder);
    const char* fov = objectData->Attribute("Fov");
    // These defaults hold only when there is no ClipPlane child; one that is present replaces
    // both, X being the near and Y the far distance.
    float nearClip = 1, farClip = 1000;
    for (auto* clip = objectData->FirstChildElement("ClipPlane"); clip; clip = clip->NextSiblingElement("ClipPlane")) {
        nearClip = readers::xmlFloat(clip->Attribute("X"));
        farClip = readers::xmlFloat(clip->Attribute("Y"));
    }
    // A numeric flag other than 0 wins. The mode name is looked up only when the number is 0.
    int cameraFlag = readers::xmlInt(objectData->Attribute("CameraFlagData"));
    if (cameraFlag == 0)
        cameraFlag = userCameraFlag(objectData->Attribute("UserCameraFlagMode"));
    const Node3DReader::XmlSkyBox sky = Node3DReader::xmlSkyBox(objectData, builder);
    auto props = CreateCsbUserCameraProps(*builder, flatbuffers::Offset<CsbNode3DProps>(node3DProps.o),
                                          fov ? readers::xmlFloat(fov) : 60.0f, nearClip, farClip, cameraFlag,
                                          sky.enabled, sky.faces[0], sky.faces[1], sky.faces[2], sky.faces[3],
                                          sky.faces[4], sky.faces[5]);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void UserCameraReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbUserCameraProps>(options);
    auto* camera = dynamic_cast<veved2d::Camera*>(node);
    if (camera)
        camera->setCameraFlag(static_cast<unsigned int>(t->cameraFlag()));
    Node3DReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->node3DProps()));
    // Other node types get their 3D properties and stop here, as only a camera takes a background
    // brush.
    if (!camera)
        return;
    // The camera's own box is tried first. If it is disabled or yields no brush, the scene's brush
    // is asked for, and if that is null too the camera keeps its background.
    veved2d::CameraBackgroundBrush* brush = nullptr;
    if (t->skyBoxEnabled())
        brush = GameNode3DReader::createSkyBox({t->leftImage(), t->rightImage(), t->upImage(), t->downImage(),
                                                t->forwardImage(), t->backImage()});
    if (!brush)
        brush = GameNode3DReader::getSceneSkyBoxBrush();
    if (brush)
        camera->setBackgroundBrush(brush);
}

veved2d::Node* UserCameraReader::createNodeFromTable(const flatbuffers::Table* options)
{
    const auto* t = readers::tableAs<CsbUserCameraProps>(options);
    const veved2d::Size window = veved2d::Director::getInstance()->getWinSize();
    // Guards the division against a window without height. A 1280 by 720 window gives about 1.78,
    // a height of 0 gives 1.
    const float aspect = window.height > 0 ? window.width / window.height : 1.0f;
    veved2d::Camera* camera = veved2d::Camera::createPerspective(t->fov(), aspect, t->nearClip(), t->farClip());
    setPropsFromTable(camera, options);
    return camera;
}

} // namespace vevedstudio
