#pragma once

#include <cstdint>

namespace veved2d {

// Stencil clipping for one clipping node, one stencil bit per nesting level.
// The three steps run from custom commands in render order: before the
// stencil shape, after it, and after the clipped content. The last step
// restores the stencil state the first one found. Main thread only.
class StencilStateManager {
public:
    // The stencil buffer's bits: nesting deeper than this draws unclipped.
    static constexpr int kMaxStencilLayers = 8;

    StencilStateManager() = default;
    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;

    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    // Claims this level's bit, clears it over the whole screen and lets
    // the stencil shape set it (clear it when inverted) without drawing.
    void onBeforeVisit();
    // From now on only pixels with the bits of this and every enclosing
    // level set are drawn.
    void onAfterDrawStencil();
    // The saved stencil state is back; the level is released.
    void onAfterVisit();

    // The levels active now, -1 when none.
    static int getCurrentStencilLayer() { return s_layer; }

private:
    void drawFullScreenQuadClearStencil();

    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    bool _currentStencilEnabled = false;
    uint32_t _currentStencilWriteMask = ~0u;
    uint32_t _currentStencilFunc = 0x0207; // GL_ALWAYS
    int32_t _currentStencilRef = 0;
    uint32_t _currentStencilValueMask = ~0u;
    uint32_t _currentStencilFail = 0x1E00; // GL_KEEP
    uint32_t _currentStencilPassDepthFail = 0x1E00;
    uint32_t _currentStencilPassDepthPass = 0x1E00;
    bool _currentDepthWriteMask = true;
    bool _currentAlphaTestEnabled = false;
    uint32_t _currentAlphaTestFunc = 0x0207;
    float _currentAlphaTestRef = 1.0f;
    int32_t _mask_layer_le = 0;

    // This level is past the stencil's bits: its steps only hide the
    // stencil shape.
    bool _overflow = false;
    bool _overflowLogged = false;
    bool _savedColorMask[4] = {true, true, true, true};

    static int s_layer;
};

} // namespace veved2d
