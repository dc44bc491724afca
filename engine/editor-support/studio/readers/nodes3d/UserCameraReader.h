#pragma once

// A perspective camera with its camera flag and an optional sky box; without
// one of its own it takes the sky box of the 3D scene root it belongs to.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class UserCameraReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static UserCameraReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
};

} // namespace vevedstudio
