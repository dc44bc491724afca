/*
 * Sets the keys by which a queue places and orders a command: global order, the 3D mark and the
 * depth.
 */
#include "engine/renderer/commands/RenderCommand.h"

#include "engine/scene2d/nodes/Camera.h"

#include <cstdio>

namespace veved2d {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    _globalOrder = globalZOrder;
    // Only this bit counts: flags 9 contain the 8 and give a 3D command, flags 7 do not and give a
    // 2D one.
    if (flags & FLAGS_RENDER_AS_3D) {
        if (const Camera* camera = Camera::getVisitingCamera())
            _depth = camera->getDepthInView(modelViewTransform);
        set3D(true);
    } else {
        set3D(false);
        _depth = 0.0f;
    }
}

void RenderCommand::printID()
{
    printf("Command Depth: %f\n", static_cast<double>(_globalOrder));
}

} // namespace veved2d
