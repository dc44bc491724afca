#pragma once

// The older matrix-stack calls over the director's three stacks, and the
// older vector and matrix helpers that write into their first argument and
// return it. Pointers must not be null unless a call says otherwise.

#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"

namespace veved2d {

// The GL mode values that name the stacks.
constexpr unsigned int KM_GL_MODELVIEW = 0x1700;
constexpr unsigned int KM_GL_PROJECTION = 0x1701;
constexpr unsigned int KM_GL_TEXTURE = 0x1702;

// Resets the director's stacks.
void kmGLFreeAll();
// Every call below works on the stack of the current mode; a mode other
// than the three values leaves it unchanged.
void kmGLMatrixMode(unsigned int mode);
void kmGLPushMatrix();
// The last matrix of a stack is never popped.
void kmGLPopMatrix();
void kmGLLoadIdentity();
// A null matrix is refused with a log line.
void kmGLLoadMatrix(const Mat4* pIn);
// top = top x matrix.
void kmGLMultMatrix(const Mat4* pIn);
void kmGLTranslatef(float x, float y, float z);
// The angle in radians.
void kmGLRotatef(float angle, float x, float y, float z);
void kmGLScalef(float x, float y, float z);
// The top of the stack that the mode names, whatever the current mode;
// nothing for another mode or a null output.
void kmGLGetMatrix(unsigned int mode, Mat4* pOut);

Mat4* kmMat4Assign(Mat4* pOut, const Mat4* pIn);
// 16 floats, column by column.
Mat4* kmMat4Fill(Mat4* pOut, const float* pMat);
Mat4* kmMat4Identity(Mat4* pOut);
// A matrix that cannot be inverted is copied unchanged.
Mat4* kmMat4Inverse(Mat4* pOut, const Mat4* pM);
Mat4* kmMat4LookAt(Mat4* pOut, const Vec3* pEye, const Vec3* pCenter, const Vec3* pUp);
Mat4* kmMat4Multiply(Mat4* pOut, const Mat4* pM1, const Mat4* pM2);
Mat4* kmMat4OrthographicProjection(Mat4* pOut, float left, float right, float bottom, float top, float nearVal,
                                   float farVal);
// The field of view in degrees.
Mat4* kmMat4PerspectiveProjection(Mat4* pOut, float fovY, float aspect, float zNear, float zFar);
Mat4* kmMat4RotationAxisAngle(Mat4* pOut, const Vec3* axis, float radians);
Mat4* kmMat4RotationX(Mat4* pOut, float radians);
Mat4* kmMat4RotationY(Mat4* pOut, float radians);
Mat4* kmMat4RotationZ(Mat4* pOut, float radians);
Mat4* kmMat4Scaling(Mat4* pOut, float x, float y, float z);
Mat4* kmMat4Translation(Mat4* pOut, float x, float y, float z);
Mat4* kmMat4Transpose(Mat4* pOut, const Mat4* pIn);

Vec2* kmVec2Add(Vec2* pOut, const Vec2* pV1, const Vec2* pV2);
Vec2* kmVec2Assign(Vec2* pOut, const Vec2* pIn);
float kmVec2Dot(const Vec2* pV1, const Vec2* pV2);
Vec2* kmVec2Fill(Vec2* pOut, float x, float y);
float kmVec2Length(const Vec2* pIn);
float kmVec2LengthSq(const Vec2* pIn);
// a + (b - a) x t.
Vec2* kmVec2Lerp(Vec2* pOut, const Vec2* pV1, const Vec2* pV2, float t);
Vec2* kmVec2Normalize(Vec2* pOut, const Vec2* pIn);
Vec2* kmVec2Scale(Vec2* pOut, const Vec2* pIn, float s);
Vec2* kmVec2Subtract(Vec2* pOut, const Vec2* pV1, const Vec2* pV2);

Vec3* kmVec3Add(Vec3* pOut, const Vec3* pV1, const Vec3* pV2);
Vec3* kmVec3Assign(Vec3* pOut, const Vec3* pIn);
Vec3* kmVec3Cross(Vec3* pOut, const Vec3* pV1, const Vec3* pV2);
float kmVec3Dot(const Vec3* pV1, const Vec3* pV2);
Vec3* kmVec3Fill(Vec3* pOut, float x, float y, float z);
float kmVec3Length(const Vec3* pIn);
float kmVec3LengthSq(const Vec3* pIn);
Vec3* kmVec3Lerp(Vec3* pOut, const Vec3* pV1, const Vec3* pV2, float t);
Vec3* kmVec3Normalize(Vec3* pOut, const Vec3* pIn);
Vec3* kmVec3Scale(Vec3* pOut, const Vec3* pIn, float s);
Vec3* kmVec3Subtract(Vec3* pOut, const Vec3* pV1, const Vec3* pV2);
// The point with w = 1.
Vec3* kmVec3Transform(Vec3* pOut, const Vec3* pV, const Mat4* pM);
// The point with w = 1, then divided by the resulting w.
Vec3* kmVec3TransformCoord(Vec3* pOut, const Vec3* pV, const Mat4* pM);
// The direction with w = 0.
Vec3* kmVec3TransformNormal(Vec3* pOut, const Vec3* pV, const Mat4* pM);
Vec3* kmVec3Zero(Vec3* pOut);

Vec4* kmVec4Add(Vec4* pOut, const Vec4* pV1, const Vec4* pV2);
Vec4* kmVec4Assign(Vec4* pOut, const Vec4* pIn);
float kmVec4Dot(const Vec4* pV1, const Vec4* pV2);
Vec4* kmVec4Fill(Vec4* pOut, float x, float y, float z, float w);
float kmVec4Length(const Vec4* pIn);
float kmVec4LengthSq(const Vec4* pIn);
Vec4* kmVec4Lerp(Vec4* pOut, const Vec4* pV1, const Vec4* pV2, float t);
// Matrix x vector, as kmVec4Transform.
Vec4* kmVec4MultiplyMat4(Vec4* pOut, const Vec4* pV, const Mat4* pM);
// A zero vector stays zero.
Vec4* kmVec4Normalize(Vec4* pOut, const Vec4* pIn);
Vec4* kmVec4Scale(Vec4* pOut, const Vec4* pIn, float s);
Vec4* kmVec4Subtract(Vec4* pOut, const Vec4* pV1, const Vec4* pV2);
Vec4* kmVec4Transform(Vec4* pOut, const Vec4* pV, const Mat4* pM);

} // namespace veved2d
