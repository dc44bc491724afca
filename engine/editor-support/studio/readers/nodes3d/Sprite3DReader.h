#pragma once

// A 3D model, optionally animated and lit.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class Sprite3DReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static Sprite3DReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* sprite3DOptions) override;
    // An empty 3D sprite when the model file is missing.
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* sprite3DOptions) override;
};

} // namespace vevedstudio
