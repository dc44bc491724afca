#pragma once

#include "engine/base/Map.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"

#include <map>
#include <string>
#include <vector>

namespace vevedstudio {
namespace timeline {

// The root of an editor skeleton: registers the bones below it by name,
// visits their skins in one z order across the whole tree after its
// children, draws a cross as its own debug shape and the shapes of all its
// visible bones in one batched command, and keeps named skin groups.
class SkeletonNode : public BoneNode {
public:
    static SkeletonNode* create();

    ~SkeletonNode() override;

    // The bone registered under the name, or null.
    BoneNode* getBoneNode(const std::string& boneName);
    const veved2d::Map<std::string, BoneNode*>& getAllSubBonesMap() const { return _boneMap; }

    // Bone name to skin name; a group of a taken name keeps its first map.
    void addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap);
    void changeSkins(const std::string& skinGroupName);
    // Each registered bone shows its skin and hides the others; bones that
    // are not registered are skipped.
    void changeSkins(const std::map<std::string, std::string>& boneSkinNameMap);

    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override;
    void visit(veved2d::Renderer* renderer, const veved2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    // The visible skins of the skeleton and of every bone below it.
    veved2d::Rect getBoundingBox() const override;
    bool init() override;
    void updateColor() override;

protected:
    template <class>
    friend struct veved2d::binder::Construct;
    friend class BoneNode;

    SkeletonNode();

    void updateVertices() override;
    void onDraw(const veved2d::Mat4& transform, std::uint32_t flags) override;

    void checkSubBonesDirty();
    void updateOrderedBones();
    void sortOrderedBones();
    void batchDrawAllSubBones(const veved2d::Mat4& transform);

    veved2d::Map<std::string, BoneNode*> _boneMap;
    std::map<std::string, std::map<std::string, std::string>> _skinGroups;
    veved2d::Vector<BoneNode*> _orderedBones;
    bool _boneListDirty = true;
    bool _boneOrderDirty = true;
    std::vector<veved2d::Vec3> _batchedVertices;
    std::vector<veved2d::Color4F> _batchedColors;
    int _batchedVertexCount = 0;
    veved2d::CustomCommand _batchCommand;

    // The cross: two diamonds, drawn as two strips of four.
    veved2d::Vec2 _crossVertices[8];
    veved2d::Color4F _crossColors[8];
    veved2d::Vec3 _transformedCross[8];
};

} // namespace timeline
} // namespace vevedstudio
