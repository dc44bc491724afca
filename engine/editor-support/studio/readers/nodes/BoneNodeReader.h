#pragma once

// Readers of the editor's bones and skeletons; both read CsbBoneNodeProps.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

class BoneNodeReader : public veved2d::Ref, public vevedstudio::NodeReaderProtocol {
public:
    static BoneNodeReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    // Length and blend function only; the common properties come after them.
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* nodeOptions) override;

protected:
    // Applies the bone's own steps, then the common properties.
    veved2d::Node* configure(veved2d::Node* node, const flatbuffers::Table* nodeOptions);
};

class SkeletonNodeReader : public BoneNodeReader {
public:
    static SkeletonNodeReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    veved2d::Node* createNodeFromTable(const flatbuffers::Table* nodeOptions) override;
};
