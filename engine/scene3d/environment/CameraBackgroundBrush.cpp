/*
 * Draws what lies behind a scene: nothing, a depth value, a blended colour with depth, or a cube
 * texture. The brushes that draw get a built-in program and build their GL buffers in init, which
 * the create functions run before they apply depth, colour or texture; drawBackground then sends
 * the uniforms and draws. The colour brush reuses the depth brush's quad and drawing, adding
 * vertex colours, blend factors and the _clearColor flag. The depth brush puts the depth state
 * back afterwards; the sky box brush does not.
 */
#include "engine/scene3d/environment/CameraBackgroundBrush.h"

#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene3d/RawGL.h"
#include "engine/scene3d/environment/TextureCube.h"

#include <algorithm>
#include <cstddef>

namespace veved2d {

namespace camera_brush_gl {

// Offsets follow QuadVertex: the 12-byte position at 0, four colour bytes at 12, texCoord at 16,
// 24 bytes in all. GL_TRUE scales the colour bytes from 0..255 to 0..1. Both buffer creation and
// drawTriangles are given this function, so a change of layout is made once.
void pointQuadAttributes()
{
    constexpr GLsizei stride = 24;
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(0));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(12));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(16));
}

GLProgram* builtInProgram(int kind)
{
    return GLProgramCache::getInstance()->getGLProgram(GLProgramCache::keyForKind(kind));
}

} // namespace camera_brush_gl

// ---- none brush

CameraBackgroundBrush::CameraBackgroundBrush() = default;

CameraBackgroundBrush::~CameraBackgroundBrush()
{
    _glProgramState.reset();
}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush()
{
    auto* brush = new CameraBackgroundBrush();
    brush->init();
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth)
{
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundBrush::createSkyboxBrush(
    const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
    const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
}

void CameraBackgroundBrush::drawBackground(Camera*) {}

bool CameraBackgroundBrush::init()
{
    return true;
}

// ---- depth brush

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth)
{
    auto* brush = new CameraBackgroundDepthBrush();
    // A brush that fails is deleted directly. autorelease comes only after success, as a brush
    // already in the pool would be released again later.
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->_depth = depth;
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush::~CameraBackgroundDepthBrush()
{
    raw_gl::deleteBuffers(_vao, _vertexBuffer, _indexBuffer);
}

bool CameraBackgroundDepthBrush::init()
{
    GLProgram* program = camera_brush_gl::builtInProgram(GLProgramCache::kShaderType_CameraClear);
    GLProgramState* state = program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
    if (!state)
        return false;
    _glProgramState = state;

    // The corners span -1 to 1 in x and y, the full clip-space square, so drawBackground needs no
    // camera and applies the identity matrix.
    const Vec3 positions[4] = {Vec3(-1, 1, 0), Vec3(-1, -1, 0), Vec3(1, 1, 0), Vec3(1, -1, 0)};
    const Vec2 texCoords[4] = {Vec2(0, 1), Vec2(0, 0), Vec2(1, 1), Vec2(1, 0)};
    for (int i = 0; i < 4; ++i) {
        _quad[i].position = positions[i];
        _quad[i].texCoord = texCoords[i];
        _quad[i].color[0] = _quad[i].color[1] = _quad[i].color[2] = 0;
        _quad[i].color[3] = 255;
    }
    initBuffer();
    return true;
}

void CameraBackgroundDepthBrush::initBuffer()
{
    raw_gl::deleteBuffers(_vao, _vertexBuffer, _indexBuffer);
    // Both triangles run counter-clockwise and share the diagonal from bottom left to top right.
    const GLushort indices[6] = {0, 1, 2, 3, 2, 1};
    raw_gl::makeBuffers(_vao, _vertexBuffer, _indexBuffer, _quad, sizeof(_quad), indices, sizeof(indices), [] {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        camera_brush_gl::pointQuadAttributes();
    });
}

void CameraBackgroundDepthBrush::drawBackground(Camera*)
{
    // A brush made by new that never ran init has nothing to draw with.
    if (!_glProgramState)
        return;
    // With _clearColor false, as in the plain depth brush, the mask keeps the colours as they are.
    // The stencil buffer is masked off in both cases.
    const GLboolean colorWrite = _clearColor ? GL_TRUE : GL_FALSE;
    glColorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    glStencilMask(0);

    const bool oldDepthTest = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    GLint oldDepthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);

    // GL writes no depth while the depth test is off, so the test has to be on; GL_ALWAYS then
    // lets the quad pass whatever depth is stored.
    raw_gl::depthWrite(true);
    raw_gl::depthTest(true);
    raw_gl::depthFunc(GL_ALWAYS);

    // Sent on each draw, so setDepth takes effect without a new buffer upload.
    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    raw_gl::drawTriangles(_vao, _vertexBuffer, _indexBuffer, 7, camera_brush_gl::pointQuadAttributes, 6,
                          GL_UNSIGNED_SHORT, 4);

    // Test and write were both turned on above, so only a state that was off needs switching back.
    // The masks were not read beforehand and end at fixed values.
    if (!oldDepthTest)
        raw_gl::depthTest(false);
    raw_gl::depthFunc(static_cast<GLenum>(oldDepthFunc));
    if (!oldDepthWrite)
        raw_gl::depthWrite(false);
    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ---- colour brush

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth)
{
    auto* brush = new CameraBackgroundColorBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    // Must follow init, which fills the quad with opaque black and would wipe a colour set
    // earlier.
    brush->setColor(color);
    brush->setDepth(depth);
    brush->autorelease();
    return brush;
}

