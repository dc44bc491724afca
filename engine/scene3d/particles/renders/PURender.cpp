/*
 * Draws the live particles of a PU system as flat quads, boxes, spheres or 3D models. The first
 * three share one path: render checks that there is something to show and a camera, makes mesh
 * buffers for the whole particle pool, fills the vertex array from the live particles and submits
 * it. Quads rebuild their indices each frame, while boxes and spheres build theirs once, along
 * with the buffers, and then rewrite vertices only. Models skip the mesh and visit one sprite per
 * particle, made on demand and reused from frame to frame.
 */
#include "engine/scene3d/particles/renders/PURender.h"

#include "engine/base/math/AABB.h"
#include "engine/base/math/Color.h"
#include "engine/platform/view/GL.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

constexpr uint32_t kRenderAs3D = 8;

// The live particles of a PU system; none for any other system.
const ParticlePool::PoolList* puParticles(ParticleSystem3D* particleSystem)
{
    // The cast gives null for a null system as well, so callers need to test only the returned
    // pointer. It is also what lets them cast the listed particles to PUParticle3D.
    auto* system = dynamic_cast<PUParticleSystem3D*>(particleSystem);
    if (!system || system->getParticlePool().getActiveDataList().empty())
        return nullptr;
    return &system->getParticlePool().getActiveDataList();
}

Vec3 normalised(const Vec3& v)
{
    return v.getNormalized();
}

Vec3 crossed(const Vec3& a, const Vec3& b)
{
    Vec3 result;
    Vec3::cross(a, b, &result);
    return result;
}

// The axis may have any length, since it is normalised here.
Mat4 rotationAbout(const Vec3& axis, float angle)
{
    Mat4 turn;
    Mat4::createRotation(normalised(axis), angle, &turn);
    return turn;
}

// Turns the coordinate about the texture's origin (0, 0), not its middle, and drops the z that a
// tilted axis gives it. A quarter turn about z takes (1, 0) to (0, 1).
Vec2 turnedTexCoord(const Mat4& turn, float u, float v)
{
    Vec3 coord;
    turn.transformVector(Vec3(u, v, 0.0f), &coord);
    return Vec2(coord.x, coord.y);
}

// Offsets of the billboard origins, in half widths along R and half
// heights along U.
constexpr float kOriginX[9] = {1, 0, -1, 1, 0, -1, 1, 0, -1};
// The first entries pair 1 with -1: the quad moves half a width along R and half a height against
// U, which brings its upper left corner onto the particle's position.
constexpr float kOriginY[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};

// Two triangles for each of the six faces, as indices into kBoxCorners, wound counter-clockwise
// when seen from outside the box. Reordering the corners means rewriting this table.
constexpr uint32_t kBoxIndices[36] = {0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
                                      5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1};

// Positions are signs to be multiplied by the half sizes: corner (1, -1, 1) of a particle 4 wide,
// 2 high and 6 deep lies at (2, -1, 3) from its position. The three faces that meet at a corner
// share its one texture coordinate.
struct BoxCorner {
    float x, y, z, u, v;
};
constexpr BoxCorner kBoxCorners[8] = {
    {-1, -1, 1, 0.0f, 0.75f}, {1, -1, 1, 0.0f, 0.25f}, {1, 1, 1, 0.5f, 0.25f},  {-1, 1, 1, 0.5f, 0.75f},
    {1, -1, -1, 0.0f, 0.0f},  {-1, -1, -1, 0.0f, 1.0f}, {-1, 1, -1, 0.5f, 1.0f}, {1, 1, -1, 0.5f, 0.0f},
};

constexpr double kPi = 3.141592653589793;

} // namespace

// Clamps before the cast, because converting a float outside the range of the byte is undefined.
// 0.5 gives 127 (127.5 cut off), 2.0 gives 255, and NaN and both infinities give 0.
uint8_t particleColorByte(float channel)
{
    if (!std::isfinite(channel))
        return 0;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, channel * 255.0f)));
}

// Copies just what all renders have in common. Each clone method calls it and then copies its own
// settings; _ownStateBlock is not among the copied fields, so a clone keeps the one from its
// constructor.
void PURender::copyAttributesTo(PURender* render)
{
    if (!render || render == this)
        return;
    render->_stateBlock = _stateBlock;
    render->_isVisible = _isVisible;
    render->_rendererScale = _rendererScale;
    render->_depthTest = _depthTest;
    render->_depthWrite = _depthWrite;
    render->_renderType = _renderType;
}

