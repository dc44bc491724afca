/*
 * Defers drawing to a caller's callback: init() sets the sorting data, func is assigned separately
 * and survives a new init, and execute() calls it.
 */
#include "engine/renderer/commands/CustomCommand.h"

namespace veved2d {

CustomCommand::CustomCommand()
{
    _type = RenderCommand::Type::CUSTOM_COMMAND;
}

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalZOrder)
{
    _globalOrder = globalZOrder;
}

void CustomCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
}

void CustomCommand::execute()
{
    if (func)
        func();
}

} // namespace veved2d
