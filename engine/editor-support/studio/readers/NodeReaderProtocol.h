#pragma once

// A node reader knows one node class in both directions: its .csd object
// element to its property table, and a property table to a live node.

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace veved2d {
class Node;
}

namespace vevedstudio {

class NodeReaderProtocol {
public:
    virtual ~NodeReaderProtocol() = default;
    virtual flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) = 0;
    virtual void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* table) = 0;
    virtual veved2d::Node* createNodeFromTable(const flatbuffers::Table* table) = 0;
};

} // namespace vevedstudio
