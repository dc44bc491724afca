/*
 * Builds the library's collision shapes behind a reference-counted wrapper. Each static creator
 * passes one init method to make, which hands back an autoreleased shape or null. The init methods
 * ask fresh first, then record the type and allocate the library shape. Triangle meshes, height
 * samples and compound children are read in place by the library, so the wrapper keeps them as
 * long as the shape and lets go of them in its destructor.
 */
#include "engine/physics/physics3d/Physics3DShape.h"

#include "engine/base/Log.h"
#include "engine/physics/physics3d/Physics3D.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstring>

namespace veved2d {

namespace {

// Runs one init method on a new shape; a failure deletes it directly, before the autorelease pool
// knows of it. Callers spell out Args because deduction would find const Vec3& in the method
// pointer but Vec3 in the argument, and the two would clash.
template <class... Args>
Physics3DShape* make(bool (Physics3DShape::*init)(Args...), Args... args)
{
    auto* shape = new Physics3DShape();
    if ((shape->*init)(args...)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

} // namespace

Physics3DShape* Physics3DShape::createBox(const Vec3& extent)
{
    return make<const Vec3&>(&Physics3DShape::initBox, extent);
}

Physics3DShape* Physics3DShape::createSphere(float radius)
{
    return make<float>(&Physics3DShape::initSphere, radius);
}

Physics3DShape* Physics3DShape::createCylinder(float width, float height)
{
    return make<float, float>(&Physics3DShape::initCylinder, width, height);
}

Physics3DShape* Physics3DShape::createCapsule(float radius, float height)
{
    return make<float, float>(&Physics3DShape::initCapsule, radius, height);
}

Physics3DShape* Physics3DShape::createConvexHull(const Vec3* points, int numPoints)
{
    return make<const Vec3*, int>(&Physics3DShape::initConvexHull, points, numPoints);
}

Physics3DShape* Physics3DShape::createMesh(const Vec3* triangles, int numTriangles)
{
    return make<const Vec3*, int>(&Physics3DShape::initMesh, triangles, numTriangles);
}

Physics3DShape* Physics3DShape::createHeightfield(int heightStickWidth, int heightStickLength,
                                                  const void* heightfieldData, float heightScale, float minHeight,
                                                  float maxHeight, bool useFloatData, bool flipQuadEdges,
                                                  bool useDiamondSubdivision)
{
    return make<int, int, const void*, float, float, float, bool, bool, bool>(
        &Physics3DShape::initHeightfield, heightStickWidth, heightStickLength, heightfieldData, heightScale,
        minHeight, maxHeight, useFloatData, flipQuadEdges, useDiamondSubdivision);
}

Physics3DShape* Physics3DShape::createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes)
{
    return make<const std::vector<std::pair<Physics3DShape*, Mat4>>&>(&Physics3DShape::initCompoundShape, shapes);
}

Physics3DShape::Physics3DShape() = default;

Physics3DShape::~Physics3DShape()
{
    // The library shape does not own its triangle mesh and holds the pointer to it, so the mesh is
    // fetched and freed before the shape goes.
    if (_shapeType == MESH && _btShape)
        delete static_cast<btBvhTriangleMeshShape*>(_btShape)->getMeshInterface();
    delete _btShape;
    _btShape = nullptr;
    delete[] _heightfieldData;
    _heightfieldData = nullptr;
    // Gives back the reference that initCompoundShape took for each entry, once the compound that
    // pointed at the children's library shapes is gone.
    for (Physics3DShape* child : _compoundChildShapes)
        child->release();
    _compoundChildShapes.clear();
}

// A second init would overwrite _btShape and leak the first shape. Refused input leaves _btShape
// null, so another init may still follow.
bool Physics3DShape::fresh(const char* what) const
{
    if (_btShape) {
        log("Physics3DShape::%s: the shape already has its geometry", what);
        return false;
    }
    return true;
}

bool Physics3DShape::initBox(const Vec3& extent)
{
    if (!fresh("initBox"))
        return false;
    _shapeType = BOX;
    // The library wants half extents: edges of 2, 4 and 6 become 1, 2 and 3.
    _btShape = new btBoxShape(toBulletVector(extent * 0.5f));
    return true;
}

bool Physics3DShape::initSphere(float radius)
{
    if (!fresh("initSphere"))
        return false;
    _shapeType = SPHERE;
    _btShape = new btSphereShape(radius);
    return true;
}

bool Physics3DShape::initCylinder(float width, float height)
{
    if (!fresh("initCylinder"))
        return false;
    _shapeType = CYLINDER;
    // Half extents again, around the Y axis: width 2 and height 6 give (1, 3, 1).
    _btShape = new btCylinderShape(btVector3(width * 0.5f, height * 0.5f, width * 0.5f));
    return true;
}

bool Physics3DShape::initCapsule(float radius, float height)
{
    if (!fresh("initCapsule"))
        return false;
    _shapeType = CAPSULE;
    // height runs between the centres of the two caps: radius 1 and height 2 stand 4 units tall.
    _btShape = new btCapsuleShape(radius, height);
    return true;
}

bool Physics3DShape::initConvexHull(const Vec3* points, int numPoints)
{
    if (!fresh("initConvexHull"))
        return false;
    if (numPoints <= 0 || !points) {
        log("Physics3DShape::initConvexHull: %d points at %p, a hull needs at least one", numPoints,
            static_cast<const void*>(points));
        return false;
    }
    _shapeType = CONVEX;
    // Reads floats from the first x, one Vec3 apart, and copies them, so the caller's array may go
    // afterwards.
    _btShape = new btConvexHullShape(&points->x, numPoints, sizeof(Vec3));
    return true;
}

bool Physics3DShape::initMesh(const Vec3* triangles, int numTriangles)
{
    if (!fresh("initMesh"))
        return false;
    if (numTriangles <= 0 || !triangles) {
        log("Physics3DShape::initMesh: %d triangles at %p, a mesh needs at least one", numTriangles,
            static_cast<const void*>(triangles));
        return false;
    }
    _shapeType = MESH;
    // 32-bit indices: 16-bit ones wrap past 65,536 vertices.
    auto* mesh = new btTriangleMesh(true, true);
    for (int i = 0; i < numTriangles; ++i) {
        // Triangle i starts at vertex 3 * i, so i = 2 takes vertices 6, 7 and 8.
        const Vec3* t = triangles + 3 * i;
        mesh->addTriangle(toBulletVector(t[0]), toBulletVector(t[1]), toBulletVector(t[2]), false);
    }
    // The bounding volume tree is built right here, so the triangles must be in the mesh by now.
    _btShape = new btBvhTriangleMeshShape(mesh, true, true);
    return true;
}

bool Physics3DShape::initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                     float heightScale, float minHeight, float maxHeight, bool useFloatData,
                                     bool flipQuadEdges, bool useDiamondSubdivision)
{
    if (!fresh("initHeightfield"))
        return false;
    if (heightStickWidth < 2 || heightStickLength < 2 || !heightfieldData) {
        log("Physics3DShape::initHeightfield: %d x %d samples at %p, a height field needs at least 2 x 2",
            heightStickWidth, heightStickLength, heightfieldData);
        return false;
    }
    _shapeType = HEIGHT_FIELD;
    // Widened before the product, so a large field does not overflow int. 3 x 4 samples take 48
    // bytes as floats, 12 as bytes.
    const size_t bytes = static_cast<size_t>(heightStickWidth) * static_cast<size_t>(heightStickLength)
        * (useFloatData ? sizeof(float) : 1);
    _heightfieldData = new unsigned char[bytes];
    std::memcpy(_heightfieldData, heightfieldData, bytes);
    // The field keeps reading _heightfieldData, hence the private copy. Axis 1 makes Y the height.
    // The library centres the field between minHeight and maxHeight: with 0 and 10, a sample of 10
    // lies at local y = 5. heightScale applies to byte samples; floats are taken as they are.
    auto* field = new btHeightfieldTerrainShape(heightStickWidth, heightStickLength, _heightfieldData, heightScale,
                                                minHeight, maxHeight, 1, useFloatData ? PHY_FLOAT : PHY_UCHAR,
                                                flipQuadEdges);
    field->setUseDiamondSubdivision(useDiamondSubdivision);
    _btShape = field;
    return true;
}

bool Physics3DShape::initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes)
{
    if (!fresh("initCompoundShape"))
        return false;
    _shapeType = COMPOUND;
    auto* compound = new btCompoundShape(true);
    // An empty list gives a compound without children. A shape listed twice is added and retained
    // twice; one that lists itself is skipped, since its _btShape is still null here.
    for (const auto& child : shapes) {
        if (!child.first || !child.first->getbtShape())
            continue;
        compound->addChildShape(toBulletTransform(child.second), child.first->getbtShape());
        child.first->retain();
        _compoundChildShapes.push_back(child.first);
    }
    _btShape = compound;
    return true;
}

} // namespace veved2d
