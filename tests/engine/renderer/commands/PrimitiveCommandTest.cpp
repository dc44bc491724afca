/*
 * Fills one PrimitiveCommand with values that differ from field to field, makes the vector holding
 * it grow, and reads the fields back from the element in its new place. The primitive's reference
 * count is compared before and after, since commands only borrow the primitive and its owner must
 * keep it alive.
 */
#include "engine/base/math/Mat4.h"
#include "engine/renderer/buffers/Primitive.h"
#include "engine/renderer/commands/PrimitiveCommand.h"
#include "engine/renderer/buffers/VertexData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using veved2d::PrimitiveCommand;

// A growable vector of commands copies its elements when it grows: a copy
// must carry every field and take no reference.
TEST(PrimitiveCommandCopy, CarriesEveryFieldAndRetainsNothing)
{
    veved2d::VertexData* data = veved2d::VertexData::create();
    veved2d::Primitive* primitive = veved2d::Primitive::create(data, nullptr, 4);
    ASSERT_NE(primitive, nullptr);
    // The test's own reference keeps the primitive alive to the end; it is part of the count
    // stored next and is given back by the last line.
    primitive->retain();
    const unsigned int references = primitive->getReferenceCount();
    veved2d::Mat4 mv;
    mv.m[12] = 5.0f;
    mv.m[13] = -3.0f;
    // No object lives at this address, so the command may store and copy the pointer but must not
    // read through it.
    auto* programState = reinterpret_cast<veved2d::GLProgramState*>(0x1000);

    std::vector<PrimitiveCommand> commands(1);
    commands[0].init(-7.0f, 42, programState, veved2d::BlendFunc{770, 771}, primitive, mv, 0);
    commands[0].setSkipBatching(true);
    commands[0].setTransparent(false);
    commands.resize(64);
    // Taken only after the resize, because growing moves the elements and makes earlier references
    // to them invalid.
    const PrimitiveCommand& copy = commands[0];

    EXPECT_EQ(copy.getType(), veved2d::RenderCommand::Type::PRIMITIVE_COMMAND);
    EXPECT_EQ(copy.getGlobalOrder(), -7.0f);
    EXPECT_TRUE(copy.isSkipBatching());
    EXPECT_FALSE(copy.isTransparent());
    EXPECT_FALSE(copy.is3D());
    EXPECT_EQ(copy.getDepth(), 0.0f);
    EXPECT_EQ(copy.getTextureID(), 42u);
    EXPECT_EQ(copy.getGLProgramState(), programState);
    EXPECT_EQ(copy.getBlendType().src, 770u);
    EXPECT_EQ(copy.getBlendType().dst, 771u);
    EXPECT_EQ(copy.getPrimitive(), primitive);
    EXPECT_EQ(copy.getModelView().m[12], 5.0f);
    EXPECT_EQ(copy.getModelView().m[13], -3.0f);
    EXPECT_EQ(primitive->getReferenceCount(), references);
    commands.clear();
    // Destroying the 64 commands must not lower the count either; a release without a matching
    // retain would show here.
    EXPECT_EQ(primitive->getReferenceCount(), references);
    primitive->release();
}

} // namespace
