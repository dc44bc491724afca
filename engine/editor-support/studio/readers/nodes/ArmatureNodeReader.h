#pragma once

// A skeletal armature loaded from its data file, optionally started on one
// of its animations.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

#include <string>

class ArmatureNodeReader : public veved2d::Ref, public vevedstudio::NodeReaderProtocol {
public:
    static ArmatureNodeReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    // Loads and starts the armature; the common properties are not applied.
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* armatureOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* armatureOptions) override;

    // The armature's name in a data file path: the file name after the last
    // '/' or '\', up to its last '.'.
    static std::string armatureNameOf(const std::string& path);
};
