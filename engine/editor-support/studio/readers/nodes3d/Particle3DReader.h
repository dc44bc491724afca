/*
 * Declares the reader that writes 3D particle elements to tables and makes nodes from them; its
 * overrides add a script file to what Node3DReader stores, and creating a node goes through
 * setPropsFromTable before the system is started.
 */
#pragma once

// A particle system of the 3D particle script format, started at once.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class Particle3DReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static Particle3DReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
};

} // namespace vevedstudio
