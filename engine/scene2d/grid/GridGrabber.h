#pragma once

#include "engine/base/Ref.h"

#include <cstdint>

namespace veved2d {

class Texture2D;

// A frame buffer of its own with a texture as its colour attachment:
// drawing between beforeRender and afterRender lands in the texture.
class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    // Attaches the texture; the binding in force stays. An incomplete frame
    // buffer is logged.
    void grab(Texture2D* texture);
    // Binds the frame buffer and clears it to transparent black.
    void beforeRender(Texture2D* texture);
    // The previous binding and clear colour again.
    void afterRender(Texture2D* texture);

protected:
    uint32_t _FBO = 0;
    int32_t _oldFBO = 0;
    float _oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace veved2d
