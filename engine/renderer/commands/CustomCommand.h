#pragma once

#include "engine/renderer/commands/RenderCommand.h"

#include <functional>

namespace veved2d {

// Runs its callback when the renderer reaches it; nodes that draw with GL
// directly do it there.
class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    // Only the global order; depth and 3D flag stay.
    void init(float globalZOrder);
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    // Calls the callback; nothing without one.
    void execute();

    std::function<void()> func;
};

} // namespace veved2d
