/*
 * Draws the basic system's particles, either as camera-facing quads or as one model each, on top
 * of shared visibility, depth and blend state. The quad render rebuilds its vertex and index
 * arrays from the active list on each draw and passes them to a Particle3DMesh as a single
 * command. The model render keeps a growing list of sprites and draws one per live particle with
 * its own matrix. The free functions at the end of the file handle sprite ownership, pool size and
 * that matrix.
 */
#include "engine/scene3d/particles/renders/Particle3DRender.h"

#include "engine/base/math/AABB.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"

#include <algorithm>

namespace veved2d {

namespace {

constexpr uint32_t kGLBack = 0x0405;

} // namespace

Particle3DRender::Particle3DRender()
{
    // Starting values only: when a quad render initialises its mesh, culling and both depth
    // settings are overwritten, the depth ones from _depthTest and _depthWrite. Blending stays on.
    _stateBlock.reset(RenderState::StateBlock::create());
    _stateBlock->setCullFace(false);
    _stateBlock->setCullFaceSide(kGLBack);
    _stateBlock->setDepthTest(false);
    _stateBlock->setDepthWrite(false);
    _stateBlock->setBlend(true);
}

Particle3DRender::~Particle3DRender()
{
    _stateBlock.reset();
}

void Particle3DRender::setParticleSystem(ParticleSystem3D* system)
{
    _particleSystem = system;
}

ParticleSystem3D* Particle3DRender::getParticleSystem() const
{
    return _particleSystem;
}

void Particle3DRender::setDepthTest(bool isDepthTest)
{
    // Kept in the field as well as the block, because a quad render's reset writes the fields back
    // into the block; a value held only there would be lost.
    _depthTest = isDepthTest;
    _stateBlock->setDepthTest(isDepthTest);
}

void Particle3DRender::setDepthWrite(bool isDepthWrite)
{
    _depthWrite = isDepthWrite;
    _stateBlock->setDepthWrite(isDepthWrite);
}

} // namespace veved2d

