/*
 * Checks quaternion interpolation, inversion, normalisation, products and conversions, mostly with
 * rotations about z, where the right answer follows from one half angle. aboutZ() builds the
 * expected values from sine and cosine, without the class's own axis-angle code, so that code can
 * be checked against it as well. Where rounding in trigonometry enters, the tests compare through
 * quatNear or EXPECT_NEAR; elsewhere they use the class's own equality.
 */
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"

#include "MathAssert.h"

#include <cmath>

namespace veved2d {
namespace {

using mathtest::kPi;
using mathtest::quatNear;
using mathtest::vec3Near;

// A turn by angle about +z has z = sin(angle / 2) and w = cos(angle / 2). For kPi / 2 that is
// about (0, 0, 0.7071, 0.7071), a unit quaternion.
Quaternion aboutZ(float angle)
{
    return Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

float quatLength(const Quaternion& q)
{
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

TEST(QuaternionTest, SlerpHalfwayBetweenIdentityAndQuarterTurn)
{
    Quaternion q;
    Quaternion::slerp(Quaternion::identity(), aboutZ(kPi / 2), 0.5f, &q);
    EXPECT_TRUE(quatNear(q, aboutZ(kPi / 4), 2e-6f));
    EXPECT_NEAR(1.0f, quatLength(q), 2e-6f);

    // At 0.5 a normalised lerp would give the same rotation as slerp. At 0.25 the two differ, so
    // this is the case that shows the angle growing evenly with t: a quarter of kPi / 2 is kPi /
    // 8.
    Quaternion::slerp(Quaternion::identity(), aboutZ(kPi / 2), 0.25f, &q);
    EXPECT_TRUE(quatNear(q, aboutZ(kPi / 8), 1e-5f));
}

TEST(QuaternionTest, SlerpEndsAndExtrapolation)
{
    const Quaternion a = aboutZ(0.3f), b = aboutZ(1.2f);
    Quaternion q;
    Quaternion::slerp(a, b, 0.0f, &q);
    EXPECT_EQ(a, q);
    Quaternion::slerp(a, b, 1.0f, &q);
    EXPECT_EQ(b, q);
    Quaternion::slerp(a, a, 0.7f, &q);
    EXPECT_EQ(a, q);

    // Outside 0..1 just finite components are asked for, no particular rotation.
    Quaternion::slerp(a, b, 1.5f, &q);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    Quaternion::slerp(a, b, -0.5f, &q);
    EXPECT_TRUE(std::isfinite(q.z) && std::isfinite(q.w));

    // Opposite hemispheres take the short way round.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // negB is the same rotation as b, so the midpoint is still (0.3 + 1.2) / 2 = 0.75. The result
    // may come back as mid or as -mid, hence the absolute dot product; x and y are left out
    // because mid has zeros there.
    Quaternion::slerp(a, negB, 0.5f, &q);
    const Quaternion mid = aboutZ(0.75f);
    EXPECT_NEAR(1.0f, std::fabs(q.z * mid.z + q.w * mid.w), 1e-5f);
}

TEST(QuaternionTest, LerpAndSquad)
{
    Quaternion q;
    Quaternion::lerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.5f, &q);
    EXPECT_EQ(Quaternion(0, 0, 0.5f, 0.5f), q); // not normalised

    const Quaternion a = Quaternion::identity(), b = aboutZ(kPi / 2);
    // With the two ends repeated as the other two arguments, squad has to agree with slerp at the
    // halfway point.
    Quaternion::squad(a, b, a, b, 0.5f, &q);
    EXPECT_TRUE(quatNear(q, aboutZ(kPi / 4), 1e-5f));
    Quaternion::squad(a, a, a, a, 0.3f, &q);
    EXPECT_EQ(a, q);
}

TEST(QuaternionTest, InverseAndNormalizeGuards)
{
    // A zero quaternion has no inverse: the call reports false and the value stays zero.
    Quaternion zero(0, 0, 0, 0);
    EXPECT_FALSE(zero.inverse());
    EXPECT_TRUE(zero.isZero());

    Quaternion unit = aboutZ(1.0f);
    Quaternion inv = unit.getInversed();
    Quaternion product;
    Quaternion::multiply(unit, inv, &product);
    EXPECT_TRUE(quatNear(product, Quaternion::identity()));

    // The inverse is the conjugate divided by the squared length, 2 / 4 = 0.5. A bare conjugate
    // would leave 2, which a unit quaternion could not reveal.
    Quaternion two(0, 0, 0, 2);
    EXPECT_TRUE(two.inverse());
    EXPECT_EQ(Quaternion(0, 0, 0, 0.5f), two);

    // Too short to normalise, so it has to stay as it is instead of becoming (1, 0, 0, 0).
    Quaternion tiny(1e-7f, 0, 0, 0);
    tiny.normalize();
    EXPECT_EQ(Quaternion(1e-7f, 0, 0, 0), tiny);
    EXPECT_TRUE(quatNear(Quaternion(0, 0, 3, 4).getNormalized(), Quaternion(0, 0, 0.6f, 0.8f)));
    EXPECT_EQ(Quaternion(-1, -2, -3, 4), Quaternion(1, 2, 3, 4).getConjugated());
}

TEST(QuaternionTest, HamiltonProductAndAxisAngle)
{
    // The order of the factors matters: the reversed product would be -k.
    EXPECT_EQ(Quaternion(0, 0, 1, 0), Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0)); // i·j = k
    EXPECT_TRUE(quatNear(aboutZ(kPi / 4) * aboutZ(kPi / 4), aboutZ(kPi / 2)));

    Quaternion q;
    Quaternion::createFromAxisAngle(Vec3(0, 0, 5), kPi / 2, &q); // axis normalised
    EXPECT_TRUE(quatNear(q, aboutZ(kPi / 2)));
    EXPECT_TRUE(quatNear(Quaternion(Vec3(0, 0, 1), kPi / 2), q));

    Vec3 axis;
    EXPECT_NEAR(kPi / 2, q.toAxisAngle(&axis), 1e-6f);
    EXPECT_TRUE(vec3Near(axis, Vec3(0, 0, 1)));

    Mat4 rotation;
    Mat4::createRotationZ(kPi / 2, &rotation);
    // Ties the turning direction of matrices to that of quaternions: a transposed matrix would
    // give the opposite sign in z.
    EXPECT_TRUE(quatNear(Quaternion(rotation), q));

    EXPECT_TRUE(Quaternion().isIdentity());
    EXPECT_TRUE(Quaternion::identity().isIdentity());
    EXPECT_TRUE(Quaternion::zero().isZero());
}

} // namespace
} // namespace veved2d
