/*
 * Tests the 4 by 4 matrix: its storage layout, composition, inversion, decomposition, camera
 * projections and rotations. Most cases build a matrix from simple parts and check where known
 * points land, which catches a wrong order or sign better than comparing elements alone. Composing
 * multiplies on the right, so the operation added last acts first on a point. Functions that can
 * fail report it by returning false or by leaving their destination as it was, and the tests
 * preset outputs to prove that.
 */
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"

#include "MathAssert.h"

#include <cmath>

namespace veved2d {
namespace {

using mathtest::kPi;
using mathtest::matNear;
using mathtest::quatNear;
using mathtest::vec3Near;

// Builds a matrix that scales, then turns a quarter about z, then moves. The three scales differ
// so that a mixed-up axis shows, and their product 2 * 3 * 4 gives the determinant of 24, which
// the turn does not change.
Mat4 sampleTransform()
{
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    m.rotateZ(kPi / 2);
    m.scale(2, 3, 4);
    return m;
}

TEST(Mat4Test, RowMajorConstructorStoresColumnMajor)
{
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Arguments are written row by row, but the element at row r and column c is stored at c * 4 +
    // r. The 2 in row 0, column 1 therefore lands at index 4, and a translation occupies indices
    // 12 to 14.
    EXPECT_EQ(1, m.m[0]);
    EXPECT_EQ(2, m.m[4]);
    EXPECT_EQ(3, m.m[8]);
    EXPECT_EQ(4, m.m[12]);
    EXPECT_EQ(5, m.m[1]);
    EXPECT_EQ(16, m.m[15]);

    // The array constructor takes the stored order as it is, unlike the one with sixteen values.
    const Mat4 copy(m.m);
    EXPECT_TRUE(matNear(copy, m, 0));
    EXPECT_TRUE(matNear(m.getTransposed(), Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), 0));
}

TEST(Mat4Test, IdentityIsBitExact)
{
    EXPECT_TRUE(Mat4().isIdentity());
    EXPECT_TRUE(Mat4::IDENTITY.isIdentity());
    Mat4 m;
    // Negative zero equals zero as a number but has a different sign bit, so a matrix that acts as
    // the identity can still fail this check.
    m.m[1] = -0.0f;
    EXPECT_FALSE(m.isIdentity());

    Mat4 n;
    n.setZero();
    n.negate();
    EXPECT_TRUE(std::signbit(n.m[0])); // 0 becomes -0
}

TEST(Mat4Test, ComposingMultipliesOnTheRight)
{
    Mat4 m;
    Mat4::createTranslation(10, 0, 0, &m);
    m.scale(2);
    Vec3 p(1, 0, 0);
    m.transformPoint(&p);
    EXPECT_EQ(Vec3(12, 0, 0), p); // scaled first, then moved

    Vec3 dir;
    m.transformVector(Vec3(1, 0, 0), &dir);
    EXPECT_EQ(Vec3(2, 0, 0), dir); // directions ignore the translation

    Mat4 t, s, product;
    Mat4::createTranslation(10, 0, 0, &t);
    Mat4::createScale(2, 2, 2, &s);
    Mat4::multiply(t, s, &product);
    EXPECT_TRUE(matNear(product, m, 0));
    EXPECT_TRUE(matNear(t * s, m, 0));
    // Writing the result straight into an operand would spoil values still to be read. Two moves
    // by 10 must add up to 20.
    Mat4::multiply(t, t, &t); // destination may be an operand
    EXPECT_EQ(20, t.m[12]);

    const Vec4 v = m * Vec4(1, 0, 0, 1);
    EXPECT_EQ(Vec4(12, 0, 0, 1), v);
}

TEST(Mat4Test, InverseAndDeterminant)
{
    const Mat4 m = sampleTransform();
    EXPECT_NEAR(24.0f, m.determinant(), 1e-4f);
    EXPECT_TRUE(matNear(m * m.getInversed(), Mat4::IDENTITY));

    Mat4 zero;
    zero.setZero();
    // A failed inverse leaves the matrix as it was, and getInversed then returns an unchanged copy
    // with no sign of failure, so callers who need to know have to use inverse.
    Mat4 z = zero;
    EXPECT_FALSE(z.inverse());
    EXPECT_TRUE(matNear(z, zero, 0));
    EXPECT_TRUE(matNear(zero.getInversed(), zero, 0));

    // Determinant 1e-39 is below the tolerance.
    Mat4 tiny;
    Mat4::createScale(1e-13f, 1e-13f, 1e-13f, &tiny);
    const Mat4 before = tiny;
    EXPECT_FALSE(tiny.inverse());
    EXPECT_TRUE(matNear(tiny, before, 0));
}

TEST(Mat4Test, DecomposeScaleRotationTranslation)
{
    Vec3 scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(sampleTransform().decompose(&scale, &rotation, &translation));
    EXPECT_TRUE(vec3Near(scale, Vec3(2, 3, 4)));
    EXPECT_TRUE(vec3Near(translation, Vec3(1, 2, 3)));
    // A quarter turn has a half angle of 45 degrees, so z and w are both the square root of one
    // half.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(quatNear(rotation, Quaternion(0, 0, h, h)));

    // A mirrored matrix gets a negative z scale and no extra rotation.
    Mat4 mirror;
    Mat4::createScale(1, 1, -1, &mirror);
    // Outputs that are not wanted may be null.
    ASSERT_TRUE(mirror.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(Vec3(1, 1, -1), scale);
    EXPECT_TRUE(quatNear(rotation, Quaternion::identity()));
}

TEST(Mat4Test, DecomposeWithZeroColumn)
{
    Mat4 m;
    m.m[0] = 0; // zero x axis
    Vec3 scale, translation;
    // The preset values show that a failed decomposition does not write the rotation.
    Quaternion rotation(1, 2, 3, 4);
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(Quaternion(1, 2, 3, 4), rotation);
    // A zero axis has no direction, so just the rotation is impossible. Scale and translation can
    // still be read when no rotation is requested.
    EXPECT_TRUE(m.decompose(&scale, nullptr, &translation));
    EXPECT_EQ(Vec3(0, 1, 1), scale);
    EXPECT_TRUE(m.decompose(nullptr, nullptr, &translation));
    EXPECT_FALSE(m.getRotation(&rotation));
}

TEST(Mat4Test, PerspectiveGuardLeavesDestinationUntouched)
{
    // Half of 180 degrees has an unbounded tangent, and halves of 0 and 360 have a tangent of zero
    // or nearly so. No usable projection exists for these, and the fill value 7 reveals any write.
    for (float fov : {180.0f, 0.0f, 360.0f}) {
        Mat4 dst;
        for (float& v : dst.m)
            v = 7;
        Mat4::createPerspective(fov, 1.5f, 1, 100, &dst);
        for (float v : dst.m)
            EXPECT_EQ(7, v) << fov;
    }

    Mat4 p;
    // The tangent of half of 90 degrees is 1, so y scales by 1 and x by 1 / 2 for the aspect
    // ratio. Depth uses -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3, and the -1 at index
    // 11 puts -z into w for the perspective division.
    Mat4::createPerspective(90, 2, 1, 3, &p);
    Mat4 expected;
    expected.setZero();
    expected.m[0] = 0.5f;
    expected.m[5] = 1;
    expected.m[10] = -2;
    expected.m[11] = -1;
    expected.m[14] = -3;
    EXPECT_TRUE(matNear(p, expected, 1e-6f));
}

TEST(Mat4Test, OrthographicMapsTheBoxToClipSpace)
{
    Mat4 ortho;
    // The far corner of the box maps to (1, 1). Depth changes sign, so z = 1 lands on -1, because
    // the view looks along negative z.
    Mat4::createOrthographicOffCenter(0, 100, 0, 50, -1, 1, &ortho);
    Vec3 p(100, 50, 0), q(0, 0, 1);
    ortho.transformPoint(&p);
    ortho.transformPoint(&q);
    EXPECT_TRUE(vec3Near(p, Vec3(1, 1, 0)));
    EXPECT_TRUE(vec3Near(q, Vec3(-1, -1, -1)));

    Mat4 centred;
    // The width and height are centred on the origin, so half of each, (2, 1), is the edge that
    // maps to 1.
    Mat4::createOrthographic(4, 2, -1, 1, &centred);
    Vec3 c(2, 1, 0);
    centred.transformPoint(&c);
    EXPECT_TRUE(vec3Near(c, Vec3(1, 1, 0)));
}

TEST(Mat4Test, LookAtAndBillboard)
{
    Mat4 view;
    // The camera looks along -x, so its right side is world -z and a point there gets a positive
    // x. The target is 5 in front, which means z = -5. The up vector has length 2 and must not
    // scale the result.
    Mat4::createLookAt(Vec3(5, 0, 0), Vec3(0, 0, 0), Vec3(0, 2, 0), &view);
    Vec3 origin, side(0, 0, -1);
    view.transformPoint(Vec3(0, 0, 0), &origin);
    view.transformPoint(&side);
    EXPECT_TRUE(vec3Near(origin, Vec3(0, 0, -5)));
    EXPECT_TRUE(vec3Near(side, Vec3(1, 0, -5)));

    // Camera on the object without a forward vector: no rotation.
    Mat4 board;
    Mat4::createBillboard(Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(0, 1, 0), &board);
    Mat4 moved;
    Mat4::createTranslation(1, 2, 3, &moved);
    EXPECT_TRUE(matNear(board, moved, 0));

    // The rotation is the transposed look-at from the object to the camera.
    Mat4::createBillboard(Vec3(1, 2, 3), Vec3(1, 2, 8), Vec3(0, 1, 0), &board);
    // This is a half turn about y plus the translation, so the object's local -z axis points at
    // the camera.
    const Mat4 expected(-1, 0, 0, 1, 0, 1, 0, 2, 0, 0, -1, 3, 0, 0, 0, 1);
    EXPECT_TRUE(matNear(board, expected));

    // Camera on the object with a forward vector: looks at object - forward.
    Mat4::createBillboard(Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(0, 1, 0), Vec3(0, 0, -1), &board);
    EXPECT_TRUE(matNear(board, expected));
}

TEST(Mat4Test, RotationsAgree)
{
    Mat4 z, axis, fromQuat;
    Mat4::createRotationZ(kPi / 2, &z);
    Mat4::createRotation(Vec3(0, 0, 2), kPi / 2, &axis); // axis normalised
    const float h = std::sqrt(0.5f);
    Mat4::createRotation(Quaternion(0, 0, h, h), &fromQuat);
    EXPECT_TRUE(matNear(axis, z));
    EXPECT_TRUE(matNear(fromQuat, z));

    Mat4 x, y;
    Mat4::createRotationX(kPi / 2, &x);
    Mat4::createRotationY(kPi / 2, &y);
    // Positive turns are right-handed: about x, y goes to z, and about y, z goes to x.
    Vec3 py(0, 1, 0), pz(0, 0, 1);
    x.transformVector(&py);
    y.transformVector(&pz);
    EXPECT_TRUE(vec3Near(py, Vec3(0, 0, 1)));
    EXPECT_TRUE(vec3Near(pz, Vec3(1, 0, 0)));

    // Up is the turned y axis, which now points along -x. Forward is negative z, and a turn about
    // z leaves it alone.
    Vec3 up, forward;
    z.getUpVector(&up);
    z.getForwardVector(&forward);
    EXPECT_TRUE(vec3Near(up, Vec3(-1, 0, 0)));
    EXPECT_TRUE(vec3Near(forward, Vec3(0, 0, -1)));
}

TEST(Mat4Test, ElementWiseArithmetic)
{
    Mat4 a;
    // The scalar is added to all sixteen elements, not just the diagonal, so the identity becomes
    // 2 on the diagonal and 1 elsewhere.
    a.add(1);
    EXPECT_EQ(2, a.m[0]);
    EXPECT_EQ(1, a.m[1]);
    const Mat4 sum = a + Mat4::IDENTITY;
    EXPECT_EQ(3, sum.m[0]);
    EXPECT_TRUE(matNear(sum - Mat4::IDENTITY, a, 0));
    Mat4 twice;
    // The result goes to the destination and the source stays as it was, which is why negating it
    // afterwards still gives -2.
    a.multiply(2, &twice);
    EXPECT_EQ(4, twice.m[0]);
    EXPECT_EQ(-2, (-a).m[0]);
}

} // namespace
} // namespace veved2d
