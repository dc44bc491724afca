/*
 * Keeps one body per added contour and, when updateTransform receives a matrix, computes each
 * body's vertices afresh from its contour. The contour's own points are only read, so errors do
 * not build up over repeated updates. A detector starts inactive and computes nothing until
 * setActive(true).
 */
#include "engine/editor-support/studio/armature/ColliderDetector.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/math/AffineTransform.h"

namespace vevedstudio {

ColliderBody::ColliderBody(ContourData* contourData)
    : _contourData(contourData)
{
    // One result per vertex is made in advance and stays at (0, 0) until the first active update.
    if (_contourData) {
        _calculatedVertexList.assign(_contourData->vertices.size(), veved2d::Vec2(0.0f, 0.0f));
    }
}

ColliderBody::~ColliderBody()
{
    _contourData.reset();
}

ColliderDetector* ColliderDetector::create()
{
    return veved2d::initAutoreleased(new ColliderDetector());
}

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    return veved2d::initAutoreleased(new ColliderDetector(), [bone](ColliderDetector* d) { return d->init(bone); });
}

ColliderDetector::~ColliderDetector()
{
    _colliderBodyList.clear();
}

bool ColliderDetector::init()
{
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData)
{
    if (!contourData)
        return;
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // The list retains the body, so giving up the reference from new leaves the list as its only
    // owner.
    body->release();
}

void ColliderDetector::addContourDataList(const veved2d::Vector<ContourData*>& contourDataList)
{
    for (ContourData* contour : contourDataList)
        addContourData(contour);
}

void ColliderDetector::removeContourData(ContourData* contourData)
{
    // Matches are collected first, because erasing inside the loop would disturb the iteration. A
    // contour added twice has two bodies, and both go.
    std::vector<ColliderBody*> found;
    for (ColliderBody* body : _colliderBodyList) {
        if (body->getContourData() == contourData)
            found.push_back(body);
    }
    for (ColliderBody* body : found)
        _colliderBodyList.eraseObject(body);
}

void ColliderDetector::removeAll()
{
    _colliderBodyList.clear();
}

void ColliderDetector::updateTransform(const veved2d::Mat4& transform)
{
    // While inactive, the vertices keep the values of the last active update.
    if (!_active)
        return;
    for (ColliderBody* body : _colliderBodyList) {
        ContourData* contour = body->getContourData();
        if (!contour)
            continue;
        std::vector<veved2d::Vec2>& calculated = body->getCalculatedVertexList();
        // Without this, a contour grown from 4 to 6 vertices would be written past the end of the
        // list from index 4.
        if (calculated.size() < contour->vertices.size())
            calculated.resize(contour->vertices.size(), veved2d::Vec2(0.0f, 0.0f));
        for (size_t i = 0; i < contour->vertices.size(); ++i)
            calculated[i] = veved2d::applyTransformToPoint(contour->vertices[i], transform);
    }
}

} // namespace vevedstudio
