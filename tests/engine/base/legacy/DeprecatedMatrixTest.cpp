/*
 * Checks the old C-style matrix and vector functions against the newer types they stand on. The
 * stack tests select a matrix stack by mode, change it through the old calls and read the result
 * from the Director, whose stacks are the state both sides share; the fixture therefore resets the
 * stacks and the mode before each test. The helper tests need no Director: they compare each
 * function with the matching operation of the math types. The helpers write through their first
 * argument and return it, so a call can be dereferenced inside an expectation.
 */
#include "engine/base/legacy/DeprecatedMatrix.h"
#include "engine/base/Director.h"

#include "support/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using veved2d::Director;
using veved2d::Mat4;
using veved2d::Vec2;
using veved2d::Vec3;
using veved2d::Vec4;
using Kind = Director::MATRIX_STACK_TYPE;

::testing::AssertionResult kmMatrixNear(const Mat4& a, const Mat4& b, float tolerance = 1e-5f)
{
    // Compares the elements one by one with an absolute tolerance and names the first that
    // differs. Rounding differs between ways of building the same matrix, so exact equality would
    // be too strict.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " != " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

Mat4 kmTranslation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

Mat4 kmScaling(float s)
{
    Mat4 m;
    Mat4::createScale(s, s, s, &m);
    return m;
}

// A director with a headless view, purged at the end; the mode starts as
// the model-view.
class KmGLStacks : public ::testing::Test {
protected:
    // The view is released right after being handed over, leaving the Director to hold it. The
    // matrix calls that follow rely on the Director being set up, and the mode is set explicitly
    // because it is not part of the stacks being reset.
    void SetUp() override
    {
        director = Director::getInstance();
        auto* view = new testsupport::HeadlessGLView(480, 320, &record);
        director->setOpenGLView(view);
        view->release();
        director->resetMatrixStack();
        veved2d::kmGLMatrixMode(veved2d::KM_GL_MODELVIEW);
    }

    // The mode is put back while the Director is still up. The main loop call after end() belongs
    // to the purge, so that the next test begins with a fresh Director.
    void TearDown() override
    {
        veved2d::kmGLMatrixMode(veved2d::KM_GL_MODELVIEW);
        director->end();
        director->mainLoop();
    }

    // Returns a reference into the live stack, so the expectations call it again after each push,
    // pop or load instead of keeping it.
    const Mat4& top(Kind kind) const { return director->getMatrix(kind); }

    testsupport::ViewRecord record;
    Director* director = nullptr;
};

TEST_F(KmGLStacks, TheModeSelectsTheStackAndOtherValuesAreIgnored)
{
    const Mat4 a = kmTranslation(1, 2, 3);
    veved2d::kmGLMatrixMode(veved2d::KM_GL_PROJECTION);
    veved2d::kmGLLoadMatrix(&a);
    EXPECT_TRUE(kmMatrixNear(top(Kind::MATRIX_STACK_PROJECTION), a));
    EXPECT_TRUE(kmMatrixNear(top(Kind::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY));

    // The texture mode is chosen before the bad values so that a fallback to another mode would
    // show: the next load would then land on the wrong stack. 0x16FF and 0x1703 lie just outside
    // the OpenGL mode values 0x1700 to 0x1702.
    veved2d::kmGLMatrixMode(veved2d::KM_GL_TEXTURE);
    for (unsigned int bad : {0u, 1u, 2u, 0x16FFu, 0x1703u, 0xFFFFFFFFu})
        veved2d::kmGLMatrixMode(bad);
    const Mat4 b = kmScaling(3);
    veved2d::kmGLLoadMatrix(&b);
    EXPECT_TRUE(kmMatrixNear(top(Kind::MATRIX_STACK_TEXTURE), b));
    EXPECT_TRUE(kmMatrixNear(top(Kind::MATRIX_STACK_PROJECTION), a));

    veved2d::kmGLMatrixMode(veved2d::KM_GL_PROJECTION);
    // The pushed copy takes the identity and the pop brings the old matrix back. Had the push gone
    // to another stack, the identity would have replaced the projection for good.
    veved2d::kmGLPushMatrix();
    veved2d::kmGLLoadIdentity();
    veved2d::kmGLPopMatrix();
    EXPECT_TRUE(kmMatrixNear(top(Kind::MATRIX_STACK_PROJECTION), a)) << "the push went to the projection stack";
    // A null matrix is ignored and leaves the top of the stack as it was.
    veved2d::kmGLLoadMatrix(nullptr);
    EXPECT_TRUE(kmMatrixNear(top(Kind::MATRIX_STACK_PROJECTION), a));
}

TEST_F(KmGLStacks, GetMatrixReadsTheStackItsModeNames)
{
    // Three different matrices are loaded straight through the Director, so a mix-up between
    // stacks cannot go unnoticed.
    const Mat4 texture = kmScaling(2), projection = kmTranslation(0, 5, 0), modelView = kmTranslation(7, 0, 0);
    director->loadMatrix(Kind::MATRIX_STACK_TEXTURE, texture);
    director->loadMatrix(Kind::MATRIX_STACK_PROJECTION, projection);
    director->loadMatrix(Kind::MATRIX_STACK_MODELVIEW, modelView);
    Mat4 out;
    veved2d::kmGLGetMatrix(veved2d::KM_GL_TEXTURE, &out);
    EXPECT_TRUE(kmMatrixNear(out, texture)) << "whatever the current mode";
    veved2d::kmGLGetMatrix(veved2d::KM_GL_PROJECTION, &out);
    EXPECT_TRUE(kmMatrixNear(out, projection));
    veved2d::kmGLGetMatrix(veved2d::KM_GL_MODELVIEW, &out);
    EXPECT_TRUE(kmMatrixNear(out, modelView));

    // An unknown mode has to leave the output alone, so a caller that passes one keeps whatever it
    // had there, here the scaling by 9.
    Mat4 untouched = kmScaling(9);
    veved2d::kmGLGetMatrix(0x1703u, &untouched);
    EXPECT_TRUE(kmMatrixNear(untouched, kmScaling(9)));
    // There is nothing to compare; the call just has to return when the output is null.
    veved2d::kmGLGetMatrix(veved2d::KM_GL_TEXTURE, nullptr);
}

TEST_F(KmGLStacks, PushPopLoadAndMultiplyWorkOnEachStack)
{
    const struct {
        unsigned int mode;
        Kind kind;
    } stacks[] = {{veved2d::KM_GL_MODELVIEW, Kind::MATRIX_STACK_MODELVIEW},
                  {veved2d::KM_GL_PROJECTION, Kind::MATRIX_STACK_PROJECTION},
                  {veved2d::KM_GL_TEXTURE, Kind::MATRIX_STACK_TEXTURE}};
    for (const auto& s : stacks) {
        veved2d::kmGLMatrixMode(s.mode);
        veved2d::kmGLLoadIdentity();
        veved2d::kmGLTranslatef(1, 2, 3);
        const Mat4 t = kmTranslation(1, 2, 3);
        EXPECT_TRUE(kmMatrixNear(top(s.kind), t)) << s.mode;

        veved2d::kmGLPushMatrix();
        veved2d::kmGLScalef(2, 2, 2);
        // New transforms are multiplied on the right of the current top, so the order of calls
        // matters: the translation came first and stays on the left.
        EXPECT_TRUE(kmMatrixNear(top(s.kind), t * kmScaling(2))) << s.mode;
        veved2d::kmGLPopMatrix();
        EXPECT_TRUE(kmMatrixNear(top(s.kind), t)) << s.mode;
        veved2d::kmGLPopMatrix(); // the last one stays
        // The push was already undone, so this extra pop meets a stack with a single matrix and
        // has to leave it in place.
        EXPECT_TRUE(kmMatrixNear(top(s.kind), t)) << s.mode;

        // A product of two transforms is used because it does not commute with the translation on
        // the stack, which exposes a multiplication done in the wrong order.
        const Mat4 m = kmScaling(0.5f) * kmTranslation(-4, 0, 1);
        veved2d::kmGLMultMatrix(&m);
        EXPECT_TRUE(kmMatrixNear(top(s.kind), t * m)) << s.mode;

        // Radians: pi is half a turn.
        veved2d::kmGLLoadIdentity();
        veved2d::kmGLRotatef(static_cast<float>(M_PI), 0, 0, 1);
        // Half a turn about z takes (1, 0, 0) to (-1, 0, 0). Read as degrees, an angle of 3.14
        // would hardly move the point.
        Vec3 p(1, 0, 0);
        top(s.kind).transformPoint(&p);
        EXPECT_NEAR(p.x, -1.0f, 1e-6f) << s.mode;
        EXPECT_NEAR(p.y, 0.0f, 1e-6f) << s.mode;
    }
}

TEST_F(KmGLStacks, FreeAllResetsEveryStack)
{
    const Mat4 a = kmTranslation(1, 1, 1);
    for (unsigned int mode : {veved2d::KM_GL_MODELVIEW, veved2d::KM_GL_PROJECTION, veved2d::KM_GL_TEXTURE}) {
        veved2d::kmGLMatrixMode(mode);
        // Each stack now holds two matrices with a changed top, so the reset has to restore both
        // the depth and the value.
        veved2d::kmGLPushMatrix();
        veved2d::kmGLLoadMatrix(&a);
    }
    veved2d::kmGLFreeAll();
    for (Kind kind : {Kind::MATRIX_STACK_MODELVIEW, Kind::MATRIX_STACK_PROJECTION, Kind::MATRIX_STACK_TEXTURE}) {
        EXPECT_TRUE(kmMatrixNear(top(kind), Mat4::IDENTITY));
        // The pop checks the depth: if the reset had only overwritten the top, an older entry
        // would still be below it.
        director->popMatrix(kind); // refused: one matrix left
        EXPECT_TRUE(kmMatrixNear(top(kind), Mat4::IDENTITY));
    }
}

// The helpers against the math types.
TEST(KmHelpers, MatrixHelpersAgreeWithTheMatrixType)
{
    // The scale of 2 keeps this matrix invertible, which the inverse check below needs.
    const Mat4 a = kmTranslation(1, 2, 3) * kmScaling(2);
    Mat4 b;
    // The axis has length 3, not 1, and the angle is arbitrary, which gives a matrix with no
    // convenient zeros or symmetry.
    Mat4::createRotation(Vec3(1, 2, 2), 0.7f, &b);
    const Vec3 eye(1, 2, 10), centre(0, 0, 0), up(0, 1, 0), axis(0, 0, 1);
    Mat4 out, expected;
    EXPECT_EQ(veved2d::kmMat4Assign(&out, &a), &out);
    EXPECT_TRUE(kmMatrixNear(out, a));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Fill(&out, b.m), b));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Identity(&out), Mat4::IDENTITY));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Inverse(&out, &a), a.getInversed()));
    // Still uses the inverse written to out by the line above, so the two lines must stay
    // together.
    EXPECT_TRUE(kmMatrixNear(out * a, Mat4::IDENTITY));
    Mat4::createLookAt(eye, centre, up, &expected);
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4LookAt(&out, &eye, &centre, &up), expected));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Multiply(&out, &a, &b), a * b));
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1, 1, &expected);
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4OrthographicProjection(&out, 0, 480, 0, 320, -1, 1), expected));
    Mat4::createPerspective(60, 1.5f, 0.5f, 1000, &expected);
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4PerspectiveProjection(&out, 60, 1.5f, 0.5f, 1000), expected));
    Mat4::createRotation(axis, 1.1f, &expected);
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4RotationAxisAngle(&out, &axis, 1.1f), expected));
    Mat4::createRotationZ(1.1f, &expected);
    // Here out still holds the axis-angle result from two lines up; only expected has been
    // replaced by the Z rotation.
    EXPECT_TRUE(kmMatrixNear(out, expected)) << "the axis form agrees with the Z form";
    Mat4::createRotationX(0.3f, &expected);
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4RotationX(&out, 0.3f), expected));
    Mat4::createRotationY(0.3f, &expected);
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4RotationY(&out, 0.3f), expected));
    // The two calls need different outputs, since both return references into their output and are
    // compared afterwards. This overwrites b, which is not used again below.
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4RotationZ(&out, 1.1f), *veved2d::kmMat4RotationAxisAngle(&b, &axis, 1.1f)));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Scaling(&out, 2, 2, 2), kmScaling(2)));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Translation(&out, 1, 2, 3), kmTranslation(1, 2, 3)));
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Transpose(&out, &a), a.getTransposed()));
    // Input and output are the same object here. A transpose that wrote elements before reading
    // their mirror images would lose half of them.
    out = a;
    EXPECT_TRUE(kmMatrixNear(*veved2d::kmMat4Transpose(&out, &out), a.getTransposed())) << "in place";
}