bool CameraBackgroundColorBrush::init()
{
    if (!CameraBackgroundDepthBrush::init())
        return false;
    _clearColor = true;
    return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color)
{
    // max(0, NaN) is 0.
    auto toByte = [](float channel) {
        // Clamping comes before the cast because converting a float outside the byte range is
        // undefined. The cast truncates: 0.5 gives 127.5 and then 127, while 2.0 is clamped to 1
        // and gives 255.
        return static_cast<uint8_t>(std::min(1.f, std::max(0.f, channel)) * 255.f);
    };
    _color = color;
    const uint8_t bytes[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    for (auto& vertex : _quad)
        std::copy(bytes, bytes + 4, vertex.color);
    if (_vertexBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(_quad), _quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void CameraBackgroundColorBrush::drawBackground(Camera* camera)
{
    // With blending on, alpha 0.25 gives a quarter of the brush colour and three quarters of what
    // was there.
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CameraBackgroundDepthBrush::drawBackground(camera);
}

// ---- sky box brush

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create(const std::string& positiveX,
                                                                 const std::string& negativeX,
                                                                 const std::string& positiveY,
                                                                 const std::string& negativeY,
                                                                 const std::string& positiveZ,
                                                                 const std::string& negativeZ)
{
    TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!texture)
        return nullptr;
    // Edge clamping keeps linear filtering from mixing in texels from the opposite edge of a face.
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    auto* brush = new CameraBackgroundSkyBoxBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    // Comes after init, so that the program state exists and receives the texture as u_Env at
    // once.
    brush->setTexture(texture);
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create()
{
    auto* brush = new CameraBackgroundSkyBoxBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush()
{
    _texture.reset();
    raw_gl::deleteBuffers(_vao, _vertexBuffer, _indexBuffer);
}

bool CameraBackgroundSkyBoxBrush::init()
{
    GLProgram* program = camera_brush_gl::builtInProgram(GLProgramCache::kShaderType_3DSkyBox);
    // Created, not looked up as in the depth brush: u_Env is set on the state, and brushes sharing
    // one would overwrite each other's texture.
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state)
        return false;
    // Three packed floats, 12 bytes apart, from offset 0 of the bound buffer. This must precede
    // initBuffer, whose callback applies the state's attributes.
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    _glProgramState = state;
    // A repeated init makes a new state, which has to be given the texture already held.
    if (_texture)
        state->setUniformTexture("u_Env", _texture.get());
    initBuffer();
    return true;
}

void CameraBackgroundSkyBoxBrush::initBuffer()
{
    raw_gl::deleteBuffers(_vao, _vertexBuffer, _indexBuffer);
    const Vec3 positions[8] = {Vec3(1, -1, 1),  Vec3(1, 1, 1),  Vec3(-1, 1, 1),  Vec3(-1, -1, 1),
                               Vec3(1, -1, -1), Vec3(1, 1, -1), Vec3(-1, 1, -1), Vec3(-1, -1, -1)};
    // Twelve triangles, two to a face, wound counter-clockwise as seen from inside the cube, so
    // back-face culling keeps them for an eye at its centre. For example 2, 1, 0 on the face z = 1
    // has its normal along -z.
    const GLubyte indices[36] = {2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
                                 7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7};
    GLProgramState* state = _glProgramState.get();
    raw_gl::makeBuffers(_vao, _vertexBuffer, _indexBuffer, positions, sizeof(positions), indices, sizeof(indices),
                        [state] {
                            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
                            state->applyAttributes(false);
                        });
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture)
{
    _texture = texture;
    if (_glProgramState)
        _glProgramState->setUniformTexture("u_Env", texture);
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera)
{
    if (!_actived || !camera || !_glProgramState)
        return;
    // Dropping the translation in elements 12 to 14 leaves only the orientation and any scale: a
    // camera at (5, 2, 9) sees the same sky as one at the origin turned the same way.
    Mat4 rotation = camera->getNodeToWorldTransform();
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;

    _glProgramState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    _glProgramState->setUniformMat4("u_cameraRot", rotation);
    _glProgramState->apply(Mat4::IDENTITY);

    // The test stays on so that depth is written, and GL_ALWAYS paints over whatever the viewport
    // already holds.
    raw_gl::depthTest(true);
    raw_gl::depthWrite(true);
    raw_gl::depthFunc(GL_ALWAYS);
    raw_gl::cullBackFaces();
    raw_gl::blendOff();

    raw_gl::drawTriangles(_vao, _vertexBuffer, _indexBuffer, 1, raw_gl::pointPositions, 36, GL_UNSIGNED_BYTE, 8);
}

} // namespace veved2d
