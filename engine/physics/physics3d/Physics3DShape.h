#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"

#include <utility>
#include <vector>

class btCollisionShape;

namespace veved2d {

// The collision geometry of a 3D physics object: owns one library shape and
// what it reads (height samples, triangle mesh, compound children).
class Physics3DShape : public Ref {
public:
    enum ShapeType : int {
        UNKNOWN = 0,
        BOX = 1,
        SPHERE = 2,
        CYLINDER = 3,
        CAPSULE = 4,
        CONVEX = 5,
        MESH = 6,
        HEIGHT_FIELD = 7,
        COMPOUND = 8,
    };

    // extent: full edge lengths.
    static Physics3DShape* createBox(const Vec3& extent);
    static Physics3DShape* createSphere(float radius);
    // width is the diameter.
    static Physics3DShape* createCylinder(float width, float height);
    static Physics3DShape* createCapsule(float radius, float height);
    // Null (and a log line) for no points.
    static Physics3DShape* createConvexHull(const Vec3* points, int numPoints);
    // 3 * numTriangles vertices; null (and a log line) for no triangles.
    static Physics3DShape* createMesh(const Vec3* triangles, int numTriangles);
    // Samples are floats or bytes; copied. Null (and a log line) for a side
    // below 2 samples or no data.
    static Physics3DShape* createHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                             float heightScale, float minHeight, float maxHeight, bool useFloatData,
                                             bool flipQuadEdges, bool useDiamondSubdivision = false);
    // Children of type 0 are skipped.
    static Physics3DShape* createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

    // Type 0, no library shape.
    Physics3DShape();
    ~Physics3DShape() override;

    virtual int getShapeType() const { return _shapeType; }
    btCollisionShape* getbtShape() const { return _btShape; }

    // Each refuses (false, a log line) a shape that already has its geometry
    // or input that the library cannot read.
    bool initBox(const Vec3& extent);
    bool initSphere(float radius);
    bool initCylinder(float width, float height);
    bool initCapsule(float radius, float height);
    bool initConvexHull(const Vec3* points, int numPoints);
    bool initMesh(const Vec3* triangles, int numTriangles);
    bool initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData, float heightScale,
                         float minHeight, float maxHeight, bool useFloatData, bool flipQuadEdges,
                         bool useDiamondSubdivision = false);
    bool initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

protected:
    bool fresh(const char* what) const;

    int _shapeType = UNKNOWN;
    btCollisionShape* _btShape = nullptr;
    unsigned char* _heightfieldData = nullptr;
    // Plain: retained when the compound is made, released by the destructor.
    std::vector<Physics3DShape*> _compoundChildShapes;
};

} // namespace veved2d
