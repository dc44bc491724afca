/*
 * Runs the GL state cache and the render state blocks against a real context and checks them two
 * ways: by asking GL for its state and by counting the GL calls that got through. The cache tests
 * start from an invalidated cache, so a first setting reaches GL and a repeat does not. The block
 * tests start with the shared default block and GL in agreement, because a bind issues calls just
 * for what differs. Both fixtures reset the call counter last, which keeps their setup calls out
 * of the counts.
 */
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/RenderState.h"

#include "support/GLTestFixture.h"

namespace {

using testsupport::GLCallCounter::count;
using Block = veved2d::RenderState::StateBlock;
namespace cache = veved2d::GLStateCache;

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class GLStateCacheGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Forgets what earlier tests left in the cache; otherwise the first useProgram(0) of a
        // test could be skipped as a repeat and its count would be 0.
        cache::invalidateStateCache();
        testsupport::GLCallCounter::reset();
    }
};

TEST_F(GLStateCacheGL, RepeatedSettingsAreSkipped)
{
    cache::useProgram(0);
    cache::useProgram(0);
    EXPECT_EQ(count("glUseProgram"), 1);

    // The pair (GL_ONE, GL_ZERO) switches blending off instead of calling glBlendFunc, so of the
    // three blendFunc calls here just the first with GL_SRC_ALPHA adds to the count of 1 checked
    // below.
    cache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_FALSE(Block::_defaultState->getBlend()) << "blending off is mirrored in the default block";
    cache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Block::_defaultState->getBlendFunc(), (veved2d::BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    cache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(count("glBlendFunc"), 1);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    cache::bindTexture2DOnUnit(2, texture);
    cache::bindTexture2DOnUnit(2, texture);
    EXPECT_EQ(count("glBindTexture"), 1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    cache::activeTexture(GL_TEXTURE2);
    EXPECT_EQ(count("glActiveTexture"), 1);
    cache::deleteTexture(texture);

    // The argument is a bit mask of attributes: 7 is binary 111 and turns on 0, 1 and 2, then 3 is
    // binary 011 and just has to turn off 2.
    cache::enableVertexAttribs(7);
    cache::enableVertexAttribs(3);
    EXPECT_EQ(count("glEnableVertexAttribArray"), 3);
    EXPECT_EQ(count("glDisableVertexAttribArray"), 1) << "only attribute 2 goes off";
    cache::enableVertexAttribs(0);
}

TEST_F(GLStateCacheGL, DeletingATextureForgetsItOnEveryUnit)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    cache::bindTexture2DOnUnit(0, texture);
    cache::bindTexture2DOnUnit(3, texture);
    cache::deleteTexture(texture);
    EXPECT_EQ(count("glDeleteTextures"), 1);

    testsupport::GLCallCounter::reset();
    cache::bindTexture2DOnUnit(3, texture);
    EXPECT_EQ(count("glBindTexture"), 1) << "the deleted name is no longer assumed bound";
    cache::bindTexture2DOnUnit(3, 0);
}

TEST_F(GLStateCacheGL, AfterInvalidationEveryOperationReachesGLOnceButTheActiveUnit)
{
    // Fills the cache with the very values used in the loop. Without the invalidation both rounds
    // would be skipped and the counts would be 0; with it round 0 reaches GL and round 1 is
    // skipped.
    cache::useProgram(0);
    cache::bindTexture2D(0);
    cache::blendFunc(GL_ONE, GL_ONE);
    cache::enableVertexAttribs(1);
    cache::invalidateStateCache();
    testsupport::GLCallCounter::reset();

    for (int round = 0; round < 2; ++round) {
        cache::useProgram(0);
        cache::bindTexture2D(0);
        cache::blendFunc(GL_ONE, GL_ONE);
        cache::enableVertexAttribs(1);
    }
    EXPECT_EQ(count("glUseProgram"), 1);
    EXPECT_EQ(count("glBindTexture"), 1);
    EXPECT_EQ(count("glBlendFunc"), 1);
    EXPECT_EQ(count("glEnableVertexAttribArray"), 1) << "the flag word was forgotten";
    EXPECT_EQ(count("glActiveTexture"), 0) << "the active unit is not forgotten";
    cache::enableVertexAttribs(0);
}

TEST_F(GLStateCacheGL, ResetBlendToCacheReappliesTheCachedPair)
{
    cache::blendFunc(GL_SRC_ALPHA, GL_ONE);
    glBlendFunc(GL_ONE, GL_ONE); // behind the cache's back
    // The cache still holds (GL_SRC_ALPHA, GL_ONE), as the direct call bypassed it, so GL's source
    // factor must go from GL_ONE back to GL_SRC_ALPHA.
    cache::resetBlendToCache();
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    cache::invalidateStateCache();
    testsupport::GLCallCounter::reset();
    cache::resetBlendToCache();
    EXPECT_EQ(count("glBlendFunc"), 0) << "no pair is cached after an invalidation";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A render state of the chain pass -> technique -> material.
class ChainState : public veved2d::RenderState {
public:
    static ChainState* create(veved2d::RenderState* parent)
    {
        // The new object's reference goes to the autorelease pool, so callers do not release the
        // pointer. A null parent makes the state the top of a chain.
        auto* state = new ChainState();
        state->setParent(parent);
        state->autorelease();
        return state;
    }
};

class StateBlockGL : public testsupport::GLTestFixture {
protected:
    // The default block and GL agree at the defaults.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        Block* fresh = Block::create();
        fresh->bind();
        // This turns blending off and mirrors that in the default block, so the next two lines
        // have to switch both back on; the lines after them likewise give GL and the default block
        // equal values.
        cache::blendFunc(GL_ONE, GL_ZERO);
        Block::_defaultState->setBlend(true);
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        Block::_defaultState->setDepthTest(true);
        Block::_defaultState->setDepthWrite(false);
        Block::_defaultState->setCullFace(false);
        testsupport::GLCallCounter::reset();
    }
};

TEST_F(StateBlockGL, BindAppliesOnlyWhatDiffersAndRestoreBringsTheDefaultsBack)
{
    Block::restore(0);
    EXPECT_EQ(testsupport::GLCallCounter::total(), 0) << "nothing is away from the defaults";

    Block* block = Block::create();
    block->setCullFace(true);
    block->setCullFaceSide(GL_FRONT);
    block->setDepthFunc(GL_GREATER);
    block->setFrontFace(GL_CW);
    block->setDepthTest(true); // at the default: no bit, no call
    block->bind();
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GREATER);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CW);
    // Four states differ from the defaults, hence four calls: the cull enable, the cull side, the
    // depth function and the front face.
    EXPECT_EQ(testsupport::GLCallCounter::total(), 4);

    testsupport::GLCallCounter::reset();
    block->bind();
    EXPECT_EQ(testsupport::GLCallCounter::total(), 0) << "GL already holds the block";

    // A block with nothing set asks for the defaults everywhere, so binding it has to undo the
    // four settings above.
    Block::create()->bind();
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(Block::_defaultState->getBits(), 0u);
}

TEST_F(StateBlockGL, APassBindsItsChainAndTheNextPassUndoesWhatItDoesNotSet)
{
    ChainState* material = ChainState::create(nullptr);
    ChainState* technique = ChainState::create(material);
    ChainState* pass = ChainState::create(technique);
    technique->getStateBlock()->setState("cullFace", "true");
    pass->getStateBlock()->setState("cullFaceSide", "FRONT");
    material->getStateBlock()->setState("depthFunc", "ALWAYS");
    technique->getStateBlock()->setState("depthFunc", "EQUAL"); // the child wins

    // Each call gives the state one step below its argument, so feeding the result back in walks
    // from material to pass and ends with null.
    EXPECT_EQ(pass->getTopmost(nullptr), material);
    EXPECT_EQ(pass->getTopmost(material), technique);
    EXPECT_EQ(pass->getTopmost(technique), pass);
    EXPECT_EQ(pass->getTopmost(pass), nullptr);

    // The result mixes the chain: culling comes from technique, the side from pass, and GL_EQUAL
    // from technique replaces the GL_ALWAYS of material.
    pass->bind(pass);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_EQUAL);

    ChainState* plain = ChainState::create(nullptr);
    plain->bind(plain);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
}

} // namespace
