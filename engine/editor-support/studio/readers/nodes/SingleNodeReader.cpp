/*
 * Wraps the common node properties in a table of their own and leaves the real work to NodeReader.
 * Writing nests NodeReader's result, setPropsFromTable takes it out again, and createNodeFromTable
 * does the same for a newly created plain node.
 */
#include "engine/editor-support/studio/readers/nodes/SingleNodeReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/nodes/Node.h"

namespace vevedstudio {

namespace {
const veved2d::ObjectFactory::TInfo singleNodeReaderFactoryRecord("SingleNodeReader",
                                                                  &SingleNodeReader::createInstance);
}

VEVED_READER_INSTANCE(SingleNodeReader)

flatbuffers::Offset<flatbuffers::Table> SingleNodeReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    // The nested table has to be complete before this one is started. Offsets travel between
    // readers as untyped tables, so the raw value is rewrapped here with the type the generated
    // function expects.
    auto props = csb::CreateCsbSingleNodeProps(*builder, flatbuffers::Offset<csb::CsbNodeProps>(nodeProps.o));
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void SingleNodeReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions)
{
    const auto* t = readers::tableAs<csb::CsbSingleNodeProps>(nodeOptions);
    NodeReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
}

veved2d::Node* SingleNodeReader::createNodeFromTable(const flatbuffers::Table* nodeOptions)
{
    veved2d::Node* node = veved2d::Node::create();
    setPropsFromTable(node, nodeOptions);
    return node;
}

} // namespace vevedstudio