// Entity renders

PUParticle3DEntityRender::PUParticle3DEntityRender()
{
    // These are the starting values for every entity render; PUParticle3DQuadRender::setType later
    // changes the culling.
    _ownStateBlock = RenderState::StateBlock::create();
    _ownStateBlock->setCullFace(false);
    _ownStateBlock->setCullFaceSide(GL_BACK);
    _ownStateBlock->setDepthTest(false);
    _ownStateBlock->setDepthWrite(false);
    _ownStateBlock->setBlend(true);
}

PUParticle3DEntityRender::~PUParticle3DEntityRender()
{
    _ownStateBlock.reset();
}

bool PUParticle3DEntityRender::initRender(const std::string& texFile)
{
    _mesh.init(texFile, _ownStateBlock.get(), _depthTest, _depthWrite);
    return true;
}

// The counts are passed apart from the arrays because boxes and spheres keep arrays sized for the
// whole pool and draw only the front part. The particle system must not be null here.
void PUParticle3DEntityRender::submit(Renderer* renderer, const Mat4& transform,
                                      ParticleSystem3D* particleSystem, size_t vertexCount, size_t indexCount)
{
    _mesh.submit(renderer, _vertices, vertexCount, _indices, indexCount, 0.0f, _ownStateBlock.get(),
                 particleSystem->getBlendFunc(), transform, kRenderAs3D);
}

// Billboards

PUParticle3DQuadRender* PUParticle3DQuadRender::create(const std::string& texFile)
{
    auto* render = new PUParticle3DQuadRender();
    render->initRender(texFile);
    // Kept so that reset and clone can set up the same texture again.
    render->_texFile = texFile;
    // The caller gets an autoreleased object and has to retain it to keep it.
    render->autorelease();
    return render;
}

void PUParticle3DQuadRender::reset()
{
    initRender(_texFile);
}

// The perpendicular types do not turn to the camera and can be seen from behind, so culling is off
// for them and on for the rest.
void PUParticle3DQuadRender::setType(Type type)
{
    _type = type;
    _ownStateBlock->setCullFace(!(type == PERPENDICULAR_COMMON || type == PERPENDICULAR_SELF));
}

// Zero is ignored and the old value kept, as the step is a division by it. Count and step must
// change together: 4 rows make a step of 0.25.
void PUParticle3DQuadRender::setTextureCoordsRows(unsigned short rows)
{
    if (rows == 0)
        return;
    _textureCoordsRows = rows;
    _textureCoordsRowStep = 1.0f / rows;
}

// Zero is refused here for a second reason: buildArrays divides the cell number by the column
// count.
void PUParticle3DQuadRender::setTextureCoordsColumns(unsigned short columns)
{
    if (columns == 0)
        return;
    _textureCoordsColumns = columns;
    _textureCoordsColStep = 1.0f / columns;
}

PURender* PUParticle3DQuadRender::clone()
{
    PUParticle3DQuadRender* render = PUParticle3DQuadRender::create(_texFile);
    copyAttributesTo(render);
    // Goes through setType instead of copying the field, because the culling that belongs to the
    // type sits in the clone's own state block.
    render->setType(_type);
    render->_origin = _origin;
    render->_rotateType = _rotateType;
    render->_commonDir = _commonDir;
    render->_commonUp = _commonUp;
    render->_textureCoordsRows = _textureCoordsRows;
    render->_textureCoordsColumns = _textureCoordsColumns;
    render->_textureCoordsRowStep = _textureCoordsRowStep;
    render->_textureCoordsColStep = _textureCoordsColStep;
    return render;
}

