#pragma once

// Collision contours of a sprite display carried into the armature's parent
// space whenever the bone or the armature moves; callers read the results
// for hit tests. No physics engine is attached.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/editor-support/studio/armature/Bone.h"

#include <vector>

namespace vevedstudio {

class ColliderBody : public veved2d::Ref {
public:
    // Retains the contour.
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    ContourData* getContourData() const { return _contourData.get(); }
    virtual std::vector<veved2d::Vec2>& getCalculatedVertexList() { return _calculatedVertexList; }

private:
    std::vector<veved2d::Vec2> _calculatedVertexList;
    veved2d::Retained<ContourData> _contourData;
};

class ColliderDetector : public veved2d::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    ColliderDetector() = default;
    ~ColliderDetector() override;

    virtual bool init(Bone* bone);
    virtual bool init();

    void addContourData(ContourData* contourData);
    void addContourDataList(const veved2d::Vector<ContourData*>& contourDataList);
    void removeContourData(ContourData* contourData);
    void removeAll();

    // Each contour's vertices through the matrix, when active. A contour
    // that gained vertices since it joined has its list grown.
    void updateTransform(const veved2d::Mat4& transform);

    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }

    const veved2d::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }

    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

private:
    veved2d::Vector<ColliderBody*> _colliderBodyList;
    // A display of the bone holds its detector: the link back is weak.
    veved2d::WeakRef<Bone> _bone;
    bool _active = false;
};

} // namespace vevedstudio
