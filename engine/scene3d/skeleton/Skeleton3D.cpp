/*
 * Builds a bone hierarchy from node records and turns weighted animation samples into world
 * matrices. For each update, setBlendValue collects samples on the bones, then updateBoneMatrix
 * marks the trees dirty and walks them from the roots; each dirty bone blends its samples into its
 * local matrix and multiplies it by its parent's world matrix. Samples must therefore arrive
 * before the update, which consumes them. Parents retain their children, while the link back to
 * the parent is weak.
 */
#include "engine/scene3d/skeleton/Skeleton3D.h"

namespace veved2d {

namespace {

// World × inverse bind pose, shared by every palette fill.
Mat4 s_jointScratch;

} // namespace

Bone3D* Bone3D::create(const std::string& id)
{
    auto* bone = new Bone3D(id);
    bone->autorelease();
    return bone;
}

Bone3D::Bone3D(const std::string& id)
    : _name(id)
{
}

Bone3D::~Bone3D()
{
    removeAllChildBones();
    _blendStates.clear();
}

void Bone3D::resetPose()
{
    // Sets only the local matrices. A world matrix already computed stays as it is until
    // setWorldMatDirty marks it.
    _local = _oriPose;
    for (Bone3D* child : _children)
        child->resetPose();
}

Bone3D* Bone3D::getChildBoneByIndex(int index) const
{
    return index >= 0 && index < _children.size() ? _children.at(index) : nullptr;
}

void Bone3D::addChildBone(Bone3D* bone)
{
    if (bone && !_children.contains(bone))
        _children.pushBack(bone);
}

void Bone3D::removeChildBoneByIndex(int index)
{
    if (index >= 0 && index < _children.size())
        _children.erase(index);
}

void Bone3D::removeChildBone(Bone3D* bone)
{
    _children.eraseObject(bone);
}

void Bone3D::removeAllChildBones()
{
    _children.clear();
}

void Bone3D::setBlendValue(const float* trans, const float* rot, const float* scale, void* tag, float weight)
{
    for (BlendState& state : _blendStates) {
        if (state.tag != tag)
            continue;
        // A null pointer leaves that part of the earlier sample alone, so one tag can deliver its
        // translation and rotation in separate calls.
        state.weight = weight;
        if (trans)
            state.localTranslate.set(trans[0], trans[1], trans[2]);
        if (rot)
            state.localRot.set(rot[0], rot[1], rot[2], rot[3]);
        if (scale)
            state.localScale.set(scale[0], scale[1], scale[2]);
        return;
    }
    // Parts without a pointer keep the BlendState defaults, such as a scale of 1.
    BlendState state;
    if (trans)
        state.localTranslate.set(trans[0], trans[1], trans[2]);
    if (rot)
        state.localRot.set(rot[0], rot[1], rot[2], rot[3]);
    if (scale)
        state.localScale.set(scale[0], scale[1], scale[2]);
    state.weight = weight;
    state.tag = tag;
    _blendStates.push_back(state);
}

void Bone3D::clearBlendStates()
{
    _blendStates.clear();
    for (Bone3D* child : _children)
        child->clearBlendStates();
}

const Mat4& Bone3D::getWorldMat()
{
    if (_worldDirty) {
        updateLocalMat();
        // The recursion brings dirty ancestors up to date first, so a single bone can be asked at
        // any point without a full walk.
        if (_parent)
            _world = _parent->getWorldMat() * _local;
        else
            _world = _local;
        _worldDirty = false;
    }
    return _world;
}

void Bone3D::setWorldMatDirty(bool dirty)
{
    _worldDirty = dirty;
    for (Bone3D* child : _children)
        child->setWorldMatDirty(dirty);
}

void Bone3D::updateWorldMat()
{
    getWorldMat();
    for (Bone3D* child : _children)
        child->updateWorldMat();
}

void Bone3D::updateLocalMat()
{
    // With no new samples the local matrix keeps its last value: the rest pose or the previous
    // blend.
    if (_blendStates.empty())
        return;

    Vec3 translate(0.0f, 0.0f, 0.0f), scale(0.0f, 0.0f, 0.0f);
    Quaternion quat(0.0f, 0.0f, 0.0f, 0.0f);
    float total = 0.0f;
    for (const BlendState& state : _blendStates)
        total += state.weight;
    if (total != 0.0f) {
        // A single sample is taken whole, whatever its nonzero weight: 0.3 on its own does not
        // shrink the translation or scale.
        if (_blendStates.size() == 1) {
            translate = _blendStates[0].localTranslate;
            scale = _blendStates[0].localScale;
            quat = _blendStates[0].localRot;
        } else {
            // Dividing by the total makes the weights sum to 1. Weights 1 and 3 become 0.25 and
            // 0.75, so x translations of 0 and 8 blend to 6.
            const float inv = 1.0f / total;
            const Quaternion& first = _blendStates[0].localRot;
            for (const BlendState& state : _blendStates) {
                float weight = state.weight * inv;
                translate += state.localTranslate * weight;
                scale.x += state.localScale.x * weight;
                scale.y += state.localScale.y * weight;
                scale.z += state.localScale.z * weight;
                const bool zero = quat.x == 0.0f && quat.y == 0.0f && quat.z == 0.0f && quat.w == 0.0f;
                if (!zero && first.x * quat.x + first.y * quat.y + first.z * quat.z + first.w * quat.w < 0.0f)
                    weight = -weight;
                quat = Quaternion(state.localRot.x * weight + quat.x, state.localRot.y * weight + quat.y,
                                  state.localRot.z * weight + quat.z, state.localRot.w * weight + quat.w);
            }
            // A weighted sum of unit quaternions is generally shorter than 1 and must be
            // normalized before it can serve as a rotation.
            quat.normalize();
        }
    }
    // Builds translation × rotation × scale, so a point is scaled first, then rotated, then moved.
    Mat4::createTranslation(translate, &_local);
    _local.rotate(quat);
    _local.scale(scale);
    // Samples count for one update only; left in place, they would mix into the next frame's
    // blend.
    _blendStates.clear();
}

void Bone3D::fillJointPalette(Vec4* matrixPalette)
{
    // The caller provides room for three Vec4. The scratch matrix is overwritten by the next
    // bone's call, so the rows are copied out at once.
    Mat4::multiply(getWorldMat(), _invBindPose, &s_jointScratch);
    for (int r = 0; r < 3; ++r)
        matrixPalette[r].set(s_jointScratch.m[r], s_jointScratch.m[r + 4], s_jointScratch.m[r + 8],
                             s_jointScratch.m[r + 12]);
}

Skeleton3D* Skeleton3D::create(const std::vector<NodeData*>& skeletondata)
{
    auto* skeleton = new Skeleton3D();
    skeleton->initFromSkeletonData(skeletondata);
    skeleton->autorelease();
    return skeleton;
}

Skeleton3D::~Skeleton3D()
{
    removeAllBones();
}

bool Skeleton3D::initFromSkeletonData(const std::vector<NodeData*>& skeletondata)
{
    for (const NodeData* root : skeletondata) {
        if (!root)
            continue;
        Bone3D* bone = createBone(root);
        // createBone only stores the rest poses; this copies them into the local matrices of the
        // whole tree, so it must follow the complete build.
        bone->resetPose();
        _rootBones.pushBack(bone);
    }
    return true;
}

Bone3D* Skeleton3D::createBone(const NodeData* nodedata)
{
    Bone3D* bone = Bone3D::create(nodedata->id);
    // Children are built before their parent is listed: a root A with children B and C yields the
    // order B, C, A. Bone indices depend on this order.
    for (const NodeData* childData : nodedata->children) {
        if (!childData)
            continue;
        Bone3D* child = createBone(childData);
        // A new bone: no child of this one yet.
        bone->_children.pushBack(child);
        child->setParentBone(bone);
    }
    _bones.pushBack(bone);
    // emplace does not replace an entry, so of several bones with one name the first listed is
    // found.
    _bonesByName.emplace(bone->getName(), bone);
    bone->setRestPose(nodedata->transform);
    return bone;
}

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const
{
    return index < static_cast<size_t>(_bones.size()) ? _bones.at(index) : nullptr;
}

Bone3D* Skeleton3D::getBoneByName(const std::string& id) const
{
    const auto found = _bonesByName.find(id);
    return found == _bonesByName.end() ? nullptr : found->second;
}

Bone3D* Skeleton3D::getRootBone(int index) const
{
    return index >= 0 && index < _rootBones.size() ? _rootBones.at(index) : nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const
{
    return static_cast<int>(_bones.getIndex(bone));
}

void Skeleton3D::updateBoneMatrix()
{
    for (Bone3D* root : _rootBones) {
        // The whole tree is marked before any matrix is computed, because a clean bone would
        // return its stored world matrix and hide a parent's change.
        root->setWorldMatDirty(true);
        root->updateWorldMat();
    }
}

void Skeleton3D::addBone(Bone3D* bone)
{
    if (!bone)
        return;
    // The bone joins the index and name lookups but not the roots; updateBoneMatrix reaches it
    // only if it hangs below a root.
    _bones.pushBack(bone);
    _bonesByName.emplace(bone->getName(), bone);
}

void Skeleton3D::removeAllBones()
{
    // The map holds plain pointers, so it is emptied before the lists release the bones.
    _bonesByName.clear();
    _bones.clear();
    _rootBones.clear();
}

} // namespace veved2d