// Writes four vertices and six indices per live particle, for at most maxParticles of them, and
// returns how many it wrote. Both arrays end up trimmed to exactly that number, and render takes
// its submit counts from their sizes.
size_t PUParticle3DQuadRender::buildArrays(ParticleSystem3D* particleSystem, const Mat4& cameraWorld,
                                           size_t maxParticles)
{
    const ParticlePool::PoolList* particles = puParticles(particleSystem);
    if (!particles)
        return 0;
    const size_t count = std::min(particles->size(), maxParticles);
    // The two arrays are always resized together, so testing the vertices is enough.
    if (_vertices.size() < count * 4) {
        _vertices.resize(count * 4);
        _indices.resize(count * 6);
    }
    const Particle3DCameraAxes camera = particle3DCameraAxes(cameraWorld);
    // Starts with axes that face the camera. The COMMON types replace them once, before the loop;
    // the SELF and SHAPE types do so for each particle inside it.
    Vec3 right = camera.right, up = camera.up, axis = camera.back;
    if (_type == ORIENTED_COMMON) {
        // The quad stretches along the shared direction, and crossing that with the camera's back
        // axis turns it about this line towards the viewer.
        up = normalised(_commonDir);
        right = normalised(crossed(up, camera.back));
    } else if (_type == PERPENDICULAR_COMMON) {
        up = normalised(_commonUp);
        right = normalised(crossed(_commonUp, _commonDir));
        axis = _commonDir;
    }
    // An origin outside the enum falls back to the centre, which keeps the index within the nine
    // table entries.
    const int originIndex = _origin >= TOP_LEFT && _origin <= BOTTOM_RIGHT ? int(_origin) : int(CENTER);
    const float ox = kOriginX[originIndex], oy = kOriginY[originIndex];
    // With a single cell the particle keeps the texture corners it already has; otherwise they are
    // overwritten on every build.
    const bool atlas = !(_textureCoordsRows == 1 && _textureCoordsColumns == 1);
    const unsigned int cells = getNumTextureCoords();

    size_t written = 0;
    for (Particle3D* data : *particles) {
        if (written == count)
            break;
        auto* particle = static_cast<PUParticle3D*>(data);
        if (atlas) {
            // The modulo wraps a cell number that is too high. Rows count from the top while v
            // grows upwards: in 2 rows of 4 columns, cell 5 is row 1, column 1, so u runs from
            // 0.25 to 0.5 and v from 0 to 0.5.
            const unsigned int cell = particle->textureCoordsCurrent % cells;
            const unsigned int row = cell / _textureCoordsColumns;
            const unsigned int column = cell - row * _textureCoordsColumns;
            particle->lb_uv.x = column * _textureCoordsColStep;
            particle->lb_uv.y = (_textureCoordsRows - row - 1) * _textureCoordsRowStep;
            particle->rt_uv.x = particle->lb_uv.x + _textureCoordsColStep;
            particle->rt_uv.y = particle->lb_uv.y + _textureCoordsRowStep;
        }
        if (_type == ORIENTED_SELF) {
            up = normalised(particle->direction);
            right = normalised(crossed(particle->direction, camera.back));
        } else if (_type == ORIENTED_SHAPE) {
            // The x, y and z of the orientation are read as a plain direction here, not as a
            // rotation.
            up = normalised(Vec3(particle->orientation.x, particle->orientation.y, particle->orientation.z));
            right = normalised(crossed(up, camera.back));
        } else if (_type == PERPENDICULAR_SELF) {
            const Vec3 direction = normalised(particle->direction);
            right = normalised(crossed(_commonUp, direction));
            // Computed anew from the other two axes, so the quad stays rectangular and square to
            // the direction even when _commonUp leans.
            up = normalised(crossed(direction, right));
            axis = direction;
        }
        const float hw = particle->width * 0.5f, hh = particle->height * 0.5f;
        const Vec3 offset = right * (ox * hw) + up * (oy * hh);
        // The order is lower left, lower right, upper left, upper right, and the texture
        // coordinates and indices below depend on it. A 2 by 4 quad with ox = 1 and oy = -1 runs
        // from (0, -4) to (2, 0) around the particle's position.
        const Vec3 corners[4] = {right * -hw - up * hh + offset, right * hw - up * hh + offset,
                                 right * -hw + up * hh + offset, right * hw + up * hh + offset};
        const Vec2 lb = particle->lb_uv, rt = particle->rt_uv;
        Vec2 coords[4] = {Vec2(lb.x, lb.y), Vec2(rt.x, lb.y), Vec2(lb.x, rt.y), Vec2(rt.x, rt.y)};
        const size_t v = written * 4;
        if (_rotateType == VERTEX) {
            // Turns the corners with their origin offset included, so the quad swings about the
            // particle's position and not about its own middle.
            const Mat4 turn = rotationAbout(axis, -particle->zRotation);
            for (int j = 0; j < 4; ++j) {
                Vec3 corner;
                turn.transformVector(corners[j], &corner);
                _vertices[v + j] = {particle->position + corner, coords[j], particle->color};
            }
        } else {
            // Leaves the corners alone and turns the texture coordinates about the middle of the
            // particle's texture rectangle, so the image spins inside a still quad.
            const float a = -particle->zRotation;
            const float c = std::cos(a), s = std::sin(a);
            const float cu = (lb.x + rt.x) * 0.5f, cv = (lb.y + rt.y) * 0.5f;
            for (int j = 0; j < 4; ++j) {
                const float du = coords[j].x - cu, dv = coords[j].y - cv;
                const Vec2 turned(c * du - s * dv + cu, s * du + c * dv + cv);
                _vertices[v + j] = {particle->position + corners[j], turned, particle->color};
            }
        }
        const uint32_t base = static_cast<uint32_t>(v);
        // Both triangles share the diagonal from lower left to upper right and wind the same way,
        // which matters for the types that cull.
        const uint32_t quad[6] = {base, base + 1, base + 3, base, base + 3, base + 2};
        std::copy(quad, quad + 6, _indices.begin() + static_cast<std::ptrdiff_t>(written * 6));
        ++written;
    }
    // Drops the vertices and indices left from a frame with more particles, which would otherwise
    // be drawn again.
    _vertices.resize(written * 4);
    _indices.resize(written * 6);
    return written;
}

