/*
 * Declares the reader that writes a particle element's property table from XML and builds or
 * configures a node from that table.
 */
#pragma once

// A 2D particle system from a particle description file.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class ParticleReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static ParticleReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* particleOptions) override;
    // Gives a plain node when the particle file is missing, and null when the file exists but no
    // particle system can be created from it.
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* particleOptions) override;
};

} // namespace vevedstudio
