/*
 * Computes a force at a point from the slope of layered gradient noise inside a box. PUForceField
 * subtracts the corner of the box and passes the point to its factory, which scales it to 0..1 per
 * axis and takes noise differences on either side of it. PUNoise3D sums octaves, each hashing the
 * eight surrounding lattice corners through a permutation table. Setters on the field store the
 * value and pass it to the factory if there is one; the factory then regenerates its noise
 * settings and scale. A factory first comes into being in initialise, so until then forces are
 * zero.
 */
#include "engine/scene3d/particles/affectors/PUForceField.h"

#include <cmath>

namespace veved2d {

namespace {

const int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

// Eases the blend weight so that its first and second derivatives vanish at 0 and 1, which keeps
// neighbouring cells joined without visible seams. For example, 0.25 becomes about 0.104, while
// 0.5 stays 0.5.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double t, double a, double b) { return a + t * (b - a); }

// Uses the low four bits of the hash to choose a gradient and returns its dot product with the
// offset from the corner. Hash 5, for instance, picks x and z; bit 0 is set and bit 1 is not, so
// the result is -x + z.
double grad(int hash, double x, double y, double z)
{
    const int h = hash & 15;
    const double a = h < 8 ? x : y;
    const double b = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -a : a) + ((h & 2) ? -b : b);
}

// The lattice index of a finite coordinate, from the double itself.
int latticeIndex(double floored)
{
    // Reducing while still a double matters: converting a value beyond the range of int is
    // undefined. fmod keeps the sign of its input, so negatives are shifted up: -3 stays -3 and
    // then becomes 253.
    double reduced = std::fmod(floored, 256.0);
    if (reduced < 0.0)
        reduced += 256.0;
    return static_cast<int>(reduced) & 255;
}

// Written as a negated range test so that NaN, for which both comparisons fail, counts as outside.
bool outsideUnit(float v) { return !(v >= 0.0f && v <= 1.0f); }

} // namespace

// Noise

void PUNoise3D::initialise(uint16_t octaves, double frequency, double amplitude, double persistence)
{
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    // The table is stored twice in a row so that octave can add an index to an entry without
    // wrapping the sum.
    for (int i = 0; i < 256; ++i)
        _permutation[i] = _permutation[i + 256] = kPermutation[i];
}

