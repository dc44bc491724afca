/*
 * Binds a mesh to the skeleton bones that deform it and computes their matrices as rows for
 * skinning. Bones and inverse bind poses sit in parallel lists, and an index means the same bone
 * in both and in the palette. Changing the bone list drops the palette buffer, and the next
 * getMatrixPalette call allocates it again at the right size.
 */
#include "engine/scene3d/skeleton/MeshSkin.h"

#include "engine/scene3d/skeleton/Skeleton3D.h"

namespace veved2d {

const int MeshSkin::PALETTE_ROWS = 3;

namespace {

// World × pose of the bone being written, shared by all skins.
Mat4 s_paletteScratch;

} // namespace

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& invBindPose)
{
    auto* skin = new MeshSkin();
    skin->_skeleton = skeleton;
    if (skeleton) {
        for (size_t i = 0; i < boneNames.size(); ++i) {
            Bone3D* bone = skeleton->getBoneByName(boneNames[i]);
            if (!bone)
                continue;
            // The pose goes in before its bone, so addSkinBone finds enough poses and adds no
            // identity. If the second of three names is missing, the two kept bones take poses 0
            // and 2.
            skin->_invBindPoses.push_back(i < invBindPose.size() ? invBindPose[i] : Mat4::IDENTITY);
            skin->addSkinBone(bone);
        }
    }
    skin->autorelease();
    return skin;
}

MeshSkin::~MeshSkin()
{
    removeAllBones();
    _skeleton.reset();
}

Bone3D* MeshSkin::getBoneByIndex(unsigned int index) const
{
    return index < static_cast<size_t>(_skinBones.size()) ? _skinBones.at(index) : nullptr;
}

Bone3D* MeshSkin::getBoneByName(const std::string& id) const
{
    for (Bone3D* bone : _skinBones) {
        if (bone->getName() == id)
            return bone;
    }
    return nullptr;
}

int MeshSkin::getBoneIndex(Bone3D* bone) const
{
    return static_cast<int>(_skinBones.getIndex(bone));
}

Bone3D* MeshSkin::getRootBone() const
{
    if (_skinBones.empty())
        return nullptr;
    Bone3D* bone = _skinBones.at(0);
    while (bone->getParentBone())
        bone = bone->getParentBone();
    return bone;
}

const Mat4& MeshSkin::getInvBindPose(const Bone3D* bone) const
{
    for (ssize_t i = 0; i < _skinBones.size(); ++i) {
        if (_skinBones.at(i) == bone)
            return i < static_cast<ssize_t>(_invBindPoses.size()) ? _invBindPoses[static_cast<size_t>(i)]
                                                                   : Mat4::IDENTITY;
    }
    return Mat4::IDENTITY;
}

Vec4* MeshSkin::getMatrixPalette()
{
    const ssize_t rows = getMatrixPaletteSize();
    // At least one row is allocated, so even an empty skin returns a non-null pointer. The skin
    // owns the buffer; a pointer from an earlier call dangles once a bone is added or the bones
    // are removed.
    if (!_matrixPalette)
        _matrixPalette.reset(new Vec4[static_cast<size_t>(rows > 0 ? rows : 1)]);
    for (ssize_t i = 0; i < _skinBones.size(); ++i) {
        const Mat4& pose =
            i < static_cast<ssize_t>(_invBindPoses.size()) ? _invBindPoses[static_cast<size_t>(i)] : Mat4::IDENTITY;
        Mat4::multiply(_skinBones.at(i)->getWorldMat(), pose, &s_paletteScratch);
        // Bone 2 writes rows 6 to 8. The matrix is stored by columns, so row r is gathered from
        // elements r, r + 4, r + 8 and r + 12.
        Vec4* row = &_matrixPalette[static_cast<size_t>(i * PALETTE_ROWS)];
        for (int r = 0; r < PALETTE_ROWS; ++r)
            row[r].set(s_paletteScratch.m[r], s_paletteScratch.m[r + 4], s_paletteScratch.m[r + 8],
                       s_paletteScratch.m[r + 12]);
    }
    return _matrixPalette.get();
}

void MeshSkin::addSkinBone(Bone3D* bone)
{
    if (!bone)
        return;
    _skinBones.pushBack(bone);
    // Keeps the pose list as long as the bone list.
    if (_invBindPoses.size() < static_cast<size_t>(_skinBones.size()))
        _invBindPoses.resize(static_cast<size_t>(_skinBones.size()), Mat4::IDENTITY);
    // Sized again at the next request.
    _matrixPalette.reset();
}

void MeshSkin::removeAllBones()
{
    _skinBones.clear();
    _matrixPalette.reset();
}

} // namespace veved2d
