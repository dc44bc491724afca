#pragma once

// The root of a 3D scene: a named node with its extension component, whose
// sky box the cameras of the scene fall back to.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

#include <array>

namespace veved2d {
class CameraBackgroundSkyBoxBrush;
}

namespace vevedstudio {

class GameNode3DReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static GameNode3DReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;

    // The sky box of the 3D scene root configured last, or null; held
    // while it is the shared one.
    static veved2d::CameraBackgroundSkyBoxBrush* getSceneSkyBoxBrush();
    // A sky box from the faces left, right, up, down, forward, back; null
    // unless all six files exist.
    static veved2d::CameraBackgroundSkyBoxBrush* createSkyBox(const std::array<const csb::ResourceData*, 6>& faces);
};

} // namespace vevedstudio