TEST(KmHelpers, VectorHelpersAgreeWithTheVectorTypes)
{
    const Mat4 m = kmTranslation(1, -2, 3) * kmScaling(2);
    Mat4 perspective;
    Mat4::createPerspective(60, 1, 1, 100, &perspective);
    // Each table ends with a zero vector, which puts normalizing a vector without length to the
    // test as well.
    const Vec2 v2s[] = {{3, 4}, {-1.5f, 0.25f}, {0, 0}};
    const Vec3 v3s[] = {{1, 2, 3}, {-4, 0.5f, 2}, {0, 0, 0}};
    const Vec4 v4s[] = {{1, 2, 3, 4}, {-1, 0, 0.5f, 1}, {0, 0, 0, 0}};
    for (const Vec2& a : v2s) {
        for (const Vec2& b : v2s) {
            Vec2 out;
            EXPECT_EQ(*veved2d::kmVec2Add(&out, &a, &b), a + b);
            EXPECT_EQ(*veved2d::kmVec2Subtract(&out, &a, &b), a - b);
            EXPECT_EQ(veved2d::kmVec2Dot(&a, &b), Vec2::dot(a, b));
            // A factor of 0.25 goes a quarter of the way from a to b: from (3, 4) to (-1.5, 0.25)
            // this gives (1.875, 3.0625). An uneven factor also reveals swapped ends, which 0.5
            // would hide.
            EXPECT_EQ(*veved2d::kmVec2Lerp(&out, &a, &b, 0.25f), a + (b - a) * 0.25f);
        }
        Vec2 out;
        EXPECT_EQ(*veved2d::kmVec2Assign(&out, &a), a);
        EXPECT_EQ(*veved2d::kmVec2Fill(&out, a.x, a.y), a);
        EXPECT_EQ(veved2d::kmVec2Length(&a), a.length());
        EXPECT_EQ(veved2d::kmVec2LengthSq(&a), a.lengthSquared());
        EXPECT_EQ(*veved2d::kmVec2Normalize(&out, &a), a.getNormalized());
        EXPECT_EQ(*veved2d::kmVec2Scale(&out, &a, -3), a * -3.0f);
    }
    for (const Vec3& a : v3s) {
        for (const Vec3& b : v3s) {
            Vec3 out, expected;
            EXPECT_EQ(*veved2d::kmVec3Add(&out, &a, &b), a + b);
            EXPECT_EQ(*veved2d::kmVec3Subtract(&out, &a, &b), a - b);
            EXPECT_EQ(veved2d::kmVec3Dot(&a, &b), a.dot(b));
            Vec3::cross(a, b, &expected);
            EXPECT_EQ(*veved2d::kmVec3Cross(&out, &a, &b), expected);
            EXPECT_EQ(*veved2d::kmVec3Lerp(&out, &a, &b, 0.75f), a + (b - a) * 0.75f);
        }
        Vec3 out, expected;
        EXPECT_EQ(*veved2d::kmVec3Assign(&out, &a), a);
        EXPECT_EQ(*veved2d::kmVec3Fill(&out, a.x, a.y, a.z), a);
        EXPECT_EQ(veved2d::kmVec3Length(&a), a.length());
        EXPECT_EQ(veved2d::kmVec3LengthSq(&a), a.lengthSquared());
        EXPECT_EQ(*veved2d::kmVec3Normalize(&out, &a), a.getNormalized());
        EXPECT_EQ(*veved2d::kmVec3Scale(&out, &a, 0.5f), a * 0.5f);
        m.transformPoint(a, &expected);
        EXPECT_EQ(*veved2d::kmVec3Transform(&out, &a, &m), expected);
        // Directions are scaled but not moved: (1, 2, 3) becomes (2, 4, 6), without the
        // translation that the point transform above includes.
        m.transformVector(a, &expected);
        EXPECT_EQ(*veved2d::kmVec3TransformNormal(&out, &a, &m), expected);
        Vec4 clip;
        // The expected value is worked out by hand: the point is extended with w = 1, transformed,
        // and then divided by the resulting w.
        perspective.transformVector(Vec4(a.x, a.y, a.z, 1), &clip);
        // The origin is the eye point of the projection, where w is 0 and the division has no
        // meaning, so that entry is skipped.
        if (clip.w != 0.0f) {
            // The vector is copied to out first so that the call reads and writes the same object.
            out = a;
            veved2d::kmVec3TransformCoord(&out, &out, &perspective);
            EXPECT_EQ(out, Vec3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w));
        }
        EXPECT_EQ(*veved2d::kmVec3Zero(&out), Vec3(0, 0, 0));
    }
    for (const Vec4& a : v4s) {
        for (const Vec4& b : v4s) {
            Vec4 out;
            EXPECT_EQ(*veved2d::kmVec4Add(&out, &a, &b), a + b);
            EXPECT_EQ(*veved2d::kmVec4Subtract(&out, &a, &b), a - b);
            // The dot product and the squared length below are written out in full, so these
            // checks do not depend on a method of the vector type.
            EXPECT_EQ(veved2d::kmVec4Dot(&a, &b), a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            EXPECT_EQ(*veved2d::kmVec4Lerp(&out, &a, &b, 0.5f), a + (b - a) * 0.5f);
        }
        Vec4 out, expected;
        EXPECT_EQ(*veved2d::kmVec4Assign(&out, &a), a);
        EXPECT_EQ(*veved2d::kmVec4Fill(&out, a.x, a.y, a.z, a.w), a);
        const float lengthSq = a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w;
        EXPECT_EQ(veved2d::kmVec4LengthSq(&a), lengthSq);
        EXPECT_EQ(veved2d::kmVec4Length(&a), std::sqrt(lengthSq));
        veved2d::kmVec4Normalize(&out, &a);
        // A zero vector has no direction, so normalizing it must leave length 0 and not produce
        // NaN.
        EXPECT_NEAR(veved2d::kmVec4Length(&out), lengthSq > 0 ? 1.0f : 0.0f, 1e-6f);
        EXPECT_EQ(*veved2d::kmVec4Scale(&out, &a, 2), a * 2.0f);
        // Here w takes part: it multiplies the translation, so the table's values 4, 1 and 0 move
        // a vector by four times the offset, once, or not at all.
        m.transformVector(a, &expected);
        EXPECT_EQ(*veved2d::kmVec4Transform(&out, &a, &m), expected);
        out = a;
        EXPECT_EQ(*veved2d::kmVec4MultiplyMat4(&out, &out, &m), expected) << "in place";
    }
}

} // namespace
