/*
 * Draws its children in order and wraps each unbroken run of armatures in a group command, whose
 * queue collects what they draw. The addChild overloads let Node link the child first and then
 * call adopt, which gives an armature its pointer back to this node; the removal methods and the
 * destructor clear that pointer again. visit prepares the matrix stack and the child order, then
 * draw takes one pooled command per run.
 */
#include "engine/editor-support/studio/armature/BatchNode.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/Renderer.h"

namespace vevedstudio {

BatchNode* BatchNode::create()
{
    return veved2d::initAutoreleased(new (std::nothrow) BatchNode());
}

BatchNode::~BatchNode()
{
    for (Node* child : _children) {
        if (auto* armature = dynamic_cast<Armature*>(child))
            armature->setBatchNode(nullptr);
    }
}

bool BatchNode::init()
{
    const bool done = Node::init();
    setGLProgramState(veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return done;
}

void BatchNode::adopt(veved2d::Node* child)
{
    // The parent is tested after Node::addChild has run, so an armature that was not attached here
    // gets no link to this node.
    auto* armature = dynamic_cast<Armature*>(child);
    if (!armature || armature->getParent() != this)
        return;
    armature->setBatchNode(this);
    if (_groupCommands.empty())
        _groupCommands.push_back(std::make_unique<veved2d::GroupCommand>());
}

void BatchNode::addChild(veved2d::Node* child)
{
    Node::addChild(child);
    adopt(child);
}

void BatchNode::addChild(veved2d::Node* child, int localZOrder)
{
    Node::addChild(child, localZOrder);
    adopt(child);
}

void BatchNode::addChild(veved2d::Node* child, int localZOrder, int tag)
{
    Node::addChild(child, localZOrder, tag);
    adopt(child);
}

void BatchNode::addChild(veved2d::Node* child, int localZOrder, const std::string& name)
{
    Node::addChild(child, localZOrder, name);
    adopt(child);
}

void BatchNode::removeChild(veved2d::Node* child, bool cleanup)
{
    // The link is cleared before Node removes the child, because the removal may drop the last
    // reference to it. An armature under another parent keeps its link.
    if (auto* armature = dynamic_cast<Armature*>(child)) {
        if (armature->getParent() == this)
            armature->setBatchNode(nullptr);
    }
    Node::removeChild(child, cleanup);
}

void BatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    for (Node* child : _children) {
        auto* armature = dynamic_cast<Armature*>(child);
        if (armature && armature->getParent() == this)
            armature->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void BatchNode::visit(veved2d::Renderer* renderer, const veved2d::Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    _director->pushMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void BatchNode::draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags)
{
    if (_children.empty() || !renderer)
        return;
    bool groupOpen = false;
    size_t runs = 0;
    // For children A, A, S, A, where only S is no armature, the first two share command 0, S is
    // visited after popGroup, and the last A opens command 1.
    for (ssize_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (dynamic_cast<Armature*>(child)) {
            if (!groupOpen) {
                // The pool grows only when this frame has more runs than commands made so far;
                // otherwise init sets up an existing one again.
                if (runs == _groupCommands.size())
                    _groupCommands.push_back(std::make_unique<veved2d::GroupCommand>());
                veved2d::GroupCommand* group = _groupCommands[runs++].get();
                group->init(_globalZOrder);
                renderer->addCommand(group);
                renderer->pushGroup(group->getRenderQueueID());
                groupOpen = true;
            }
        } else if (groupOpen) {
            renderer->popGroup();
            groupOpen = false;
        }
        child->visit(renderer, transform, flags);
    }
    // A run that reaches the last child is still open here; without this pop, later commands would
    // land in its queue.
    if (groupOpen)
        renderer->popGroup();
}

} // namespace vevedstudio
