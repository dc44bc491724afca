#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>
#include <string>

namespace veved2d {

class Texture2D;

// Base of materials, techniques and passes: a named link in a parent chain
// (pass, technique, material) that owns a state block and may hold a
// texture. Binding a pass binds the combined state of its chain.
class RenderState : public Ref {
public:
    // A set of fixed-function GL states (blending, culling, depth) and a bit
    // word of those that differ from the defaults.
    class StateBlock : public Ref {
    public:
        // The bits of the bit word.
        enum {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 16,
            RS_DEPTH_FUNC = 32,
            RS_CULL_FACE_SIDE = 64,
            RS_FRONT_FACE = 2048,
            RS_ALL_ONES = 0xFFFFFFFF,
        };

        // An autoreleased block with all defaults and no bits.
        static StateBlock* create();

        // The block that mirrors what GL currently holds; null outside
        // initialize ... finalize.
        static StateBlock* _defaultState;

        // Restores this block's non-overridden states to the defaults, then
        // applies its own states.
        void bind();
        // Applies the states this block sets that differ from what GL holds.
        void bindNoRestore();
        // Writes the defaults to GL for every non-default state that the
        // override bits do not cover.
        static void restore(uint32_t overrideBits);

        void setBlend(bool enabled);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setBlendSrc(uint32_t blend);
        void setBlendDst(uint32_t blend);
        void setCullFace(bool enabled);
        void setCullFaceSide(uint32_t side);
        void setFrontFace(uint32_t winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunc(uint32_t func);

        // A state from a material file ("blend", "blendSrc", "depthFunc" ...);
        // other keys are ignored.
        void setState(const std::string& name, const std::string& value);

        uint32_t getHash() const { return 0x12345678; }
        bool isDirty() const { return true; }

        void cloneInto(StateBlock* renderState) const;

        bool getCullFace() const { return _cullFaceEnabled; }
        bool getDepthTest() const { return _depthTestEnabled; }
        bool getDepthWrite() const { return _depthWriteEnabled; }
        uint32_t getDepthFunc() const { return _depthFunction; }
        bool getBlend() const { return _blendEnabled; }
        BlendFunc getBlendFunc() const { return BlendFunc{_blendSrc, _blendDst}; }
        uint32_t getCullFaceSide() const { return _cullFaceSide; }
        uint32_t getFrontFace() const { return _frontFace; }
        uint32_t getBits() const { return _bits; }

    protected:
        StateBlock() = default;

        void updateBlendFuncBit();

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        uint32_t _depthFunction = 0x0201; // GL_LESS
        bool _blendEnabled = true;
        uint32_t _blendSrc = 1; // GL_ONE
        uint32_t _blendDst = 0; // GL_ZERO
        uint32_t _cullFaceSide = 0x0405; // GL_BACK
        uint32_t _frontFace = 0x0901;    // GL_CCW
        uint32_t _bits = 0;
    };

    // Creates and retains the default state block when there is none.
    static void initialize();
    // Releases the default state block and forgets it.
    static void finalize();

    std::string getName() const { return _name; }

    StateBlock* getStateBlock() const { return _state.get(); }
    // Retains the new block, releases the old one.
    void setStateBlock(StateBlock* state);

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture);

    // Not retained.
    void setParent(RenderState* parent) { _parent = parent; }
    RenderState* getParent() const { return _parent; }

    // From this state up the parent chain: the first whose parent is below
    // or that has none; null when this state is below.
    RenderState* getTopmost(RenderState* below);

    // Binds the texture and the state blocks of the chain, root first, so a
    // child's state wins over its parent's.
    void bind(RenderState* pass);

protected:
    RenderState();
    ~RenderState() override;

    void cloneInto(RenderState* state) const;

    uint32_t _hash = 0;
    bool _hashDirty = true;
    Retained<StateBlock> _state;
    // Plain: the state that holds this one in its list (a technique its
    // passes, a material its techniques).
    RenderState* _parent = nullptr;
    std::string _name;
    Retained<Texture2D> _texture;
};

} // namespace veved2d
