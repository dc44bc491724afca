/*
 * Draws a sprite whose model-view matrix is rebuilt on each visit so that it faces the visiting
 * camera. visit updates the usual node transform, lets calculateBillboardTransform replace its
 * rotation, and loads the result on the matrix stack before children and the sprite itself are
 * drawn. draw then queues a triangles command with that same matrix. Position and scale come from
 * the node, while orientation comes from the camera and the mode.
 */
#include "engine/scene3d/nodes/BillBoard.h"

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Camera.h"

namespace veved2d {

namespace {

// A new billboard through one of the sprite initialisers; null when it fails.
template <class Init>
BillBoard* makeBillBoard(BillBoard* billboard, BillBoard::Mode mode, Init&& init)
{
    // The initialiser runs before autorelease, so a failed billboard can simply be deleted.
    if (!init(billboard)) {
        delete billboard;
        return nullptr;
    }
    billboard->setMode(mode);
    billboard->autorelease();
    return billboard;
}

float billboardColumnLength(const Mat4& matrix, int column)
{
    // Matrices are column-major, so an axis starts at every fourth float; its length is the scale
    // along that axis, whatever the rotation.
    const float* c = matrix.m + column * 4;
    return Vec3(c[0], c[1], c[2]).length();
}

} // namespace

BillBoard::BillBoard()
{
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

BillBoard::~BillBoard() = default;

BillBoard* BillBoard::create(Mode mode)
{
    return makeBillBoard(new BillBoard(), mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode)
{
    return makeBillBoard(new BillBoard(), mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode)
{
    return makeBillBoard(new BillBoard(), mode, [&](BillBoard* b) { return b->initWithFile(filename, rect); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode)
{
    return makeBillBoard(new BillBoard(), mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

void BillBoard::setMode(Mode mode)
{
    _mode = mode;
    _modeDirty = true;
}

void BillBoard::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    // A billboard the camera skips is still visited for the sake of its children.
    if (!isVisitableByVisitingCamera() && _children.empty())
        return;

    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    flags |= 8u;
    // Without a visiting camera the plain model-view stays.
    if (const Camera* camera = Camera::getVisitingCamera()) {
        if (calculateBillboardTransform(camera))
            flags |= 1u;
    }

    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // Children are placed relative to the turned matrix; the push and pop keep it from the nodes
    // visited afterwards.
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    visitChildrenAndDraw(renderer, flags);
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

bool BillBoard::calculateBillboardTransform(const Camera* camera)
{
    const Mat4 cameraWorld = camera->getNodeToWorldTransform();
    const Vec3 anchor(_anchorPointInPoints.x, _anchorPointInPoints.y, 0.0f);
    Mat4 local = _modelViewTransform;
    // Moves the origin to the anchor, so m[12] to m[14] hold the anchor's position and the turn
    // pivots there.
    local.translate(anchor);

    Vec3 direction;
    switch (_mode) {
    case Mode::VIEW_POINT_ORIENTED:
        // From the camera to the anchor, so billboards at different places turn by different
        // angles.
        direction = Vec3(local.m[12] - cameraWorld.m[12], local.m[13] - cameraWorld.m[13],
                         local.m[14] - cameraWorld.m[14]);
        break;
    case Mode::VIEW_PLANE_ORIENTED:
        // The camera's forward axis, the same for all billboards in this mode wherever they stand.
        cameraWorld.transformVector(Vec3(0.0f, 0.0f, -1.0f), &direction);
        break;
    default:
        direction = Vec3(0.0f, 0.0f, 0.0f);
        break;
    }
    _modeDirty = false;

    // With the camera right on the anchor there is no direction to normalise, so the camera's z
    // axis stands in.
    if (direction.length() < 2e-37f)
        direction = Vec3(cameraWorld.m[8], cameraWorld.m[9], cameraWorld.m[10]);
    direction.normalize();

    Vec3 up;
    cameraWorld.transformVector(Vec3(0.0f, 1.0f, 0.0f), &up);
    Vec3 right;
    // The second cross product makes up perpendicular to direction. For an unrotated camera at the
    // origin and an anchor at (0, 0, -10), direction is (0, 0, -1), right (1, 0, 0) and up (0, 1,
    // 0), so the sprite stays unturned.
    Vec3::cross(direction, up, &right);
    right.normalize();
    Vec3::cross(right, direction, &up);
    up.normalize();

    // The new axes have length one, so the node's scale is measured here and put back. Lengths are
    // not negative, so a mirroring scale loses its sign.
    const float sx = billboardColumnLength(local, 0);
    const float sy = billboardColumnLength(local, 1);
    const float sz = billboardColumnLength(local, 2);

    Mat4 billboard;
    const Vec3 columns[3] = {right * sx, up * sy, direction * -sz};
    for (int c = 0; c < 3; ++c) {
        billboard.m[c * 4] = columns[c].x;
        billboard.m[c * 4 + 1] = columns[c].y;
        billboard.m[c * 4 + 2] = columns[c].z;
    }
    billboard.m[12] = local.m[12];
    billboard.m[13] = local.m[13];
    billboard.m[14] = local.m[14];
    // Undoes the earlier shift, so the anchor point lands where it was before the turn.
    billboard.translate(-anchor.x, -anchor.y, -anchor.z);

    _modelViewTransform = billboard;
    _mvTransform = billboard;
    _camWorldMat = cameraWorld;
    return true;
}

void BillBoard::draw(Renderer* renderer, const Mat4&, std::uint32_t flags)
{
    // Made by new and never initialised: nothing to draw.
    if (!_texture || !_polyInfo.triangles.verts || _polyInfo.triangles.vertCount == 0 || !getGLProgramState())
        return;
    // Uses the member matrix that visit rebuilt and ignores the transform argument.
    _trianglesCommand.init(0.0f, _texture ? _texture->getName() : 0u, getGLProgramState(), _blendFunc,
                           _polyInfo.triangles, _modelViewTransform, flags | 8u);
    _trianglesCommand.setTransparent(true);
    _trianglesCommand.set3D(true);
    renderer->addCommand(&_trianglesCommand);
}

} // namespace veved2d
