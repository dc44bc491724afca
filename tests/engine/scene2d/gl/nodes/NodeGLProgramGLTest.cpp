/*
 * Follows the GLProgramState behind a node's shader program: setting a program gives the node a
 * state shared through a cache, while setting a state directly replaces it, and reference counts
 * and node bindings show who holds what.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/scene2d/nodes/Node.h"

#include "support/GLTestFixture.h"

namespace node_gl_program_gl_test {

using veved2d::GLProgramCache;
using veved2d::GLProgramState;

class NodeGLProgramGL : public testsupport::GLTestFixture {
protected:
    static veved2d::GLProgram* builtIn(int kind)
    {
        return GLProgramCache::getInstance()->getGLProgram(GLProgramCache::keyForKind(kind));
    }
};

TEST_F(NodeGLProgramGL, ProgramStatesAreSharedRetainedAndBound)
{
    // Objects autoreleased in this test go when it ends, while the fixture is still up.
    veved2d::AutoreleasePool pool;
    veved2d::GLProgram* color = builtIn(GLProgramCache::kShaderType_PositionColor);
    veved2d::GLProgram* texture = builtIn(GLProgramCache::kShaderType_PositionTextureColor);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(texture, nullptr);

    veved2d::Node* node = veved2d::Node::create();
    EXPECT_EQ(node->getGLProgram(), nullptr);
    node->setGLProgram(color);
    GLProgramState* shared = node->getGLProgramState();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(node->getGLProgram(), color);
    EXPECT_EQ(shared->getNodeBinding(), node);
    // The same program keeps the state; the cache holds it too.
    node->setGLProgram(color);
    EXPECT_EQ(node->getGLProgramState(), shared);
    // Includes the node's reference and the cache's. Switching to another program must give back
    // exactly the node's one.
    const unsigned int held = shared->getReferenceCount();

    node->setGLProgram(texture);
    EXPECT_EQ(node->getGLProgram(), texture);
    EXPECT_EQ(shared->getReferenceCount(), held - 1);

    // Made outside the cache, yet it is bound to the node like a shared one.
    GLProgramState* own = GLProgramState::create(color);
    node->setGLProgramState(own);
    EXPECT_EQ(node->getGLProgramState(), own);
    EXPECT_EQ(own->getNodeBinding(), node);
    // Clearing the state leaves the node without a program too.
    node->setGLProgramState(nullptr);
    EXPECT_EQ(node->getGLProgram(), nullptr);
}

} // namespace node_gl_program_gl_test
