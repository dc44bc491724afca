#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// Base of materials, techniques and passes; owns the shared default state
// block that mirrors the fixed-function GL state.
class RenderState : public Ref {
public:
    // A set of fixed-function GL states (blending, culling, depth).
    class StateBlock : public Ref {
    public:
        // An autoreleased block with all defaults.
        static StateBlock* create();

        // The block that mirrors what GL currently holds; null outside
        // initialize ... finalize.
        static StateBlock* _defaultState;

    protected:
        StateBlock() = default;
    };

    // Creates and retains the default state block when there is none.
    static void initialize();
    // Releases the default state block and forgets it.
    static void finalize();
};

} // namespace veved2d
