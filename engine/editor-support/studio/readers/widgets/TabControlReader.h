#pragma once

// The tab control's readers: the control with its list of tabs, one tab
// header, and the XML of one tab (header and container with its content).

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"

class TabHeaderReader : public veved2d::Ref, public vevedstudio::NodeReaderProtocol {
public:
    static TabHeaderReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
};

class TabItemReader : public veved2d::Ref, public vevedstudio::NodeReaderProtocol {
public:
    static TabItemReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    // One "TabItemObjectData" element: its header's table and its container
    // (with the tab's content moved into it) as a node tree.
    flatbuffers::Offset<vevedstudio::csb::CsbTabItem> createTabItemFromXML(tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder);

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement*,
                                                               flatbuffers::FlatBufferBuilder*) override
    {
        return 0;
    }
    void setPropsFromTable(veved2d::Node*, const flatbuffers::Table*) override {}
    veved2d::Node* createNodeFromTable(const flatbuffers::Table*) override { return nullptr; }
};

class TabControlReader : public veved2d::Ref, public vevedstudio::NodeReaderProtocol {
public:
    static TabControlReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
};