void PUParticle3DQuadRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    if (!_isVisible || !puParticles(particleSystem))
        return;
    Mat4 cameraWorld;
    if (!visitingCameraWorld(&cameraWorld))
        return;
    // Buffers are sized for the pool and not for the live particles, so a rising number of live
    // ones does not call for larger buffers.
    const size_t records = particlePoolSize(particleSystem);
    if (!_mesh.ensureBuffers(records * 4, records * 6, "PUParticle3DQuadRender"))
        return;
    // The limit is what both buffers can hold, counted in particles; live particles beyond it are
    // not drawn.
    const size_t n = buildArrays(particleSystem, cameraWorld,
                                 std::min(_mesh.vertexCapacity() / 4, _mesh.indexCapacity() / 6));
    if (n > 0)
        submit(renderer, transform, particleSystem, _vertices.size(), _indices.size());
}

// Boxes

PUParticle3DBoxRender* PUParticle3DBoxRender::create(const std::string& texFile)
{
    auto* render = new PUParticle3DBoxRender();
    render->initRender(texFile);
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

PURender* PUParticle3DBoxRender::clone()
{
    PUParticle3DBoxRender* render = PUParticle3DBoxRender::create(_texFile);
    copyAttributesTo(render);
    return render;
}

// The indices do not depend on the particles, so one pass serves later frames. Box k adds 8 * k to
// the table: the second box begins 8, 10, 11. The size given to _vertices here also caps what
// buildVertices may write.
void PUParticle3DBoxRender::buildIndices(size_t quota)
{
    _vertices.assign(quota * 8, Particle3DVertex{});
    _indices.resize(quota * 36);
    for (size_t k = 0; k < quota; ++k)
        for (size_t i = 0; i < 36; ++i)
            _indices[k * 36 + i] = static_cast<uint32_t>(k * 8 + kBoxIndices[i]);
}

size_t PUParticle3DBoxRender::buildVertices(ParticleSystem3D* particleSystem, const Vec3& cameraBack,
                                            size_t maxParticles)
{
    const ParticlePool::PoolList* particles = puParticles(particleSystem);
    if (!particles)
        return 0;
    const size_t count = std::min({particles->size(), maxParticles, _vertices.size() / 8});
    size_t written = 0;
    for (Particle3D* data : *particles) {
        if (written == count)
            break;
        auto* particle = static_cast<PUParticle3D*>(data);
        const float hw = particle->width * 0.5f, hh = particle->height * 0.5f, hd = particle->depth * 0.5f;
        // zRotation turns only the texture coordinates; the box itself stays aligned with the
        // axes.
        const Mat4 turn = rotationAbout(cameraBack, particle->zRotation);
        for (size_t j = 0; j < 8; ++j) {
            const BoxCorner& corner = kBoxCorners[j];
            _vertices[written * 8 + j] = {particle->position + Vec3(corner.x * hw, corner.y * hh, corner.z * hd),
                                          turnedTexCoord(turn, corner.u, corner.v), particle->color};
        }
        ++written;
    }
    return written;
}

void PUParticle3DBoxRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    if (!_isVisible || !puParticles(particleSystem))
        return;
    Mat4 cameraWorld;
    if (!visitingCameraWorld(&cameraWorld))
        return;
    const size_t records = particlePoolSize(particleSystem);
    if (!_mesh.hasAnyBuffer()) {
        if (!_mesh.ensureBuffers(records * 8, records * 36, "PUParticle3DBoxRender")) {
            // Frees whatever part was made, so that hasAnyBuffer is false next time. A leftover
            // buffer would make the next render skip this block and buildIndices with it.
            _mesh.releaseBuffers();
            return;
        }
        buildIndices(records);
    }
    const size_t n = buildVertices(particleSystem, particle3DCameraAxes(cameraWorld).back,
                                   std::min(_mesh.vertexCapacity() / 8, _mesh.indexCapacity() / 36));
    if (n > 0)
        submit(renderer, transform, particleSystem, n * 8, n * 36);
}

