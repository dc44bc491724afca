#pragma once

// The reader of a plain node, and of the properties every node carries.

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

#include <string>

#include "engine/editor-support/studio/format/CsbFile_generated.h"

namespace vevedstudio {

// The structures of a common property table, their defaults where absent.
struct NodeTableValues {
    explicit NodeTableValues(const csb::CsbNodeProps* t);
    csb::CsbRotationSkew skew;
    csb::CsbPosition position;
    csb::CsbScale scale;
    csb::CsbAnchorPoint anchor;
    csb::CsbColor color;
    csb::CsbFlatSize size;
};

class NodeReader : public veved2d::Ref, public NodeReaderProtocol {
public:
    NodeReader() = default;
    ~NodeReader() override = default;

    static NodeReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* nodeOptions) override;

    // The common property table of an object element; the widget readers
    // also read its two callback attributes.
    static flatbuffers::Offset<flatbuffers::Table> buildNodeProps(const tinyxml2::XMLElement* objectData,
                                                                  flatbuffers::FlatBufferBuilder* builder,
                                                                  bool withCallbacks);
    // A new extension component with the user data and action tag, in
    // place of the node's one.
    static void replaceExtensionData(veved2d::Node* node, const std::string& userData, int actionTag);
    // Binds the node's layout component and applies the table to it; none
    // is bound without a table.
    static void applyLayoutComponent(veved2d::Node* node, const csb::CsbLayoutComponent* layout);
};

} // namespace vevedstudio
