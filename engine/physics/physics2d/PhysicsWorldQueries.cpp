// The world's queries (points, rectangles, rays) and its debug drawing.

#include "engine/physics/physics2d/PhysicsWorld.h"

#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsHelper.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Scene.h"

#include <chipmunk/chipmunk_private.h>

#include <vector>

namespace veved2d {

using physics_detail::physicsShapeOf;
using physics_detail::toCp;
using physics_detail::toVec2;

// ---- queries ----

namespace {

// Carries one query's state through the library's single void pointer. It holds a pointer to the
// caller's function, not a copy, which holds up because the library calls back before the query
// method returns.
template <class Func>
struct QueryContext {
    PhysicsWorld* world;
    const Func* func;
    void* data;
    // Per query: a nested query must not end the outer one.
    bool go;
};

} // namespace

void PhysicsWorld::queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data)
{
    // Leaves before any work, since calling an empty std::function throws, and here that would
    // happen inside the C library.
    if (!func)
        return;
    // A callback may release the scene, which deletes this world: let go last.
    KeepAlive keepScene(_scene);
    // Adds and removals still queued are applied first, so that the query works on the current set
    // of bodies.
    if (hasPendingBodies())
        flushPendingBodies();
    // The lambda below captures nothing, as a C function pointer requires, so everything it needs
    // travels in this context.
    QueryContext<PhysicsQueryPointCallbackFunc> context{this, &func, data, true};
    // The distance limit of 0 restricts hits to shapes that contain the point; a positive limit
    // would also report shapes near it.
    cpSpacePointQuery(
        _cpSpace, toCp(point), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpFloat, cpVect, void* raw) {
            auto* ctx = static_cast<QueryContext<PhysicsQueryPointCallbackFunc>*>(raw);
            PhysicsShape* physicsShape = physicsShapeOf(shape);
            // The library offers no way to end a query early, so a false return only mutes the
            // rest. With three shapes under the point and false returned for the first, the other
            // two are still visited but not reported.
            if (ctx->go && physicsShape)
                ctx->go = (*ctx->func)(*ctx->world, *physicsShape, ctx->data);
        },
        &context);
    // The library keeps the space locked during the query, so changes asked for by the callback
    // wait until here. keepScene still holds the scene, and through it this world, at this point.
    settleAfterLockedCall();
}

void PhysicsWorld::queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data)
{
    if (!func)
        return;
    // A callback may release the scene, which deletes this world: let go last.
    KeepAlive keepScene(_scene);
    if (hasPendingBodies())
        flushPendingBodies();
    QueryContext<PhysicsQueryRectCallbackFunc> context{this, &func, data, true};
    // cpBBNew takes left, bottom, right, top: a rect at (10, 20) of size 30 by 40 becomes 10, 20,
    // 40, 60. The library tests bounding boxes, so a circle or rotated shape can be reported
    // although its outline misses the rect.
    cpSpaceBBQuery(
        _cpSpace,
        cpBBNew(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height),
        CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, void* raw) {
            auto* ctx = static_cast<QueryContext<PhysicsQueryRectCallbackFunc>*>(raw);
            PhysicsShape* physicsShape = physicsShapeOf(shape);
            if (ctx->go && physicsShape)
                ctx->go = (*ctx->func)(*ctx->world, *physicsShape, ctx->data);
        },
        &context);
    settleAfterLockedCall();
}

void PhysicsWorld::rayCast(const PhysicsRayCastCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data)
{
    if (!func)
        return;
    // A callback may release the scene, which deletes this world: let go last.
    KeepAlive keepScene(_scene);
    if (hasPendingBodies())
        flushPendingBodies();
    // Adds the two ends of the ray, which the library does not hand to its callback but
    // PhysicsRayCastInfo reports.
    struct RayContext {
        QueryContext<PhysicsRayCastCallbackFunc> query;
        Vec2 start, end;
    } context{{this, &func, data, true}, point1, point2};
    cpSpaceSegmentQuery(
        _cpSpace, toCp(point1), toCp(point2), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* raw) {
            auto* ctx = static_cast<RayContext*>(raw);
            PhysicsShape* physicsShape = physicsShapeOf(shape);
            // Hits do not come sorted by distance. A caller that wants the nearest must go on
            // through all of them and keep the smallest fraction.
            if (!ctx->query.go || !physicsShape)
                return;
            PhysicsRayCastInfo info;
            info.shape = physicsShape;
            info.start = ctx->start;
            info.end = ctx->end;
            info.contact = toVec2(point);
            info.normal = toVec2(normal);
            // Position along the ray from 0 at start to 1 at end: for a ray from (0, 0) to (100,
            // 0), a hit at (25, 0) gives 0.25.
            info.fraction = static_cast<float>(alpha);
            // The caller's data goes to the callback as its third argument, not in the record.
            info.data = nullptr;
            ctx->query.go = (*ctx->query.func)(*ctx->query.world, info, ctx->query.data);
        },
        &context);
    settleAfterLockedCall();
}

