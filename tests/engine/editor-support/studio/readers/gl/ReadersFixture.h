#pragma once

// Node readers in the GL window: a .csd object element turned into its
// table, and the table into a node.

#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/scene2d/nodes/Node.h"
#include "support/GLTestFixture.h"
#include "support/GreyImageDir.h"

#include <tinyxml2.h>

#include <memory>
#include <string>

namespace readerstest {

// One converted table, kept alive with its builder.
struct Converted {
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;
    const flatbuffers::Table* table = nullptr;

    template <class T>
    const T* as() const { return reinterpret_cast<const T*>(table); }
};

class ReadersTest : public testsupport::GLTestFixture, public testsupport::GreyImageDir {
protected:
    Converted convert(vevedstudio::NodeReaderProtocol* reader, const std::string& xml)
    {
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(xml.c_str())) << xml;
        Converted c;
        c.builder = std::make_unique<flatbuffers::FlatBufferBuilder>(1024);
        if (!doc.RootElement())
            return c;
        auto offset = reader->createPropsFromXML(doc.RootElement(), c.builder.get());
        c.builder->Finish(offset);
        c.table = flatbuffers::GetRoot<flatbuffers::Table>(c.builder->GetBufferPointer());
        return c;
    }

    veved2d::Node* load(vevedstudio::NodeReaderProtocol* reader, const std::string& xml)
    {
        Converted c = convert(reader, xml);
        return keep(reader->createNodeFromTable(c.table));
    }
};

} // namespace readerstest
