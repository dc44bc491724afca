/*
 * Keeps GL's blending, culling and depth state in step with a chain of render states while
 * skipping calls that would change nothing. One shared block, _defaultState, mirrors what GL
 * holds, and its bits mark the states that are away from their defaults. A bind first joins the
 * bits of the whole chain, then has restore put back the leftover states that the chain does not
 * set, then applies the blocks from the root down. The setters only change a block's fields and
 * bits; GL is touched when a block is bound or restored. Without the shared block, binding blocks
 * does nothing.
 */
#include "engine/renderer/materials/RenderState.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/GLCapability.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/textures/Texture2D.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace veved2d {

namespace {

std::string upperCased(std::string value)
{
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return value;
}

// Looks the upper-cased value up in the table; the fallback otherwise.
template <size_t N>
uint32_t lookUpEnum(const std::pair<const char*, uint32_t> (&table)[N], const std::string& value, uint32_t fallback)
{
    const std::string upper = upperCased(value);
    for (const auto& entry : table) {
        // The left side is a std::string, so this compares characters and not pointers. The table
        // keys must be upper case to match: "src_alpha" becomes "SRC_ALPHA" and is found.
        if (upper == entry.first)
            return entry.second;
    }
    return fallback;
}

const std::pair<const char*, uint32_t> kBlendFactors[] = {
    {"ZERO", GL_ZERO},
    {"ONE", GL_ONE},
    {"SRC_COLOR", GL_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
    {"DST_COLOR", GL_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA", GL_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", GL_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
    {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
    {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
};

const std::pair<const char*, uint32_t> kCullFaceSides[] = {
    {"BACK", GL_BACK},
    {"FRONT", GL_FRONT},
    {"FRONT_AND_BACK", GL_FRONT_AND_BACK},
};

const std::pair<const char*, uint32_t> kFrontFaces[] = {
    {"CW", GL_CW},
    {"CCW", GL_CCW},
};

const std::pair<const char*, uint32_t> kDepthFuncs[] = {
    {"NEVER", GL_NEVER},   {"LESS", GL_LESS},       {"EQUAL", GL_EQUAL},   {"LEQUAL", GL_LEQUAL},
    {"GREATER", GL_GREATER}, {"NOTEQUAL", GL_NOTEQUAL}, {"GEQUAL", GL_GEQUAL}, {"ALWAYS", GL_ALWAYS},
};

} // namespace

// ---- state block ----

RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

RenderState::StateBlock* RenderState::StateBlock::create()
{
    auto* block = new StateBlock();
    block->autorelease();
    return block;
}

void RenderState::StateBlock::bind()
{
    // Restoring comes first and passes this block's own bits, so a state that is about to be set
    // is not put back to its default in between.
    restore(_bits);
    bindNoRestore();
}

// A state is sent only if its bit is set here and its value differs from the mirror. With
// GL_LEQUAL already in the mirror, a second block asking for GL_LEQUAL makes no glDepthFunc call.
// A clear bit means the block has no say, so the value bound earlier stays. Each GL call is paired
// with a write to the mirror; a change to GL made elsewhere would leave the mirror stale.
void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* d = _defaultState;
    if (!d)
        return;

    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled) {
        setGLCapability(GL_BLEND, _blendEnabled);
        d->_blendEnabled = _blendEnabled;
    }
    // Source and destination factors share one bit and one GL call, so a change in either sends
    // both.
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GLStateCache::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        setGLCapability(GL_CULL_FACE, _cullFaceEnabled);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace) {
        glFrontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        setGLCapability(GL_DEPTH_TEST, _depthTestEnabled);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        glDepthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }

    // Bits are added even for states whose call was skipped, since a later restore relies on them
    // to find what is away from its default.
    d->_bits |= _bits;
}

void RenderState::StateBlock::restore(uint32_t overrideBits)
{
    StateBlock* d = _defaultState;
    if (!d)
        return;
    // True when every bit in the mirror is also an override bit, so there is nothing to put back.
    if ((overrideBits | d->_bits) == overrideBits)
        return;

    // Picks states that are non-default in GL and not about to be set. With mirror bits 17
    // (RS_BLEND and RS_DEPTH_WRITE) and override bits 16, only blending is reset.
    auto needsReset = [d, overrideBits](uint32_t bit) { return (d->_bits & bit) && !(overrideBits & bit); };

    if (needsReset(RS_BLEND)) {
        // Blending is on by default here, so putting it back means enabling it. The values in
        // these branches must match the field initializers of StateBlock.
        glEnable(GL_BLEND);
        d->_bits &= ~RS_BLEND;
        d->_blendEnabled = true;
    }
    if (needsReset(RS_BLEND_FUNC)) {
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
        d->_bits &= ~RS_BLEND_FUNC;
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
    }
    if (needsReset(RS_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        d->_bits &= ~RS_CULL_FACE;
        d->_cullFaceEnabled = false;
    }
    if (needsReset(RS_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        d->_bits &= ~RS_CULL_FACE_SIDE;
        d->_cullFaceSide = GL_BACK;
    }
    if (needsReset(RS_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        d->_bits &= ~RS_FRONT_FACE;
        d->_frontFace = GL_CCW;
    }
    if (needsReset(RS_DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        d->_bits &= ~RS_DEPTH_TEST;
        d->_depthTestEnabled = true;
    }
    if (needsReset(RS_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        d->_bits &= ~RS_DEPTH_WRITE;
        d->_depthWriteEnabled = false;
    }
    if (needsReset(RS_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        d->_bits &= ~RS_DEPTH_FUNC;
        d->_depthFunction = GL_LESS;
    }
}

// The bit marks a departure from the default, so it is set when blending is turned off. Depth test
// works the same way, while culling and depth write default to off and set their bits when turned
// on.
void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    if (enabled)
        _bits &= ~RS_BLEND;
    else
        _bits |= RS_BLEND;
}

void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc)
{
    setBlendSrc(blendFunc.src);
    setBlendDst(blendFunc.dst);
}

void RenderState::StateBlock::setBlendSrc(uint32_t blend)
{
    _blendSrc = blend;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setBlendDst(uint32_t blend)
{
    _blendDst = blend;
    updateBlendFuncBit();
}

// The pair counts as default only as GL_ONE with GL_ZERO. GL_SRC_ALPHA with GL_ZERO sets the bit,
// although the destination alone is at its default.
void RenderState::StateBlock::updateBlendFuncBit()
{
    if (_blendSrc == GL_ONE && _blendDst == GL_ZERO)
        _bits &= ~RS_BLEND_FUNC;
    else
        _bits |= RS_BLEND_FUNC;
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    if (enabled)
        _bits |= RS_CULL_FACE;
    else
        _bits &= ~RS_CULL_FACE;
}

void RenderState::StateBlock::setCullFaceSide(uint32_t side)
{
    _cullFaceSide = side;
    if (side == GL_BACK)
        _bits &= ~RS_CULL_FACE_SIDE;
    else
        _bits |= RS_CULL_FACE_SIDE;
}

void RenderState::StateBlock::setFrontFace(uint32_t winding)
{
    _frontFace = winding;
    if (winding == GL_CCW)
        _bits &= ~RS_FRONT_FACE;
    else
        _bits |= RS_FRONT_FACE;
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    if (enabled)
        _bits &= ~RS_DEPTH_TEST;
    else
        _bits |= RS_DEPTH_TEST;
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    if (enabled)
        _bits |= RS_DEPTH_WRITE;
    else
        _bits &= ~RS_DEPTH_WRITE;
}

void RenderState::StateBlock::setDepthFunc(uint32_t func)
{
    _depthFunction = func;
    if (func == GL_LESS)
        _bits &= ~RS_DEPTH_FUNC;
    else
        _bits |= RS_DEPTH_FUNC;
}

// Flags must be exactly "true"; any other text, "TRUE" included, turns them off. Enum names are
// matched in either case and fall back to the given constant when unknown.
void RenderState::StateBlock::setState(const std::string& name, const std::string& value)
{
    if (name == "blend") {
        setBlend(value == "true");
    } else if (name == "blendSrc") {
        setBlendSrc(lookUpEnum(kBlendFactors, value, GL_ONE));
    } else if (name == "blendDst") {
        setBlendDst(lookUpEnum(kBlendFactors, value, GL_ONE));
    } else if (name == "cullFace") {
        setCullFace(value == "true");
    } else if (name == "cullFaceSide") {
        setCullFaceSide(lookUpEnum(kCullFaceSides, value, GL_BACK));
    } else if (name == "frontFace") {
        setFrontFace(lookUpEnum(kFrontFaces, value, GL_CCW));
    } else if (name == "depthTest") {
        setDepthTest(value == "true");
    } else if (name == "depthWrite") {
        setDepthWrite(value == "true");
    } else if (name == "depthFunc") {
        setDepthFunc(lookUpEnum(kDepthFuncs, value, GL_LESS));
    }
}

// Copies fields and bits together without the setters, so the bits still fit the values. No GL
// call is made.
void RenderState::StateBlock::cloneInto(StateBlock* state) const
{
    state->_cullFaceEnabled = _cullFaceEnabled;
    state->_depthTestEnabled = _depthTestEnabled;
    state->_depthWriteEnabled = _depthWriteEnabled;
    state->_depthFunction = _depthFunction;
    state->_blendEnabled = _blendEnabled;
    state->_blendSrc = _blendSrc;
    state->_blendDst = _blendDst;
    state->_cullFaceSide = _cullFaceSide;
    state->_frontFace = _frontFace;
    state->_bits = _bits;
}

// ---- render state ----

void RenderState::initialize()
{
    if (!StateBlock::_defaultState) {
        StateBlock::_defaultState = StateBlock::create();
        // create returns an autoreleased block, so this reference keeps the mirror alive until
        // finalize.
        StateBlock::_defaultState->retain();
    }
}

void RenderState::finalize()
{
    if (StateBlock::_defaultState) {
        StateBlock::_defaultState->release();
        // The null pointer is what makes bindNoRestore and restore return early from here on.
        StateBlock::_defaultState = nullptr;
    }
}

RenderState::RenderState()
    : _state(StateBlock::create())
{
}

// The parent is left alone, since it was never retained.
RenderState::~RenderState()
{
    _texture.reset();
    _state.reset();
}

void RenderState::setStateBlock(StateBlock* state)
{
    _state = state;
}

void RenderState::setTexture(Texture2D* texture)
{
    if (_texture.get() == texture)
        return;
    _texture = texture;
}

// Lets bind walk the chain downwards although links only point up. For a pass in a technique in a
// material, null gives the material, the material gives the technique, the technique gives the
// pass, and the pass itself gives null.
RenderState* RenderState::getTopmost(RenderState* below)
{
    RenderState* rs = this;
    if (rs == below)
        return nullptr;
    while (rs) {
        if (rs->_parent == below || rs->_parent == nullptr)
            return rs;
        rs = rs->_parent;
    }
    return nullptr;
}

void RenderState::bind(RenderState* pass)
{
    if (_texture)
        GLStateCache::bindTexture2D(_texture->getName());

    // Bits of the whole chain are joined before restoring, so a state set by a parent is not reset
    // just because this block lacks it.
    uint32_t overrideBits = _state ? _state->getBits() : 0;
    for (RenderState* rs = _parent; rs; rs = rs->_parent) {
        if (rs->_state)
            overrideBits |= rs->_state->getBits();
    }
    StateBlock::restore(overrideBits);

    // Root first, then each next link down toward this state.
    RenderState* rs = nullptr;
    while ((rs = getTopmost(rs))) {
        // bind() would be wrong here: it restores with one block's bits only and would undo what
        // the parents have just applied.
        if (rs->_state)
            rs->_state->bindNoRestore();
    }
    (void)pass;
}

// State values are copied into the target's own block, while the texture is shared. The parent is
// copied too, so a caller that moves the clone elsewhere must set it anew.
void RenderState::cloneInto(RenderState* renderState) const
{
    if (_state && renderState->_state)
        _state->cloneInto(renderState->_state.get());
    renderState->_name = _name;
    renderState->setTexture(_texture.get());
    renderState->_parent = _parent;
}

} // namespace veved2d