// Collects the shapes containing the point without running user code, so there is no scene to keep
// alive and nothing to settle afterwards. Unlike queryPoint, it does not apply queued bodies
// first.
Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const
{
    Vector<PhysicsShape*> shapes;
    cpSpacePointQuery(
        _cpSpace, toCp(point), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpFloat, cpVect, void* raw) {
            if (PhysicsShape* physicsShape = physicsShapeOf(shape))
                static_cast<Vector<PhysicsShape*>*>(raw)->pushBack(physicsShape);
        },
        &shapes);
    return shapes;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const
{
    // With a limit of 0 the nearest shape is the one that contains the point most deeply. The
    // library leaves sensors out of this query, while getShapes includes them.
    cpShape* shape = cpSpacePointQueryNearest(_cpSpace, toCp(point), 0, CP_SHAPE_FILTER_ALL, nullptr);
    return shape ? physicsShapeOf(shape) : nullptr;
}

// ---- debug drawing ----

namespace {

Color4F toColor(const cpSpaceDebugColor& c)
{
    return Color4F(c.r, c.g, c.b, c.a);
}

void drawFatSegment(cpVect a, cpVect b, cpFloat radius, cpSpaceDebugColor, cpSpaceDebugColor fill, cpDataPointer data)
{
    // Plain segments have radius 0 and would be invisible, so they are drawn with radius 1.
    static_cast<DrawNode*>(data)->drawSegment(toVec2(a), toVec2(b), radius == 0 ? 1.0f : static_cast<float>(radius),
                                              toColor(fill));
}

void drawSegment(cpVect a, cpVect b, cpSpaceDebugColor color, cpDataPointer data)
{
    drawFatSegment(a, b, 0, color, color, data);
}

void drawCircle(cpVect pos, cpFloat, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                cpDataPointer data)
{
    // The circle is approximated by 12 corners, 30 degrees apart. For radius 10 around the origin
    // the first are (10, 0) and about (8.66, 5). The body's angle is ignored, so rotation does not
    // show.
    const int segments = 12;
    Vec2 points[segments];
    for (int i = 0; i < segments; ++i) {
        const double angle = i * 2.0 * M_PI / segments;
        points[i] = Vec2(static_cast<float>(pos.x + radius * std::cos(angle)),
                         static_cast<float>(pos.y + radius * std::sin(angle)));
    }
    static_cast<DrawNode*>(data)->drawPolygon(points, segments, toColor(fill), 1.0f, toColor(outline));
}

void drawPolygon(int count, const cpVect* verts, cpFloat, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                 cpDataPointer data)
{
    std::vector<Vec2> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = toVec2(verts[i]);
    static_cast<DrawNode*>(data)->drawPolygon(points.data(), count, toColor(fill), 1.0f, toColor(outline));
}

void drawDot(cpFloat, cpVect pos, cpSpaceDebugColor color, cpDataPointer data)
{
    static_cast<DrawNode*>(data)->drawDot(toVec2(pos), 2.0f, toColor(color));
}

// The first matching test decides the fill: a sensor on a sleeping body gets the sensor's white.
// Bodies idle beyond the space's threshold but not yet asleep get a lighter grey than sleeping
// ones.
cpSpaceDebugColor colorForShape(cpShape* shape, cpDataPointer)
{
    if (cpShapeGetSensor(shape))
        return cpSpaceDebugColor{1.0f, 1.0f, 1.0f, 0.3f};
    cpBody* body = cpShapeGetBody(shape);
    if (cpBodyIsSleeping(body))
        return cpSpaceDebugColor{0.2f, 0.2f, 0.2f, 0.3f};
    cpSpace* space = cpShapeGetSpace(shape);
    if (space && body->sleeping.idleTime > cpSpaceGetSleepTimeThreshold(space))
        return cpSpaceDebugColor{0.66f, 0.66f, 0.66f, 0.3f};
    if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC)
        return cpSpaceDebugColor{0.15f, 0.0f, 0.0f, 0.3f};
    return cpSpaceDebugColor{0.75f, 0.0f, 0.0f, 0.3f};
}

} // namespace

void PhysicsWorld::debugDraw()
{
    // The node is made on the first draw and then reused. It joins the running scene, or this
    // world's own scene when none is running.
    if (!_debugDrawNode.get()) {
        _debugDrawNode = DrawNode::create(2.0f);
        _debugDrawNode->setIsolated(true);
        Scene* running = Director::getInstance()->getRunningScene();
        (running ? running : _scene)->addChild(_debugDrawNode.get());
    }
    // Each call draws everything anew; without clearing, the shapes of earlier frames would pile
    // up.
    _debugDrawNode->clear();
    // The struct starts uninitialised, so each field the library reads has to be set before the
    // call.
    cpSpaceDebugDrawOptions options;
    options.drawCircle = drawCircle;
    options.drawSegment = drawSegment;
    options.drawFatSegment = drawFatSegment;
    options.drawPolygon = drawPolygon;
    options.drawDot = drawDot;
    // The cast works because the DEBUGDRAW values equal the library's flag bits. A mask of 3 draws
    // shapes and joints but no contact points.
    options.flags = static_cast<cpSpaceDebugDrawFlags>(_debugDrawMask);
    options.shapeOutlineColor = cpSpaceDebugColor{1.0f, 0.0f, 0.0f, 1.0f};
    options.colorForShape = colorForShape;
    options.constraintColor = cpSpaceDebugColor{0.0f, 0.75f, 0.0f, 1.0f};
    options.collisionPointColor = cpSpaceDebugColor{0.0f, 0.0f, 1.0f, 1.0f};
    options.data = _debugDrawNode.get();
    cpSpaceDebugDraw(_cpSpace, &options);
}

} // namespace veved2d