double PUNoise3D::octave(double x, double y, double z) const
{
    // Infinity minus its own floor is NaN, which would spread through the whole blend.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 0.0;
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = latticeIndex(fx), Y = latticeIndex(fy), Z = latticeIndex(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const int* P = _permutation;
    // Hashes one axis at a time. An entry plus a lattice index is at most 255 + 255 = 510, so even
    // the + 1 lookups end at 511, the last slot of the doubled table.
    const int A = P[X] + Y, AA = P[A] + Z, AB = P[A + 1] + Z;
    const int B = P[X + 1] + Y, BA = P[B] + Z, BB = P[B + 1] + Z;
    const double value = lerp(
        w,
        lerp(v, lerp(u, grad(P[AA], x, y, z), grad(P[BA], x - 1, y, z)),
             lerp(u, grad(P[AB], x, y - 1, z), grad(P[BB], x - 1, y - 1, z))),
        lerp(v, lerp(u, grad(P[AA + 1], x, y, z - 1), grad(P[BA + 1], x - 1, y, z - 1)),
             lerp(u, grad(P[AB + 1], x, y - 1, z - 1), grad(P[BB + 1], x - 1, y - 1, z - 1))));
    // Folds negative values upwards, so an octave is never below zero and has creases where the
    // signed noise crosses it.
    return std::fabs(value);
}

// Doubles the frequency and multiplies the amplitude by the persistence at each step. With
// frequency 1, amplitude 1, persistence 3 and two octaves, the sum is octave(p) * 1 + octave(2p) *
// 3.
double PUNoise3D::noise(double x, double y, double z) const
{
    double result = 0.0;
    double f = _frequency;
    double a = _amplitude;
    // Once the frequency overflows to infinity, further octaves could add no detail, so a large
    // octave count ends early.
    for (uint16_t i = 0; i < _octaves && std::isfinite(f); ++i) {
        result += octave(f * x, f * y, f * z) * a;
        f *= 2.0;
        a *= _persistence;
    }
    return result;
}

// Calculation factories

PUForceFieldCalculationFactory::PUForceFieldCalculationFactory() : _worldSize(PUForceField::defaultWorldSize) {}

// Like the setters below, stores first and regenerates second, because regenerate passes the
// members on to generate.
void PUForceFieldCalculationFactory::setOctaves(uint16_t octaves)
{
    _octaves = octaves;
    regenerate();
}

void PUForceFieldCalculationFactory::setFrequency(double frequency)
{
    _frequency = frequency;
    regenerate();
}

void PUForceFieldCalculationFactory::setAmplitude(double amplitude)
{
    _amplitude = amplitude;
    regenerate();
}

void PUForceFieldCalculationFactory::setPersistence(double persistence)
{
    _persistence = persistence;
    regenerate();
}

void PUForceFieldCalculationFactory::setForceFieldSize(unsigned int forceFieldSize)
{
    // The size goes straight to generate and is not stored in this class. Zero is ignored and
    // leaves the current state alone.
    if (forceFieldSize != 0)
        generate(forceFieldSize, _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

void PUForceFieldCalculationFactory::setWorldSize(const Vec3& worldSize)
{
    if (worldSize.isZero())
        return;
    _worldSize = worldSize;
    regenerate();
}

void PURealTimeForceFieldCalculationFactory::generate(unsigned int /*forceFieldSize*/, uint16_t octaves,
                                                      double frequency, double amplitude, double persistence,
                                                      const Vec3& worldSize)
{
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    _worldSize = worldSize;
    // Cheap enough to run on each setter call: it copies settings and the table but evaluates no
    // noise.
    _noise3D.initialise(octaves, frequency, amplitude, persistence);
    // The scale is a reciprocal, so a zero size must not reach the division; the earlier scale
    // stays in place.
    if (!worldSize.isZero())
        _mapScale = Vec3(1.0f / worldSize.x, 1.0f / worldSize.y, 1.0f / worldSize.z);
}

void PURealTimeForceFieldCalculationFactory::determineForce(const Vec3& position, Vec3& force, float delta)
{
    _mappedPosition = Vec3(_mapScale.x * position.x, _mapScale.y * position.y, _mapScale.z * position.z);
    const Vec3& m = _mappedPosition;
    // Leaves force as the caller set it, which is why PUForceField::determineForce clears it
    // beforehand.
    if (outsideUnit(m.x) || outsideUnit(m.y) || outsideUnit(m.z))
        return;
    const double d = delta;
    // Samples both sides along each axis, so the force points towards rising noise. The difference
    // is not divided by the distance, so delta affects strength, and a delta of 0 gives no force.
    // Subtracting in double before narrowing preserves small differences.
    force.x = static_cast<float>(_noise3D.noise(m.x + d, m.y, m.z) - _noise3D.noise(m.x - d, m.y, m.z));
    force.y = static_cast<float>(_noise3D.noise(m.x, m.y + d, m.z) - _noise3D.noise(m.x, m.y - d, m.z));
    force.z = static_cast<float>(_noise3D.noise(m.x, m.y, m.z + d) - _noise3D.noise(m.x, m.y, m.z - d));
}

// Force field

const Vec3 PUForceField::defaultWorldSize(500.0f, 500.0f, 500.0f);

PUForceField::PUForceField() : _worldSize(defaultWorldSize) {}

void PUForceField::initialise(int type, unsigned int forceFieldSize, uint16_t octaves, double frequency,
                              double amplitude, double persistence, const Vec3& worldSize)
{
    _forceFieldType = type;
    // Replaces and frees an earlier factory, so pointers from getForceCalculationFactory become
    // stale. FF_MATRIX_CALC builds none and regenerates the current one if it exists.
    if (type != FF_MATRIX_CALC)
        _factory.reset(new PURealTimeForceFieldCalculationFactory());
    if (_factory)
        _factory->generate(forceFieldSize, octaves, frequency, amplitude, persistence, worldSize);
}

void PUForceField::initialise(int type, const Vec3& position, unsigned int forceFieldSize, uint16_t octaves,
                              double frequency, double amplitude, double persistence, const Vec3& worldSize)
{
    initialise(type, forceFieldSize, octaves, frequency, amplitude, persistence, worldSize);
    // Turns a centre into the low corner of the box. With centre 0 and size 500 the corner is
    // -250, so a point at 0 lies 250 inside and maps to 0.5.
    _forceFieldPositionBase = position - worldSize / 2.0f;
}

void PUForceField::setOctaves(uint16_t octaves)
{
    _octaves = octaves;
    if (_factory)
        _factory->setOctaves(octaves);
}

void PUForceField::setFrequency(double frequency)
{
    _frequency = frequency;
    if (_factory)
        _factory->setFrequency(frequency);
}

void PUForceField::setAmplitude(double amplitude)
{
    _amplitude = amplitude;
    if (_factory)
        _factory->setAmplitude(amplitude);
}

void PUForceField::setPersistence(double persistence)
{
    _persistence = persistence;
    if (_factory)
        _factory->setPersistence(persistence);
}

void PUForceField::setForceFieldSize(unsigned int forceFieldSize)
{
    _forceFieldSize = forceFieldSize;
    if (_factory)
        _factory->setForceFieldSize(forceFieldSize);
}

void PUForceField::setWorldSize(const Vec3& worldSize)
{
    // The corner stays where it is, so the box grows from there and not about its centre: with
    // corner -250, size 1000 covers -250 to 750.
    _worldSize = worldSize;
    if (_factory)
        _factory->setWorldSize(worldSize);
}

void PUForceField::setForceFieldType(int type)
{
    _forceFieldType = type;
    // Rebuilds from the settings stored in this object. Without a factory only the type is
    // recorded, and initialise is still needed.
    if (_factory)
        initialise(type, _forceFieldSize, _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

void PUForceField::determineForce(const Vec3& position, Vec3& force, float delta)
{
    // Must come first, since the factory writes nothing for a point outside the box.
    force = Vec3(0.0f, 0.0f, 0.0f);
    if (_factory)
        _factory->determineForce(position - _forceFieldPositionBase, force, delta);
}

} // namespace veved2d
