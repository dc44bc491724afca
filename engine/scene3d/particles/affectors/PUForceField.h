/*
 * Declares a box-shaped force field in three layers: a noise generator, a factory that turns noise
 * into a force, and the field that places it in the world. The field owns its factory and forwards
 * settings and queries to it, translating points into box coordinates on the way. Call initialise
 * before asking for forces; before that, setters only record values.
 */
#pragma once

#include "engine/base/math/Vec3.h"

#include <cstdint>
#include <memory>

namespace veved2d {

// Multi-octave improved gradient noise (absolute values), in doubles.
class PUNoise3D {
public:
    virtual ~PUNoise3D() = default;

    // Call before noise: it fills the permutation table, which starts as zeros and would give
    // every corner the same gradient.
    void initialise(uint16_t octaves, double frequency = 1.0, double amplitude = 1.0, double persistence = 1.0);
    // 0 for a non-finite coordinate.
    double noise(double x, double y, double z) const;
    double noise(const Vec3& position) const { return noise(position.x, position.y, position.z); }

private:
    double octave(double x, double y, double z) const;

    // Holds 256 entries twice over, so lookups up to index 511 need no wrapping.
    int _permutation[512] = {};
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
};

// Computes the force of a field at a point.
class PUForceFieldCalculationFactory {
public:
    PUForceFieldCalculationFactory();
    virtual ~PUForceFieldCalculationFactory() = default;

    // Must take over all the settings passed in, since the setters rely on it to make a new value
    // effective.
    virtual void generate(unsigned int forceFieldSize, uint16_t octaves, double frequency, double amplitude,
                          double persistence, const Vec3& worldSize) = 0;
    // May leave force unwritten, so callers set it to a default beforehand. The position is
    // relative to the low corner of the box.
    virtual void determineForce(const Vec3& position, Vec3& force, float delta) = 0;

    virtual uint16_t getOctaves() const { return _octaves; }
    virtual void setOctaves(uint16_t octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    // A fixed 1 in this base class, which regenerate passes on; a factory that uses a grid size
    // has to override this.
    virtual unsigned int getForceFieldSize() const { return 1; }
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual const Vec3& getWorldSize() const { return _worldSize; }
    // A zero vector is ignored.
    virtual void setWorldSize(const Vec3& worldSize);

    // The reciprocal of the world size per axis: a side of 500 gives 0.002, so position 250 maps
    // to 0.5.
    const Vec3& getMapScale() const { return _mapScale; }

protected:
    // Calls the virtual generate, so it must not be used from this class's constructor, where the
    // override is not yet reachable.
    void regenerate() { generate(getForceFieldSize(), _octaves, _frequency, _amplitude, _persistence, _worldSize); }

    PUNoise3D _noise3D;
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _mapScale;
    Vec3 _worldSize;
    // Scratch space overwritten by each determineForce call that maps a point, so one factory
    // can't serve several threads at once.
    Vec3 _mappedPosition;
};

// Evaluates the noise gradient on demand.
class PURealTimeForceFieldCalculationFactory : public PUForceFieldCalculationFactory {
public:
    void generate(unsigned int forceFieldSize, uint16_t octaves, double frequency, double amplitude,
                  double persistence, const Vec3& worldSize) override;
    // Unchanged for a point outside the world box.
    void determineForce(const Vec3& position, Vec3& force, float delta) override;
};

// A noise force field placed in the world.
class PUForceField {
public:
    enum ForceFieldType { FF_REALTIME_CALC = 0, FF_MATRIX_CALC = 1 };

    static const Vec3 defaultWorldSize;

    PUForceField();
    virtual ~PUForceField() = default;

    virtual void initialise(int type, unsigned int forceFieldSize, uint16_t octaves, double frequency,
                            double amplitude, double persistence, const Vec3& worldSize);
    // Here position is the centre of the box; the overload without it leaves the placement
    // unchanged.
    virtual void initialise(int type, const Vec3& position, unsigned int forceFieldSize, uint16_t octaves,
                            double frequency, double amplitude, double persistence, const Vec3& worldSize);

    virtual uint16_t getOctaves() const { return _octaves; }
    virtual void setOctaves(uint16_t octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    virtual unsigned int getForceFieldSize() const { return _forceFieldSize; }
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual const Vec3& getWorldSize() const { return _worldSize; }
    virtual void setWorldSize(const Vec3& worldSize);

    int getForceFieldType() const { return _forceFieldType; }
    void setForceFieldType(int type);
    const Vec3& getForceFieldPositionBase() const { return _forceFieldPositionBase; }
    // Takes the low corner, not the centre, and needs no regeneration because the offset is
    // applied at each query.
    void setForceFieldPositionBase(const Vec3& position) { _forceFieldPositionBase = position; }
    // Still owned by the field and null until a factory is built. Fetch it again after initialise
    // or setForceFieldType, which can replace it.
    PUForceFieldCalculationFactory* getForceCalculationFactory() const { return _factory.get(); }

    // Zero without a factory.
    void determineForce(const Vec3& position, Vec3& force, float delta);

private:
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _worldSize;
    unsigned int _forceFieldSize = 64;
    // Sole ownership makes the field movable at most, not copyable.
    std::unique_ptr<PUForceFieldCalculationFactory> _factory;
    Vec3 _forceFieldPositionBase;
    int _forceFieldType = FF_REALTIME_CALC;
};

} // namespace veved2d
