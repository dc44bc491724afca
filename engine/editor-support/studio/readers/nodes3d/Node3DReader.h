#pragma once

// A plain node placed in 3D, and the common table every 3D node reader puts
// inside its own: 3D nodes fill the common properties by rules of their own.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

#include <string>

namespace vevedstudio {

class Node3DReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    static Node3DReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    // The common table of a 3D element: position and scale from "Position3D"
    // and "Scale3D", the rest at the 3D defaults.
    flatbuffers::Offset<flatbuffers::Table> createNodePropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                   flatbuffers::FlatBufferBuilder* builder);

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* node3DOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* node3DOptions) override;

    // "X", "Y", "Z" of the named child, 0 each when missing.
    static csb::CsbVector3 xmlVector3(const tinyxml2::XMLElement* objectData, const char* elementName);
    // "LIGHT0" 1 ... "LIGHT12" 4096; `current` for any other text.
    static int lightFlagOf(const char* text, int current);
    // An image child by the resource-type rule; a type-1 image hands its
    // sprite sheet to the converter.
    static flatbuffers::Offset<csb::ResourceData> xmlImage(const tinyxml2::XMLElement* objectData,
                                                           const char* elementName,
                                                           flatbuffers::FlatBufferBuilder* builder);
    // "SkyBoxEnabled" and "SkyBoxValid" (true when absent), and the six
    // faces left, right, up, down, forward, back.
    struct XmlSkyBox {
        bool enabled = false;
        flatbuffers::Offset<csb::ResourceData> faces[6];
    };
    static XmlSkyBox xmlSkyBox(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder);
    // A "FileData" child of a 3D file: "Normal" type 1, "Default" 0.
    static flatbuffers::Offset<csb::ResourceData> xmlFile3D(const tinyxml2::XMLElement* objectData,
                                                            flatbuffers::FlatBufferBuilder* builder);
};

} // namespace vevedstudio
