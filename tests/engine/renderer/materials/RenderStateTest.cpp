/*
 * Pins how a render state block tracks its settings: a bit is set while a setting differs from its
 * default, and returning to the default clears it. Values given as text run through the same
 * setters, and cloning carries values and bits across. The last test covers the one shared default
 * block, which RenderState itself creates and drops.
 */
#include "engine/platform/view/GL.h"
#include "engine/renderer/materials/RenderState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Block = veved2d::RenderState::StateBlock;

// A block that tests own outright.
struct OwnedBlock {
    // Takes a reference that the destructor gives back, so the block stays alive for as long as
    // this object does.
    OwnedBlock()
        : block(Block::create())
    {
        block->retain();
    }
    ~OwnedBlock() { block->release(); }
    Block* operator->() const { return block; }
    Block* block;
};

TEST(StateBlockBits, EachSetterSetsItsBitOnlyAwayFromTheDefault)
{
    OwnedBlock b;
    EXPECT_EQ(b->getBits(), 0u);

    // Blending is on by default, so switching it off is what sets the bit.
    b->setBlend(false);
    EXPECT_EQ(b->getBits(), uint32_t(Block::RS_BLEND));
    b->setBlend(true);
    EXPECT_EQ(b->getBits(), 0u);

    // Source and destination share one bit, which clears once the pair is back at its default,
    // GL_ONE and GL_ZERO.
    b->setBlendSrc(GL_SRC_ALPHA);
    b->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(b->getBits(), uint32_t(Block::RS_BLEND_FUNC));
    b->setBlendFunc({GL_ONE, GL_ZERO});
    EXPECT_EQ(b->getBits(), 0u) << "the pair decides the bit as a whole";

    struct Case {
        void (*set)(Block*, bool nonDefault);
        uint32_t bit;
    };
    // Captureless lambdas turn into plain function pointers, which lets one loop drive setters of
    // different types. The depth test row is inverted because that setting defaults to true.
    const Case cases[] = {
        {[](Block* s, bool on) { s->setCullFace(on); }, Block::RS_CULL_FACE},
        {[](Block* s, bool on) { s->setDepthTest(!on); }, Block::RS_DEPTH_TEST},
        {[](Block* s, bool on) { s->setDepthWrite(on); }, Block::RS_DEPTH_WRITE},
        {[](Block* s, bool on) { s->setDepthFunc(on ? GL_LEQUAL : GL_LESS); }, Block::RS_DEPTH_FUNC},
        {[](Block* s, bool on) { s->setCullFaceSide(on ? GL_FRONT : GL_BACK); }, Block::RS_CULL_FACE_SIDE},
        {[](Block* s, bool on) { s->setFrontFace(on ? GL_CW : GL_CCW); }, Block::RS_FRONT_FACE},
    };
    for (const auto& c : cases) {
        c.set(b.block, true);
        EXPECT_EQ(b->getBits(), c.bit);
        c.set(b.block, false);
        EXPECT_EQ(b->getBits(), 0u);
    }
    EXPECT_EQ(b->getHash(), 0x12345678u);
    EXPECT_TRUE(b->isDirty());
}

TEST(StateBlockSetState, ParsesMaterialFileValues)
{
    struct Case {
        const char* key;
        const char* value;
        uint32_t (*read)(const Block*);
        uint32_t expected;
    };
    // The explicit return type is needed: the bool must become uint32_t for the lambda to fit the
    // read pointer.
    auto blend = [](const Block* s) -> uint32_t { return s->getBlend(); };
    auto src = [](const Block* s) { return s->getBlendFunc().src; };
    auto dst = [](const Block* s) { return s->getBlendFunc().dst; };
    auto depthFunc = [](const Block* s) { return s->getDepthFunc(); };
    auto side = [](const Block* s) { return s->getCullFaceSide(); };
    auto front = [](const Block* s) { return s->getFrontFace(); };
    auto cull = [](const Block* s) -> uint32_t { return s->getCullFace(); };
    auto depthWrite = [](const Block* s) -> uint32_t { return s->getDepthWrite(); };
    // Names of GL constants match in either case, but booleans need exactly true: TRUE and yes
    // both read as false. Unknown names fall back to a fixed value, which for blendDst is GL_ONE
    // and not the GL_ZERO a new block starts with.
    const Case cases[] = {
        {"blend", "true", blend, 1},
        {"blend", "TRUE", blend, 0},
        {"cullFace", "true", cull, 1},
        {"depthWrite", "yes", depthWrite, 0},
        {"blendSrc", "src_alpha", src, GL_SRC_ALPHA},
        {"blendDst", "ONE_MINUS_CONSTANT_ALPHA", dst, GL_ONE_MINUS_CONSTANT_ALPHA},
        {"blendDst", "nonsense", dst, GL_ONE},
        {"depthFunc", "lequal", depthFunc, GL_LEQUAL},
        {"depthFunc", "sometimes", depthFunc, GL_LESS},
        {"cullFaceSide", "Front_And_Back", side, GL_FRONT_AND_BACK},
        {"cullFaceSide", "sideways", side, GL_BACK},
        {"frontFace", "cw", front, GL_CW},
        {"frontFace", "x", front, GL_CCW},
        {"DepthFunc", "GREATER", depthFunc, GL_LESS}, // keys are case-sensitive
    };
    for (const auto& c : cases) {
        // A new block for each row, so no value is left over from the row before.
        OwnedBlock b;
        b->setState(c.key, c.value);
        EXPECT_EQ(c.read(b.block), c.expected) << c.key << " = " << c.value;
    }

    OwnedBlock b;
    b->setState("depthFunc", "GEQUAL");
    EXPECT_EQ(b->getBits(), uint32_t(Block::RS_DEPTH_FUNC)) << "setState goes through the setters";
}

TEST(StateBlockClone, CopiesEveryFieldAndTheBits)
{
    OwnedBlock from, to;
    // Values away from the defaults, so a field the clone missed would still show its default in
    // the other block.
    from->setCullFace(true);
    from->setCullFaceSide(GL_FRONT);
    from->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
    from->setDepthWrite(true);
    from->cloneInto(to.block);
    EXPECT_EQ(to->getBits(), from->getBits());
    EXPECT_TRUE(to->getCullFace());
    EXPECT_EQ(to->getCullFaceSide(), uint32_t(GL_FRONT));
    EXPECT_EQ(to->getBlendFunc(), (veved2d::BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_TRUE(to->getDepthWrite());
}

TEST(RenderStateDefaults, InitializeMakesOneDefaultBlockAndFinalizeDropsIt)
{
    // Earlier code may have created the default block already, so the test first brings the
    // pointer to null.
    veved2d::RenderState::finalize();
    EXPECT_EQ(Block::_defaultState, nullptr);
    veved2d::RenderState::initialize();
    Block* first = Block::_defaultState;
    ASSERT_NE(first, nullptr);
    veved2d::RenderState::initialize();
    EXPECT_EQ(Block::_defaultState, first);
    veved2d::RenderState::finalize();
    EXPECT_EQ(Block::_defaultState, nullptr);
}

} // namespace