// Spheres

PUSphereRender* PUSphereRender::create(const std::string& texFile)
{
    auto* render = new PUSphereRender();
    render->initRender(texFile);
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

PURender* PUSphereRender::clone()
{
    PUSphereRender* render = PUSphereRender::create(_texFile);
    copyAttributesTo(render);
    render->_numberOfStacks = _numberOfStacks;
    render->_numberOfSlices = _numberOfSlices;
    return render;
}

// Fills the template with unit spheres, one copy per particle record, so that template, vertices
// and indices share the same offsets. Each sphere has stacks + 1 rings of slices + 1 vertices,
// from the pole at +y down to -y: 2 stacks and 4 slices make 15 vertices.
void PUSphereRender::buildTemplate(size_t quota)
{
    const size_t perSphere = verticesPerSphere();
    _vertices.assign(quota * perSphere, Particle3DVertex{});
    _indices.clear();
    _indices.reserve(quota * indicesPerSphere());
    _vertexTemplate.clear();
    _vertexTemplate.reserve(quota * perSphere);
    const uint32_t slices = _numberOfSlices, stacks = _numberOfStacks;
    for (size_t k = 0; k < quota; ++k) {
        for (uint32_t s = 0; s <= stacks; ++s) {
            const double a = s * kPi / stacks;
            // Runs to slices inclusive, so the first and last vertex of a ring share a position
            // but have u = 0 and u = 1. Without the extra vertex the texture could not close at
            // the seam.
            for (uint32_t t = 0; t <= slices; ++t) {
                const double b = t * 2.0 * kPi / slices;
                // Counted over all spheres so far, so the indices need no further offset per
                // sphere.
                const uint32_t w = static_cast<uint32_t>(_vertexTemplate.size());
                _vertexTemplate.push_back(
                    {Vec3(float(std::sin(b) * std::sin(a)), float(std::cos(a)), float(std::cos(b) * std::sin(a))),
                     Vec2(float(t) / slices, 1.0f - float(s) / stacks), Vec4(1.0f, 1.0f, 1.0f, 1.0f)});
                if (s != stacks) {
                    const uint32_t quad[6] = {w + slices + 1, w, w + slices, w + slices + 1, w + 1, w};
                    _indices.insert(_indices.end(), quad, quad + 6);
                }
            }
        }
    }
}

size_t PUSphereRender::buildVertices(ParticleSystem3D* particleSystem, const Vec3& cameraBack,
                                     size_t maxParticles)
{
    const ParticlePool::PoolList* particles = puParticles(particleSystem);
    const size_t perSphere = verticesPerSphere();
    if (!particles || perSphere == 0)
        return 0;
    // The template size is part of the limit, so nothing is written until buildTemplate has run.
    const size_t count = std::min({particles->size(), maxParticles, _vertexTemplate.size() / perSphere});
    size_t written = 0;
    for (Particle3D* data : *particles) {
        if (written == count)
            break;
        auto* particle = static_cast<PUParticle3D*>(data);
        // Only the width counts, as the diameter; height and depth are not used.
        const float r = particle->width * 0.5f;
        Mat4 model, scale;
        Mat4::createRotation(particle->orientation, &model);
        Mat4::createScale(r, r, r, &scale);
        model = model * scale;
        // Set after the multiplication, so the position is not scaled by the radius.
        model.m[12] = particle->position.x;
        model.m[13] = particle->position.y;
        model.m[14] = particle->position.z;
        const Mat4 turn = rotationAbout(cameraBack, particle->zRotation);
        for (size_t j = 0; j < perSphere; ++j) {
            const size_t at = written * perSphere + j;
            const Particle3DVertex& unit = _vertexTemplate[at];
            Vec3 position;
            model.transformPoint(unit.position, &position);
            _vertices[at] = {position, turnedTexCoord(turn, unit.uv.x, unit.uv.y), particle->color};
        }
        ++written;
    }
    return written;
}

void PUSphereRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    if (!_isVisible || !puParticles(particleSystem))
        return;
    Mat4 cameraWorld;
    if (!visitingCameraWorld(&cameraWorld))
        return;
    const size_t perSphere = verticesPerSphere(), indexCount = indicesPerSphere();
    const size_t records = particlePoolSize(particleSystem);
    if (!_mesh.hasAnyBuffer()) {
        if (!_mesh.ensureBuffers(records * perSphere, records * indexCount, "PUSphereRender")) {
            _mesh.releaseBuffers();
            return;
        }
        // Runs only when the buffers are made, so the stacks and slices in force at that moment
        // shape the spheres.
        buildTemplate(records);
    }
    const size_t n = buildVertices(particleSystem, particle3DCameraAxes(cameraWorld).back,
                                   std::min(_mesh.vertexCapacity() / perSphere, _mesh.indexCapacity() / indexCount));
    if (n > 0)
        submit(renderer, transform, particleSystem, n * perSphere, n * indexCount);
}

