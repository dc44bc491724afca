#pragma once

// Bone and skeleton trees in a running scene: probes that expose what the
// nodes keep, skins that record the order they are visited in, and small
// grey sprite skins.

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "support/GLTestFixture.h"
#include "support/GreyImageDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace timelinetest {

using veved2d::Color4F;
using veved2d::Mat4;
using veved2d::Node;
using veved2d::Renderer;
using veved2d::Vec2;
using veved2d::Vec3;
using vevedstudio::timeline::BoneNode;
using vevedstudio::timeline::SkeletonNode;

// Names of the visited (or drawn) nodes in order.
using Trail = std::vector<std::string>;

// A skin that writes its name down when it is visited while visible.
class RecordingSkin : public Node {
public:
    static RecordingSkin* make(Trail& trail, const std::string& name, int z = 0)
    {
        auto* skin = new RecordingSkin();
        skin->_trail = &trail;
        skin->setName(name);
        skin->setLocalZOrder(z);
        skin->autorelease();
        return skin;
    }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override
    {
        if (_visible)
            _trail->push_back(getName());
        Node::visit(renderer, parentTransform, parentFlags);
    }

private:
    Trail* _trail = nullptr;
};

// A bone whose kite and draws can be read; made with or without init.
class ProbeBone : public BoneNode {
public:
    static ProbeBone* make(const std::string& name = "", bool initialise = true)
    {
        auto* bone = new ProbeBone();
        if (initialise)
            bone->init();
        bone->setName(name);
        bone->autorelease();
        return bone;
    }

    const Vec2* shape() const { return _shapeVertices; }
    const Color4F* shapeColors() const { return _shapeColors; }
    const Vec3* transformedShape() const { return _transformedShape; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        if (trail)
            trail->push_back("draw " + getName());
        BoneNode::draw(renderer, transform, flags);
    }

    Trail* trail = nullptr;
};

// A skeleton whose cross and batch can be read; made with or without init.
class ProbeSkeleton : public SkeletonNode {
public:
    static ProbeSkeleton* make(bool initialise = true)
    {
        auto* skeleton = new ProbeSkeleton();
        if (initialise)
            skeleton->init();
        skeleton->autorelease();
        return skeleton;
    }

    const Vec2* cross() const { return _crossVertices; }
    const Color4F* crossColors() const { return _crossColors; }
    size_t batchCapacity() const { return _batchedVertices.size(); }
    int batchedCount() const { return _batchedVertexCount; }
    std::vector<std::string> orderedNames()
    {
        checkSubBonesDirty();
        std::vector<std::string> names;
        for (BoneNode* bone : _orderedBones)
            names.push_back(bone->getName());
        return names;
    }

    // (vertex count before the bone, array size after) at every growth.
    std::vector<std::pair<int, size_t>> growth;

protected:
    void batchDebugShape(BoneNode* bone) override
    {
        const int before = _batchedVertexCount;
        const size_t size = _batchedVertices.size();
        SkeletonNode::batchDebugShape(bone);
        if (_batchedVertices.size() != size)
            growth.emplace_back(before, _batchedVertices.size());
    }
};

class TimelineNodesTest : public testsupport::GLTestFixture, public testsupport::GreyImageDir {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
    }

    // A w x h grey sprite named as given.
    veved2d::Sprite* greySprite(const std::string& name, int w = 8, int h = 8)
    {
        const std::string file = "grey" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        veved2d::Sprite* sprite = veved2d::Sprite::create(png(file, w, h));
        EXPECT_NE(sprite, nullptr);
        if (sprite)
            sprite->setName(name);
        return sprite;
    }

    static void drainPool()
    {
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }

    static int count(const char* name) { return testsupport::GLCallCounter::count(name); }

    veved2d::Scene* scene = nullptr;
};

inline ::testing::AssertionResult sameRect(const veved2d::Rect& r, float x, float y, float w, float h)
{
    const float eps = 1e-3f;
    if (std::fabs(r.origin.x - x) < eps && std::fabs(r.origin.y - y) < eps && std::fabs(r.size.width - w) < eps
        && std::fabs(r.size.height - h) < eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", "
                                         << r.size.height << ") is not (" << x << ", " << y << ", " << w << ", " << h
                                         << ")";
}

} // namespace timelinetest
