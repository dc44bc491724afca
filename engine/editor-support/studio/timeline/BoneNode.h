#pragma once

#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vevedstudio {
namespace timeline {

class SkeletonNode;

// One bone of an editor skeleton. Children that are bones are its child
// bones, every other child is a skin. Inside a skeleton the skeleton draws
// the skins and the debug shapes; a lone bone visits its skins as ordinary
// children and draws its own kite-shaped debug shape.
class BoneNode : public veved2d::Node, public veved2d::BlendProtocol {
public:
    static BoneNode* create();
    // The debug shape's length.
    static BoneNode* create(int length);

    ~BoneNode() override;

    void setLocalZOrder(int localZOrder) override;
    void setAnchorPoint(const veved2d::Vec2& anchorPoint) override;
    void setContentSize(const veved2d::Size& contentSize) override;
    // Nothing when the value does not change.
    void setVisible(bool visible) override;

    using veved2d::Node::addChild;
    void addChild(veved2d::Node* child, int localZOrder, const std::string& name) override;
    void addChild(veved2d::Node* child, int localZOrder, int tag) override;
    void addChild(veved2d::Node* child, int localZOrder) override;
    // Only a child of this bone; the lists first.
    void removeChild(veved2d::Node* child, bool cleanup = true) override;
    // Empties the bone and skin lists too.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    // Moves the registration in the root skeleton along with the name.
    void setName(const std::string& name) override;

    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override;
    void visit(veved2d::Renderer* renderer, const veved2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    // The visible skins' rectangle in the parent's space.
    veved2d::Rect getBoundingBox() const override;

    // Pass the bone's displayed values to the skins only, never to the child
    // bones, and only while cascading.
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const veved2d::Color3B& parentColor) override;

    bool init() override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    // The debug colour into the shape.
    void updateColor() override;

    virtual veved2d::Vector<BoneNode*>& getChildBones() { return _childBones; }
    virtual const veved2d::Vector<BoneNode*>& getChildBones() const { return _childBones; }
    virtual SkeletonNode* getRootSkeletonNode() const;

    // Hides the other skins first when asked, then adds the skin as a child
    // and shows it or not.
    virtual void addSkin(veved2d::Node* skin, bool display, bool hideOthers);
    virtual void addSkin(veved2d::Node* skin, bool display);
    // Shows the skins of that name (or that skin); hides the others when asked.
    virtual void displaySkin(const std::string& skinName, bool hideOthers);
    virtual void displaySkin(veved2d::Node* skin, bool hideOthers);
    virtual veved2d::Vector<veved2d::Node*> getVisibleSkins() const;
    virtual veved2d::Vector<veved2d::Node*>& getSkins() { return _skins; }
    virtual const veved2d::Vector<veved2d::Node*>& getSkins() const { return _skins; }

    virtual void setDebugDrawEnabled(bool enabled) { _debugDrawEnabled = enabled; }
    virtual bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
    // Stored truncated toward zero.
    virtual void setDebugDrawLength(float length);
    virtual float getDebugDrawLength() const { return static_cast<float>(_debugDrawLength); }
    virtual void setDebugDrawWidth(float width);
    virtual float getDebugDrawWidth() const { return static_cast<float>(_debugDrawWidth); }
    virtual void setDebugDrawColor(const veved2d::Color4F& color);
    virtual veved2d::Color4F getDebugDrawColor() const { return _debugDrawColor; }

    // The visible skins' extent in the bone's space, with the debug shape
    // when the skeleton shows shapes; zero without a visible skin.
    virtual veved2d::Rect getVisibleSkinsRect() const;

    void setBlendFunc(const veved2d::BlendFunc& blendFunc) override;
    const veved2d::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Every bone below this one: the last child bone's subtree first.
    veved2d::Vector<BoneNode*> getAllSubBones() const;
    // The skins of getAllSubBones, bone by bone.
    veved2d::Vector<veved2d::Node*> getAllSubSkins() const;

protected:
    template <class>
    friend struct veved2d::binder::Construct;
    friend class SkeletonNode;

    BoneNode();

    virtual void addChildToLists(veved2d::Node* child);
    virtual void removeChildFromLists(veved2d::Node* child);
    virtual void addToBoneList(BoneNode* bone);
    virtual void removeFromBoneList(BoneNode* bone);
    virtual void addToSkinList(veved2d::Node* skin);
    virtual void removeFromSkinList(veved2d::Node* skin);
    // Builds the kite from the length, width and anchor point.
    virtual void updateVertices();
    virtual void onDraw(const veved2d::Mat4& transform, std::uint32_t flags);
    // Appends the bone's shape to its skeleton's batch.
    virtual void batchDebugShape(BoneNode* bone);
    virtual void visitSkins(veved2d::Renderer* renderer, BoneNode* bone) const;

    void setRootSkeleton(BoneNode* bone, SkeletonNode* skeleton) const;
    // Marks the root skeleton's bone list and bone order for rebuilding.
    void markSkeletonDirty() const;
    // Marks the transforms and the content size changed.
    void markShapeChanged();
    // True when the shape was built from the current length, width and
    // anchor point.
    bool shapeIsCurrent() const;
    void rememberShapeInputs();
    // The shape vertices through the model-view transform, divided by w.
    // Draws client-side shape arrays with this node's program, built-in
    // uniforms and blend, then counts one batch of vertexCount vertices;
    // draw issues the draw calls. Nothing without a program.
    void drawShapeArrays(const veved2d::Mat4& transform, const veved2d::Vec3* vertices,
                         const veved2d::Color4F* colors, int vertexCount, const std::function<void()>& draw);
    static void transformShape(const veved2d::Mat4& modelView, float z, const veved2d::Vec2* in,
        veved2d::Vec3* out, int count);

    veved2d::CustomCommand _shapeCommand;
    veved2d::BlendFunc _blendFunc{0x0302, 0x0303};
    bool _debugDrawEnabled = false;
    veved2d::Color4F _debugDrawColor{1.0f, 1.0f, 1.0f, 1.0f};
    int _debugDrawLength = 50;
    int _debugDrawWidth = 20;
    veved2d::Vector<BoneNode*> _childBones;
    veved2d::Vector<veved2d::Node*> _skins;
    // An ancestor (or this skeleton itself): weak, as the ancestor holds this bone.
    veved2d::WeakRef<SkeletonNode> _rootSkeleton;

    // What the current shape was built from.
    bool _shapeBuilt = false;
    int _shapeLength = 0;
    int _shapeWidth = 0;
    veved2d::Vec2 _shapeAnchor;

    // The kite in the bone's space, and after the last draw's transform.
    veved2d::Vec2 _shapeVertices[4];
    veved2d::Color4F _shapeColors[4];
    veved2d::Vec3 _transformedShape[4];
};

} // namespace timeline
} // namespace vevedstudio
