#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

#include <cfloat>
#include <vector>

struct cpBody;
struct cpShape;

namespace veved2d {

// The infinite mass, moment, density or limit of 2D physics.
constexpr float PHYSICS_INFINITY = FLT_MAX;

class PhysicsBody;

// The material a physics shape or body takes and gives.
struct PhysicsMaterial {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;

    PhysicsMaterial() = default;
    PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction)
    {
    }
};

// The shape default material: factories given no material take it.
extern const PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT;

// A collision shape of a physics body: one or more library shapes, their
// area, mass and moment, and the filter data the world's contact rules read.
// Library shapes sit on one shared static body until a body takes the shape.
class PhysicsShape : public Ref {
public:
    enum Type : int {
        UNKNOWN = 0,
        CIRCLE = 1,
        BOX = 2,
        POLYGON = 3,
        EDGESEGMENT = 4,
        EDGEBOX = 5,
        EDGEPOLYGON = 6,
        EDGECHAIN = 7,
    };

    PhysicsShape();
    ~PhysicsShape() override;

    PhysicsBody* getBody() const { return _body; }
    int getType() const { return _type; }
    float getArea() const { return _area; }
    float getMass() const { return _mass; }
    float getMoment() const { return _moment; }
    float getDensity() const { return _material.density; }
    float getRestitution() const { return _material.restitution; }
    float getFriction() const { return _material.friction; }
    const PhysicsMaterial& getMaterial() const { return _material; }

    // Negative values are ignored.
    void setMass(float mass);
    void setMoment(float moment);
    void setDensity(float density);
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setMaterial(const PhysicsMaterial& material);

    virtual float calculateDefaultMoment() { return 0.0f; }
    virtual Vec2 getOffset() { return Vec2::ZERO; }
    virtual Vec2 getCenter() { return getOffset(); }
    bool containsPoint(const Vec2& point) const;

    // Library geometry after scaling; `setScale` rescales from the
    // creation geometry.
    virtual void setScale(float scaleX, float scaleY);

    void setSensor(bool sensor);
    bool isSensor() const { return _sensor; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setCategoryBitmask(int bitmask) { _categoryBitmask = bitmask; }
    int getCategoryBitmask() const { return _categoryBitmask; }
    void setCollisionBitmask(int bitmask) { _collisionBitmask = bitmask; }
    int getCollisionBitmask() const { return _collisionBitmask; }
    void setContactTestBitmask(int bitmask) { _contactTestBitmask = bitmask; }
    int getContactTestBitmask() const { return _contactTestBitmask; }
    // A negative group also goes into the library filters.
    void setGroup(int group);
    int getGroup() const { return _group; }

    static Vec2 getPolygonCenter(const Vec2* points, int count);
    // Moves the points' centroid to center, in place.
    static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);

    const std::vector<cpShape*>& getLibraryShapes() const { return _libraryShapes; }

    // The shared static body that holds library shapes of no body.
    static cpBody* sharedStaticBody();

protected:
    friend class PhysicsBody;

    virtual float computeArea() { return 0.0f; }
    // Writes the requested scale into the library geometry.
    virtual void applyPendingScale();
    void addLibraryShape(cpShape* shape);
    void setBody(PhysicsBody* body);
    // Moves the library shapes to the given library body, after the
    // space is unlocked when they are in a locked one.
    void moveLibraryShapes(cpBody* body);
    // Area, mass and moment from the geometry and the material, then the
    // material: what every factory ends with.
    void finishCreation(const PhysicsMaterial& material);

    // Plain: the body whose list retains this shape; it clears the link
    // before it lets the shape go and when it is destroyed.
    PhysicsBody* _body = nullptr;
    std::vector<cpShape*> _libraryShapes;
    int _type = UNKNOWN;
    float _area = 0.0f;
    float _mass = 0.0f;
    float _moment = 0.0f;
    bool _sensor = false;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _newScaleX = 1.0f;
    float _newScaleY = 1.0f;
    PhysicsMaterial _material{0.0f, 0.0f, 0.0f};
    int _tag = 0;
    int _categoryBitmask = -1;
    int _collisionBitmask = -1;
    int _contactTestBitmask = 0;
    int _group = 0;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    // Null for a negative or non-finite radius.
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    static float calculateArea(float radius);
    static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

    float calculateDefaultMoment() override;
    float getRadius() const;
    Vec2 getOffset() override;
    void setScale(float scaleX, float scaleY) override;

protected:
    float computeArea() override;
    void applyPendingScale() override;

    float _baseRadius = 0.0f;
    Vec2 _baseOffset;
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    // Null for fewer than 3 points or a negative or non-finite radius.
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       const Vec2& offset = Vec2::ZERO, float radius = 0.0f);
    static float calculateArea(const Vec2* points, int count);
    static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO,
                                 float radius = 0.0f);

    float calculateDefaultMoment() override;
    Vec2 getPoint(int i) const;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    Vec2 getCenter() override;

protected:
    bool initPolygon(const Vec2* points, int count, const Vec2& offset, float radius);
    float computeArea() override;
    void applyPendingScale() override;

    std::vector<Vec2> _basePoints;
};

class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    // Null for a negative or non-finite size or radius.
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO, float radius = 0.0f);
    Size getSize() const;
    Vec2 getOffset() override { return getCenter(); }
};

class PhysicsShapeEdgeSegment : public PhysicsShape {
public:
    // Null for a negative or non-finite border.
    static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                           const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                           float border = 1.0f);
    Vec2 getPointA() const;
    Vec2 getPointB() const;
    Vec2 getCenter() override;

protected:
    void applyPendingScale() override;

    Vec2 _baseA;
    Vec2 _baseB;
};

// The segments of an edge polygon, box or chain, each end as created.
class PhysicsShapeEdgeSegments : public PhysicsShape {
protected:
    // One library segment per pair of points; false when one is refused.
    bool initSegments(const Vec2* points, int count, bool closed, float border);
    // A factory's work: checks, segments, area, mass and material.
    bool initEdges(const char* name, int type, const Vec2* points, int count, bool closed, float border,
                   const PhysicsMaterial& material);
    void applyPendingScale() override;

    std::vector<Vec2> _baseEnds; // a, b of each segment
};

class PhysicsShapeEdgePolygon : public PhysicsShapeEdgeSegments {
public:
    // Null for fewer than 2 points or a negative or non-finite border.
    static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                           const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                           float border = 1.0f);
    Vec2 getCenter() override;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
public:
    // Null for a negative or non-finite size or border.
    static PhysicsShapeEdgeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       float border = 0.0f, const Vec2& offset = Vec2::ZERO);
    Vec2 getOffset() override { return getCenter(); }
};

class PhysicsShapeEdgeChain : public PhysicsShapeEdgeSegments {
public:
    // Null for fewer than 2 points or a negative or non-finite border.
    static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                         float border = 1.0f);
    Vec2 getCenter() override;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
};

} // namespace veved2d
