/*
 * Reads and writes bones and skeletons, which share one table type holding a length, a blend
 * function and the common node properties. SkeletonNodeReader inherits the XML conversion and the
 * property step and differs in the node it creates. Both creation methods pass their new node to
 * configure, which relies on NodeReader for the common part.
 */
#include "engine/editor-support/studio/readers/nodes/BoneNodeReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"

#include <tinyxml2.h>

#include <cstring>

using namespace vevedstudio::csb;
namespace readers = vevedstudio::readers;

namespace {
// Two names are registered, each with its own shared instance, although the classes share nearly
// all their code.
const veved2d::ObjectFactory::TInfo boneNodeReaderFactoryRecord("BoneNodeReader", &BoneNodeReader::createInstance);
const veved2d::ObjectFactory::TInfo skeletonNodeReaderFactoryRecord("SkeletonNodeReader",
                                                                    &SkeletonNodeReader::createInstance);
} // namespace

VEVED_READER_INSTANCE(BoneNodeReader)
VEVED_READER_INSTANCE(SkeletonNodeReader)

flatbuffers::Offset<flatbuffers::Table> BoneNodeReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    // The nested table is completed before this one begins, as FlatBuffers requires. The offset
    // returned is typed as a plain Table, and rewrapping its number below restores the type.
    auto nodeProps = vevedstudio::NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    float length = 0;
    for (auto* a = objectData->FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), "Length") == 0)
            length = readers::xmlFloat(a->Value());
    const CsbBlendFunc blend = readers::xmlBlendFunc(objectData);
    // The blend pair goes in even when the XML has no BlendFunc child, so a table written here
    // carries 1 and 771 in that case.
    auto props = CreateCsbBoneNodeProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), length, &blend);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void BoneNodeReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions)
{
    auto* bone = dynamic_cast<vevedstudio::timeline::BoneNode*>(node);
    if (!bone)
        return;
    const auto* t = readers::tableAs<CsbBoneNodeProps>(nodeOptions);
    bone->setDebugDrawLength(t->length());
    // A table without a blend function leaves the node's own setting untouched.
    if (const CsbBlendFunc* blend = t->blendFunc())
        bone->setBlendFunc(veved2d::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});
}

veved2d::Node* BoneNodeReader::configure(veved2d::Node* node, const flatbuffers::Table* nodeOptions)
{
    // The bone's part skips a node that is no BoneNode, and NodeReader ignores null, so a failed
    // create comes back to the caller as null.
    setPropsFromTable(node, nodeOptions);
    const auto* t = readers::tableAs<CsbBoneNodeProps>(nodeOptions);
    vevedstudio::NodeReader::getInstance()->setPropsFromTable(
        node, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    return node;
}

veved2d::Node* BoneNodeReader::createNodeFromTable(const flatbuffers::Table* nodeOptions)
{
    return configure(vevedstudio::timeline::BoneNode::create(), nodeOptions);
}

veved2d::Node* SkeletonNodeReader::createNodeFromTable(const flatbuffers::Table* nodeOptions)
{
    return configure(vevedstudio::timeline::SkeletonNode::create(), nodeOptions);
}