// Models

PUParticle3DModelRender::PUParticle3DModelRender()
{
    _rotatesWithSystem = true;
}

PUParticle3DModelRender* PUParticle3DModelRender::create(const std::string& modelFile, const std::string& texFile)
{
    auto* render = new PUParticle3DModelRender();
    // No model is loaded here; render makes the sprites once there are live particles.
    render->_modelFile = modelFile;
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

PUParticle3DModelRender::~PUParticle3DModelRender()
{
    releaseSprites(_spriteList);
}

void PUParticle3DModelRender::reset()
{
    // The next render starts from an empty list, makes the sprites again and measures the model
    // again.
    releaseSprites(_spriteList);
}

PURender* PUParticle3DModelRender::clone()
{
    PUParticle3DModelRender* render = PUParticle3DModelRender::create(_modelFile, _texFile);
    copyAttributesTo(render);
    return render;
}

void PUParticle3DModelRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    if (!_isVisible || !particleSystem)
        return;
    const ParticlePool::PoolList* particles = puParticles(particleSystem);
    if (!particles)
        return;
    // Sprites are made as live particles need them.
    const size_t made = _spriteList.size();
    // Too few sprites is no reason to stop as long as there is at least one. With none, the render
    // hides itself, so it does not try to load the model again in every frame.
    if (!growSprites(_spriteList, particles->size(), _modelFile, _texFile) && _spriteList.empty()) {
        _isVisible = false;
        return;
    }
    // Runs over the newly made sprites only; the earlier ones were set up when they were added.
    for (size_t i = made; i < _spriteList.size(); ++i) {
        _spriteList[i]->setBlendFunc(particleSystem->getBlendFunc());
        _spriteList[i]->setCullFaceEnabled(false);
    }
    if (made == 0) {
        // All sprites come from the same model file, so the first one is measured for all, and
        // only when the list was empty before.
        const AABB& box = _spriteList.front()->getAABB();
        _modelSize = box._max - box._min;
    }
    Vec3 scale, translation;
    Quaternion rotation;
    // Only the rotation is used further on; scale and translation are split off and left out.
    transform.decompose(&scale, &rotation, &translation);
    size_t index = 0;
    for (const Particle3D* particle : *particles) {
        if (index >= _spriteList.size())
            break;
        // Sprites go to particles by their place in the list, so a sprite may show another
        // particle in the next frame. That is why colour, opacity and matrix are set anew each
        // time.
        Sprite3D* sprite = _spriteList[index++];
        if (sprite->getCameraMask() != particleSystem->getCameraMask())
            sprite->setCameraMask(particleSystem->getCameraMask(), true);
        sprite->setColor(Color3B(particleColorByte(particle->color.x), particleColorByte(particle->color.y),
                                 particleColorByte(particle->color.z)));
        sprite->setOpacity(particleColorByte(particle->color.w));
        sprite->visit(renderer, particleModelMatrix(rotation, *particle, _modelSize), 3);
    }
}

} // namespace veved2d
