/*
 * Runs the frame loop of a particle system: while running, update walks the pool's active records
 * and passes each to the emitter and then to the affectors, and draw leaves the drawing to the
 * render. Parts given to the system get a pointer back to it when attached. Start and stop tell
 * the render and switch the scheduled update; pause and resume change only the state, which update
 * checks.
 */
#include "engine/scene3d/particles/system/ParticleSystem3D.h"

#include "engine/scene3d/particles/renders/PURender.h"

namespace veved2d {

void Particle3DEmitter::setParticleSystem(ParticleSystem3D* system)
{
    _particleSystem = system;
}

ParticleSystem3D* Particle3DEmitter::getParticleSystem() const
{
    return _particleSystem;
}

void Particle3DAffector::setParticleSystem(ParticleSystem3D* system)
{
    _particleSystem = system;
}

ParticleSystem3D* Particle3DAffector::getParticleSystem() const
{
    return _particleSystem;
}

ParticleSystem3D::ParticleSystem3D() = default;

ParticleSystem3D::~ParticleSystem3D()
{
    removeAllAffector();
    _emitter.reset();
    // The render may be retained elsewhere and outlive this node, so its pointer back is cleared
    // before it is released.
    if (_render)
        _render->setParticleSystem(nullptr);
    _render.reset();
}

void ParticleSystem3D::startParticleSystem()
{
    if (_state == State::RUNNING)
        return;
    if (_render)
        _render->notifyStart();
    scheduleUpdate();
    _state = State::RUNNING;
}

void ParticleSystem3D::stopParticleSystem()
{
    if (_state == State::STOP)
        return;
    if (_render)
        _render->notifyStop();
    unscheduleUpdate();
    _state = State::STOP;
}

void ParticleSystem3D::pauseParticleSystem()
{
    if (_state == State::RUNNING)
        _state = State::PAUSE;
}

void ParticleSystem3D::resumeParticleSystem()
{
    if (_state == State::PAUSE)
        _state = State::RUNNING;
}

void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter)
{
    if (_emitter.get() == emitter)
        return;
    _emitter = emitter;
    if (_emitter)
        _emitter->setParticleSystem(this);
}

void ParticleSystem3D::setRender(Particle3DRender* render)
{
    if (_render.get() == render)
        return;
    // Both calls need the old render alive, so they come before the assignment that releases it.
    if (_render) {
        // A replaced render lets go of what it prepared on this system.
        if (auto* puRender = dynamic_cast<PURender*>(_render.get()))
            puRender->unprepare();
        _render->setParticleSystem(nullptr);
    }
    _render = render;
    if (_render)
        _render->setParticleSystem(this);
}

void ParticleSystem3D::addAffector(Particle3DAffector* affector)
{
    // A second entry would make update run the affector twice per particle.
    if (!affector || _affectors.contains(affector))
        return;
    affector->setParticleSystem(this);
    _affectors.pushBack(affector);
}

void ParticleSystem3D::removeAffector(int index)
{
    if (index < 0 || index >= _affectors.size())
        return;
    _affectors.erase(index);
}

void ParticleSystem3D::removeAllAffector()
{
    _affectors.clear();
}

Particle3DAffector* ParticleSystem3D::getAffector(int index) const
{
    if (index < 0 || index >= _affectors.size())
        return nullptr;
    return _affectors.at(index);
}

void ParticleSystem3D::update(float delta)
{
    if (_state != State::RUNNING)
        return;
    // The walk uses the pool's one cursor, so an emitter or affector that calls getFirst on this
    // pool restarts it. After lockLatestData on the current particle the remaining affectors still
    // get it, and the loop then goes on with its follower.
    for (Particle3D* particle = _particlePool.getFirst(); particle; particle = _particlePool.getNext()) {
        if (_emitter)
            _emitter->updateEmitter(particle, delta);
        for (Particle3DAffector* affector : _affectors)
            affector->updateAffector(particle, delta);
    }
}

void ParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, std::uint32_t /*flags*/)
{
    if (getAliveParticleCount() <= 0 || !_render)
        return;
    _render->render(renderer, transform, this);
}

} // namespace veved2d
