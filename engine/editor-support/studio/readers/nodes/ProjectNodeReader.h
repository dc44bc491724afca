#pragma once

// Entries that the loader builds itself: an embedded scene file and a node
// carrying a sound component. Neither reader is registered with the factory.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

namespace vevedstudio {

class ComAudio;

namespace csb {
struct CsbComAudioProps;
}

class ProjectNodeReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static ProjectNodeReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* projectOptions) override;
    // The loader builds the embedded scene; no node here.
    veved2d::Node* createNodeFromTable(const flatbuffers::Table*) override { return nullptr; }
};

class ComAudioReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static ComAudioReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* audioOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table*) override { return nullptr; }

    // A new component from the table; never null.
    ComAudio* createComAudio(const flatbuffers::Table* audioOptions);
};

} // namespace vevedstudio
