#pragma once

// The editor's single node: a plain node whose table wraps the common one.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class SingleNodeReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static SingleNodeReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* nodeOptions) override;
};

} // namespace vevedstudio