namespace veved2d {

namespace {

// A flat model has no extent along one axis. Dividing by 1 there avoids infinity and makes the
// particle's dimension the scale itself.
float dividedBy(float size)
{
    return size == 0.0f ? 1.0f : size;
}

} // namespace

// Basic quads

Particle3DQuadRender* Particle3DQuadRender::create(const std::string& texFile)
{
    auto* render = new Particle3DQuadRender();
    render->initQuadRender(texFile);
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

void Particle3DQuadRender::initQuadRender(const std::string& texFile)
{
    _mesh.init(texFile, _stateBlock.get(), _depthTest, _depthWrite);
}

// Loads the program and texture again and makes a new command. The vertex and index buffers
// survive, and so does their capacity.
void Particle3DQuadRender::reset()
{
    initQuadRender(_texFile);
}

size_t Particle3DQuadRender::buildArrays(ParticleSystem3D* particleSystem, const Mat4& cameraWorld,
                                         size_t maxParticles)
{
    const ParticlePool::PoolList& particles = particleSystem->getParticlePool().getActiveDataList();
    // maxParticles is what the GL buffers can hold; live particles beyond it are left out in list
    // order.
    const size_t count = std::min(particles.size(), maxParticles);
    // Checking the vertices alone is enough, since both arrays are always resized together at 4
    // vertices and 6 indices per particle.
    if (_vertices.size() < count * 4) {
        _vertices.resize(count * 4);
        _indices.resize(count * 6);
    }
    const Particle3DCameraAxes axes = particle3DCameraAxes(cameraWorld);
    size_t written = 0;
    for (const Particle3D* particle : particles) {
        if (written == count)
            break;
        // Half extents along the camera's axes turn the quad towards the viewer. With an unrotated
        // camera, a 2 by 4 particle at the origin spans -1 to 1 in x and -2 to 2 in y.
        const Vec3 hw = axes.right * (particle->width * 0.5f);
        const Vec3 hh = axes.up * (particle->height * 0.5f);
        const size_t v = written * 4;
        const size_t i = written * 6;
        const Vec3& p = particle->position;
        _vertices[v] = {p - hw - hh, Vec2(particle->lb_uv.x, particle->lb_uv.y), particle->color};
        _vertices[v + 1] = {p + hw - hh, Vec2(particle->rt_uv.x, particle->lb_uv.y), particle->color};
        _vertices[v + 2] = {p - hw + hh, Vec2(particle->lb_uv.x, particle->rt_uv.y), particle->color};
        _vertices[v + 3] = {p + hw + hh, Vec2(particle->rt_uv.x, particle->rt_uv.y), particle->color};
        const uint32_t base = static_cast<uint32_t>(v);
        // Corners are numbered left-bottom, right-bottom, left-top, right-top. Both triangles run
        // counter-clockwise as the camera sees them, which they must because the mesh culls back
        // faces. The second particle starts at base 4 and gives 4, 5, 7, 4, 7, 6.
        const uint32_t quad[6] = {base, base + 1, base + 3, base, base + 3, base + 2};
        std::copy(quad, quad + 6, _indices.begin() + static_cast<std::ptrdiff_t>(i));
        ++written;
    }
    // Drops what an earlier, larger frame left behind; render submits the full array sizes, so
    // stale quads would otherwise be drawn.
    _vertices.resize(written * 4);
    _indices.resize(written * 6);
    return written;
}

void Particle3DQuadRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    if (!_isVisible || !particleSystem || particleSystem->getParticlePool().getActiveDataList().empty())
        return;
    Mat4 cameraWorld;
    if (!visitingCameraWorld(&cameraWorld))
        return;
    // Sized for the whole pool and not for the live particles, because ensureBuffers does not
    // enlarge existing buffers. A pool of 100 gets 400 vertices and 600 indices even if one
    // particle is alive.
    const size_t records = particlePoolSize(particleSystem);
    if (!_mesh.ensureBuffers(records * 4, records * 6, "Particle3DQuadRender"))
        return;
    const size_t n = buildArrays(particleSystem, cameraWorld,
                                 std::min(_mesh.vertexCapacity() / 4, _mesh.indexCapacity() / 6));
    if (n == 0)
        return;
    const Mat4 view = cameraWorld.getInversed();
    // The view-space z of the system's origin, so the mesh is ordered as a whole and not per
    // particle. The camera looks down negative z: an origin 10 units ahead gives -10, submitted as
    // 10.
    const float depth = view.m[2] * transform.m[12] + view.m[6] * transform.m[13]
        + view.m[10] * transform.m[14] + view.m[14];
    _mesh.submit(renderer, _vertices, _vertices.size(), _indices, _indices.size(), -depth, _stateBlock.get(),
                 _stateBlock->getBlendFunc(), transform, 0);
}

// Basic models

Particle3DModelRender* Particle3DModelRender::create(const std::string& modelFile, const std::string& texFile)
{
    auto* render = new Particle3DModelRender();
    render->_modelFile = modelFile;
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

Particle3DModelRender::~Particle3DModelRender()
{
    releaseSprites(_spriteList);
}

// Emptying the list also makes the next render that creates sprites measure the model again.
void Particle3DModelRender::reset()
{
    releaseSprites(_spriteList);
}

void releaseSprites(std::vector<Sprite3D*>& sprites)
{
    for (Sprite3D* sprite : sprites)
        sprite->release();
    sprites.clear();
}

// Only ever adds. On failure the sprites already made stay in the list, still retained, and the
// caller can draw with those.
bool growSprites(std::vector<Sprite3D*>& sprites, size_t count, const std::string& modelFile,
                 const std::string& texFile)
{
    while (sprites.size() < count) {
        Sprite3D* sprite = Sprite3D::create(modelFile);
        if (!sprite)
            return false;
        if (!texFile.empty())
            sprite->setTexture(texFile);
        // Keeps the sprite alive in a list of plain pointers; releaseSprites gives this reference
        // back.
        sprite->retain();
        sprites.push_back(sprite);
    }
    return true;
}

size_t particlePoolSize(ParticleSystem3D* particleSystem)
{
    ParticlePool& pool = particleSystem->getParticlePool();
    return pool.getActiveDataList().size() + pool.getUnActiveDataList().size();
}

// Scale is applied before rotation, so width, height and depth follow the model's own axes. A
// model 2 wide drawn for a particle of width 1 is scaled by 0.5. The position is written straight
// into the translation column and is not turned or scaled.
Mat4 particleModelMatrix(const Quaternion& rotation, const Particle3D& particle, const Vec3& modelSize)
{
    Mat4 turn, scale;
    Mat4::createRotation(rotation * particle.orientation, &turn);
    Mat4::createScale(particle.width / dividedBy(modelSize.x), particle.height / dividedBy(modelSize.y),
                      particle.depth / dividedBy(modelSize.z), &scale);
    Mat4 model = turn * scale;
    model.m[12] = particle.position.x;
    model.m[13] = particle.position.y;
    model.m[14] = particle.position.z;
    return model;
}

void Particle3DModelRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    if (!_isVisible || !particleSystem)
        return;
    // Sprites are made as live particles need them.
    const ParticlePool::PoolList& live = particleSystem->getParticlePool().getActiveDataList();
    const bool first = _spriteList.empty();
    // With no sprite at all the render hides itself, which stops it from trying to load the model
    // on each frame. If some were made, it carries on with those.
    if (!growSprites(_spriteList, live.size(), _modelFile, _texFile) && _spriteList.empty()) {
        _isVisible = false;
        return;
    }
    // Measured once, when the first sprites appear; they share one model file, so the front one
    // stands for all.
    if (first && !_spriteList.empty()) {
        const AABB& box = _spriteList.front()->getAABB();
        _modelSize = box._max - box._min;
    }
    Vec3 scale, translation;
    Quaternion rotation;
    // Only the rotation is used. The system's scale and translation do not enter the particle
    // matrices here.
    transform.decompose(&scale, &rotation, &translation);
    size_t index = 0;
    // Sprites are paired with particles by list order alone, so a particle may get another sprite
    // on the next frame. That works because they share a model and texture and the matrix is
    // passed anew with each draw.
    for (const Particle3D* particle : live) {
        if (index >= _spriteList.size())
            break;
        _spriteList[index++]->draw(renderer, particleModelMatrix(rotation, *particle, _modelSize), 0);
    }
}

} // namespace veved2d
