/*
 * Declares the button reader, which fills a button from JSON options, a binary tree or a property
 * table, and turns its XML element into such a table.
 */
#pragma once

#include "engine/editor-support/studio/readers/WidgetReader.h"

namespace vevedstudio {

class ButtonReader : public WidgetReader {
public:
    static ButtonReader* getInstance();
    static void destroyInstance();
    // Returns a plain Ref pointer so that it fits the creator slot of the "ButtonReader" entries
    // in both lists in ReaderRecords.cpp.
    static veved2d::Ref* createInstance();

    void setPropsFromJson(veved2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinaryTree(veved2d::ui::Widget* widget, const BinaryFileLoader* tree,
                                const BinaryNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
};

} // namespace vevedstudio
