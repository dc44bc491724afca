/*
 * Keeps a node's data, atlas and bone pose in step. Loading, whether from given data or from
 * files, ends in setData, which lets users of the old data finish, builds a fresh pose and calls
 * initialize. A pose points at its data without retaining it, so the pose is deleted before that
 * data is replaced or released. The node's pose and skin calls change nothing while there is no
 * skeleton.
 */
#include "engine/editor-support/spine/SkeletonRenderer.h"

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"

#include <cmath>

namespace spine {

// The data must not be null. The pose gets one entry per bone, under the same index as in the
// data.
Skeleton::Skeleton(SkeletonData* data) : _data(data), _bones(data->getBones().size())
{
    setBonesToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    const auto& setup = _data->getBones();
    for (size_t i = 0; i < setup.size(); ++i) {
        _bones[i].x = setup[i].x;
        _bones[i].y = setup[i].y;
        _bones[i].rotation = setup[i].rotation;
    }
    updateWorldTransform();
}

// One pass is enough because a parent comes before its children, so its world values are already
// new. With a parent at world (10, 0) turned by 90 degrees, a child at local (5, 0) lands at about
// (10, 5), and its own rotation is added to the 90. Call it after changing local values.
void Skeleton::updateWorldTransform()
{
    const auto& setup = _data->getBones();
    for (size_t i = 0; i < _bones.size(); ++i) {
        BonePose& b = _bones[i];
        if (setup[i].parent < 0) {
            b.worldX = b.x;
            b.worldY = b.y;
            b.worldRotation = b.rotation;
            continue;
        }
        const BonePose& p = _bones[setup[i].parent];
        const float r = p.worldRotation * 3.14159265358979f / 180;
        b.worldX = p.worldX + b.x * std::cos(r) - b.y * std::sin(r);
        b.worldY = p.worldY + b.x * std::sin(r) + b.y * std::cos(r);
        b.worldRotation = p.worldRotation + b.rotation;
    }
}

bool Skeleton::setSkin(const std::string& name)
{
    // An unknown name leaves the current skin in place.
    if (!_data->hasSkin(name))
        return false;
    _skin = name;
    return true;
}

SkeletonRenderer* SkeletonRenderer::create()
{
    auto* node = new SkeletonRenderer();
    node->init();
    node->autorelease();
    return node;
}

SkeletonRenderer* SkeletonRenderer::createWithData(SkeletonData* data, bool ownsSkeletonData)
{
    // Null data still gives a node, just one without a skeleton, unlike the file forms.
    auto* node = new SkeletonRenderer(data, ownsSkeletonData);
    node->autorelease();
    return node;
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonFile, Atlas* atlas, float scale)
{
    auto* node = new SkeletonRenderer(skeletonFile, atlas, scale);
    // The constructor cannot report failure; missing data is the sign that the atlas or the
    // skeleton could not be read.
    if (!node->_data) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                   float scale)
{
    auto* node = new SkeletonRenderer(skeletonFile, atlasFile, scale);
    if (!node->_data) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonRenderer::SkeletonRenderer() = default;

SkeletonRenderer::SkeletonRenderer(SkeletonData* data, bool ownsSkeletonData)
{
    // During construction the virtual calls in setData reach this class's own dropDataUsers and
    // initialize, not a derived class's overrides.
    initWithData(data, ownsSkeletonData);
}

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonFile, Atlas* atlas, float scale)
{
    initWithJsonFile(skeletonFile, atlas, scale);
}

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonFile, const std::string& atlasFile, float scale)
{
    initWithJsonFile(skeletonFile, atlasFile, scale);
}

SkeletonRenderer::~SkeletonRenderer()
{
    // Runs before the members are released, so the pose goes while its data is still held.
    delete _skeleton;
}

void SkeletonRenderer::setData(SkeletonData* data, Atlas* atlas)
{
    // The old data's users may run listeners that drop the node.
    veved2d::KeepAlive hold(this);
    // Must come before the resets: tracks and mixes point to animations inside the old data.
    dropDataUsers();
    delete _skeleton;
    _skeleton = nullptr;
    _data.reset(data);
    _atlas.reset(atlas);
    // The new pose has no skin, so one chosen earlier has to be set again.
    if (_data)
        _skeleton = new Skeleton(_data.get());
    initialize();
}

void SkeletonRenderer::initWithData(SkeletonData* data, bool)
{
    // Passes the current atlas back in, so only the data changes.
    setData(data, _atlas.get());
}

void SkeletonRenderer::initWithJsonFile(const std::string& skeletonFile, Atlas* atlas, float scale)
{
    if (!atlas) {
        veved2d::log("Spine: Error reading atlas file: %s", "(none)");
        return;
    }
    // On failure setData is not reached, and a node that already had data keeps it.
    if (SkeletonData* data = SkeletonData::createFromJsonFile(skeletonFile, scale))
        setData(data, atlas);
}

void SkeletonRenderer::initWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile, float scale)
{
    if (Atlas* atlas = Atlas::createFromFile(atlasFile))
        initWithJsonFile(skeletonFile, atlas, scale);
}

void SkeletonRenderer::initWithBinaryFile(const std::string& skeletonFile, Atlas*, float)
{
    veved2d::log("Spine: Error reading skeleton file: %s", skeletonFile.c_str());
}

void SkeletonRenderer::initWithBinaryFile(const std::string& skeletonFile, const std::string&, float scale)
{
    initWithBinaryFile(skeletonFile, static_cast<Atlas*>(nullptr), scale);
}

void SkeletonRenderer::initialize()
{
    // setData calls this for null data too, so an override has to allow for a missing skeleton.
    if (_skeleton)
        _skeleton->setToSetupPose();
}

void SkeletonRenderer::setBonesToSetupPose()
{
    if (_skeleton)
        _skeleton->setBonesToSetupPose();
}

void SkeletonRenderer::setSlotsToSetupPose()
{
    if (_skeleton)
        _skeleton->setSlotsToSetupPose();
}

void SkeletonRenderer::setToSetupPose()
{
    if (_skeleton)
        _skeleton->setToSetupPose();
}

bool SkeletonRenderer::setSkin(const std::string& skinName)
{
    return _skeleton && _skeleton->setSkin(skinName);
}

} // namespace spine
