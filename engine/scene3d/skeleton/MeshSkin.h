#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec4.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class Bone3D;
class Skeleton3D;

// The bones one mesh's vertices refer to (a blend index counts in this
// list), their inverse bind poses and the matrix palette the skinned
// programs read as "u_matrixPalette". Main thread only.
class MeshSkin : public Ref {
public:
    // Vec4 rows of one bone in the palette.
    static const int PALETTE_ROWS;

    // Names the skeleton lacks are left out; each kept bone takes the pose
    // at its name's index, the identity when the poses end before it.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            const std::vector<Mat4>& invBindPose);

    ssize_t getBoneCount() const { return _skinBones.size(); }
    // Null outside the list.
    Bone3D* getBoneByIndex(unsigned int index) const;
    Bone3D* getBoneByName(const std::string& id) const;
    // -1 when the bone is not in the skin.
    int getBoneIndex(Bone3D* bone) const;
    // From the first bone up its parents; null for an empty skin.
    Bone3D* getRootBone() const;
    // The identity for a bone not in the skin.
    const Mat4& getInvBindPose(const Bone3D* bone) const;
    // Recomputed on every call.
    Vec4* getMatrixPalette();
    ssize_t getMatrixPaletteSize() const { return _skinBones.size() * PALETTE_ROWS; }

    void addSkinBone(Bone3D* bone);
    void removeAllBones();

protected:
    MeshSkin() = default;
    ~MeshSkin() override;

    Vector<Bone3D*> _skinBones;
    // One per skin bone, paired by name index at creation.
    std::vector<Mat4> _invBindPoses;
    Retained<Skeleton3D> _skeleton;
    std::unique_ptr<Vec4[]> _matrixPalette;
};

} // namespace veved2d
