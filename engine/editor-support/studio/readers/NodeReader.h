/*
 * Declares a concrete NodeReaderProtocol implementation that can also be handled as a Ref.
 */
#pragma once

// The reader of a plain node, and of the properties every node carries.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class NodeReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    NodeReader() = default;
    ~NodeReader() override = default;

    static NodeReader* getInstance();
    static void destroyInstance();
    // The return type matches the creator slot in ReaderRecords.cpp, where this function is listed
    // under "NodeReader"; the three overrides below are then reached through the protocol
    // interface.
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* nodeOptions) override;
};

} // namespace vevedstudio
