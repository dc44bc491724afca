/*
 * Declares the shared reader that writes a map node's table from XML and builds the node back from
 * it.
 */
#pragma once

// A TMX tile map, checked for usable tile ids first.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class GameMapReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static GameMapReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    // Applies the common node properties; the map file itself is read in createNodeFromTable.
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* mapOptions) override;
    // Returns null when a map passes the check but cannot be created.
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* mapOptions) override;
};

} // namespace vevedstudio
