/*
 * Counts the owners of a shared token to prove that uniform and attribute values own their
 * callbacks. The use count rises with each copy of a value and falls when a callback is replaced
 * or its value destroyed.
 */
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/UniformValue.h"
#include "engine/renderer/shaders/VertexAttribValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using veved2d::UniformValue;
using veved2d::VertexAttribValue;

// Each stored callable keeps one reference to the token.
TEST(UniformValueLifetime, CallbacksAreCopiedAndDeletedOncePerValue)
{
    auto token = std::make_shared<int>(0);
    veved2d::Uniform record;
    {
        UniformValue original(&record, nullptr);
        original.setCallback([token](veved2d::GLProgram*, veved2d::Uniform*) {});
        EXPECT_EQ(token.use_count(), 2);
        UniformValue copy(original);
        UniformValue assigned;
        assigned = copy;
        // The test's own token plus one each in original, copy and assigned makes 4.
        EXPECT_EQ(token.use_count(), 4) << "every copy owns its callable";
        copy.setInt(3);
        EXPECT_EQ(token.use_count(), 3) << "a value set over a callback deletes it";
        EXPECT_EQ(copy.getType(), UniformValue::Type::VALUE);
    }
    EXPECT_EQ(token.use_count(), 1);

    {
        VertexAttribValue attribute;
        attribute.setCallback([token](veved2d::VertexAttrib*) {});
        VertexAttribValue copy(attribute);
        EXPECT_EQ(token.use_count(), 3);
        // Setting a pointer also deletes the callback, which leaves the test's token and the one
        // in attribute.
        copy.setPointer(2, 0x1406, 0, 8, nullptr);
        EXPECT_EQ(token.use_count(), 2);
        EXPECT_TRUE(copy.isEnabled());
        EXPECT_FALSE(copy.usesCallback());
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
