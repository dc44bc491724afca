#pragma once

#include "engine/base/math/Color.h"

#include <sys/types.h>

namespace veved2d {

// Turns the render commands that nodes queue during a frame into GL draw
// calls. The director owns the only renderer; main thread only.
class Renderer {
public:
    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Binds the renderer to the view just given to the director.
    void initGLView();

    // Draws everything queued this frame, then empties the queues. Before a
    // view is bound nothing is drawn.
    void render();
    // Empties every queue.
    void clean();

    // Clears colour and depth with the clear colour.
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    void setDepthTest(bool enable);
    bool isDepthTestFor2D() const { return _isDepthTestFor2D; }

    // Draw calls and submitted vertices since the last clearDrawStats.
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    ssize_t getDrawnBatches() const { return _drawnBatches; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void clearDrawStats()
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    bool isRendering() const { return _isRendering; }
    bool isGLViewAssigned() const { return _glViewAssigned; }

protected:
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool _glViewAssigned = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;
};

} // namespace veved2d
