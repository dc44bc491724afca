/*
 * Declares the reader that writes a sprite's property table from XML and builds or configures a
 * sprite from it.
 */
#pragma once

// A 2D sprite from an image file or a sprite-sheet frame.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class SpriteReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static SpriteReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    // Also accepts a node that is not a sprite, which then receives just the common properties.
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* spriteOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* spriteOptions) override;
};

} // namespace vevedstudio
