#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/renders/PUBillboardChain.h"

#include <unordered_map>
#include <vector>

namespace veved2d {

class Node;

// Chains that follow nodes: points laid down at a fixed spacing as a node
// moves, so that each trail keeps its length, fading over time.
class PURibbonTrail : public PUBillboardChain {
public:
    PURibbonTrail(const std::string& name, const std::string& texFile = "", size_t maxElements = 20,
                  size_t numberOfChains = 1, bool useTextureCoords = true, bool useColours = true);
    ~PURibbonTrail() override;

    // Retained while tracked; untracked when no chain is free.
    virtual void addNode(Node* node);
    virtual void removeNode(Node* node);
    // The chain of a tracked node; -1 for another node.
    virtual int getChainIndexForNode(const Node* node) const;
    virtual void setTrailLength(float length);
    virtual float getTrailLength() const { return _trailLength; }
    void setMaxChainElements(size_t maxElements) override;
    void setNumberOfChains(size_t numChains) override;
    bool growChains(size_t numChains) override;
    void clearChain(size_t chainIndex) override;

    virtual void setInitialColour(size_t chainIndex, const Vec4& colour);
    virtual void setInitialColour(size_t chainIndex, float r, float g, float b, float a = 1.0f);
    virtual const Vec4& getInitialColour(size_t chainIndex) const;
    virtual void setColourChange(size_t chainIndex, const Vec4& valuePerSecond);
    virtual void setColourChange(size_t chainIndex, float r, float g, float b, float a);
    virtual const Vec4& getColourChange(size_t chainIndex) const;
    virtual void setInitialWidth(size_t chainIndex, float width);
    virtual float getInitialWidth(size_t chainIndex) const;
    virtual void setWidthChange(size_t chainIndex, float widthDeltaPerSecond);
    virtual float getWidthChange(size_t chainIndex) const;

    // Follows the tracked nodes and fades the points.
    void update(float deltaTime);
    // Node positions are taken through this node's world-to-node matrix;
    // world positions once it is gone.
    void setParentNode(Node* node);
    Node* getParentNode() const;
    const std::vector<Node*>& getNodeList() const { return _nodeList; }
    const std::vector<size_t>& getFreeChains() const { return _freeChains; }

    // Forgets the timer that all trails share.
    static void resetFadeTimer();

protected:
    void manageController();
    void updateTrail(size_t index, const Node* node, const Mat4* worldToParent);
    void resetTrail(size_t index, const Node* node);
    void resetAllTrails();
    void timeUpdate(float deltaTime);
    Vec3 nodePosition(const Node* node) const;
    Vec3 nodePosition(const Node* node, const Mat4* worldToParent) const;

    // Plain: addNode retains each, removeNode and the destructor release it.
    std::vector<Node*> _nodeList;
    std::vector<size_t> _nodeToChainSegment;
    std::vector<size_t> _freeChains;
    std::unordered_map<const Node*, size_t> _nodeToSegMap;
    float _trailLength = 0.0f;
    float _elemLength = 0.0f;
    float _squaredElemLength = 0.0f;
    std::vector<Vec4> _initialColour;
    std::vector<Vec4> _deltaColour;
    std::vector<float> _initialWidth;
    std::vector<float> _deltaWidth;
    WeakRef<Node> _parentNode;
    bool _needTimeUpdate = false;
};

} // namespace veved2d
