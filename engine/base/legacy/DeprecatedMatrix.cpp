/*
 * Adapts an older C-style matrix and vector interface to the director's matrix stacks and to the
 * Mat4 and Vec types. The stack calls act on one stack picked by a single mode variable shared
 * across this code, so kmGLMatrixMode has to run before the push, load, multiply or pop that
 * depends on it, and its choice lasts until the next change. Translate, rotate and scale build a
 * temporary matrix and multiply it into the top of that stack. The math helpers keep no state;
 * those with an output write through their first argument and return that pointer, so calls can be
 * nested.
 */
#include "engine/base/legacy/DeprecatedMatrix.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <cmath>

namespace veved2d {

namespace deprecatedmatrix_detail {

using Stack = Director::MATRIX_STACK_TYPE;

// The director's stack index of the current mode.
int32_t s_currentMode = 0;

// Index 0 shares the default branch with unknown indices, so the result is a real stack whatever
// comes in. As s_currentMode starts at 0, modelview is in use until a mode is chosen.
Stack stackOfIndex(int32_t index)
{
    switch (index) {
    case 1:
        return Stack::MATRIX_STACK_PROJECTION;
    case 2:
        return Stack::MATRIX_STACK_TEXTURE;
    default:
        return Stack::MATRIX_STACK_MODELVIEW;
    }
}

// The stack index of a GL mode value, or -1.
int32_t indexOfMode(unsigned int mode)
{
    switch (mode) {
    case KM_GL_MODELVIEW:
        return 0;
    case KM_GL_PROJECTION:
        return 1;
    case KM_GL_TEXTURE:
        return 2;
    // A separate value lets callers tell an unknown mode from modelview, which stackOfIndex would
    // return for it.
    default:
        return -1;
    }
}

Stack current()
{
    return stackOfIndex(s_currentMode);
}

// Shared last step of kmGLMultMatrix, translate, rotate and scale, which keeps their order of
// composition the same.
void multiplyCurrent(const Mat4& mat)
{
    Director::getInstance()->multiplyMatrix(current(), mat);
}

// t is not clamped: from 2 to 6, t = 0.25 gives 3 and t = 1.5 runs past the end to 8.
float lerpOf(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace deprecatedmatrix_detail

namespace dm = deprecatedmatrix_detail;

// s_currentMode is not touched here, so the stack chosen before the reset is still the current one
// after it.
void kmGLFreeAll()
{
    Director::getInstance()->resetMatrixStack();
}

void kmGLMatrixMode(unsigned int mode)
{
    const int32_t index = dm::indexOfMode(mode);
    // Storing -1 would make stackOfIndex fall back to modelview and so lose the stack chosen
    // earlier.
    if (index >= 0)
        dm::s_currentMode = index;
}

// Push and pop each read the mode when they are called. A mode change between the two makes them
// act on different stacks, so restore the mode before popping.
void kmGLPushMatrix()
{
    Director::getInstance()->pushMatrix(dm::current());
}

void kmGLPopMatrix()
{
    Director::getInstance()->popMatrix(dm::current());
}

void kmGLLoadIdentity()
{
    Director::getInstance()->loadIdentityMatrix(dm::current());
}

void kmGLLoadMatrix(const Mat4* pIn)
{
    // The director call needs a matrix to refer to, so null ends the call here and the stack keeps
    // its top.
    if (!pIn) {
        log("kmGLLoadMatrix: the matrix is null");
        return;
    }
    Director::getInstance()->loadMatrix(dm::current(), *pIn);
}

void kmGLMultMatrix(const Mat4* pIn)
{
    if (!pIn) {
        log("kmGLMultMatrix: the matrix is null");
        return;
    }
    dm::multiplyCurrent(*pIn);
}

// The new matrix goes on the right of the top, so it acts on points before what is already there.
// After kmGLTranslatef(10, 0, 0) and then kmGLScalef(2, 2, 2) on an identity top, x = 1 is first
// scaled to 2 and then moved to 12.
void kmGLTranslatef(float x, float y, float z)
{
    Mat4 mat;
    Mat4::createTranslation(x, y, z, &mat);
    dm::multiplyCurrent(mat);
}

void kmGLRotatef(float angle, float x, float y, float z)
{
    Mat4 mat;
    // The angle comes first in this interface but the axis comes first in Mat4::createRotation, so
    // the two swap places.
    Mat4::createRotation(Vec3(x, y, z), angle, &mat);
    dm::multiplyCurrent(mat);
}

void kmGLScalef(float x, float y, float z)
{
    Mat4 mat;
    Mat4::createScale(x, y, z, &mat);
    dm::multiplyCurrent(mat);
}

void kmGLGetMatrix(unsigned int mode, Mat4* pOut)
{
    const int32_t index = dm::indexOfMode(mode);
    // The -1 must be caught before stackOfIndex, which would turn it into modelview. On this path
    // *pOut keeps what the caller had in it, and nothing reports the unknown mode.
    if (index < 0 || !pOut)
        return;
    *pOut = Director::getInstance()->getMatrix(dm::stackOfIndex(index));
}

Mat4* kmMat4Assign(Mat4* pOut, const Mat4* pIn)
{
    *pOut = *pIn;
    return pOut;
}

Mat4* kmMat4Fill(Mat4* pOut, const float* pMat)
{
    pOut->set(pMat);
    return pOut;
}

Mat4* kmMat4Identity(Mat4* pOut)
{
    pOut->setIdentity();
    return pOut;
}

Mat4* kmMat4Inverse(Mat4* pOut, const Mat4* pM)
{
    *pOut = pM->getInversed();
    return pOut;
}

Mat4* kmMat4LookAt(Mat4* pOut, const Vec3* pEye, const Vec3* pCenter, const Vec3* pUp)
{
    Mat4::createLookAt(*pEye, *pCenter, *pUp, pOut);
    return pOut;
}

Mat4* kmMat4Multiply(Mat4* pOut, const Mat4* pM1, const Mat4* pM2)
{
    Mat4::multiply(*pM1, *pM2, pOut);
    return pOut;
}

Mat4* kmMat4OrthographicProjection(Mat4* pOut, float left, float right, float bottom, float top, float nearVal,
                                   float farVal)
{
    Mat4::createOrthographicOffCenter(left, right, bottom, top, nearVal, farVal, pOut);
    return pOut;
}

Mat4* kmMat4PerspectiveProjection(Mat4* pOut, float fovY, float aspect, float zNear, float zFar)
{
    Mat4::createPerspective(fovY, aspect, zNear, zFar, pOut);
    return pOut;
}

Mat4* kmMat4RotationAxisAngle(Mat4* pOut, const Vec3* axis, float radians)
{
    Mat4::createRotation(*axis, radians, pOut);
    return pOut;
}

Mat4* kmMat4RotationX(Mat4* pOut, float radians)
{
    Mat4::createRotationX(radians, pOut);
    return pOut;
}

Mat4* kmMat4RotationY(Mat4* pOut, float radians)
{
    Mat4::createRotationY(radians, pOut);
    return pOut;
}

Mat4* kmMat4RotationZ(Mat4* pOut, float radians)
{
    Mat4::createRotationZ(radians, pOut);
    return pOut;
}

Mat4* kmMat4Scaling(Mat4* pOut, float x, float y, float z)
{
    Mat4::createScale(x, y, z, pOut);
    return pOut;
}

Mat4* kmMat4Translation(Mat4* pOut, float x, float y, float z)
{
    Mat4::createTranslation(x, y, z, pOut);
    return pOut;
}

Mat4* kmMat4Transpose(Mat4* pOut, const Mat4* pIn)
{
    *pOut = pIn->getTransposed();
    return pOut;
}

Vec2* kmVec2Add(Vec2* pOut, const Vec2* pV1, const Vec2* pV2)
{
    Vec2::add(*pV1, *pV2, pOut);
    return pOut;
}

Vec2* kmVec2Assign(Vec2* pOut, const Vec2* pIn)
{
    *pOut = *pIn;
    return pOut;
}

float kmVec2Dot(const Vec2* pV1, const Vec2* pV2)
{
    return Vec2::dot(*pV1, *pV2);
}

Vec2* kmVec2Fill(Vec2* pOut, float x, float y)
{
    pOut->set(x, y);
    return pOut;
}

float kmVec2Length(const Vec2* pIn)
{
    return pIn->length();
}

// Leaves out the square root, which is enough for comparing lengths: (3, 4) gives 25 here and 5
// from kmVec2Length.
float kmVec2LengthSq(const Vec2* pIn)
{
    return pIn->lengthSquared();
}

// Both components are computed into a temporary before the assignment, so pOut may be the same
// object as pV1 or pV2. From (0, 10) to (4, 20), t = 0.5 gives (2, 15).
Vec2* kmVec2Lerp(Vec2* pOut, const Vec2* pV1, const Vec2* pV2, float t)
{
    *pOut = Vec2(dm::lerpOf(pV1->x, pV2->x, t), dm::lerpOf(pV1->y, pV2->y, t));
    return pOut;
}

Vec2* kmVec2Normalize(Vec2* pOut, const Vec2* pIn)
{
    *pOut = pIn->getNormalized();
    return pOut;
}

Vec2* kmVec2Scale(Vec2* pOut, const Vec2* pIn, float s)
{
    *pOut = *pIn * s;
    return pOut;
}

Vec2* kmVec2Subtract(Vec2* pOut, const Vec2* pV1, const Vec2* pV2)
{
    Vec2::subtract(*pV1, *pV2, pOut);
    return pOut;
}

Vec3* kmVec3Add(Vec3* pOut, const Vec3* pV1, const Vec3* pV2)
{
    Vec3::add(*pV1, *pV2, pOut);
    return pOut;
}

Vec3* kmVec3Assign(Vec3* pOut, const Vec3* pIn)
{
    *pOut = *pIn;
    return pOut;
}

// Operand order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them flips the
// sign.
Vec3* kmVec3Cross(Vec3* pOut, const Vec3* pV1, const Vec3* pV2)
{
    Vec3::cross(*pV1, *pV2, pOut);
    return pOut;
}

float kmVec3Dot(const Vec3* pV1, const Vec3* pV2)
{
    return Vec3::dot(*pV1, *pV2);
}

Vec3* kmVec3Fill(Vec3* pOut, float x, float y, float z)
{
    pOut->set(x, y, z);
    return pOut;
}

float kmVec3Length(const Vec3* pIn)
{
    return pIn->length();
}

float kmVec3LengthSq(const Vec3* pIn)
{
    return pIn->lengthSquared();
}

Vec3* kmVec3Lerp(Vec3* pOut, const Vec3* pV1, const Vec3* pV2, float t)
{
    *pOut = Vec3(dm::lerpOf(pV1->x, pV2->x, t), dm::lerpOf(pV1->y, pV2->y, t), dm::lerpOf(pV1->z, pV2->z, t));
    return pOut;
}

Vec3* kmVec3Normalize(Vec3* pOut, const Vec3* pIn)
{
    *pOut = pIn->getNormalized();
    return pOut;
}

Vec3* kmVec3Scale(Vec3* pOut, const Vec3* pIn, float s)
{
    *pOut = *pIn * s;
    return pOut;
}

Vec3* kmVec3Subtract(Vec3* pOut, const Vec3* pV1, const Vec3* pV2)
{
    Vec3::subtract(*pV1, *pV2, pOut);
    return pOut;
}

Vec3* kmVec3Transform(Vec3* pOut, const Vec3* pV, const Mat4* pM)
{
    // The copy lets pOut and pV be the same vector; the transform then never writes to the object
    // it is reading.
    const Vec3 v = *pV;
    pM->transformPoint(v, pOut);
    return pOut;
}

Vec3* kmVec3TransformCoord(Vec3* pOut, const Vec3* pV, const Mat4* pM)
{
    // Four components are needed to keep the resulting w, which the three-component result of
    // kmVec3Transform drops. A transformed (2, 4, 6) with w = 2 becomes (1, 2, 3). For a matrix
    // without perspective w stays 1 and the division changes nothing.
    Vec4 v;
    pM->transformVector(Vec4(pV->x, pV->y, pV->z, 1.0f), &v);
    *pOut = Vec3(v.x / v.w, v.y / v.w, v.z / v.w);
    return pOut;
}

Vec3* kmVec3TransformNormal(Vec3* pOut, const Vec3* pV, const Mat4* pM)
{
    // With w = 0 the translation of the matrix has no effect: a matrix that moves by (5, 0, 0)
    // leaves (1, 0, 0) as it is, while kmVec3Transform would give (6, 0, 0). The copy again allows
    // pOut to equal pV.
    const Vec3 v = *pV;
    pM->transformVector(v, pOut);
    return pOut;
}

Vec3* kmVec3Zero(Vec3* pOut)
{
    pOut->set(0.0f, 0.0f, 0.0f);
    return pOut;
}

Vec4* kmVec4Add(Vec4* pOut, const Vec4* pV1, const Vec4* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

Vec4* kmVec4Assign(Vec4* pOut, const Vec4* pIn)
{
    *pOut = *pIn;
    return pOut;
}

float kmVec4Dot(const Vec4* pV1, const Vec4* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

Vec4* kmVec4Fill(Vec4* pOut, float x, float y, float z, float w)
{
    pOut->set(x, y, z, w);
    return pOut;
}

float kmVec4Length(const Vec4* pIn)
{
    return std::sqrt(kmVec4LengthSq(pIn));
}

float kmVec4LengthSq(const Vec4* pIn)
{
    return kmVec4Dot(pIn, pIn);
}

Vec4* kmVec4Lerp(Vec4* pOut, const Vec4* pV1, const Vec4* pV2, float t)
{
    *pOut = Vec4(dm::lerpOf(pV1->x, pV2->x, t), dm::lerpOf(pV1->y, pV2->y, t), dm::lerpOf(pV1->z, pV2->z, t),
                 dm::lerpOf(pV1->w, pV2->w, t));
    return pOut;
}

Vec4* kmVec4MultiplyMat4(Vec4* pOut, const Vec4* pV, const Mat4* pM)
{
    return kmVec4Transform(pOut, pV, pM);
}

Vec4* kmVec4Normalize(Vec4* pOut, const Vec4* pIn)
{
    // Dividing only by a positive length keeps a zero vector from turning into NaN. A vector whose
    // length is itself NaN fails the test too and is copied as it is.
    const float length = kmVec4Length(pIn);
    *pOut = length > 0.0f ? *pIn / length : *pIn;
    return pOut;
}

Vec4* kmVec4Scale(Vec4* pOut, const Vec4* pIn, float s)
{
    *pOut = *pIn * s;
    return pOut;
}

Vec4* kmVec4Subtract(Vec4* pOut, const Vec4* pV1, const Vec4* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

Vec4* kmVec4Transform(Vec4* pOut, const Vec4* pV, const Mat4* pM)
{
    // Copied so that pOut may equal pV; kmVec4MultiplyMat4 gets the same freedom by forwarding
    // here.
    const Vec4 v = *pV;
    pM->transformVector(v, pOut);
    return pOut;
}

} // namespace veved2d
